# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the catalogue template OUT from the sources under SRC/src: every
# text marked with res::Msg() or shown through res::Tr().
#   cmake -DSRC=<repo> -DOUT=<file.pot> -DXGETTEXT=<xgettext> -P MakePot.cmake
file(GLOB_RECURSE _files RELATIVE ${SRC} ${SRC}/src/*.cpp ${SRC}/src/*.h)
list(SORT _files)
get_filename_component(_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${_dir})
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword= --keyword=Msg --keyword=Tr
          --add-comments=TRANSLATORS: --package-name=tavro --no-location --sort-output
          -o ${OUT} ${_files}
  WORKING_DIRECTORY ${SRC}
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed (${_rc})")
endif()
