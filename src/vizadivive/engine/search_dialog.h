#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The small dialog that asks for a text to find (and, for the designer, a
// replacement). It only collects the values; the caller reads the controls
// after OK. The last text confirmed with OK is proposed by the next one.
namespace vizadivive {

class TfrxSearchDialog : public QDialog {
public:
    explicit TfrxSearchDialog(QWidget* parent = nullptr);

    QWidget* ReplacePanel;
    QLineEdit* TextE;
    QLineEdit* ReplaceE;
    QCheckBox* TopCB;
    QCheckBox* CaseCB;
    QPushButton* OkB;
    QPushButton* CancelB;

    // The text the next dialog proposes; shared by every use in the process.
    static QString& LastSearchedText();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // F1 opens the dialog's help topic.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vizadivive
