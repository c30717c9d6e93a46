# CPack configuration for a Debian package of both programs and their manual
# pages: `cpack -G DEB` in a build folder gives kordu_<version>_<arch>.deb,
# which `apt install ./kordu_*.deb` installs under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kordu)
set(CPACK_PACKAGE_VENDOR "kordu project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kordu maintainers <kordu@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "marks Areafix requests in FidoNet netmail and deletes them once handled")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build's toolchain (cmake/toolchains/) names the package's Debian
# architecture, which is in the file name too; a native build's is this
# machine's (dpkg --print-architecture).
if(KORDU_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KORDU_DEBIAN_ARCHITECTURE})
elseif(CMAKE_CROSSCOMPILING)
  message(WARNING "This cross build's package would be named for this machine's architecture: "
                  "set KORDU_DEBIAN_ARCHITECTURE, as the toolchains in cmake/toolchains/ do")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# CPack puts the summary on the Description line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kordu runs between the tosser and the Areafix manager of a FidoNet system
whose netmail is stored as one FTS-0001 N.msg file per message. A scan
resets the received state of every new request addressed to AREAFIX, so
that the Areafix manager takes it up, and records it in marked.dat;
'kordu KILL' later deletes the recorded requests. It draws an 80x25 colour
screen on a terminal and writes plain lines when its output is redirected,
for cron jobs and batch scripts. The package holds kordu, its own small
command interpreter kordu-command, and their manual pages.")

include(${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)

# dpkg-shlibdeps (package dpkg-dev) computes the exact library versions;
# without it the package names what dpkg-shlibdeps finds for a build with
# this machine's compiler.
find_program(KORDU_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORDU_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
endif()

# A source package, if anyone makes one, leaves out build folders and editor
# files.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "\\\\.swp$")

include(CPack)
