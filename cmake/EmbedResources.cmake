# SPDX-License-Identifier: GPL-3.0-or-later
# Embeds the images under src/res/ (src/res/**/*.png) into the program as byte arrays.
#
# Included from src/CMakeLists.txt: tavro_embed_resources(<target>) adds a
# generated source that defines tavro::res::EmbeddedResources() (declared in
# src/res/Embedded.h), one entry per image, named by its file name without
# the extension ("BM1", "TB_OPEN", "IDR_MAINFRAME"; "BM1.en" is the English
# variant of an image with words in it).
#
# Run as a script (cmake -P) it writes that source: -DOUT=<file> -DFILES=<a;b;...>.

if(CMAKE_SCRIPT_MODE_FILE)
  set(body "// Generated from src/res/ by cmake/EmbedResources.cmake; do not edit.\n")
  string(APPEND body "#include \"res/Embedded.h\"\n\nnamespace tavro::res {\nnamespace {\n")
  set(table "")
  set(index 0)
  foreach(file ${FILES})
    get_filename_component(name ${file} NAME_WLE)
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){24})" "\\1\n  " bytes "${bytes}")
    string(APPEND body "const unsigned char k${index}[] = {\n  ${bytes}\n};\n")
    string(APPEND table "    {\"${name}\", k${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "const EmbeddedResource kAll[] = {\n${table}};\n}  // namespace\n\n")
  string(APPEND body "std::span<const EmbeddedResource> EmbeddedResources() { return kAll; }\n\n")
  string(APPEND body "}  // namespace tavro::res\n")
  file(WRITE ${OUT}.tmp "${body}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.tmp ${OUT})
  file(REMOVE ${OUT}.tmp)
  return()
endif()

function(tavro_embed_resources target)
  file(GLOB_RECURSE images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/res/*.png)
  list(SORT images)
  set(out ${PROJECT_BINARY_DIR}/generated/EmbeddedResources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DFILES=${images}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${images} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding the images of src/res/"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
