# list(APPEND UI_SOURCES UnitHelp.cpp ...)
