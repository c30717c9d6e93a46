/*
 * Passes the arguments after the program's name to runKordu and returns its result.
 */
#include <span>

#include "app/entry.h"

int main(int argc, char** argv) {
  return kordu::app::runKordu(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
