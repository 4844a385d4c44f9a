# The main window, its Qt adapters and the entry.
list(APPEND UI_SOURCES
    Unit1.cpp
    controls.cpp
    look.cpp
    pictures.cpp
    QtDialogs.cpp
    run_block.cpp
    selection.cpp
    display_check.cpp
    quiet_messages.cpp)
list(APPEND UI_LIBS transposition macro tonalis_version)

include(${CMAKE_CURRENT_LIST_DIR}/platform/desktop_kits.cmake)

function(tonalis_window_program)
    add_executable(tonalis main.cpp start_check.cpp)
    target_link_libraries(tonalis PRIVATE ui)
    # The window's icon: the desktop entry's own picture (drawn by Qt's SVG icon engine).
    qt_add_resources(tonalis tonalis_icon PREFIX / BASE ${PROJECT_SOURCE_DIR}/packaging
        FILES ${PROJECT_SOURCE_DIR}/packaging/tonalis.svg)
    tonalis_desktop_program(tonalis)
    # Renders both pages to PNG files with the offscreen platform: a tool of the tests and of
    # the pictures in docs/, left out of a build without tests.
    if(TONALIS_BUILD_TESTS)
        add_executable(tonalis_screenshot screenshot.cpp)
        target_link_libraries(tonalis_screenshot PRIVATE ui)
    endif()
endfunction()
