# Run at install time, from install(CODE): writes the menu entry
# DESKTOP_ENTRY_SOURCE (made from cmake/programs.list at configure time)
# as DESKTOP_ENTRY_NAME.desktop in DESKTOP_ENTRY_DATADIR/applications,
# with @SAMPLE_ARGUMENT@ set to the program's sample folder under this
# install's prefix (DESKTOP_ENTRY_DATADIR/NAME/book), quoted for an Exec
# line.
set(book "${CMAKE_INSTALL_PREFIX}/${DESKTOP_ENTRY_DATADIR}/${DESKTOP_ENTRY_NAME}/book")
if(book MATCHES "[\n\r]")
  message(FATAL_ERROR "the install prefix holds a line break: ${CMAKE_INSTALL_PREFIX}")
endif()
# A quoted Exec argument escapes \ " ` $ with a backslash, and the value's
# own escaping doubles every backslash; a % stands as %%.
string(REPLACE "\\" "\\\\\\\\" book "${book}")
foreach(c "\"" "`" "$")
  string(REPLACE "${c}" "\\\\${c}" book "${book}")
endforeach()
string(REPLACE "%" "%%" book "${book}")
set(SAMPLE_ARGUMENT "\"${book}\"")

# Written in a fresh temporary folder, not the build's: installs running at
# once (a package and a test's install) never share it, and an install as
# root leaves nothing in the build that a later one could not overwrite.
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "mktemp -d could not make a temporary folder")
endif()
configure_file("${DESKTOP_ENTRY_SOURCE}" "${scratch}/${DESKTOP_ENTRY_NAME}.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${DESKTOP_ENTRY_DATADIR}/applications"
  TYPE FILE FILES "${scratch}/${DESKTOP_ENTRY_NAME}.desktop")
file(REMOVE_RECURSE "${scratch}")
