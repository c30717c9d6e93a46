// A preload library that counts one process's heap allocations, for the benchmark:
// every call of malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign,
// valloc, pvalloc and of the operator new forms. The operator new forms allocate with
// glibc's own functions, so that one `new` counts once. Frees are not counted.
//
// With LD_PRELOAD naming it and KORDU_ALLOCATION_COUNT_FILE naming a file, the count
// is written to that file as decimal text when the process exits (exit() or a return
// from main; a process that leaves by _exit or a signal writes nothing). Only the
// process it is first loaded into is counted: it takes both variables out of that
// process's environment at start, so that the programs the process starts (kordu's
// interpreter) run without it.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

constexpr const char* kCountFileVariable = "KORDU_ALLOCATION_COUNT_FILE";

std::atomic<unsigned long> g_allocations{0};
char g_countFile[4096];

void count() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}

[[gnu::constructor]] void takeCountFile() {
  const char* file = std::getenv(kCountFileVariable);
  if (file == nullptr || std::strlen(file) >= sizeof g_countFile) return;
  std::strcpy(g_countFile, file);
  ::unsetenv(kCountFileVariable);
  ::unsetenv("LD_PRELOAD");
}

[[gnu::destructor]] void writeCount() {
  if (g_countFile[0] == '\0') return;
  char digits[32];
  std::size_t at = sizeof digits;
  unsigned long value = g_allocations.load();
  do {
    digits[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  int fd = ::open(g_countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = ::write(fd, digits + at, sizeof digits - at);
  static_cast<void>(written);
  ::close(fd);
}

void* alignedAllocation(std::size_t alignment, std::size_t size) {
  return __libc_memalign(alignment, size);
}

void* newOrThrow(std::size_t size, std::size_t alignment) {
  count();
  if (size == 0) size = 1;
  for (;;) {
    void* pointer = alignment == 0 ? __libc_malloc(size) : alignedAllocation(alignment, size);
    if (pointer != nullptr) return pointer;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* newOrNull(std::size_t size, std::size_t alignment) noexcept {
  try {
    return newOrThrow(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  count();
  return __libc_malloc(size);
}

void* calloc(std::size_t count_, std::size_t size) {
  count();
  return __libc_calloc(count_, size);
}

void* realloc(void* pointer, std::size_t size) {
  count();
  return __libc_realloc(pointer, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  count();
  return alignedAllocation(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  count();
  return alignedAllocation(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  count();
  void* pointer = alignedAllocation(alignment, size);
  if (pointer == nullptr) return ENOMEM;
  *result = pointer;
  return 0;
}

void* valloc(std::size_t size) {
  count();
  return alignedAllocation(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), size);
}

void* pvalloc(std::size_t size) {
  count();
  auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return alignedAllocation(page, (size + page - 1) / page * page);
}

}  // extern "C"

void* operator new(std::size_t size) {
  return newOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
  return newOrThrow(size, 0);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return newOrNull(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return newOrNull(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return newOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return newOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return newOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return newOrNull(size, static_cast<std::size_t>(alignment));
}
