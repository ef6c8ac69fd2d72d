# The same commit builds the same programs wherever it is built: the
# source and build folders' paths are left out of the binaries (their debug
# information, and so the build ID that the stripped binaries keep), as
# Debian builds its packages.  Not in a Debug build, whose debugger and
# sanitizer reports find the sources by their full paths.
foreach(dir ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${dir}/=>)
endforeach()
