# CPack runs this once the files are staged, before it packs them: every
# file and folder gets the time of the sources (SOURCE_DATE_EPOCH, else the
# last commit's, else the zip's first day, 1980-01-01) so that the zip and
# the installer built from one commit are the same bytes wherever and
# whenever they are built.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch)
  execute_process(COMMAND git -C "${CPACK_PCP_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch)
  set(epoch 315532800)
endif()
execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@${epoch}" {} +
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not set the staged files' times in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
