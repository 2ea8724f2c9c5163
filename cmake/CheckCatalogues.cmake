# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogues against the program: a fresh template from the sources,
# then for each po/<lang>.po: every message id the program uses has a
# non-empty, non-fuzzy translation (msgcmp), and the translations keep the
# message ids' format directives, line breaks and one "&" mnemonic where the
# id has one (msgfmt --check --check-accelerators).
#   cmake -DSRC=<repo> -DBIN=<folder> -DXGETTEXT=.. -DMSGFMT=.. -DMSGCMP=.. -P CheckCatalogues.cmake
set(_pot ${BIN}/tavro.pot)
execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SRC} -DOUT=${_pot} -DXGETTEXT=${XGETTEXT}
                        -P ${CMAKE_CURRENT_LIST_DIR}/MakePot.cmake
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "could not make the template")
endif()
file(STRINGS ${_pot} _ids REGEX "^msgid ")
list(LENGTH _ids _n)
if(_n LESS 20)
  message(FATAL_ERROR "the template holds only ${_n} message ids: the extraction found too little")
endif()
file(GLOB _pos ${SRC}/po/*.po)
if(NOT _pos)
  message(FATAL_ERROR "no catalogue under po/")
endif()
set(_failed "")
foreach(po ${_pos})
  get_filename_component(lang ${po} NAME_WE)
  execute_process(COMMAND ${MSGFMT} --check --check-accelerators=& -o ${BIN}/${lang}.mo ${po}
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    list(APPEND _failed "${lang}: msgfmt --check")
  endif()
  execute_process(COMMAND ${MSGCMP} ${po} ${_pot} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    list(APPEND _failed "${lang}: message ids without a translation (above)")
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "catalogues: ${_failed}")
endif()
