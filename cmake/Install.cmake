# Install rules: both programs side by side in bin/ (kordu starts kordu-command
# from its own folder when COMSPEC is not set), the manual pages in
# share/man/man1/; the user README, the copyright file, the changelog, the
# sample netmail folder and the examples of a node's set-up in the
# documentation folder.
include(GNUInstallDirs)

install(TARGETS kordu kordu-command RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler and the C library's start files leave their version notes in
# a .comment section, which nothing reads at run time and strip keeps.
if(CMAKE_OBJCOPY)
  foreach(program kordu kordu-command)
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

# Manual pages are installed compressed, as Debian's man-db expects them;
# gzip -n keeps the archive free of time stamps so that packages are
# reproducible. Without gzip the plain pages are installed.
set(kordu_manual_pages kordu.1 kordu-command.1)
find_program(KORDU_GZIP gzip)
set(kordu_installed_pages)
foreach(page IN LISTS kordu_manual_pages)
  set(source ${CMAKE_SOURCE_DIR}/docs/${page})
  if(KORDU_GZIP)
    set(copy ${CMAKE_BINARY_DIR}/man/${page})
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${KORDU_GZIP} -9nf ${copy}
      DEPENDS ${source}
      COMMENT "Compressing manual page ${page}"
      VERBATIM)
    list(APPEND kordu_installed_pages ${copy}.gz)
  else()
    list(APPEND kordu_installed_pages ${source})
  endif()
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${kordu_installed_pages})
install(FILES ${kordu_installed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sample netmail folder and its kordu.cfg, for a first try of an
# installed kordu (the README's walk-through).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# Beside it, the set-up of a real node: the mail cycle script, its systemd
# service and timer, a crontab line. A script (a file whose first two bytes
# are "#!", read as hex: CMake 3.25 adds a newline to a text read of a given
# length) is installed executable, whatever the checkout's modes, the rest
# not.
file(GLOB kordu_examples LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*)
foreach(example IN LISTS kordu_examples)
  file(READ ${example} start LIMIT 2 HEX)
  if(start STREQUAL "2321")
    install(PROGRAMS ${example} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  else()
    install(FILES ${example} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
