# The cross-builds' utf8proc and fribidi (Windows and the page): static
# libraries that tools/setup.sh builds from Debian's source packages and
# names with UTF8PROC_INCLUDE_DIR, UTF8PROC_LIBRARY, FRIBIDI_INCLUDE_DIR and
# FRIBIDI_LIBRARY.  They become the targets utf8proc::utf8proc and
# fribidi::fribidi, the names the console links on every host (on Linux
# they are the system's, through pkg-config).
foreach(lib utf8proc fribidi)
  string(TOUPPER ${lib} up)
  set(${up}_INCLUDE_DIR "" CACHE PATH "${lib}'s headers for the cross-build")
  set(${up}_LIBRARY "" CACHE FILEPATH "${lib}'s static library for the cross-build")
  if(${up}_INCLUDE_DIR AND EXISTS "${${up}_LIBRARY}" AND NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} STATIC IMPORTED GLOBAL)
    set_target_properties(${lib}::${lib} PROPERTIES
      IMPORTED_LOCATION ${${up}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${${up}_INCLUDE_DIR})
  endif()
endforeach()
# utf8proc's header declares its functions for a DLL unless told that the
# library is static.
if(TARGET utf8proc::utf8proc)
  set_target_properties(utf8proc::utf8proc PROPERTIES INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
endif()
