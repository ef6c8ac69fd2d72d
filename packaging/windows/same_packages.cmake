# CPack runs this on the packages it made: the zip written again in a fixed
# order without the files' access and change times (same_zip.py).
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.zip$")
    execute_process(COMMAND "${CPACK_PCP_PYTHON}" "${CPACK_PCP_SOURCE_DIR}/packaging/windows/same_zip.py" "${package}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not write ${package} again")
    endif()
  endif()
endforeach()
