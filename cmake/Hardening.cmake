# Hardened Linux programs, as Debian builds its packages: buffer-overflow checks of the C
# library's functions (_FORTIFY_SOURCE, which needs optimisation), position-independent
# programs, and relocations made read-only and resolved at start (-z relro -z now).
# The sanitizer build and cross-builds keep their own flags.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING OR TONALIS_SANITIZE)
    return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-U_FORTIFY_SOURCE "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
add_link_options(LINKER:-z,relro LINKER:-z,now)
