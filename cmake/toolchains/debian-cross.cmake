# What every toolchain file here shares: a build for another of Debian's
# architectures with Debian's own cross compiler (package g++-<triplet>),
# against that architecture's libraries from Debian's multiarch folders
# (/usr/lib/<triplet>: libgtest-dev:<arch>, libc6:<arch>, ...). The file that
# includes this one names the architecture first:
#
#   kordu_debian_architecture  Debian's name (armhf), also the package's
#   kordu_gnu_triplet          the compiler's prefix (arm-linux-gnueabihf)
#   kordu_processor            CMAKE_SYSTEM_PROCESSOR (arm)
#   kordu_emulator             the qemu-user program that runs its programs
#                              here (qemu-arm-static), or empty when this
#                              machine runs them itself
#
# With an emulator, CMake starts every test program through it, and the
# tests start the programs through it too (tests/CMakeLists.txt), so that
# nothing depends on the kernel's binfmt_misc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${kordu_processor})
set(CMAKE_LIBRARY_ARCHITECTURE ${kordu_gnu_triplet})
set(CMAKE_CXX_COMPILER ${kordu_gnu_triplet}-g++)
set(KORDU_DEBIAN_ARCHITECTURE ${kordu_debian_architecture})

if(kordu_emulator)
  find_program(KORDU_EMULATOR ${kordu_emulator} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORDU_EMULATOR})
endif()
