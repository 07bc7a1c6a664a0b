#pragma once

#include "platform/runtime/names.h"
#include "platform/runtime/object.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

// The element both XML layers are built on (the report model's TfrxXMLItem
// and the script engine's TfsXMLItem): a name, the attribute text of the start
// tag kept raw and searched by attribute name on request, the children owned
// in order, and the parent. The layers keep what differs: their escape rules,
// their document header, partial loading, the checks of their public calls.
//
// One policy for both:
// - element and attribute names compare under the name fold (names.h);
// - a reader counts the root element as depth 0 and refuses an element
//   deeper than its limit (limits.h) as malformed input (TooDeep);
// - an element is closed by an end tag naming it (ClosedBy).
namespace platform {

template <class Item>
class TXmlElement : public TObject {
public:
    TXmlElement(const TXmlElement&) = delete;
    TXmlElement& operator=(const TXmlElement&) = delete;

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    // The attribute text of the start tag, values escaped.
    const QString& Text() const { return text_; }
    int Count() const { return static_cast<int>(items_.size()); }
    Item* Parent() const { return parent_; }

    // Index of the first child of that name, or -1.
    int Find(const QString& name) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (SameName(items_[i]->name_, name))
                return static_cast<int>(i);
        return -1;
    }
    // That child, or a new one with the name appended when there is none.
    Item* FindItem(const QString& name)
    {
        const int i = Find(name);
        if (i >= 0)
            return items_[static_cast<size_t>(i)].get();
        Item* item = Append(std::make_unique<Item>());
        item->name_ = name;
        return item;
    }
    int IndexOf(const Item* item) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    Item* Root()
    {
        Item* item = static_cast<Item*>(this);
        while (item->parent_ != nullptr)
            item = item->parent_;
        return item;
    }

    bool PropExists(const QString& name) const { return AttributeStart(name) >= 0; }

    static bool TooDeep(int depth, int limit) { return depth > limit; }
    // True for the end tag ("/NAME") of this element.
    bool ClosedBy(const QString& tagName) const { return EndTagOf(tagName, name_); }
    // True for the end tag of an element of that name.
    static bool EndTagOf(const QString& tagName, const QString& name)
    {
        return tagName.size() == name.size() + 1 && tagName.startsWith(QLatin1Char('/'))
            && SameName(QStringView(tagName).mid(1), name);
    }

protected:
    TXmlElement() = default;
    ~TXmlElement() override = default;

    Item* Child(int index) const { return items_[static_cast<size_t>(index)].get(); }
    Item* Append(std::unique_ptr<Item> item)
    {
        item->parent_ = static_cast<Item*>(this);
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    // Inserts at index, clamped to the list.
    Item* Insert(int index, std::unique_ptr<Item> item)
    {
        item->parent_ = static_cast<Item*>(this);
        const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), items_.size());
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return items_[at].get();
    }
    // Hands the child at a valid index to the caller.
    std::unique_ptr<Item> Take(int index)
    {
        std::unique_ptr<Item> item = std::move(items_[static_cast<size_t>(index)]);
        items_.erase(items_.begin() + index);
        item->parent_ = nullptr;
        return item;
    }
    void ClearChildren() { items_.clear(); }

    // Where the attribute of that name starts in the attribute text, or -1.
    // The blank in front keeps a name from matching the tail of another name;
    // values never hold a raw quote, so "NAME=\"" cannot match inside one.
    int AttributeStart(const QString& name) const
    {
        // Each '="' ends a candidate name; the first that matches wins.
        const QStringView text(text_);
        const qsizetype length = name.size();
        for (qsizetype equals = length; equals + 1 < text.size(); ++equals) {
            if (text[equals] != u'=' || text[equals + 1] != u'"')
                continue;
            const qsizetype start = equals - length;
            if (start < 0 || (start > 0 && text[start - 1] != u' '))
                continue;
            if (SameName(text.mid(start, length), name))
                return static_cast<int>(start);
        }
        return -1;
    }
    // The value of the attribute starting at start, still escaped; a value
    // without its closing quote runs to the end of the text.
    QString EscapedValueAt(int start, const QString& name) const
    {
        const qsizetype valueStart = start + name.size() + 2;
        const qsizetype quote = text_.indexOf(QLatin1Char('"'), valueStart);
        const qsizetype valueEnd = quote < 0 ? text_.size() : quote;
        return text_.mid(valueStart, valueEnd - valueStart);
    }
    // Replaces the attribute in place, or appends it, separated by a blank.
    void SetEscapedAttribute(const QString& name, const QString& escapedValue)
    {
        const QString attribute = name + QLatin1String("=\"") + escapedValue + QLatin1Char('"');
        const int start = AttributeStart(name);
        qsizetype at = text_.size();
        if (start >= 0) {
            const qsizetype quote = text_.indexOf(QLatin1Char('"'), start + name.size() + 2);
            const qsizetype end = quote < 0 ? text_.size() : quote + 1;
            text_.remove(start, end - start);
            at = start;
        }
        const bool needBlank = at > 0 && text_.at(at - 1) != QLatin1Char(' ');
        text_.insert(at, needBlank ? QLatin1Char(' ') + attribute : attribute);
    }

    std::vector<std::unique_ptr<Item>> items_;
    Item* parent_ = nullptr;
    QString name_;
    QString text_;
};

} // namespace platform
