# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening a distribution expects of its binaries, on by default in the
# optimised builds for Linux: fortified libc calls, stack protector, a
# read-only relocation table bound at start, and position-independent
# executables. Left out of Debug builds (fortify needs optimisation) and of
# sanitizer and fuzz builds, whose runtimes intercept the same calls.
option(TAVRO_HARDEN "Harden the optimised Linux builds (fortify, stack protector, RELRO, PIE)" ON)

if(NOT TAVRO_HARDEN OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR TAVRO_SANITIZE OR TAVRO_BUILD_FUZZ)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(_optimised "$<NOT:$<CONFIG:Debug>>")
add_compile_options(
  "$<${_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  "$<${_optimised}:-fstack-protector-strong>")
add_link_options("$<${_optimised}:LINKER:-z,relro,-z,now>")
