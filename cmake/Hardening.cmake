# Debian's hardening flags: stack protector, stack clash protection,
# control-flow protection on x86, full RELRO with immediate binding, and PIE.
# Every build but the sanitizer and fuzz builds (_FORTIFY_SOURCE clashes with
# AddressSanitizer) has them, so the tests run the code as it is shipped.
# _FORTIFY_SOURCE only where the code is optimised, since it needs -O.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

if(QUORVEL_SANITIZER OR QUORVEL_BUILD_FUZZERS)
  return()
endif()

check_pie_supported(LANGUAGES C CXX)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "QUORVEL_HAS${flag}" have_flag)
  check_cxx_compiler_flag(${flag} ${have_flag})
  if(${have_flag})
    add_compile_options(${flag})
  endif()
endforeach()
add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(LINKER:-z,relro LINKER:-z,now)
