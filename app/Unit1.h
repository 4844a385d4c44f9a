#pragma once
// The main window Form1: both pages with every control, the four line buffers, start-up, and
// the handlers that keep the source, the target and the option captions in step.

#include "dialogs.h"
#include "log.h"
#include "macro_run.h"
#include "memos.h"
#include "selection.h"
#include "transposition_run.h"

#include <QWidget>

#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace tonalis {
class TCheckBox;
class TLabel;
class TPanel;
class TRadioButton;
} // namespace tonalis

class TForm1 : public QWidget, public tonalis::RunWindow {
    Q_OBJECT
public:
    explicit TForm1(tonalis::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // On the window.
    tonalis::TLabel* Label7;
    QTabWidget* PageControl1;
    QPushButton* Button3;

    // Page 1: "Midi File Transposer".
    QWidget* TabSheet1;
    tonalis::TLabel* Label1;
    QComboBox* ComboBox1;
    tonalis::TPanel* Panel1;
    tonalis::TLabel* Label4;
    tonalis::TRadioButton* RadioButton1;
    tonalis::TLabel* Label8;
    tonalis::TRadioButton* RadioButton2;
    tonalis::TLabel* Label10;
    tonalis::TCheckBox* CheckBox3;
    tonalis::TLabel* Label3;
    QLineEdit* Edit1;
    QToolButton* SpeedButton1;
    tonalis::TPanel* Panel2;
    tonalis::TLabel* Label14;
    tonalis::TRadioButton* RadioButton4;
    tonalis::TLabel* Label12;
    tonalis::TRadioButton* RadioButton3;
    tonalis::TLabel* Label13;
    QLineEdit* Edit2;
    QToolButton* SpeedButton2;
    tonalis::TLabel* Label2;
    QLineEdit* Edit3;
    QPushButton* Button1;
    QPlainTextEdit* MemoLog; // shows memos.MemoLog
    tonalis::TCheckBox* CheckBox1;
    tonalis::TLabel* Label15;

    // Page 2: "SO Macros".
    QWidget* TabSheet2;
    tonalis::TLabel* Label5;
    QComboBox* ComboBox2;
    tonalis::TCheckBox* CheckBox2;
    tonalis::TLabel* Label16;
    tonalis::TLabel* Label6;
    QLineEdit* Edit4;
    tonalis::TLabel* Label9;
    QLineEdit* Edit5;
    tonalis::TLabel* Label11;
    QLineEdit* Edit6;
    QPushButton* Button4;
    QPlainTextEdit* Memo1;

    // The line buffers: the run log (shown in MemoLog) and the hidden MemoData, MemoView and
    // MemoBatch.
    tonalis::Memos memos;
    tonalis::RunLog log;

    // The save dialog of the macro run; it keeps its file name from run to run.
    tonalis::SaveDialogState SaveDialog1 = tonalis::makeSaveDialog1();

    // The help window that Button3 shows; set by the entry.
    QWidget* Help = nullptr;

    // The working folder, recorded when the window is first shown.
    std::string AppFolder;

    // True when start-up refused to go on: the application ends, the window never appears.
    bool terminated() const { return terminated_; }

    // Start-up, run once just before the window is first shown.
    void FormShow();

    void Button1Click();
    void Button3Click();
    void Button4Click();

    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void Label3Click();
    void Label8Click();
    void Label10Click();
    void Label12Click();
    void Label13Click();
    void Label15Click();
    void Panel1Click();
    void CheckBox3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();

    // The page-1 fields the transposition run reads.
    tonalis::PageOne readPageOne() const;
    // The page-2 fields the macro run reads.
    tonalis::PageTwo readPageTwo() const;

    // The page-1 choice as plain values, and back.
    tonalis::Selection readSelection() const;
    void writeSelection(const tonalis::Selection& s);

    // What a transposition run does to the window.
    void Edit2Changed(const std::string& text) override;
    void resetLogStyle() override;
    void idle() override;
    bool stopRequested() override;

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPage1();
    void buildPage2();
    void buildTabOrder();
    void wireHandlers();
    void withSelection(void (tonalis::SelectionHandlers::*handler)());
    void terminate();

    tonalis::Dialogs& dialogs_;
    bool shownOnce_ = false;
    bool terminated_ = false;
    bool closeRequested_ = false; // closing was asked for while a run was busy
};
