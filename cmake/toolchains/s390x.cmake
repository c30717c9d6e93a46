# Debian's s390x: 64-bit IBM Z, big-endian, run here under qemu-user.
set(kordu_debian_architecture s390x)
set(kordu_gnu_triplet s390x-linux-gnu)
set(kordu_processor s390x)
set(kordu_emulator qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
