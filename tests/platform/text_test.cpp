#include "text.h"

#include "errors.h"

#include <gtest/gtest.h>

using namespace tonalis;

TEST(Text, Placeholder) { EXPECT_EQ(trim("  a "), "a"); }
