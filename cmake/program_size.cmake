# cmake -DPROGRAM=<file> -DSTRIP=<strip tool> -DLIMIT_MB=<n> -P program_size.cmake
# Prints the program's size, and its size without debug information (what a
# release ships); fails when the latter exceeds the limit, so that debug
# information of a test build never stops it.
file(SIZE "${PROGRAM}" bytes)
set(shipped ${bytes})
if(STRIP)
  set(stripped "${PROGRAM}.size-check")
  execute_process(COMMAND "${STRIP}" --strip-debug -o "${stripped}" "${PROGRAM}" RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    file(SIZE "${stripped}" shipped)
  endif()
  file(REMOVE "${stripped}")
endif()
math(EXPR limit "${LIMIT_MB} * 1024 * 1024")
math(EXPR kib "(${bytes} + 1023) / 1024")
math(EXPR shipped_kib "(${shipped} + 1023) / 1024")
get_filename_component(name "${PROGRAM}" NAME)
message("${name}: ${bytes} bytes (${kib} KiB); without debug information ${shipped} bytes (${shipped_kib} KiB), limit ${LIMIT_MB} MB")
if(shipped GREATER limit)
  message(FATAL_ERROR "${name} is larger than ${LIMIT_MB} MB without its debug information")
endif()
