# Debian's armhf: 32-bit ARM with hardware floating point (a Raspberry Pi
# running Raspberry Pi OS or Debian's armhf), run here under qemu-user.
set(kordu_debian_architecture armhf)
set(kordu_gnu_triplet arm-linux-gnueabihf)
set(kordu_processor arm)
set(kordu_emulator qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
