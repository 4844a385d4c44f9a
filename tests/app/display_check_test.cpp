#include "display_check.h"

#include <gtest/gtest.h>

#include <map>

using namespace tonalis;

TEST(DisplayCheck, NamesTheVirtualDisplayOnlyWhenNoDisplayCanBeReached) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        bool missing;
    } cases[] = {
        {{}, true},
        {{{"DISPLAY", ":0"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"DISPLAY", ""}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{{"QT_QPA_PLATFORM", "xcb"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}}, false},
    };
    for (const auto& c : cases) {
        const auto message =
            missingDisplayMessage([&](const char* name) -> std::optional<std::string> {
                if (auto it = c.env.find(name); it != c.env.end())
                    return it->second;
                return std::nullopt;
            });
        EXPECT_EQ(message.has_value(), c.missing);
        if (message) {
            EXPECT_EQ(message->find('\n'), std::string::npos); // one line
            EXPECT_NE(message->find("xvfb-run"), std::string::npos);
        }
    }
}
