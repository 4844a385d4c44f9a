#pragma once
// The help window: shows the help document "Help.rtf" of the current directory. The document
// is loaded afresh every time the window goes from hidden to shown; edits made in the window
// are never saved.

#include <QTextEdit>
#include <QWidget>

class QShowEvent;

class THelp : public QWidget {
    Q_OBJECT
public:
    // `parent`: the main window, which owns it (see the constructor).
    explicit THelp(QWidget* parent = nullptr);

    QTextEdit* RichEdit1;

    // Loads "Help.rtf" from the current directory into RichEdit1. Throws FileError when it
    // cannot be read; RichEdit1 then keeps what it held.
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override; // calls FormShow inside tonalis::guarded
};
