# The hardening that Debian builds its packages with (dpkg-buildflags with
# hardening=+all), for every build: fortified libc calls, a strong stack
# protector, stack-clash and control-flow protection, format strings checked,
# position-independent executables, and relocations made read-only at start.
# Each flag is added only when this compiler or linker takes it.
#
# Fortification needs an optimised build (glibc warns without one) and works
# against AddressSanitizer's own checks, so the Debug, sanitizer and fuzz
# builds go without it; the rest agrees with the sanitizers.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# Each flag is tried with those taken before it: -Werror=format-security
# means nothing without -Wformat.
set(kordu_required_flags ${CMAKE_REQUIRED_FLAGS})
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat
             -Werror=format-security)
  string(MAKE_C_IDENTIFIER "KORDU_CXX_HAS${flag}" accepted)
  check_cxx_compiler_flag(${flag} ${accepted})
  if(${accepted})
    add_compile_options(${flag})
    string(APPEND CMAKE_REQUIRED_FLAGS " ${flag}")
  endif()
endforeach()
set(CMAKE_REQUIRED_FLAGS ${kordu_required_flags})

# A user's own _FORTIFY_SOURCE level in CMAKE_CXX_FLAGS stands. The -U first
# keeps a level that the compiler defines by itself from clashing with ours.
if(NOT KORDU_SANITIZE AND NOT KORDU_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

# Position-independent code for everything that ends up in an executable,
# compiled as -fPIE rather than CMake's -fPIC for static libraries, which
# would keep GCC from inlining the libraries' own functions into each other.
# Shared libraries keep CMake's -fPIC.
check_cxx_compiler_flag(-fPIE KORDU_CXX_HAS_FPIE)
check_linker_flag(CXX -pie KORDU_LINKER_HAS_PIE)
if(KORDU_CXX_HAS_FPIE AND KORDU_LINKER_HAS_PIE)
  set(kordu_not_shared "$<NOT:$<IN_LIST:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY;MODULE_LIBRARY>>")
  add_compile_options("$<${kordu_not_shared}:-fPIE>")
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>")
endif()

foreach(flag -Wl,-z,relro -Wl,-z,now)
  string(MAKE_C_IDENTIFIER "KORDU_LINKER_HAS${flag}" accepted)
  check_linker_flag(CXX ${flag} ${accepted})
  if(${accepted})
    add_link_options(${flag})
  endif()
endforeach()
