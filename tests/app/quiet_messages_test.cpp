/*
 * Checks which messages still arrive once quietenToolkitMessages has run. A recording handler is
 * installed first, so messages that are passed on end up in the list, in order, and a dropped one
 * leaves no trace there.
 */
#include "quiet_messages.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

QStringList received;

void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    received << message;
}

} // namespace

TEST(QuietMessages, OnlyTheRuntimeFolderNoticeIsDropped) {
    const QtMessageHandler before = qInstallMessageHandler(record);
    tonalis::quietenToolkitMessages();
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
    qWarning("QStandardPaths: wrong permissions on runtime directory /run/user/0, 0755 instead of "
             "0700");
    qWarning("qt.qpa.xcb: could not connect to display :99");
    // The same opening words as the dropped warning, but at information level: the text alone must
    // not be enough to drop a message.
    qInfo("QStandardPaths: XDG_RUNTIME_DIR not set, as information");
    // Put back before the check, so that later messages no longer go into the list.
    qInstallMessageHandler(before);
    EXPECT_EQ(received,
              (QStringList{"QStandardPaths: wrong permissions on runtime directory /run/user/0, "
                           "0755 instead of 0700",
                           "qt.qpa.xcb: could not connect to display :99",
                           "QStandardPaths: XDG_RUNTIME_DIR not set, as information"}));
}
