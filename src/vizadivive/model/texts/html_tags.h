#pragma once

#include "platform/graphics/colors.h"

#include <QString>
#include <QtGlobal>
#include <vector>

// The HTML-like tags of text objects: <b>, <i>, <u>, <strike>, <sub>, <sup>,
// <nowrap>, <font color=…> and their closing forms. The parser removes the
// tags it recognises from a line and leaves one small record per remaining
// character with that character's style, colour, size and position in the
// text with its tags, so the renderer can measure, wrap and draw style runs
// and find where a page split falls in the original text.
namespace vizadivive {

enum class TSubStyle : quint8 { ssNormal, ssSubscript, ssSuperscript };

// Sixteen bytes: a memo keeps one per character.
struct TfrxHTMLTag {
    int Position = 0; // of the character in the text with tags (see TfrxHTMLTagsList)
    platform::TColor Color = 0;
    qint16 Size = 0; // font size in points
    qint8 AddY = 0; // vertical offset factor: 1 for subscript
    quint8 Style = 0; // platform font style bits
    bool Default = false; // same style, colour, size, offset and nowrap state as the character before
    bool Small = false; // Size differs from the default size
    bool DontWRAP = false; // inside a nowrap span
    TSubStyle SubType = TSubStyle::ssNormal;

    // Copies every field but DontWRAP.
    void Assign(const TfrxHTMLTag& source);
};

// The records of one line, one per character.
using TfrxHTMLTags = std::vector<TfrxHTMLTag>;

class TfrxHTMLTagsList {
public:
    // Tags allowed, defaults 0, positions counted from 0 until SetDefaults.
    TfrxHTMLTagsList() = default;

    // Sets the defaults and the current state to them, clears the lines and
    // counts positions from 1.
    void SetDefaults(platform::TColor color, int size, quint8 style);
    void Clear();

    // Removes the recognised tags from s and adds a record per remaining
    // character to the current line. A line that ends up empty becomes one
    // blank with one record.
    void ExpandHTMLTags(QString& s);
    // Starts a new line for the next ExpandHTMLTags; the first line is made
    // by its first record.
    void NewLine();

    int Count() const { return int(items_.size()); }
    TfrxHTMLTags& Items(int index) { return items_[size_t(index)]; }
    const TfrxHTMLTags& Items(int index) const { return items_[size_t(index)]; }
    std::vector<TfrxHTMLTags>& Lines() { return items_; }

    bool AllowTags = true;
    int Position = 0;
    platform::TColor DefColor = 0;
    int DefSize = 0;
    quint8 DefStyle = 0;

private:
    bool ParseTag(const QString& s, qsizetype at, qsizetype& length);
    // A record for the current character on the current (last) line.
    void AddTag();

    std::vector<TfrxHTMLTags> items_;
    // Emptied lines kept for the next ones, so a renderer laying out text
    // after text does not allocate a line's records each time.
    std::vector<TfrxHTMLTags> spare_;
    bool startLine_ = false;
    platform::TColor color_ = 0;
    int size_ = 0;
    quint8 style_ = 0;
    int addY_ = 0;
    bool dontWrap_ = false;
    TSubStyle subStyle_ = TSubStyle::ssNormal;
};

} // namespace vizadivive
