#pragma once

#include "platform/graphics/font.h"
#include "zivurozuzidev/core/model/report_types.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The small tag markup a memo may carry when its AllowHtmlTag option is on:
// <font face="…" size="…" color="…" charset="…">, <b>, <u>, <i>, <strike>,
// <sup>, <sub> and their closing forms. Layout and word wrapping split each
// line into text runs and tags, change the drawing font tag by tag, keep the
// fonts to return to on a stack, and record the tags still open so that a
// memo split across pages can reopen them on the next page.
namespace zivurozuzidev {

// One piece of a line: a text run (H_tag empty) or a tag (H_str empty).
struct TRMtmlElement {
    QString H_tag; // lower case
    QString H_str;
    QStringList H_paras; // attribute names, lower case
    QStringList H_values; // their values, in the same order
    QString H_TagStr; // everything between "<" and ">"
};

struct TRMHtmlParaValue {
    QString ParaName;
    QString ParaValue;
};

class TRMHtmlList {
public:
    int Count() const { return int(items_.size()); }
    const TRMtmlElement& Items(int index) const { return items_.at(size_t(index)); }
    void Add(TRMtmlElement element) { items_.push_back(std::move(element)); }
    void Clear() { items_.clear(); }

private:
    std::vector<TRMtmlElement> items_;
};

// The fonts to go back to when a font, sup or sub tag closes.
class TRMHtmlFontStack {
public:
    void Push(const platform::TFont& font);
    // A copy of the top font, which leaves the stack; none when it is empty.
    std::unique_ptr<platform::TFont> Pop();
    int Count() const { return int(fonts_.size()); }

private:
    std::vector<std::unique_ptr<platform::TFont>> fonts_;
};

// The first piece of text: a text run up to the first "<", or the tag that
// starts the text. A "<" with no ">" after it is text.
void RMSplitFirstHtmlTag(const QString& text, QString& run, QString& tagName, QString& params, QString& tagText,
                         QString& rest);
// Name="value" pairs; a name without its closing quote is dropped.
std::vector<TRMHtmlParaValue> RMParseHtmlTagParams(const QString& params);
// The line's pieces in order.
void RMParseHtmlText(const QString& text, TRMHtmlList& list);
// "#RRGGBB", or a colour name with or without its "cl" (black when unknown).
qint32 RMHtmlColorValue(const QString& value);
// Records that a tag opened; a font tag is recorded with the current font's
// face, size, charset and color, so that it can be reopened as it was.
void RMRecordOpenHtmlTag(QStringList& openTags, const QString& tag, const platform::TFont& font);
// Records that a tag closed: the last open tag of that name leaves the list,
// with or without attributes; with none open the closing tag is recorded.
void RMRecordCloseHtmlTag(QStringList& openTags, const QString& closingTag);
// Changes font for one tag element. openTags may be null. Unless printing,
// a font size is set as a height at 96 pixels per inch scaled by
// verticalFactor.
void RMApplyHtmlTag(platform::TFont& font, const TRMtmlElement& element, TRMHtmlFontStack& stack,
                    QStringList* openTags, double verticalFactor, TRMDocMode docMode);

} // namespace zivurozuzidev
