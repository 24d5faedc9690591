# SPDX-License-Identifier: MIT
# Install rules and the Debian package: the four programs, their man pages (gzipped, as Debian
# wants them), corvane-web's page and the examples. `cmake --install build` installs, `cpack` in the build folder
# packs a .deb.
include(GNUInstallDirs)

install(TARGETS corvane corvane-sim corvane-titles corvane-web
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# corvane-web finds its page in share/corvane/web beside the folder it is installed in.
install(FILES ${PROJECT_SOURCE_DIR}/src/web/page/index.html ${PROJECT_SOURCE_DIR}/src/web/page/app.js
              ${PROJECT_SOURCE_DIR}/src/web/page/style.css
        DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane/web)
# The deck profiles, which --deck NAME and --list-decks find beside the programs' folder.
file(GLOB deck_profiles CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/share/corvane/decks/*.deck)
install(FILES ${deck_profiles} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane/decks)
# lintian takes any HTML file outside the documents for documentation; this one is a program's.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME corvane)
# A stripped install (`make install`, the package) drops the sections Debian drops, beyond the
# symbols that CMake's own strip removes.
find_program(STRIP_PROGRAM strip)
if(STRIP_PROGRAM)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program corvane corvane-sim corvane-titles corvane-web)
        execute_process(COMMAND \"${STRIP_PROGRAM}\" --remove-section=.comment
                        --remove-section=.note --strip-unneeded
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()

# Man pages: section from the file name's last suffix (corvane.1, corvane.ini.5).
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-8])
find_program(GZIP_PROGRAM gzip)
set(man_outputs)
foreach(page IN LISTS man_pages)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([1-8])$" "\\1" section ${name})
  if(GZIP_PROGRAM)
    set(packed ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(
      OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${page} > ${packed}
      DEPENDS ${page}
      COMMENT "Compressing man page ${name}"
      VERBATIM)
    list(APPEND man_outputs ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
if(man_outputs)
  add_custom_target(man_pages ALL DEPENDS ${man_outputs})
endif()

file(GLOB examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)
if(examples)
  install(FILES ${examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# The Debian package. dpkg-shlibdeps (dpkg-dev) finds the libraries the programs need.
set(CORVANE_PACKAGE_MAINTAINER "Corvane maintainers <maintainers@corvane.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

# The licence in the machine-readable form Debian reads, and the changelog, gzipped, beside the
# other documents.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog
               @ONLY)
if(GZIP_PROGRAM)
  set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(
    OUTPUT ${changelog_gz}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog > ${changelog_gz}
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${changelog_gz})
  install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "type MiniDisc titles into a deck by its remote-control codes")
# Debian wants the lines of the long description within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Corvane reads the disc title and the track titles of a MiniDisc from a\n"
    "plain text file and types them into a MiniDisc deck by playing the deck's\n"
    "remote-control key codes: on the data lines of a PC parallel port wired to\n"
    "the deck's remote-control input, through an infrared transmitter that the\n"
    "kernel drives (a LIRC device: a USB IR blaster, a Raspberry Pi's IR LED),\n"
    "aimed at the deck or wired to it, through a sound card (ALSA) with two\n"
    "infrared LEDs on its headphone jack, or through an IR blaster on the\n"
    "network (a Broadlink RM such as the RM mini 3 or RM4 mini, a Tasmota IR\n"
    "bridge). Titles may be written in DOS or Windows Czech and Slovak code\n"
    "pages or in UTF-8.\n"
    "corvane-sim runs the same program on a simulated PC with a virtual deck\n"
    "and tells what the deck will show before a single code is sent. It also\n"
    "writes a whole run as a WAV file, to play to the LEDs from any player.\n"
    "corvane-titles writes a titles file from a CUE sheet, a playlist, audio\n"
    "files' tags or a CSV file.\n"
    "corvane-web serves a page to title a disc from a browser: the titles as a\n"
    "table, what the deck will show beside it, and the run with its progress.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
