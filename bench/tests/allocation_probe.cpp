// kordu_allocation_probe MALLOCS NEWS [child]: makes exactly MALLOCS malloc calls and
// NEWS operator new calls (each freed again) and, with "child", then runs itself once
// more (argv[0], a full path) as a child process ("3 3") and waits for it. The allocation counter's
// tests run it under the counter.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Stores that the compiler must keep, so that no allocation is optimised away.
void* volatile g_sink = nullptr;

void runChild(const char* self) {
  char three[] = "3";
  char* arguments[] = {const_cast<char*>(self), three, three, nullptr};
  pid_t child = ::vfork();
  if (child == 0) {
    ::execv(self, arguments);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  int mallocs = std::atoi(argv[1]);
  int news = std::atoi(argv[2]);
  for (int i = 0; i < mallocs; ++i) {
    g_sink = std::malloc(64);
    std::free(g_sink);
  }
  for (int i = 0; i < news; ++i) {
    g_sink = ::operator new(64);
    ::operator delete(g_sink);
  }
  if (argc > 3 && std::strcmp(argv[3], "child") == 0) runChild(argv[0]);
  return 0;
}
