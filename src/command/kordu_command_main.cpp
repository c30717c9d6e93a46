#include <span>

#include "command/interpreter.h"

int main(int argc, char** argv) {
  return kordu::command::runInterpreter(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
