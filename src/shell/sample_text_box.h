#pragma once

#include "platform/widgets/text_boxes.h"

#include <QString>

#include <optional>

namespace shell {

class TUserTexts;

// The sample-data box of a template tab. Text that the box can lay out
// quickly it shows and edits as a plain-text box does. A text with a line of
// more than MaxShownLineLength characters, or of more than MaxShownLength
// characters in all (a minified sample of many rows is one line of
// megabytes, which would hold the window for minutes), is kept whole but not
// laid out: the box shows what it is instead, and Text() gives it back
// unchanged, so saving stores exactly what was pasted. Such a text is
// replaced by pasting (Ctrl+V or the context menu), copied whole by Ctrl+C
// and emptied by Delete or Backspace. The box lays nothing out of it, so its
// own undo history cannot hold it: the box keeps the last whole text that
// such an edit replaced, and Ctrl+Z (or Undo in the context menu) brings it
// back once the history of what was typed since is used up.
class TSampleTextBox : public platform::TPlainTextBox {
public:
    static constexpr qsizetype MaxShownLineLength = 20000;
    static constexpr qsizetype MaxShownLength = 2000000;

    TSampleTextBox(const TUserTexts& texts, QWidget* parent = nullptr);

    // Shows text, or keeps it without showing it when it is too long. The
    // text replaces what the box had with nothing to undo.
    void SetText(const QString& text);
    // The whole text: the one kept, or the one shown.
    QString Text() const;
    void Clear() { SetText({}); }
    // Whether the box keeps a text it does not show.
    bool Keeping() const { return keeping_; }
    // Whether text can be shown and edited in the box.
    static bool Shows(QStringView text);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Show(const QString& text);
    void ShowSummary();
    // The user's edit of the whole text: what it replaces can be undone.
    void Replace(const QString& text);
    // Whether Ctrl+Z takes back a whole-text replacement rather than typing.
    bool UndoesReplacement() const;
    void UndoReplacement();
    void PasteWhole(const QString& text);
    // Replaces the kept text by the clipboard's, read once.
    void PasteClipboardWhole();
    void CopyWhole() const;

    const TUserTexts& texts_;
    bool keeping_ = false;
    QString kept_;
    std::optional<QString> replaced_;
};

} // namespace shell
