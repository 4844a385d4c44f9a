/*
 * Checks the two plain text conversions behind the dialogs: box texts whose carriage returns
 * become line feeds, and pipe-separated filter strings that become Qt name filters.
 */
#include "QtDialogs.h"

#include <gtest/gtest.h>

using namespace tonalis;

TEST(QtDialogs, BoxTextsKeepTheirBlanksAndBreakAtEachCarriageReturn) {
    EXPECT_EQ(boxText("  Missing file!   \r\r No Midicsv.exe... Please refer to README.html ")
                  .toStdString(),
              "  Missing file!   \n\n No Midicsv.exe... Please refer to README.html ");
    EXPECT_EQ(boxText("  Missing data in fields!   ").toStdString(),
              "  Missing data in fields!   ");
}

TEST(QtDialogs, FiltersBecomeQtNameFilters) {
    EXPECT_EQ(nameFilter("Midi files|*.mid").toStdString(), "Midi files (*.mid)");
    EXPECT_EQ(nameFilter("Studio One Macro|*.studioonemacro").toStdString(),
              "Studio One Macro (*.studioonemacro)");
    // Labels and patterns alternate between the pipes. Within one pattern a semicolon becomes a
    // blank, and the finished pairs are joined by two semicolons.
    EXPECT_EQ(nameFilter("A|*.a;*.b|B|*.c").toStdString(), "A (*.a *.b);;B (*.c)");
}
