# The programs of the build as the tests start them.
#
# kordu_test_program(<variable> <target> [BESIDE_THE_INTERPRETER]) sets
# <variable> to the path that a test starts <target> by: the target's own
# file in a native build.
#
# Under an emulator (a cross build whose toolchain sets
# CMAKE_CROSSCOMPILING_EMULATOR) CMake starts each test program through it,
# but the kernel cannot start one of the build's programs by itself unless
# its binfmt_misc knows the emulator, and the tests start them in many ways:
# directly, from a shell, in tmux, as COMSPEC; and kordu starts the
# kordu-command beside its own executable. So each program gets a script in
# <build>/emulated/ that starts the emulator on it, and that a test, a shell
# or kordu can start as any program. A program that starts the kordu-command
# beside itself (BESIDE_THE_INTERPRETER) runs from a copy in
# <build>/emulated/programs/, beside such a script: the emulator reports the
# copy as the executable (/proc/self/exe), so the program finds the script.
# The scripts work as well where binfmt_misc knows the emulator.
#
# The target kordu_test_programs makes them; a test target that starts
# programs depends on it.
add_custom_target(kordu_test_programs ALL)

if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(kordu_emulated ${CMAKE_BINARY_DIR}/emulated)
  set(kordu_emulator_words "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND kordu_emulator_words "'${word}' ")
  endforeach()
endif()

# A script at <script> that starts the emulator on <program> with the
# script's own arguments; exec keeps the process that the caller started.
function(kordu_emulator_script script program)
  file(GENERATE OUTPUT ${script}
       CONTENT "#!/bin/sh\nexec ${kordu_emulator_words}'${program}' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endfunction()

if(CMAKE_CROSSCOMPILING_EMULATOR)
  kordu_emulator_script(${kordu_emulated}/programs/kordu-command $<TARGET_FILE:kordu-command>)
endif()

# The programs here have no OUTPUT_NAME: each file is named as its target.
function(kordu_test_program variable target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "BESIDE_THE_INTERPRETER" "" "")
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${variable} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(${variable} ${kordu_emulated}/${target} PARENT_SCOPE)
  # Asked for again (by the tests and the benchmark): made once.
  get_property(made GLOBAL PROPERTY kordu_emulated_programs)
  if(target IN_LIST made)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY kordu_emulated_programs ${target})
  set(program $<TARGET_FILE:${target}>)
  if(arg_BESIDE_THE_INTERPRETER)
    set(program ${kordu_emulated}/programs/${target})
    add_custom_command(
      OUTPUT ${program}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${program}
      DEPENDS ${target}
      COMMENT "Copying ${target} beside the emulated kordu-command"
      VERBATIM)
    add_custom_target(kordu_copy_${target} DEPENDS ${program})
    add_dependencies(kordu_test_programs kordu_copy_${target})
  endif()
  kordu_emulator_script(${kordu_emulated}/${target} ${program})
endfunction()
