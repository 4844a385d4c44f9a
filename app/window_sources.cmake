# list(APPEND UI_SOURCES Unit1.cpp ...) and list(APPEND UI_LIBS transposition macro)
# function(tonalis_window_program) ... add_executable(tonalis main.cpp) ... endfunction()
