# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages (included from cmake/Packaging.cmake):
#
#   cmake --build build --target package
#     -> build/tavro-<version>-win64-setup.exe  (NSIS: both programs, a
#        Start-menu entry, an uninstaller and its entry in the system's list
#        of installed programs; per-machine for an administrator, else
#        per-user, as CPack's NSIS script decides)
#     -> build/tavro-<version>-win64.zip        (the two .exe files and the
#        catalogues in locale/ beside them, as installed)
#
# makensis runs on Linux as well (Debian's nsis package); the installer is a
# 64-bit program like the ones it installs.
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TAVRO_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reader and writer for 24Cxx I2C EEPROMs on a USB HID programmer")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tavro)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY tavro)
set(CPACK_PACKAGE_FILE_NAME tavro-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
# The Start-menu entry: the desktop program, named as the system names it.
if(TARGET tavro)
  set(CPACK_PACKAGE_EXECUTABLES tavro tavro)
  set(CPACK_NSIS_INSTALLED_ICON_NAME tavro.exe)
endif()
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_DISPLAY_NAME tavro)
set(CPACK_NSIS_PACKAGE_NAME tavro)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# The installer is a 64-bit program (Debian's nsis has the amd64-unicode
# stubs and plugins): "Target" has to be in the script itself, and CPack
# fills every variable the script leaves room for. So the script is CMake's
# own template with that one line added, found first through
# CPACK_MODULE_PATH.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in _nsis_template)
string(REPLACE "@CPACK_NSIS_DEFINES@" "  Target amd64-unicode\n@CPACK_NSIS_DEFINES@" _nsis_template
       "${_nsis_template}")
if(NOT _nsis_template MATCHES "Target amd64-unicode")
  message(FATAL_ERROR "CMake's NSIS template has no place for the installer's Target")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in "${_nsis_template}")
set(CPACK_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_COMPRESSOR lzma)
if(TARGET tavro)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/tavro.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/packaging/icons/tavro.ico)
endif()
# The installer's name says what it is; the archive keeps the plain one.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackWindowsNames.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
  "  set(CPACK_PACKAGE_FILE_NAME \"tavro-${PROJECT_VERSION}-win64-setup\")\n"
  "endif()\n")
include(CPack)
