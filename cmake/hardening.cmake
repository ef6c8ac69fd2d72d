# The hardening a distribution builds its programs with, for every target of
# every build (the Linux one, the sanitized one, the Windows cross-build):
# - the stack protector on every function with a local array or address;
# - _FORTIFY_SOURCE=2: the C library's checked copies where sizes are known
#   (only where the build optimizes, which it needs, and not under the
#   sanitizers, which check the same calls their own way);
# - stack clash protection and control-flow protection (x86) where the
#   compiler has them;
# - ELF: position-independent executables, full RELRO with BIND_NOW;
# - PE (mingw-w64): ASLR with a high-entropy base and a non-executable
#   stack and heap (DEP); RELRO and PIE have no meaning there, and the
#   checked functions come from libssp, linked statically with the rest.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

add_compile_options(-fstack-protector-strong)
if(NOT SANITIZE AND NOT FUZZ)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
if(NOT WIN32)
  # mingw's GCC probes a large frame's stack itself (___chkstk_ms), and
  # Windows has no CET to protect jumps with.
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "HAVE${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
      add_compile_options(${flag})
    endif()
  endforeach()
endif()

if(WIN32)
  add_link_options(-fstack-protector-strong
                   -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
  # The checked functions of _FORTIFY_SOURCE.
  link_libraries(ssp)
else()
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
