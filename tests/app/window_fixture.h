#pragma once
// Window tests: the offscreen platform, a temporary working folder that becomes the current
// directory, scripted dialogs and a recording default error box.

#include "Unit1.h"
#include "dialogs.h"
#include "files.h"
#include "handler_guard.h"
#include "paths.h"
#include "temp_dir.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline QApplication& qtApp() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "window_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        qtApp();
        previous_ = std::filesystem::current_path();
        tonalis::setDefaultErrorSink([this](const std::string& text) { errors_.push_back(text); });
    }

    void TearDown() override {
        form_.reset();
        std::filesystem::current_path(previous_);
    }

    std::string path(const std::string& name) const { return folder_ / name; }
    void put(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        tonalis::writeFile(path(name), bytes);
    }

    // A ready working folder: Midicsv.exe and setup.txt.
    void readyFolder(const std::string& setup = "<MIDIFILE>\r\nA.txt\r\n<MIDIFILE\\>\r\n") {
        put("Midicsv.exe", "");
        put("setup.txt", setup);
    }

    // Creates the window in the working folder and shows it, which runs its start-up.
    TForm1& start() {
        std::filesystem::current_path(folder_.path());
        form_ = std::make_unique<TForm1>(dialogs_);
        form_->show();
        return *form_;
    }

    tonalis::testing_support::TempDir folder_;
    tonalis::ScriptedDialogs dialogs_;
    std::vector<std::string> errors_;
    std::unique_ptr<TForm1> form_;

private:
    std::filesystem::path previous_;
};

inline std::string text(const QString& s) {
    return s.toStdString();
}
