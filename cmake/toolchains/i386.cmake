# Debian's i386: 32-bit x86. An amd64 kernel runs its programs itself, so
# no emulator stands between.
set(kordu_debian_architecture i386)
set(kordu_gnu_triplet i686-linux-gnu)
set(kordu_processor i686)
set(kordu_emulator "")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
