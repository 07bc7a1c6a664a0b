#pragma once

#include <QString>

// Report objects on the system clipboard as text: a marker line, then one
// XML element per object with coordinates relative to the copied set.
// Pasting reads every element first and places them only when all of them
// could be read, renaming objects whose names the report already has.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomDesigner;
class TfrxPictureCache;

// The text every designer clipboard text starts with: the marker, a line
// feed and a carriage return.
QString frxClipboardMarker();
// The format a designer's copy carries beside its text, so that any designer,
// in this program or another, sees that the clipboard holds objects without
// fetching the text.
QString frxClipboardObjectsFormat();

class TfrxClipboard {
public:
    // designer: the window whose report, page, objects and selection are
    // copied from and pasted into (not owned).
    explicit TfrxClipboard(TfrxCustomDesigner* designer);

    // The selected objects as clipboard text, also returned.
    QString Copy();
    // Pastes the clipboard text onto the designer's page. False, with the
    // reader's message shown, when an element could not be read; nothing
    // is pasted then.
    bool Paste();
    // Whether Paste may find objects. Decided from the clipboard's formats
    // and, for a text this program holds itself, its marker; a text another
    // program holds is not fetched here (the window asks every second).
    bool PasteAvailable() const;

    // The text Copy writes, without touching the clipboard.
    QString CopyText() const;
    // Pastes the given text; as Paste, but the message is returned in error.
    bool PasteText(const QString& text, QString& error);

    // Pictures travel by their number in this cache (not owned).
    TfrxPictureCache* PictureCache = nullptr;

private:
    TfrxCustomDesigner* designer_;
};

// Whether an object of that kind may be placed on that page.
bool frxCanPasteOnPage(const TfrxComponent* object, const TfrxComponent* page);

} // namespace vizadivive
