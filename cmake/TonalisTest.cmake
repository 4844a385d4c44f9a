# tonalis_add_test(NAME SOURCES src... LIBS lib... [LABELS label...])
# One GoogleTest program, registered with CTest case by case.
#
# GoogleTest comes installed (find_package), or is built here from its sources with this
# build's compiler when TONALIS_GTEST_SOURCE_DIR names them (a cross-build cannot link the
# system's library).
set(TONALIS_GTEST_SOURCE_DIR "" CACHE PATH
    "GoogleTest sources to build with this build's compiler instead of an installed GoogleTest")
if(TONALIS_GTEST_SOURCE_DIR)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${TONALIS_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Its own warning flags, not ours (ours make warnings errors).
    set_property(TARGET gtest gtest_main PROPERTY COMPILE_OPTIONS "")
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Folders compiled into the tests, as the test programs see them. A Windows build run under
# Wine on this Unix host sees the Unix root as drive Z:.
set(TONALIS_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(TONALIS_TEST_SOURCE_DIR ${CMAKE_SOURCE_DIR})
if(WIN32 AND CMAKE_HOST_UNIX)
    string(PREPEND TONALIS_TEST_BIN_DIR "Z:")
    string(PREPEND TONALIS_TEST_SOURCE_DIR "Z:")
endif()

# Python with mido reads our MIDI files back in some tests, as a reader nobody here wrote: the
# system's Python first (where Debian's python3-mido is), then the one on the path. Windows
# programs under Wine cannot start the host's Python: those checks are left out when
# TONALIS_PYTHON is empty. On Linux it is required.
set(TONALIS_PYTHON "")
if(NOT CMAKE_CROSSCOMPILING)
    find_program(TONALIS_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_package(Python3 COMPONENTS Interpreter)
    foreach(candidate IN ITEMS ${TONALIS_SYSTEM_PYTHON} ${Python3_EXECUTABLE})
        execute_process(COMMAND ${candidate} -c "import mido"
            RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
        if(NOT failed)
            set(TONALIS_PYTHON ${candidate})
            break()
        endif()
    endforeach()
    if(NOT TONALIS_PYTHON AND NOT (WIN32 OR APPLE))
        message(FATAL_ERROR "The tests need Python 3 with mido (Debian: python3-mido)")
    elseif(NOT TONALIS_PYTHON)
        message(STATUS "No Python 3 with mido found: the tests leave out their mido checks")
    endif()
endif()

# The definitions every test program gets.
function(tonalis_test_definitions target)
    target_compile_definitions(${target} PRIVATE
        TONALIS_BIN_DIR="${TONALIS_TEST_BIN_DIR}"
        TONALIS_SOURCE_DIR="${TONALIS_TEST_SOURCE_DIR}"
        TONALIS_EXE_SUFFIX="${CMAKE_EXECUTABLE_SUFFIX}"
        TONALIS_PYTHON="${TONALIS_PYTHON}")
endfunction()

function(tonalis_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    tonalis_test_definitions(${name})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS "${T_LABELS}"
        DISCOVERY_TIMEOUT 60)
endfunction()
