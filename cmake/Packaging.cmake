# Linux desktop integration and the Debian package.
#
#   cmake --install build                 -> programs, udev rule, desktop entry,
#                                            icons, metainfo, man pages
#   cmake --build build --target package  -> build/tavro_<version>_<arch>.deb
#
# The programs' own install rules live in src/CMakeLists.txt; this file adds
# the data around them. What belongs to the desktop program is installed only
# when its target exists, so a tree without it still packages tavro-cli.
if(NOT UNIX OR APPLE)
  return()
endif()

set(TAVRO_PKG_SRC ${PROJECT_SOURCE_DIR}/packaging)
set(TAVRO_PKG_BIN ${PROJECT_BINARY_DIR}/packaging)

# The udev rule is read from lib/udev/rules.d under /usr and /usr/local alike;
# GNUInstallDirs' multiarch libdir would be wrong here, so the path is fixed.
install(FILES ${TAVRO_PKG_SRC}/udev/70-tavro-programmer.rules
        DESTINATION lib/udev/rules.d)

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
set(_man_outputs)
foreach(page ${_man_pages})
  configure_file(${TAVRO_PKG_SRC}/man/${page} ${TAVRO_PKG_BIN}/man/${page} @ONLY)
  if(TAVRO_GZIP)
    add_custom_command(
      OUTPUT ${TAVRO_PKG_BIN}/man/${page}.gz
      COMMAND ${TAVRO_GZIP} -9 -n -f -k ${page}
      DEPENDS ${TAVRO_PKG_BIN}/man/${page}
      WORKING_DIRECTORY ${TAVRO_PKG_BIN}/man
      COMMENT "Compressing man page ${page}"
      VERBATIM)
    list(APPEND _man_outputs ${TAVRO_PKG_BIN}/man/${page}.gz)
  else()
    list(APPEND _man_outputs ${TAVRO_PKG_BIN}/man/${page})
  endif()
endforeach()
if(_man_outputs)
  add_custom_target(tavro_man ALL DEPENDS ${_man_outputs})
  install(FILES ${_man_outputs} DESTINATION share/man/man1)
endif()

# Debian wants a native package's changelog compressed under share/doc.
if(TAVRO_GZIP)
  add_custom_command(
    OUTPUT ${TAVRO_PKG_BIN}/changelog.gz
    COMMAND ${TAVRO_GZIP} -9 -n -c ${TAVRO_PKG_SRC}/debian/changelog > changelog.gz
    DEPENDS ${TAVRO_PKG_SRC}/debian/changelog
    WORKING_DIRECTORY ${TAVRO_PKG_BIN}
    COMMENT "Compressing the changelog")
  add_custom_target(tavro_changelog ALL DEPENDS ${TAVRO_PKG_BIN}/changelog.gz)
  install(FILES ${TAVRO_PKG_BIN}/changelog.gz DESTINATION share/doc/tavro)
endif()

if(TARGET tavro)
  install(FILES ${TAVRO_PKG_SRC}/tavro.desktop DESTINATION share/applications)
  install(FILES ${TAVRO_PKG_SRC}/io.github.tavro.tavro.metainfo.xml
          DESTINATION share/metainfo)
  # tavro-48.png is the 48 px rendering of tavro.svg, hinted by eye; both are
  # drawn for this program.
  install(FILES ${TAVRO_PKG_SRC}/icons/tavro-48.png
          DESTINATION share/icons/hicolor/48x48/apps RENAME tavro.png)
  install(FILES ${TAVRO_PKG_SRC}/icons/tavro.svg
          DESTINATION share/icons/hicolor/scalable/apps)
endif()

# Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavro developers")
set(CPACK_PACKAGE_CONTACT "Tavro developers <tavro@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reader and writer for 24Cxx I2C EEPROMs on a USB HID programmer")
# The body of the Description field; CPack indents each line, "." is the
# empty line between paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tavro reads, compares, writes and erases 24Cxx serial EEPROMs (24C02 to
24C128) through a USB HID programmer (vendor 0x6677, product 0x0002).
.
The package holds the desktop program tavro with its hex editor, the
command-line tool tavro-cli for scripts, and a udev rule that gives the
user at the seat access to the programmer. Both programs can also talk
to a simulated programmer, for trying them out without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the shared libraries the programs link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${TAVRO_PKG_SRC}/debian/postinst
    ${TAVRO_PKG_SRC}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "\\\\.swp$")
include(CPack)
