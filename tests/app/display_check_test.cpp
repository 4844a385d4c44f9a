/*
 * Runs the two start-up display checks against made-up environments, so the results do not depend
 * on the machine's own display. Both checks take a lookup function that returns a variable's value
 * or nothing, and the second also takes a function that tries to open an X display. A returned
 * value is the message for the user; an empty result means that the check has no objection.
 */
#include "display_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace tonalis;

TEST(DisplayCheck, NamesTheVirtualDisplayOnlyWhenNoDisplayCanBeReached) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        // True when a message is expected. An empty DISPLAY counts like an unset one, and xcb
        // without DISPLAY still lacks a display, while offscreen needs none.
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

TEST(DisplayCheck, AnXDisplayThatCannotBeOpenedIsNamedWhenTheWindowWouldUseIt) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        bool tried; // the X display is tried, and here cannot be opened
    } cases[] = {
        {{{"DISPLAY", ":99"}}, true},
        {{{"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "xcb"}}, true},
        {{{"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{{"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "wayland"}}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        // Collects the names passed to the opener, which proves not just the result but also that
        // no X display is tried when another platform would be used.
        std::vector<std::string> opened;
        const auto env = [&](const char* name) -> std::optional<std::string> {
            if (auto it = c.env.find(name); it != c.env.end())
                return it->second;
            return std::nullopt;
        };
        const auto failing = [&](const std::string& display) {
            opened.push_back(display);
            return false;
        };
        const auto message = unreachableDisplayMessage(env, failing);
        EXPECT_EQ(message.has_value(), c.tried);
        // The opener must be called exactly once with the value of DISPLAY, or not at all. With
        // both displays set, WAYLAND_DISPLAY wins unless the platform is xcb, so those two cases
        // differ only in QT_QPA_PLATFORM.
        EXPECT_EQ(opened, c.tried ? std::vector<std::string>{":99"} : std::vector<std::string>{});
        if (message) {
            EXPECT_EQ(*message, "Cannot open the display \":99\" named by DISPLAY: start the "
                                "program on a running display, or under a virtual display, "
                                "e.g. xvfb-run -a tonalis");
        }
        // A display that opens lets the window start.
        EXPECT_FALSE(unreachableDisplayMessage(env, [](const std::string&) { return true; }));
    }
}
