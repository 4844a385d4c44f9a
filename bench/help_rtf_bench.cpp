// Times the help window showing hostile and ordinary help documents of up to a few megabytes:
// showing the window (which reads the file into its document and lays out what it shows) and
// laying out the rest of the document at the window's size, as wall-clock and processor time.
// Documents are named on the command line, or all are timed: nested-100k, nested-1m, run-2mb,
// words-2mb, paragraphs-2mb, short-paragraphs-2mb, lines-2mb, short-lines-2mb, help.

#include "UnitHelp.h"

#include "files.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string nested(int groups) {
    return "{\\rtf1 " + std::string(static_cast<std::size_t>(groups), '{') + "x" +
           std::string(static_cast<std::size_t>(groups), '}') + "}";
}

std::string words(std::size_t bytes, const char* paragraphEnd) {
    std::string s = "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 ";
    const char* text[] = {"Tonalis ",    "remaps ",  "the ", "notes ", "of ",
                          "{\\b drum} ", "grooves ", "by ",  "a ",     "map. "};
    for (std::size_t i = 0; s.size() < bytes; ++i) {
        s += text[i % 10];
        if (i % 40 == 39)
            s += paragraphEnd;
    }
    return s + "}";
}

struct Document {
    const char* name;
    std::function<std::string()> make;
};

struct Times {
    double wall = 0, cpu = 0;
};

template <typename F> Times timed(F&& f) {
    const auto wall = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    f();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<Document> documents = {
        {"nested-100k", [] { return nested(100000); }},
        {"nested-1m", [] { return nested(1000000); }},
        {"run-2mb", [] { return "{\\rtf1 " + std::string(2000000, 'w') + "}"; }},
        {"words-2mb", [] { return words(2000000, "\\par "); }},
        {"paragraphs-2mb",
         [] {
             std::string s = "{\\rtf1 ";
             for (int i = 0; i < 400000; ++i)
                 s += "\\par ";
             return s + "}";
         }},
        {"short-paragraphs-2mb",
         [] {
             std::string s = "{\\rtf1 ";
             for (int i = 0; i < 330000; ++i)
                 s += "x\\par ";
             return s + "}";
         }},
        // Plain text: two million empty lines, and a million lines of one character.
        {"lines-2mb", [] { return std::string(2000000, '\n'); }},
        {"short-lines-2mb",
         [] {
             std::string s;
             for (int i = 0; i < 1000000; ++i)
                 s += "x\n";
             return s;
         }},
        {"help",
         [] { return tonalis::readFile(std::string(TONALIS_SOURCE_DIR) + "/data/Help.rtf"); }},
    };
    QTemporaryDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path().toStdString());
    std::printf("%-15s %10s %12s %12s %12s %12s\n", "document", "bytes", "show wall s",
                "show cpu s", "layout wall s", "layout cpu s");
    for (const Document& d : documents) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || d.name == std::string(argv[i]);
        if (!wanted)
            continue;
        const std::string bytes = d.make();
        tonalis::writeFile("Help.rtf", bytes);
        THelp help;
        // Showing the window loads the document (the window's own showEvent).
        const Times shown = timed([&] { help.show(); });
        // The whole document laid out at the window's width, and the window painted.
        const Times layout = timed([&] {
            help.RichEdit1->document()->documentLayout()->documentSize();
            QApplication::processEvents();
        });
        std::printf("%-15s %10zu %12.3f %12.3f %12.3f %12.3f\n", d.name, bytes.size(), shown.wall,
                    shown.cpu, layout.wall, layout.cpu);
        std::fflush(stdout);
    }
    std::filesystem::current_path(previous);
    return 0;
}
