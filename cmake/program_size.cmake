# cmake -DPROGRAM=<file> -DLIMIT_MB=<n> -P program_size.cmake
# Prints the program's size; fails when it exceeds the limit.
file(SIZE "${PROGRAM}" bytes)
math(EXPR limit "${LIMIT_MB} * 1024 * 1024")
math(EXPR kib "(${bytes} + 1023) / 1024")
get_filename_component(name "${PROGRAM}" NAME)
message("${name}: ${bytes} bytes (${kib} KiB), limit ${LIMIT_MB} MB")
if(bytes GREATER limit)
  message(FATAL_ERROR "${name} is larger than ${LIMIT_MB} MB")
endif()
