// The screenshot tool renders both pages without a display.

#include "process.h"
#include "temp_dir.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace tonalis;

TEST(Screenshots, BothPagesAreRenderedAtTheWindowsSize) {
    testing_support::TempDir out;
    // The tool takes the output folder as its argument. A non-zero exit code ends the test, as the
    // pictures cannot then be relied on.
    ASSERT_EQ(executeAndWait(TONALIS_BIN_DIR "/tonalis_screenshot", {out.path().string()}), 0);
    for (const char* page : {"page1.png", "page2.png"}) {
        SCOPED_TRACE(page);
        const QImage image(QString::fromStdString(out / page));
        // QImage reports a missing or unreadable file as a null image, not as an error, so this
        // comes before any look at its pixels.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(902, 451));
        EXPECT_EQ(image.pixelColor(890, 440), QColor(0, 0, 0)); // the black window
    }
}
