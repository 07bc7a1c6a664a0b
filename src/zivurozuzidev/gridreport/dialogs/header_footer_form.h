#pragma once

#include <QDialog>
#include <QStringList>

#include <array>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace platform {
class TFont;
class TFontDialog;
class TStrings;
} // namespace platform

// The editor of a grid page's header, footer and caption texts: ten plain
// memos in two tabs, a font per group chosen by clicking the group's label,
// and the designer's memo editor on a double-click. The dialog only edits
// its memos; the caller fills them from the page and copies them back on OK.
namespace zivurozuzidev {

class TRMBandMsg;
class TRMPageCaptionMsg;

class TRMFormEditorHF : public QDialog {
public:
    explicit TRMFormEditorHF(QWidget* parent = nullptr);
    ~TRMFormEditorHF() override;

    // The groups of memos whose font a label sets.
    enum TGroup { gHeader, gFooter, gTitle, gCaption };

    // Fills the memos and their fonts from a page's text blocks.
    void LoadFrom(const TRMBandMsg& header, const TRMBandMsg& footer, const TRMPageCaptionMsg& caption);
    // Copies every memo's lines back, and each group's font from its left memo.
    void SaveTo(TRMBandMsg& header, TRMBandMsg& footer, TRMPageCaptionMsg& caption) const;

    // The lines of a memo, in order, empty ones kept.
    static QStringList Lines(const QPlainTextEdit& memo);
    static void SetLines(QPlainTextEdit& memo, const platform::TStrings& lines);

    // Opens the font dialog for a group's memos (a click on its label).
    void ChooseGroupFont(TGroup group);
    // Opens the designer's memo editor on a memo's lines (a double-click).
    void EditMemo(QPlainTextEdit& memo);

    QTabWidget* PageControl1;
    QPlainTextEdit* memHeaderLeft;
    QPlainTextEdit* memHeaderCenter;
    QPlainTextEdit* memHeaderRight;
    QPlainTextEdit* memFooterLeft;
    QPlainTextEdit* memFooterCenter;
    QPlainTextEdit* memFooterRight;
    QPlainTextEdit* memTitle;
    QPlainTextEdit* memCaptionLeft;
    QPlainTextEdit* memCaptionCenter;
    QPlainTextEdit* memCaptionRight;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPlainTextEdit*> GroupMemos(TGroup group) const;
    void SetGroupFont(TGroup group, const platform::TFont& font);
    void GroupFont(TGroup group, platform::TFont& font) const;

    // Each group's font as a report font (the memos show it).
    std::array<std::unique_ptr<platform::TFont>, 4> fonts_;
};

} // namespace zivurozuzidev
