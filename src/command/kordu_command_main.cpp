/*
 * Runs the interpreter on one PosixHostFiles, passed both as host and as folder memory.
 */
#include <span>

#include "command/interpreter.h"
#include "runtime/host/posix_host_files.h"

int main(int argc, char** argv) {
  kordu::runtime::PosixHostFiles host;
  return kordu::command::interpretCommand(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0),
                                          host, host);
}
