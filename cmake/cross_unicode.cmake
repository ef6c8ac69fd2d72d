# The cross-builds' utf8proc and fribidi (Windows and the page), static
# libraries that tools/setup.sh builds from Debian's source packages and
# names with UTF8PROC_INCLUDE_DIR, UTF8PROC_LIBRARY, FRIBIDI_INCLUDE_DIR and
# FRIBIDI_LIBRARY.  They become the same imported targets that pkg-config
# gives the Linux build (PkgConfig::UTF8PROC, PkgConfig::FRIBIDI), so the
# console links one name on every host; UTF8PROC_FOUND and FRIBIDI_FOUND
# tell whether each is there.
foreach(lib UTF8PROC FRIBIDI)
  set(${lib}_INCLUDE_DIR "" CACHE PATH "${lib}'s headers for the cross-build")
  set(${lib}_LIBRARY "" CACHE FILEPATH "${lib}'s static library for the cross-build")
  set(${lib}_FOUND FALSE)
  if(${lib}_INCLUDE_DIR AND EXISTS "${${lib}_LIBRARY}")
    if(NOT TARGET PkgConfig::${lib})
      add_library(PkgConfig::${lib} STATIC IMPORTED GLOBAL)
      set_target_properties(PkgConfig::${lib} PROPERTIES
        IMPORTED_LOCATION ${${lib}_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${${lib}_INCLUDE_DIR})
    endif()
    set(${lib}_FOUND TRUE)
  endif()
endforeach()
# utf8proc's header declares its functions for a DLL unless told that the
# library is static.
if(TARGET PkgConfig::UTF8PROC)
  set_target_properties(PkgConfig::UTF8PROC PROPERTIES INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
endif()
