# cmake -DPROGRAM=<file> -DSTRIP=<strip tool> -DLIMIT_MB=<n> -P program_size.cmake
# Prints the program's size without debug information (what a release
# ships); fails when that exceeds the limit, so that debug information of a
# test build never stops it.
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
math(EXPR shipped_kib "(${shipped} + 1023) / 1024")
get_filename_component(name "${PROGRAM}" NAME)
if(shipped GREATER limit)
  message(FATAL_ERROR "${name} is ${shipped_kib} KiB without its debug information, more than the ${LIMIT_MB} MB it may take")
endif()
message("${name}: ${shipped_kib} KiB without debug information")
