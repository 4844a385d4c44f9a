# Run by CPack on the files it is about to package: every ELF file is stripped as Debian strips
# the programs of its packages (no symbols, no .comment and .note sections).
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
        continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND ${CPACK_TONALIS_STRIP} --remove-section=.comment
                --remove-section=.note --strip-unneeded ${file}
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "strip failed on ${file}")
        endif()
    endif()
endforeach()
