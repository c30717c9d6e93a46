# The package's copyright file and changelog, made at build time in Debian's
# formats from LICENSE and CHANGELOG.md (packaging/*.awk), and its lintian
# overrides. Installed into the documentation folder by every install, so
# that a `cmake --install` carries the licence too.
find_program(KORDU_AWK NAMES awk mawk gawk REQUIRED)
set(kordu_debian_docs ${CMAKE_BINARY_DIR}/debian-docs)

add_custom_command(
  OUTPUT ${kordu_debian_docs}/copyright
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kordu_debian_docs}
  COMMAND ${KORDU_AWK} -v name=${PROJECT_NAME} -v contact=${CPACK_PACKAGE_CONTACT}
          -v output=${kordu_debian_docs}/copyright
          -f ${CMAKE_SOURCE_DIR}/packaging/debian-copyright.awk ${CMAKE_SOURCE_DIR}/LICENSE
  DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/packaging/debian-copyright.awk
  COMMENT "Writing the package's copyright file"
  VERBATIM)

# Compressed like the manual pages (gzip -9n: no name or time stamp inside).
set(kordu_changelog ${kordu_debian_docs}/changelog)
set(kordu_compress_changelog)
if(KORDU_GZIP)
  set(kordu_compress_changelog COMMAND ${KORDU_GZIP} -9nf ${kordu_changelog})
  string(APPEND kordu_changelog .gz)
endif()
add_custom_command(
  OUTPUT ${kordu_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kordu_debian_docs}
  COMMAND ${KORDU_AWK} -v package=${PROJECT_NAME} -v version=${PROJECT_VERSION}
          -v maintainer=${CPACK_PACKAGE_CONTACT} -v output=${kordu_debian_docs}/changelog
          -f ${CMAKE_SOURCE_DIR}/packaging/debian-changelog.awk ${CMAKE_SOURCE_DIR}/CHANGELOG.md
  ${kordu_compress_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/packaging/debian-changelog.awk
  COMMENT "Writing the package's changelog from CHANGELOG.md"
  VERBATIM)

add_custom_target(debian_docs ALL DEPENDS ${kordu_debian_docs}/copyright ${kordu_changelog})
install(FILES ${kordu_debian_docs}/copyright ${kordu_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME})
