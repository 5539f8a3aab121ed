# SPDX-License-Identifier: GPL-3.0-or-later
# What "cmake --install" puts in place, and the Debian packages "cpack -G DEB" makes of it in a
# build configured for /usr (scripts/build-deb.sh does both). Two components, two packages:
#   cli  tevarro-cli  the command line, the shipped data files, its manual, the examples
#   gui  tevarro      the window, its desktop entry, icons, metainfo and manual
# A workshop machine that only runs scripts installs tevarro-cli without the window stack.
find_program(TEVARRO_GZIP gzip REQUIRED)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(tevarro_doc_cli ${CMAKE_INSTALL_DATADIR}/doc/tevarro-cli)
set(tevarro_doc_gui ${CMAKE_INSTALL_DATADIR}/doc/tevarro)

# A file compressed as Debian installs documentation: gzip -9, without the name and time stamp
# that would make two builds differ.
function(tevarro_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${TEVARRO_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

# A manual page, installed gzipped into section 1 of component. source may be a file of the tree
# or one the build generates (the rule that makes it then comes first).
set(tevarro_gzipped_files)
function(tevarro_install_man_page source component)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_BINARY_DIR}/man/${name}.gz)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
  tevarro_gzip(${source} ${output})
  set(tevarro_gzipped_files ${tevarro_gzipped_files} ${output} PARENT_SCOPE)
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

# The manual pages and the bash completion, written by tevarro-cli from the option tables that its
# parser and the window's read, so that they say what the programs accept.
set(tevarro_generated ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${tevarro_generated})
foreach(page tevarro-cli tevarro)
  add_custom_command(OUTPUT ${tevarro_generated}/${page}.1
    COMMAND $<TARGET_FILE:tevarro-cli> --print-man ${page} > ${tevarro_generated}/${page}.1
    DEPENDS tevarro-cli
    COMMENT "Writing the manual page ${page}.1"
    VERBATIM)
endforeach()
add_custom_command(OUTPUT ${tevarro_generated}/tevarro-cli.bash
  COMMAND $<TARGET_FILE:tevarro-cli> --print-completion > ${tevarro_generated}/tevarro-cli.bash
  DEPENDS tevarro-cli
  COMMENT "Writing the bash completion of tevarro-cli"
  VERBATIM)
add_custom_target(tevarro_completion ALL DEPENDS ${tevarro_generated}/tevarro-cli.bash)
if(NOT TEVARRO_BASH_COMPLETION)
  set(TEVARRO_BASH_COMPLETION ${tevarro_generated}/tevarro-cli.bash)
endif()

# --- tevarro-cli
install(TARGETS tevarro-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
tevarro_install_man_page(${tevarro_generated}/tevarro-cli.1 cli)
# The shipped data directory; its README is documentation, kept with the package's other docs.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/INIs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tevarro/INIs COMPONENT cli
        PATTERN README.txt EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/INIs/README.txt DESTINATION ${tevarro_doc_cli}
        RENAME README.data-directory COMPONENT cli)
install(FILES ${CMAKE_SOURCE_DIR}/data/examples/tevarro-ppdev.conf ${CMAKE_SOURCE_DIR}/data/examples/60-tevarro-parport.rules
        DESTINATION ${tevarro_doc_cli}/examples COMPONENT cli)
# Bash completion: the generated script, unless TEVARRO_BASH_COMPLETION names another before this
# file is included.
if(TEVARRO_BASH_COMPLETION)
  install(FILES ${TEVARRO_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME tevarro-cli COMPONENT cli)
endif()

# --- tevarro
if(TEVARRO_BUILD_UI)
  install(TARGETS tevarro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
  tevarro_install_man_page(${tevarro_generated}/tevarro.1 gui)
  install(FILES ${CMAKE_SOURCE_DIR}/data/tevarro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
  install(FILES ${CMAKE_SOURCE_DIR}/data/invalid.tevarro.Tevarro.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT gui)
  install(FILES ${CMAKE_SOURCE_DIR}/data/tevarro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT gui)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/tevarro.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT gui)
  endforeach()
endif()

# --- Both: the licence as Debian states it, and the changelog (a native package's is changelog.gz).
set(tevarro_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
tevarro_gzip(${CMAKE_SOURCE_DIR}/data/debian/changelog ${tevarro_changelog})
list(APPEND tevarro_gzipped_files ${tevarro_changelog})
set(tevarro_components cli)
if(TEVARRO_BUILD_UI)
  list(APPEND tevarro_components gui)
endif()
foreach(component IN LISTS tevarro_components)
  install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${tevarro_changelog} DESTINATION ${tevarro_doc_${component}}
          COMPONENT ${component})
endforeach()
add_custom_target(tevarro_gzipped_docs ALL DEPENDS ${tevarro_gzipped_files})
# Tags lintian gives wrongly, each with the reason in the file.
foreach(component IN LISTS tevarro_components)
  set(package tevarro-cli)
  if(component STREQUAL gui)
    set(package tevarro)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/data/debian/${package}.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME ${package} COMPONENT ${component})
endforeach()

# --- The Debian packages
set(CPACK_PACKAGE_NAME tevarro)
set(CPACK_PACKAGE_VENDOR "Tevarro")
set(CPACK_PACKAGE_CONTACT "Tevarro maintainers <maintainers@tevarro.invalid>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tevarro)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${tevarro_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE tevarro)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tevarro.invalid/")
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tevarro-cli)
set(CPACK_DEBIAN_GUI_PACKAGE_NAME tevarro)
# The first line is the synopsis; the rest is wrapped to fit 80 columns with the leading blank.
set(tevarro_jobs
  "Tevarro services digital satellite decoders built around the STi5510 and
STi5512 processors. With the decoder on a serial cable and, for firmware work,
a parallel-port cable, a technician can read, edit, verify and write its
configuration EEPROM through the service monitor, upload firmware or a channel
list to its boot loaders over the parallel port (IEEE 1284), drive its JTAG
port (identify the CPU, read memory, erase and program the flash chips, reach
the EEPROM), edit and export its channel and transponder lists, decode a
captured video frame into a BMP or JPEG picture, and talk to the service
monitor in a terminal.")
set(CPACK_DEBIAN_CLI_DESCRIPTION
  "service tool for STi5510/STi5512 satellite decoders - command line
${tevarro_jobs}
.
This package holds tevarro-cli, which does these jobs from scripts and in
batch, the shipped language, symbol-rate, flash-chip and decoder-model files,
and a simulated decoder for trying everything without hardware. The windowed
program is in the package tevarro.")
set(CPACK_DEBIAN_GUI_DESCRIPTION
  "service tool for STi5510/STi5512 satellite decoders - window
${tevarro_jobs}
.
This package holds tevarro, the windowed program (Qt 6), with its desktop
entry. It runs on the command line's data files and can start on the
simulated decoder to show every page without hardware.")
# The libraries each program links, found by dpkg-shlibdeps with their versions; the lists below
# are what they come to on Debian 12, for a machine without dpkg-shlibdeps.
find_program(TEVARRO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TEVARRO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(tevarro_cli_libraries "")
  set(tevarro_gui_libraries "")
else()
  set(tevarro_cli_libraries "libc6, libstdc++6, libgcc-s1, libqt6core6, libqt6serialport6, libjpeg62-turbo, zlib1g, ")
  set(tevarro_gui_libraries "libc6, libstdc++6, libgcc-s1, libqt6core6, libqt6gui6, libqt6widgets6, libqt6serialport6, libjpeg62-turbo, zlib1g, ")
endif()
string(REGEX REPLACE ", $" "" CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${tevarro_cli_libraries}")
# The window runs on the command line's data, of its own version; the toolkit's translations give
# its file dialogs and buttons the program's language.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS
    "${tevarro_gui_libraries}tevarro-cli (= ${PROJECT_VERSION}), qt6-translations-l10n")

include(CPack)
