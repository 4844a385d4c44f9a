/*
 * Sets a variable natively, then checks that ReadEnvironmentVariable returns it in UTF-8, with
 * "stale" in the output first so that an untouched string fails.
 */
#include "environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tonalis;

namespace {

const char* const kName = "TONALIS_TEST_HOME";

void set(const char* value) {
#ifdef _WIN32
    // The wide call, so the value holds letters the ANSI code page lacks.
    const std::wstring wide =
        std::filesystem::path(reinterpret_cast<const char8_t*>(value)).wstring();
    // The name must match kName, which is narrow.
    _wputenv_s(L"TONALIS_TEST_HOME", wide.c_str());
#else
    setenv(kName, value, 1);
#endif
}

} // namespace

TEST(Environment, ReadsValuesInUtf8) {
    for (const char* value : {"\\Users\\anna", "\\Users\\Jürgen ♪ Ωmega", "/home/zoë"}) {
        SCOPED_TRACE(value);
        set(value);
        std::string read = "stale";
        ReadEnvironmentVariable(kName, read);
        EXPECT_EQ(read, value);
    }
    set("");
    // An empty value removes the variable on Windows but leaves it set elsewhere; both read as
    // empty.
    std::string read = "stale";
    ReadEnvironmentVariable(kName, read);
    EXPECT_EQ(read, "");
    ReadEnvironmentVariable("TONALIS_TEST_NEVER_SET", read);
    EXPECT_EQ(read, "");
}
