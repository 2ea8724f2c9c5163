# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages (included from cmake/Packaging.cmake):
#
#   cmake --build build --target package
#     -> build/tavro-<version>-win64-setup.exe  (NSIS: both programs, a
#        Start-menu entry, an uninstaller and its entry in the system's list
#        of installed programs; per-machine for an administrator, else
#        per-user, as CPack's NSIS script decides)
#     -> build/tavro-<version>-win64.zip        (the two .exe files)
#
# makensis runs on Linux as well (Debian's nsis package); the installer is a
# 64-bit program like the ones it installs.
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavro developers")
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
# The 64-bit stubs (Debian's nsis has them): "Target" in the script itself,
# since CPack splits the arguments it passes to makensis.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_COMPRESSOR lzma)
if(TARGET tavro)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/generated/tavro.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/generated/tavro.ico)
endif()
# The installer's name says what it is; the archive keeps the plain one.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackWindowsNames.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
  "  set(CPACK_PACKAGE_FILE_NAME \"tavro-${PROJECT_VERSION}-win64-setup\")\n"
  "endif()\n")
include(CPack)
