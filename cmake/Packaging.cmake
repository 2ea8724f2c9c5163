# SPDX-License-Identifier: GPL-3.0-or-later
# Linux desktop integration and the Debian package.
#
#   cmake --install build                 -> programs, udev rule, desktop entry,
#                                            icons, metainfo, man pages
#   cmake --build build --target package  -> build/tavro-cli_<version>_<arch>.deb
#                                            build/tavro_<version>_<arch>.deb
#
# Two install components make the two packages: "cli" (tavro-cli, its man
# page, the udev rule and its maintainer scripts) for headless machines, and
# "app" (the desktop program and its desktop files), which depends on it.
# The programs' own install rules live in src/CMakeLists.txt; this file adds
# the data around them. What belongs to the desktop program is installed only
# when its target exists, so a tree without it still packages tavro-cli.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingWin.cmake)
  return()
endif()
if(NOT UNIX OR APPLE)
  return()
endif()

set(TAVRO_PKG_SRC ${PROJECT_SOURCE_DIR}/packaging)
set(TAVRO_PKG_BIN ${PROJECT_BINARY_DIR}/packaging)

# The udev rule is read from lib/udev/rules.d under /usr and /usr/local alike;
# GNUInstallDirs' multiarch libdir would be wrong here, so the path is fixed.
install(FILES ${TAVRO_PKG_SRC}/udev/70-tavro-programmer.rules
        DESTINATION lib/udev/rules.d COMPONENT cli)
if(EXISTS ${TAVRO_PKG_SRC}/bash-completion/tavro-cli)
  install(FILES ${TAVRO_PKG_SRC}/bash-completion/tavro-cli
          DESTINATION share/bash-completion/completions COMPONENT cli)
endif()

# Bash completion, where bash-completion loads it on demand.
if(TARGET tavro-cli)
  install(FILES ${TAVRO_PKG_SRC}/completion/tavro-cli
          DESTINATION share/bash-completion/completions)
endif()

# Man pages carry the project version and are installed compressed, as
# Debian expects. gzip -n keeps the output free of timestamps.
find_program(TAVRO_GZIP gzip)
set(_man_pages)
if(TARGET tavro-cli)
  list(APPEND _man_pages tavro-cli.1)
endif()
if(TARGET tavro)
  list(APPEND _man_pages tavro.1)
endif()
if(TARGET tavro-virtual-programmer)
  list(APPEND _man_pages tavro-virtual-programmer.1)  # with tavro-cli (Linux only)
endif()
set(_man_outputs)
foreach(page ${_man_pages})
  if(page STREQUAL "tavro.1")
    set(_comp app)
  else()
    set(_comp cli)
  endif()
  configure_file(${TAVRO_PKG_SRC}/man/${page} ${TAVRO_PKG_BIN}/man/${page} @ONLY)
  if(TAVRO_GZIP)
    add_custom_command(
      OUTPUT ${TAVRO_PKG_BIN}/man/${page}.gz
      COMMAND ${TAVRO_GZIP} -9 -n -f -k ${page}
      DEPENDS ${TAVRO_PKG_BIN}/man/${page}
      WORKING_DIRECTORY ${TAVRO_PKG_BIN}/man
      COMMENT "Compressing man page ${page}"
      VERBATIM)
    set(_out ${TAVRO_PKG_BIN}/man/${page}.gz)
  else()
    set(_out ${TAVRO_PKG_BIN}/man/${page})
  endif()
  list(APPEND _man_outputs ${_out})
  install(FILES ${_out} DESTINATION share/man/man1 COMPONENT ${_comp})
endforeach()
if(_man_outputs)
  add_custom_target(tavro_man ALL DEPENDS ${_man_outputs})
endif()

# Each package carries the changelog (compressed, as Debian wants a native
# package's) and the machine-readable copyright file under its doc folder.
if(TAVRO_GZIP)
  add_custom_command(
    OUTPUT ${TAVRO_PKG_BIN}/changelog.gz
    COMMAND ${TAVRO_GZIP} -9 -n -c ${TAVRO_PKG_SRC}/debian/changelog > changelog.gz
    DEPENDS ${TAVRO_PKG_SRC}/debian/changelog
    WORKING_DIRECTORY ${TAVRO_PKG_BIN}
    COMMENT "Compressing the changelog")
  add_custom_target(tavro_changelog ALL DEPENDS ${TAVRO_PKG_BIN}/changelog.gz)
endif()
set(_doc_packages cli:tavro-cli)
if(TARGET tavro)
  list(APPEND _doc_packages app:tavro)
endif()
foreach(entry ${_doc_packages})
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 _comp)
  list(GET entry 1 _pkg)
  install(FILES ${TAVRO_PKG_SRC}/debian/copyright DESTINATION share/doc/${_pkg} COMPONENT ${_comp})
  if(TAVRO_GZIP)
    install(FILES ${TAVRO_PKG_BIN}/changelog.gz DESTINATION share/doc/${_pkg} COMPONENT ${_comp})
  endif()
endforeach()

if(TARGET tavro)
  install(FILES ${TAVRO_PKG_SRC}/tavro.desktop DESTINATION share/applications COMPONENT app)
  install(FILES ${TAVRO_PKG_SRC}/io.github.tavro.tavro.metainfo.xml
          DESTINATION share/metainfo COMPONENT app)
  # tavro-48.png is the 48 px rendering of tavro.svg, hinted by eye; both are
  # drawn for this program.
  install(FILES ${TAVRO_PKG_SRC}/icons/tavro-48.png
          DESTINATION share/icons/hicolor/48x48/apps RENAME tavro.png COMPONENT app)
  install(FILES ${TAVRO_PKG_SRC}/icons/tavro.svg
          DESTINATION share/icons/hicolor/scalable/apps COMPONENT app)
endif()

# Debian packages, one per component.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TAVRO_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${TAVRO_VENDOR} <tavro@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the shared libraries each package's programs link, found by
# dpkg-shlibdeps, so tavro-cli's list holds no GUI library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENTS_ALL cli)
if(TARGET tavro)
  list(APPEND CPACK_COMPONENTS_ALL app)
endif()

# The Description bodies: CPack indents each line, "." is the empty line
# between paragraphs. The first line is the synopsis.
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tavro-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
"command-line reader and writer for 24Cxx I2C EEPROMs
Tavro reads, compares, writes and erases 24Cxx serial EEPROMs (24C02 to
24C128) through a USB HID programmer (vendor 0x6677, product 0x0002).
.
This package holds the command-line tool tavro-cli, for shells and
scripts, and a udev rule that gives the user at the seat access to the
programmer. It needs no graphical libraries. The tool can also talk to
a simulated programmer, for trying it out without hardware.")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA
    ${TAVRO_PKG_SRC}/debian/postinst
    ${TAVRO_PKG_SRC}/debian/postrm)

set(CPACK_DEBIAN_APP_PACKAGE_NAME tavro)
set(CPACK_DEBIAN_APP_DESCRIPTION
"desktop reader and writer for 24Cxx I2C EEPROMs
Tavro reads, compares, writes and erases 24Cxx serial EEPROMs (24C02 to
24C128) through a USB HID programmer (vendor 0x6677, product 0x0002).
.
This package holds the desktop program tavro, with its hex editor, its
menu entry, icons and AppStream metadata. Its access to the programmer
comes from the udev rule in tavro-cli. It can also talk to a simulated
programmer, for trying it out without hardware.")
# The udev rule lives in tavro-cli; the program's labels are Chinese, its
# links open in the desktop's browser, and its beeps load ALSA's library
# when they sound (so the shared-library scan does not see it).
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "tavro-cli (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, xdg-utils, libasound2")

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "\\\\.swp$")
include(CPack)
