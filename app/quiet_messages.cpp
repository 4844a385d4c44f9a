/*
 * Puts a filter in front of Qt's message handler that drops one warning and passes the rest on.
 */
#include "quiet_messages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace tonalis {

namespace {

QtMessageHandler previous = nullptr;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previous) {
        previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void quietenToolkitMessages() {
    // Call this once: a second call would store handle in `previous`, and it would then call
    // itself.
    previous = qInstallMessageHandler(handle);
}

} // namespace tonalis
