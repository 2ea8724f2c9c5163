# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows resources of tavro.exe (src/app/TavroWin.rc): the icon, made
# from the program's own picture, and the version resource from the project
# version. A GUI program: no console window opens with it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(tavro_windows_resources target)
  set(ico ${PROJECT_BINARY_DIR}/generated/tavro.ico)
  add_custom_command(
    OUTPUT ${ico}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/make_ico.py
            ${PROJECT_SOURCE_DIR}/src/res/icons/IDR_MAINFRAME.png ${ico}
    DEPENDS ${PROJECT_SOURCE_DIR}/src/res/icons/IDR_MAINFRAME.png
            ${PROJECT_SOURCE_DIR}/packaging/windows/make_ico.py
    COMMENT "Making the program icon"
    VERBATIM)
  add_custom_target(${target}_icon DEPENDS ${ico})
  set(rc ${PROJECT_SOURCE_DIR}/src/app/TavroWin.rc)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ico})
  # The values go through a header: the resource compiler's command line
  # is no safe place for quoted paths.
  file(WRITE ${PROJECT_BINARY_DIR}/generated/TavroWinRes.h.in
    "#define TAVRO_ICON_FILE \"@ico@\"\n"
    "#define TAVRO_VERSION_MAJOR @PROJECT_VERSION_MAJOR@\n"
    "#define TAVRO_VERSION_MINOR @PROJECT_VERSION_MINOR@\n"
    "#define TAVRO_VERSION_PATCH @PROJECT_VERSION_PATCH@\n"
    "#define TAVRO_VERSION_STRING \"@PROJECT_VERSION@\"\n")
  configure_file(${PROJECT_BINARY_DIR}/generated/TavroWinRes.h.in
                 ${PROJECT_BINARY_DIR}/generated/TavroWinRes.h @ONLY)
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} ${target}_icon)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -static)
endfunction()
