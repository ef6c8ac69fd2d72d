# CPack runs this on the package's staging folder before it packs it: the
# manual pages and the changelog compressed as Debian installs them (gzip -9n:
# no name and no time stamp in the file, so the same tree packs the same).
file(GLOB_RECURSE documents
  "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/*.[1-9]"
  "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/*/changelog")
foreach(document ${documents})
  execute_process(COMMAND gzip -9nf "${document}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${document}")
  endif()
endforeach()
