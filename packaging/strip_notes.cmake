# CPack runs this on the package's staging folder before it packs it: the
# stripped programs lose the compilers' version notes (.comment, .note) as
# Debian's own are stripped; their build ID stays.
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not strip ${program}")
  endif()
endforeach()
