# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of src/ and which may use which: the one table that both the
# build (src/CMakeLists.txt: one static library per layer, linking only what
# the table allows) and the include check (cmake/CheckIncludes.cmake, run by
# the test suite) read.
#
# One line a layer: "folder library uses...". A file belongs to the layer of
# the longest folder that holds it; a layer may include its own folder and,
# through the table, whatever its uses may include (the table is closed over).
# Several folders may share a library (the wx glue, the platform's backends).
set(TAVRO_LAYERS
  "platform          tavro_platform"
  "platform/fake     tavro_platform_fake   platform"
  "res               tavro_res             platform"
  "platform/wx       tavro_platform_wx     platform res"
  "device            tavro_device          platform"
  "ops               tavro_ops             device res"
  "dumpfile          tavro_dumpfile        platform"
  "hexedit           tavro_hexedit         platform res"
  "controls          tavro_controls        platform res"
  "frame             tavro_frame           ops controls"
  "view              tavro_view            ops dumpfile res"
  "controls/wx       tavro_wxglue          controls platform/wx"
  "frame/wx          tavro_wxglue          frame view controls/wx"
  "view/wx           tavro_wxglue          frame/wx hexedit"
  "app               tavro                 view/wx"
  "cli               tavro-cli             ops dumpfile res"
  "demo              tavro-hexdemo         hexedit platform/wx"
  "vprog             tavro_vprog           device"
)

# Splits the table into TAVRO_LAYER_FOLDERS and, per folder F,
# TAVRO_LAYER_LIB_<F> and TAVRO_LAYER_USES_<F> (F with / as _).
macro(tavro_read_layers)
  set(TAVRO_LAYER_FOLDERS "")
  foreach(_row IN LISTS TAVRO_LAYERS)
    string(REGEX REPLACE " +" ";" _cells "${_row}")
    list(POP_FRONT _cells _folder _lib)
    string(REPLACE "/" "_" _key "${_folder}")
    list(APPEND TAVRO_LAYER_FOLDERS ${_folder})
    set(TAVRO_LAYER_LIB_${_key} ${_lib})
    set(TAVRO_LAYER_USES_${_key} ${_cells})
  endforeach()
endmacro()

# The layer of path (relative to src/): the longest folder that holds it.
function(tavro_layer_of path out)
  set(_best "")
  foreach(_folder IN LISTS TAVRO_LAYER_FOLDERS)
    string(LENGTH "${_folder}" _n)
    string(LENGTH "${_best}" _bn)
    if(path MATCHES "^${_folder}/" AND _n GREATER _bn)
      set(_best ${_folder})
    endif()
  endforeach()
  set(${out} "${_best}" PARENT_SCOPE)
endfunction()

# Every layer that folder may include, itself first (closed over the table).
function(tavro_layer_reach folder out)
  set(_reach ${folder})
  set(_todo ${folder})
  while(_todo)
    list(POP_FRONT _todo _f)
    string(REPLACE "/" "_" _key "${_f}")
    foreach(_u IN LISTS TAVRO_LAYER_USES_${_key})
      if(NOT _u IN_LIST _reach)
        list(APPEND _reach ${_u})
        list(APPEND _todo ${_u})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_reach} PARENT_SCOPE)
endfunction()
