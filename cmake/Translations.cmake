# SPDX-License-Identifier: GPL-3.0-or-later
# The user interface's translation catalogues. Each po/<lang>.po is compiled
# with msgfmt into locale/<lang>/LC_MESSAGES/tavro.mo beside the desktop
# program (where it finds them when run from the build tree) and installed
# under share/locale; on Windows, where the programs sit in the install
# folder's top (and in the .zip's), in locale/ beside them. The target tavro-pot writes the template
# po/tavro.pot (in the build folder) from the sources with xgettext.
# tavro-cli's outcome lines use the same catalogues, so they install with
# it (the desktop program's package depends on tavro-cli's).
if(NOT TARGET tavro AND NOT TARGET tavro-cli)
  return()
endif()
if(TARGET tavro-cli)
  set(_owner tavro-cli)
  set(_component cli)
else()
  set(_owner tavro)
  set(_component app)
endif()
find_program(TAVRO_MSGFMT msgfmt REQUIRED)
find_program(TAVRO_XGETTEXT xgettext)
file(GLOB TAVRO_PO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
# The program's folder in the build tree (src/, unless the target says otherwise).
get_target_property(_bindir ${_owner} RUNTIME_OUTPUT_DIRECTORY)
if(NOT _bindir)
  get_target_property(_bindir ${_owner} BINARY_DIR)
endif()
set(_mos "")
foreach(po ${TAVRO_PO_FILES})
  get_filename_component(lang ${po} NAME_WE)
  set(dir ${_bindir}/locale/${lang}/LC_MESSAGES)
  add_custom_command(
    OUTPUT ${dir}/tavro.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${TAVRO_MSGFMT} --check --check-accelerators=& -o ${dir}/tavro.mo ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${lang} catalogue"
    VERBATIM)
  list(APPEND _mos ${dir}/tavro.mo)
  if(WIN32)
    install(FILES ${dir}/tavro.mo DESTINATION locale/${lang}/LC_MESSAGES COMPONENT ${_component})
  else()
    install(FILES ${dir}/tavro.mo DESTINATION share/locale/${lang}/LC_MESSAGES COMPONENT ${_component})
  endif()
endforeach()
add_custom_target(tavro_catalogues ALL DEPENDS ${_mos})
foreach(_program tavro tavro-cli)
  if(TARGET ${_program})
    add_dependencies(${_program} tavro_catalogues)
  endif()
endforeach()

if(TAVRO_XGETTEXT)
  add_custom_target(tavro-pot
    COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR} -DOUT=${PROJECT_BINARY_DIR}/po/tavro.pot
            -DXGETTEXT=${TAVRO_XGETTEXT} -P ${PROJECT_SOURCE_DIR}/cmake/MakePot.cmake
    COMMENT "Writing po/tavro.pot")
endif()
