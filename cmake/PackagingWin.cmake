# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages (included from cmake/Packaging.cmake):
#
#   cmake --build build --target package
#     -> build/tavro-<version>-win64-setup.exe  (NSIS: the licence, the two
#        programs as components, a Start-menu entry, an uninstaller and its
#        entry in the system's list of installed programs, "Run Tavro" at
#        the end; for all users under Program Files when run elevated, else
#        for the user alone under %LOCALAPPDATA%\Programs without
#        administrator rights; /CurrentUser asks for the latter)
#     -> build/tavro-<version>-win64.zip        (the two .exe files and the
#        catalogues in locale/ beside them, as installed)
#
# makensis runs on Linux as well (Debian's nsis package); the installer is a
# 64-bit program like the ones it installs. Neither installing nor
# uninstalling touches the user's profile (HKCU\Software\TAVRO).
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
set(CPACK_NSIS_DISPLAY_NAME Tavro)
set(CPACK_NSIS_PACKAGE_NAME Tavro)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_URL_INFO_ABOUT "https://github.com/tavro/tavro")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_COMPONENT_APP_DISPLAY_NAME "Tavro (desktop program)")
set(CPACK_COMPONENT_APP_DESCRIPTION
    "tavro.exe: reads, verifies, writes and erases 24Cxx EEPROMs in a window, with a hex editor for the image.")
set(CPACK_COMPONENT_CLI_DISPLAY_NAME "tavro-cli (command-line tool)")
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "tavro-cli.exe: the same operations from a console or a script, one or many programmers at once.")
if(TARGET tavro)
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN tavro.exe)
endif()
# The uninstall entry as the system's list of programs reads it: the flags
# as numbers, the size in KiB, where it is installed (the uninstaller tells
# a per-user install by it).
set(CPACK_VERBATIM_VARIABLES ON)  # the commands below keep their quotes
set(_uninst "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tavro")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  WriteRegDWORD SHCTX \"${_uninst}\" \"NoModify\" 1
  WriteRegDWORD SHCTX \"${_uninst}\" \"NoRepair\" 1
  WriteRegStr SHCTX \"${_uninst}\" \"InstallLocation\" \"$INSTDIR\"
  \${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2
  WriteRegDWORD SHCTX \"${_uninst}\" \"EstimatedSize\" \"$0\"")
# The installer is a 64-bit program (Debian's nsis has the amd64-unicode
# stubs and plugins): "Target" has to be in the script itself, and CPack
# fills every variable the script leaves room for. So the script is CMake's
# own template with that one line added, found first through
# CPACK_MODULE_PATH.
# The same copy changes what CMake's template does not offer (each piece is
# checked, so a template that changed fails here and not in the installer):
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in _nsis_template)
function(_tavro_nsis_replace what with)
  string(FIND "${_nsis_template}" "${what}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "CMake's NSIS template has no '${what}' to change")
  endif()
  string(REPLACE "${what}" "${with}" _t "${_nsis_template}")
  set(_nsis_template "${_t}" PARENT_SCOPE)
endfunction()
# The setup program's own version resource, and the functions used below.
set(_v ${PROJECT_VERSION})
_tavro_nsis_replace("@CPACK_NSIS_DEFINES@" "  Target amd64-unicode
  !include FileFunc.nsh
  VIProductVersion ${_v}.0
  VIFileVersion ${_v}.0
  VIAddVersionKey /LANG=1033 ProductName \"Tavro\"
  VIAddVersionKey /LANG=1033 ProductVersion \"${_v}\"
  VIAddVersionKey /LANG=1033 FileVersion \"${_v}\"
  VIAddVersionKey /LANG=1033 FileDescription \"Tavro ${_v} setup\"
  VIAddVersionKey /LANG=1033 CompanyName \"${TAVRO_VENDOR}\"
  VIAddVersionKey /LANG=1033 LegalCopyright \"Copyright (C) 2026 ${TAVRO_VENDOR}. GPL-3.0-or-later.\"
@CPACK_NSIS_DEFINES@")
# Administrators are asked to elevate and install for all users; anyone
# else installs for themselves without being asked for rights they lack.
_tavro_nsis_replace("RequestExecutionLevel admin" "RequestExecutionLevel highest")
# A per-user install goes where Windows puts per-user programs.
_tavro_nsis_replace("StrCpy $INSTDIR \"$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
                    "StrCpy $INSTDIR \"$LOCALAPPDATA\\Programs\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"")
# /CurrentUser installs for the user alone even when elevated.
_tavro_nsis_replace("  done:\n  StrCmp $SV_ALLUSERS \"AllUsers\" 0 +3" "  done:
  ClearErrors
  \${GetOptions} $CMDLINE \"/CurrentUser\" $R9
  IfErrors tavroModeChosen
    SetShellVarContext current
    StrCpy $SV_ALLUSERS \"JustMe\"
  tavroModeChosen:
  StrCmp $SV_ALLUSERS \"AllUsers\" 0 +3")
# The uninstaller of a per-user install works on the user's keys and menu,
# whoever runs it.
_tavro_nsis_replace("  done:\n\nFunctionEnd" "  done:
  ReadRegStr $0 HKCU \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\" \"InstallLocation\"
  StrCmp $0 $INSTDIR 0 +2
    SetShellVarContext current

FunctionEnd")
# The vendor's key goes too once it is empty.
_tavro_nsis_replace("  DeleteRegKey /ifempty SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"\n\n"
                    "  DeleteRegKey /ifempty SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"
  DeleteRegKey /ifempty SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\"\n\n")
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
