/*
 * Runs handlers in a try block and passes the text of an escaping std::exception to one
 * replaceable sink; exceptions of other types pass through.
 */
#include "handler_guard.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace tonalis {

namespace {

// Built on first use, so it exists before setDefaultErrorSink assigns to it.
ErrorSink& sink() {
    static ErrorSink s = [](const std::string& text) {
        QMessageBox::critical(QApplication::activeWindow(), QString::fromUtf8(kApplicationTitle),
                              QString::fromStdString(text));
    };
    return s;
}

} // namespace

void setDefaultErrorSink(ErrorSink s) {
    sink() = std::move(s);
}

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        sink()(e.what());
    }
}

} // namespace tonalis
