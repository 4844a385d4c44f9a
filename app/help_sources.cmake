# The help window and the rich-text reader it shows its document with.
list(APPEND UI_SOURCES UnitHelp.cpp rtf_reader.cpp)
