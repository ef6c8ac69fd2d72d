# Run at install time, from install(CODE): writes the menu entry
# DESKTOP_ENTRY_SOURCE with @VERMO_BOOK_ARGUMENT@ set to the sample book's
# folder under this install's prefix, quoted for an Exec line, and installs
# it in DESKTOP_ENTRY_DATADIR/applications.
set(book "${CMAKE_INSTALL_PREFIX}/${DESKTOP_ENTRY_DATADIR}/vermo/book")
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
set(VERMO_BOOK_ARGUMENT "\"${book}\"")

# Written in a fresh temporary folder, not the build's: installs running at
# once (a package and a test's install) never share it, and an install as
# root leaves nothing in the build that a later one could not overwrite.
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "mktemp -d could not make a temporary folder")
endif()
get_filename_component(name "${DESKTOP_ENTRY_SOURCE}" NAME_WE)
configure_file("${DESKTOP_ENTRY_SOURCE}" "${scratch}/${name}.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${DESKTOP_ENTRY_DATADIR}/applications"
  TYPE FILE FILES "${scratch}/${name}.desktop")
file(REMOVE_RECURSE "${scratch}")
