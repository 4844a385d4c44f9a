# The main window, its Qt adapters and the entry.
list(APPEND UI_SOURCES
    Unit1.cpp
    controls.cpp
    look.cpp
    pictures.cpp
    QtDialogs.cpp
    run_block.cpp
    selection.cpp
    display_check.cpp)
list(APPEND UI_LIBS transposition macro tonalis_version)

include(${CMAKE_CURRENT_LIST_DIR}/platform/desktop_kits.cmake)

function(tonalis_window_program)
    add_executable(tonalis main.cpp start_check.cpp)
    target_link_libraries(tonalis PRIVATE ui)
    tonalis_desktop_program(tonalis)
    # Renders both pages to PNG files with the offscreen platform.
    add_executable(tonalis_screenshot screenshot.cpp)
    target_link_libraries(tonalis_screenshot PRIVATE ui)
endfunction()
