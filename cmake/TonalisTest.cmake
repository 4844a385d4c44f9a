# tonalis_add_test(NAME SOURCES src... LIBS lib... [LABELS label...])
# One GoogleTest program, registered with CTest case by case.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tonalis_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        TONALIS_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
        TONALIS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS "${T_LABELS}"
        DISCOVERY_TIMEOUT 60)
endfunction()
