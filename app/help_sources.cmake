# The help window; it shows its document with the rich-text reader.
list(APPEND UI_SOURCES UnitHelp.cpp)
list(APPEND UI_LIBS richtext)
