# SPDX-License-Identifier: GPL-3.0-or-later
# TAVRO_SANITIZE=address,undefined or thread: applied to every target so that
# the library, the fakes and the tests agree. Any report fails the run.
if(TAVRO_SANITIZE)
  set(_san "-fsanitize=${TAVRO_SANITIZE}")
  add_compile_options(${_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(${_san})
  add_compile_definitions(TAVRO_SANITIZED=1)
endif()
