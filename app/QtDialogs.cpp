#include "QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

namespace tonalis {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toUtf8().toStdString();
}

QString suffixOf(const std::string& defaultExt) {
    QString ext = fromUtf8(defaultExt);
    return ext.startsWith('.') ? ext.mid(1) : ext;
}

// A save dialog that saves under the name in its name field, whatever the name holds. Qt's own
// dialog reads a name with double quotes as a list of quoted names ("Kick "A"" would save as
// "A"); such a name is taken as it stands here. Native dialogs have no such field and take
// every name literally already.
class LiteralSaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Proposes `name`. A bare name goes into the name field as it stands (selectFile() would
    // look "." and ".." up as folders); a path, kept from an earlier save, is selected.
    void proposeName(const QString& name) {
        QLineEdit* field = nameField();
        if (field && !name.contains(QChar('/')) && !name.contains(QDir::separator()))
            field->setText(name);
        else
            selectFile(name);
    }

    // The chosen path: the literal name when one was taken, else the dialog's choice.
    QString chosenPath() const {
        if (!literal_.isEmpty())
            return literal_;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }

protected:
    void accept() override {
        const QLineEdit* field = nameField();
        if (!field || !field->text().contains(QChar('"'))) {
            QFileDialog::accept();
            return;
        }
        QString path = directory().absoluteFilePath(field->text());
        if (QFileInfo(path).isDir()) { // a folder's name: go into it, as Qt's dialog does
            setDirectory(path);
            return;
        }
        literal_ = path;
        QDialog::accept();
    }

private:
    QLineEdit* nameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    QString literal_;
};

} // namespace

QString boxText(const std::string& text) {
    QString out = fromUtf8(text);
    out.replace(QChar('\r'), QChar('\n'));
    return out;
}

QString nameFilter(const std::string& filter) {
    const QStringList parts = fromUtf8(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns + ")";
    }
    return filters.join(";;");
}

void QtDialogs::messageBox(BoxKind kind, const std::string& text) {
    const bool error = kind == BoxKind::Error;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Warning,
                    error ? QStringLiteral("Error") : QStringLiteral("Warning"), boxText(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<std::string> QtDialogs::openFile(const std::string& filter,
                                               const std::string& defaultExt) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter(filter));
    dialog.setDefaultSuffix(suffixOf(defaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return nativePath(dialog.selectedFiles().front());
}

std::optional<std::string> QtDialogs::pickFolder() {
    const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow());
    if (folder.isEmpty())
        return std::nullopt;
    return nativePath(folder);
}

bool QtDialogs::saveFile(SaveDialogState& state) {
    LiteralSaveDialog dialog(QApplication::activeWindow(), fromUtf8(state.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(nameFilter(state.filter));
    dialog.setDefaultSuffix(suffixOf(state.defaultExt));
    if (!state.initialDir.empty())
        dialog.setDirectory(fromUtf8(state.initialDir));
    if (!state.fileName.empty())
        dialog.proposeName(fromUtf8(state.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPath().isEmpty())
        return false;
    state.fileName = withDefaultExtension(nativePath(dialog.chosenPath()), state.defaultExt);
    return true;
}

} // namespace tonalis
