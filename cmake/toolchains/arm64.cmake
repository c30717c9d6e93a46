# Debian's arm64: 64-bit ARM (a Raspberry Pi 3 and later with a 64-bit
# system, ARM servers), run here under qemu-user.
set(kordu_debian_architecture arm64)
set(kordu_gnu_triplet aarch64-linux-gnu)
set(kordu_processor aarch64)
set(kordu_emulator qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
