# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: "cpack -G DEB" in a build configured for /usr (scripts/build-deb.sh does
# both). It holds whatever the install rules put in place: both programs, the desktop entry and
# icon, the man pages where the build has them, and the shipped data directory.
set(CPACK_PACKAGE_NAME tevarro)
set(CPACK_PACKAGE_VENDOR "Tevarro")
set(CPACK_PACKAGE_CONTACT "Tevarro maintainers <maintainers@tevarro.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service tool for STi5510/STi5512 satellite decoders")
set(CPACK_PACKAGE_DESCRIPTION
  "A technician connects a decoder built around the STi5510 or STi5512 to a Linux PC
and uses Tevarro to back up, edit and write its configuration EEPROM, edit its
channel and transponder lists, grab a video frame as a picture and talk to its
service monitor. It comes as the windowed program tevarro and the command-line
program tevarro-cli for scripts and batch work, with a simulated decoder for
trying everything without hardware.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tevarro)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tevarro.invalid/")
# The libraries the programs link, found by dpkg-shlibdeps with their versions; the list below is
# what they come to on Debian 12, for a machine without dpkg-shlibdeps.
find_program(TEVARRO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TEVARRO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libqt6core6, libqt6gui6, libqt6widgets6, libqt6serialport6, libjpeg62-turbo, zlib1g")
endif()
# Debian keeps a package's licence as /usr/share/doc/<package>/copyright.
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tevarro RENAME copyright)
endif()

include(CPack)
