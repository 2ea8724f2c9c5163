# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows resources of tavro.exe (src/app/TavroWin.rc) and tavro-cli.exe
# (src/cli/TavroCliWin.rc), both through packaging/windows/Common.rc: the
# icon (packaging/icons/tavro.ico, made by packaging/windows/make-ico.sh),
# the manifest and the version resource from the project version, the same
# the installer and --version give.
set(TAVRO_COPYRIGHT "Copyright (C) 2026 ${TAVRO_VENDOR}. GPL-3.0-or-later.")

# The manifest, the header with the values (the resource compiler's command
# line is no safe place for quoted paths), made once per configuration.
function(_tavro_windows_resource_files)
  set(gen ${PROJECT_BINARY_DIR}/generated)
  set(TAVRO_MANIFEST_NAME Tavro)
  set(TAVRO_MANIFEST_DESCRIPTION "Tavro: 24Cxx EEPROM programmer")
  set(TAVRO_FILE_VERSION ${PROJECT_VERSION}.0)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tavro.manifest.in ${gen}/tavro.manifest @ONLY)
  set(ico ${PROJECT_SOURCE_DIR}/packaging/icons/tavro.ico)
  set(manifest ${gen}/tavro.manifest)
  file(WRITE ${gen}/TavroWinRes.h.in
    "#define TAVRO_ICON_FILE \"@ico@\"\n"
    "#define TAVRO_RC_MANIFEST_FILE \"@manifest@\"\n"
    "#define TAVRO_VENDOR \"@TAVRO_VENDOR@\"\n"
    "#define TAVRO_COPYRIGHT \"@TAVRO_COPYRIGHT@\"\n"
    "#define TAVRO_VERSION_MAJOR @PROJECT_VERSION_MAJOR@\n"
    "#define TAVRO_VERSION_MINOR @PROJECT_VERSION_MINOR@\n"
    "#define TAVRO_VERSION_PATCH @PROJECT_VERSION_PATCH@\n"
    "#define TAVRO_VERSION_STRING \"@PROJECT_VERSION@\"\n")
  configure_file(${gen}/TavroWinRes.h.in ${gen}/TavroWinRes.h @ONLY)
endfunction()
_tavro_windows_resource_files()

# Adds the resource file rc to target.
function(tavro_windows_resources target rc)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
               ${PROJECT_SOURCE_DIR}/packaging/icons/tavro.ico ${PROJECT_BINARY_DIR}/generated/tavro.manifest
               ${PROJECT_SOURCE_DIR}/packaging/windows/Common.rc)
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES
               ${PROJECT_BINARY_DIR}/generated ${PROJECT_SOURCE_DIR}/packaging/windows)
  target_sources(${target} PRIVATE ${rc})
endfunction()
