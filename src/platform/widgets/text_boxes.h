#pragma once

#include <QPlainTextEdit>
#include <QTextEdit>
#include <memory>

class QMimeData;

// Every multi-line text box of the program pastes through these. Qt's text
// control fetches a format from the clipboard's owner each time it reads it,
// and with no formats at all (no owner, or one that has just left) its own
// insertion reads past an empty list. A paste therefore reads the clipboard
// once into a copy of its own and inserts from that copy: what it read, or
// nothing, whatever the other program does meanwhile.
namespace platform {

// The one format a paste inserts, read once: for a rich box the rich text
// Qt prefers (its own, else HTML, with the plain text made from it here),
// else the plain text. Null when source offers nothing to insert.
std::unique_ptr<QMimeData> PastedData(const QMimeData* source, bool richText);

class TPlainTextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

class TRichTextBox : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace platform
