# The window program as a Windows or macOS application, for Qt's own kits (the Qt installer's
# MSVC or MinGW kits, MSYS2, Homebrew): a windowed program with its manifest, an application
# bundle, and install rules that gather Qt's libraries beside it with Qt's deployment tool.
#
# The install is a ready working folder: the program, both converters and the files of data/.

function(tonalis_desktop_program target)
    if(WIN32)
        set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
        if(MSVC)
            # The linker merges a .manifest source into the one it writes.
            target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tonalis.manifest)
        else()
            target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tonalis.rc)
        endif()
    elseif(APPLE)
        set_target_properties(${target} PROPERTIES
            MACOSX_BUNDLE ON
            OUTPUT_NAME Tonalis
            MACOSX_BUNDLE_BUNDLE_NAME Tonalis
            MACOSX_BUNDLE_GUI_IDENTIFIER org.tonalis.Tonalis
            MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
            MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
            MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Info.plist.in)
    endif()

    # Linux installs are made by the packaging rules; these are for Windows and macOS only.
    if(NOT (WIN32 OR APPLE))
        return()
    endif()
    install(TARGETS ${target} midicsv_program csvmidi_program
        RUNTIME DESTINATION .
        BUNDLE DESTINATION .)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/workfolder/ DESTINATION .
        PATTERN "*.exe" EXCLUDE)

    # Qt's deployment tool sits beside qmake in the kit's bin folder (MSYS2 names it with a
    # suffix).
    set(qt_bin "")
    if(TARGET Qt6::qmake)
        get_target_property(qmake Qt6::qmake IMPORTED_LOCATION)
        get_filename_component(qt_bin "${qmake}" DIRECTORY)
    endif()
    if(WIN32)
        find_program(TONALIS_WINDEPLOYQT NAMES windeployqt windeployqt6 windeployqt-qt6
            HINTS "${qt_bin}")
        if(TONALIS_WINDEPLOYQT)
            install(CODE "execute_process(COMMAND \"${TONALIS_WINDEPLOYQT}\" --no-translations
                \"\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${target}>\"
                COMMAND_ERROR_IS_FATAL ANY)")
        else()
            message(STATUS "windeployqt not found: install copies no Qt libraries")
        endif()
    else()
        find_program(TONALIS_MACDEPLOYQT NAMES macdeployqt macdeployqt6 HINTS "${qt_bin}")
        if(TONALIS_MACDEPLOYQT)
            install(CODE "execute_process(COMMAND \"${TONALIS_MACDEPLOYQT}\"
                \"\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${target}>.app\"
                COMMAND_ERROR_IS_FATAL ANY)")
        else()
            message(STATUS "macdeployqt not found: install copies no Qt frameworks")
        endif()
    endif()
endfunction()
