#pragma once

#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"

#include <QByteArray>
#include <QString>
#include <vector>

class QWidget;

// The UTF-16 line list of text objects and resource texts, and the
// conversions between 8-bit text and UTF-16 by a font's character set.
namespace vizadivive {

class TfrxWideStrings : public platform::TStrings {
public:
    KELVORA_CLASS(TfrxWideStrings)
    TfrxWideStrings() = default;
    ~TfrxWideStrings() override;

    int Count() const override { return one_ ? 1 : static_cast<int>(lines_.items.size()); }
    // The empty string outside the list.
    QString Strings(int index) const override { return Get(index); }
    // The same as Insert.
    void SetStrings(int index, const QString& s) override { Insert(index, s); }
    // None outside the list.
    platform::TObject* Objects(int index) const override;
    // Ignored outside the list.
    void SetObjects(int index, platform::TObject* object) override;
    // Inside the list the line at index is replaced (its object stays);
    // at Count it is appended; anywhere else "Wide String Out of Bounds".
    void InsertObject(int index, const QString& s, platform::TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    // Letter case counts.
    int IndexOf(const QString& s) const override;

    QString Get(int index) const;
    // Whether any line holds c.
    bool Holds(QChar c) const;
    void Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

    // Lines end at CR, LF, NUL or U+2028; after a line one CR, one LF and
    // one U+2028 are skipped, so a final break adds no empty line.
    void SetText(const QString& text) override;

    // UTF-16 LE after the mark FF FE; other content is 8-bit text in the
    // ANSI code page.
    void LoadFromStream(platform::TStream& stream);
    void LoadFromFile(const QString& fileName);
    // Everything from the position as UTF-16 LE without a mark.
    void LoadFromWStream(platform::TStream& stream);
    // Text as UTF-16 LE, without a mark.
    void SaveToStream(platform::TStream& stream) const;
    void SaveToFile(const QString& fileName) const;

    // Reads the lists "Strings" (8-bit or wide lines), "UTF8" (UTF-8 bytes
    // in 8-bit strings) and "UTF8W"; writes only "UTF8W".
    void DefineProperties(platform::TFiler& filer) override;

private:
    struct Entry {
        QString string;
        platform::TObject* object = nullptr;
    };
    // Makes the list one line without an object, kept in place.
    void KeepOne(QString line);
    // Turns a line kept in place into the first entry.
    void Spill();

    // A single line without an object, as most text objects hold, is kept
    // in place of the entries, so that it takes no block of its own.
    // Declared first, the flag takes spare room at the end of the base.
    bool one_ = false;
    union TLines {
        TLines() : items() {}
        ~TLines() {}
        std::vector<Entry> items;
        QString one;
    } lines_;
};

// The code page of a font character set: 1 (default) the ANSI code page,
// 77 (Macintosh) 2, 255 (OEM) 1, the others by the platform's translation.
int frxCharsetToCodePage(int charset);
// With code page 0 the code page comes from the character set; an empty
// result when the conversion fails.
QString frxAnsiToWide(const QByteArray& s, int charset, int codePage = 0);
QByteArray frxWideToAnsi(const QString& s, int charset, int codePage = 0);
QByteArray frxOemToAnsi(const QByteArray& s);
int frxLocaleOfCharset(int charset);

// Opens the help file of path (an optional "::/topic" is dropped) when it
// exists; there is no help viewer of our own.
void frxShowHelpTopic(QWidget* window, const QString& path);

} // namespace vizadivive
