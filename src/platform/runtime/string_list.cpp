/*
 * Holds lines of text, each with an optional object, and converts them to and from plain text,
 * delimited text, name and value pairs and encoded files. TStrings builds these conversions on a
 * few basic operations that TStringList supplies from its item list. Bulk changes run inside a
 * TUpdateGuard, whose nesting counter reduces the notifications to one OnChanging before and one
 * OnChange after. A sorted TStringList takes new lines through AddObject, which finds their place
 * by binary search, and refuses insertion at a chosen index, so its order must agree with
 * CompareStrings at all times.
 */
#include "platform/runtime/string_list.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/component_stream.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

} // namespace

// On entry pos stands on the opening quote; on return it is just past the closing one, or at the
// end of the text when the quote is never closed. A doubled quote gives one: "a""b",c yields a"b
// and leaves pos at 6, on the comma.
QString ExtractQuotedItem(const QString& text, qsizetype& pos, QChar quote)
{
    QString item;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c != quote) {
            item += c;
        } else if (pos < text.size() && text[pos] == quote) {
            item += quote;
            ++pos;
        } else {
            break;
        }
    }
    return item;
}

namespace {

bool IsBlankOrControl(QChar c)
{
    // Tabs and line breaks count as blanks too, being below the space; a no-break space (160) does
    // not.
    return c.unicode() <= u' ';
}

} // namespace

// ---- TStrings ----

void TStrings::ListIndexError(int index)
{
    RaiseListIndexError<EStringListError>(index);
}

int TStrings::Add(const QString& s)
{
    return AddObject(s, nullptr);
}

int TStrings::AddObject(const QString& s, TObject* object)
{
    const int index = Count();
    InsertObject(index, s, object);
    return index;
}

void TStrings::AddStrings(const TStrings& strings)
{
    TUpdateGuard update(*this);
    // Counted first, so that adding a list to itself ends.
    const int n = strings.Count();
    for (int i = 0; i < n; ++i)
        AddObject(strings.Strings(i), strings.Objects(i));
}

const TClassInfo& TStrings::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TStrings"), TPersistent::StaticClassInfo(), {});
    return info;
}

void TStrings::Assign(const TPersistent* source)
{
    const auto* strings = dynamic_cast<const TStrings*>(source);
    // A null source also arrives here, since dynamic_cast gives null for it.
    if (!strings) {
        TPersistent::Assign(source);
        return;
    }
    // Without this test, Clear would empty the source before it was copied.
    if (strings == this)
        return;
    TUpdateGuard update(*this);
    Clear();
    AddStrings(*strings);
}

void TStrings::DefineProperties(TFiler& filer)
{
    // Only the text of the lines is streamed, not their objects. No count is stored: the reader
    // adds lines until the end of the list.
    filer.DefineProperty(
        QStringLiteral("Strings"),
        [this](TReader& reader) {
            reader.ReadListBegin();
            TUpdateGuard update(*this);
            Clear();
            while (!reader.EndOfList())
                Add(reader.ReadString());
            reader.ReadListEnd();
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (int i = 0; i < Count(); ++i)
                writer.WriteString(Strings(i));
            writer.WriteListEnd();
        },
        Count() > 0);
}

// Compares the exact text, so case matters here even where IndexOf ignores it. Objects and
// delimiter settings play no part.
bool TStrings::Equals(const TStrings& strings) const
{
    const int n = Count();
    if (n != strings.Count())
        return false;
    for (int i = 0; i < n; ++i)
        if (Strings(i) != strings.Strings(i))
            return false;
    return true;
}

void TStrings::Exchange(int index1, int index2)
{
    TUpdateGuard update(*this);
    // The first line is saved before it is overwritten. This version works by replacement, and
    // replacing an object can free it in an owning list, which is why TStringList swaps whole
    // items instead.
    TObject* object = Objects(index1);
    const QString s = Strings(index1);
    SetStrings(index1, Strings(index2));
    SetObjects(index1, Objects(index2));
    SetStrings(index2, s);
    SetObjects(index2, object);
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    TUpdateGuard update(*this);
    const QString s = Strings(curIndex);
    TObject* object = Objects(curIndex);
    // Checked before Delete, so that a bad target index cannot lose the line. The index counts
    // after the removal: moving 0 to 2 in A B C D gives B C A D.
    if (newIndex < 0 || newIndex >= Count())
        ListIndexError(newIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
}

int TStrings::IndexOf(const QString& s) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (CompareStrings(Strings(i), s) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const QString& name) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const QString s = Strings(i);
        const qsizetype p = s.indexOf(nameValueSeparator_);
        // Only the first separator splits, so with = the line a=b=c has the name a and the value
        // b=c. A line without a separator never matches, not even an empty name.
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (Objects(i) == object)
            return i;
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString s = Strings(index);
    const qsizetype p = s.indexOf(nameValueSeparator_);
    return p >= 0 ? s.left(p) : QString();
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString s = Strings(index);
    const qsizetype p = s.indexOf(nameValueSeparator_);
    return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStrings::Values(const QString& name) const
{
    // A missing name and an empty value both give an empty string; IndexOfName tells them apart.
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStrings::SetValues(const QString& name, const QString& value)
{
    int i = IndexOfName(name);
    // An empty value removes the line, so a name with nothing after it cannot be stored this way.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + nameValueSeparator_ + value;
    if (i < 0)
        Add(line);
    else
        SetStrings(i, line);
}

QString TStrings::DelimitedText() const
{
    const int n = Count();
    // One empty line would otherwise give an empty text, which reads back as no lines at all. Two
    // empty lines need no quotes, since the delimiter between them already tells.
    if (n == 1 && Strings(0).isEmpty())
        return QString(2, quoteChar_);
    QString result;
    for (int i = 0; i < n; ++i) {
        const QString s = Strings(i);
        // Quotes the characters that would end or alter a bare item on reading. With comma and
        // double quote, the lines a b and c"d become "a b","c""d".
        const bool quote = std::any_of(s.begin(), s.end(), [this](QChar c) {
            return IsBlankOrControl(c) || c == quoteChar_ || c == delimiter_;
        });
        if (i > 0)
            result += delimiter_;
        if (quote) {
            QString quoted = s;
            quoted.replace(quoteChar_, QString(2, quoteChar_));
            result += quoteChar_ + quoted + quoteChar_;
        } else {
            result += s;
        }
    }
    return result;
}

void TStrings::SetDelimitedText(const QString& text)
{
    TUpdateGuard update(*this);
    Clear();
    qsizetype pos = 0;
    const qsizetype end = text.size();
    auto skipBlanks = [&] {
        while (pos < end && IsBlankOrControl(text[pos]))
            ++pos;
    };
    skipBlanks();
    while (pos < end) {
        if (text[pos] == quoteChar_) {
            Add(ExtractQuotedItem(text, pos, quoteChar_));
        } else {
            const qsizetype start = pos;
            // A blank ends a bare item just as the delimiter does, so a b,c gives three items.
            // Standing on a delimiter already, the loop adds an empty item, which is how a,,b
            // keeps its middle one.
            while (pos < end && !IsBlankOrControl(text[pos]) && text[pos] != delimiter_)
                ++pos;
            Add(text.mid(start, pos - start));
        }
        skipBlanks();
        if (pos < end && text[pos] == delimiter_) {
            ++pos;
            // A delimiter at the very end stands before one more, empty item.
            if (pos == end)
                Add(QString());
            skipBlanks();
        }
    }
}

QString TStrings::CommaText() const
{
    if (delimiter_ == u',' && quoteChar_ == u'"')
        return DelimitedText();
    // A const method cannot switch its own delimiters, so a temporary list does the work; this
    // relies on a new TStringList starting with a comma and double quotes.
    TStringList copy;
    copy.AddStrings(*this);
    return copy.DelimitedText();
}

void TStrings::SetCommaText(const QString& text)
{
    // The rollbacks restore the list's own characters even when the parsing or a change handler
    // raises.
    QScopedValueRollback<QChar> delimiter(delimiter_, u',');
    QScopedValueRollback<QChar> quote(quoteChar_, u'"');
    SetDelimitedText(text);
}

QString TStrings::Text() const
{
    const int n = Count();
    QString result;
    for (int i = 0; i < n; ++i) {
        result += Strings(i);
        // The last line gets a break too, which SetText does not take for a further empty line, so
        // a and b survive the round trip as two lines.
        result += LineBreak;
    }
    return result;
}

void TStrings::SetText(const QString& text)
{
    TUpdateGuard update(*this);
    Clear();
    // Text after the first null character is ignored.
    qsizetype end = text.indexOf(QChar(0));
    if (end < 0)
        end = text.size();
    qsizetype pos = 0;
    while (pos < end) {
        const qsizetype start = pos;
        while (pos < end && text[pos] != u'\r' && text[pos] != u'\n')
            ++pos;
        Add(text.mid(start, pos - start));
        // CR LF counts as one break, and so does either character alone: a, LF, LF, b gives a, an
        // empty line and b.
        if (pos < end && text[pos] == u'\r')
            ++pos;
        if (pos < end && text[pos] == u'\n')
            ++pos;
    }
}

void TStrings::LoadFromStream(TStream& stream)
{
    // Reads from the current position, not from the start, and before the list is touched, so a
    // failed read leaves the old lines.
    const QByteArray bytes = stream.ReadAll();
    QString text;
    // The byte order mark alone decides the encoding: UTF-8 without one is read through the ANSI
    // code page.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE 41 00 and FE FF 00 41 both give one unit, the letter A.
        const bool little = bytes[0] == '\xFF';
        // An odd last byte is half a character and is dropped.
        const qsizetype units = (bytes.size() - 2) / 2;
        text.resize(units);
        for (qsizetype i = 0; i < units; ++i) {
            const uchar b0 = uchar(bytes[2 + 2 * i]);
            const uchar b1 = uchar(bytes[3 + 2 * i]);
            text[i] = QChar(little ? char16_t(b0 | (b1 << 8)) : char16_t((b0 << 8) | b1));
        }
    } else {
        text = AnsiToUnicode(bytes);
    }
    SetText(text);
}

void TStrings::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToStream(TStream& stream, TTextEncoding encoding) const
{
    const QString text = Text();
    // The Unicode forms begin with the mark by which LoadFromStream recognises them; ANSI has
    // none.
    switch (encoding) {
    case TTextEncoding::Ansi: stream.WriteBuffer(UnicodeToAnsi(text)); break;
    case TTextEncoding::UTF8: stream.WriteBuffer(QByteArray("\xEF\xBB\xBF") + text.toUtf8()); break;
    case TTextEncoding::UTF16LE:
    case TTextEncoding::UTF16BE: {
        const bool little = encoding == TTextEncoding::UTF16LE;
        QByteArray bytes;
        bytes.reserve(2 + 2 * text.size());
        bytes += little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        // Works by UTF-16 unit, so the halves of a surrogate pair keep their order and only the
        // bytes within each are arranged.
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF);
            const char hi = char(c.unicode() >> 8);
            bytes += little ? lo : hi;
            bytes += little ? hi : lo;
        }
        stream.WriteBuffer(bytes);
        break;
    }
    }
}

void TStrings::SaveToFile(const QString& fileName, TTextEncoding encoding) const
{
    SaveFileAtomically(fileName, [&](TStream& stream) { SaveToStream(stream, encoding); });
}

void TStrings::BeginUpdate()
{
    // The state changes before the counter rises, so if an OnChanging handler raises, the list is
    // not left stuck in an update.
    if (updateCount_ == 0)
        SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    if (updateCount_ == 0)
        return;
    // Lowered before the notification, so that an OnChange handler finds the update over and its
    // own changes are announced as usual.
    --updateCount_;
    if (updateCount_ == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const QString& a, const QString& b) const
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// ---- TStringList ----

const TClassInfo& TStringList::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TStringList"), TStrings::StaticClassInfo(), {});
    return info;
}

TStringList::~TStringList()
{
    // An owned object may stand in one line only, or it would be deleted twice.
    if (ownsObjects_)
        for (const Item& item : items_)
            delete item.object;
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
}

void TStringList::Changing()
{
    // Silent during an update, because SetUpdateState has already called the handler for the whole
    // batch.
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating) {
        if (OnChanging)
            OnChanging(this);
    } else if (OnChange) {
        OnChange(this);
    }
}

void TStringList::FreeObject(TObject* object)
{
    if (ownsObjects_)
        delete object;
}

QString TStringList::Strings(int index) const
{
    CheckIndex(index);
    return items_[index].string;
}

void TStringList::SetStrings(int index, const QString& s)
{
    // A replaced text could break the order that Find depends on.
    if (sorted_)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    Changing();
    items_[index].string = s;
    Changed();
}

TObject* TStringList::Objects(int index) const
{
    CheckIndex(index);
    return items_[index].object;
}

void TStringList::SetObjects(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    TObject* old = items_[index].object;
    items_[index].object = object;
    // Setting the same object again must not free it. The old one goes only after the slot holds
    // its successor.
    if (old != object)
        FreeObject(old);
    Changed();
}

void TStringList::InsertObject(int index, const QString& s, TObject* object)
{
    if (sorted_)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    // An index equal to Count is valid and appends.
    if (index < 0 || index > Count())
        ListIndexError(index);
    InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const QString& s, TObject* object)
{
    Changing();
    items_.insert(index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    TObject* object = items_[index].object;
    // The line leaves the list before its object is freed, so code run by the destructor does not
    // find a dangling pointer here. Clear swaps the items out first for the same reason.
    items_.removeAt(index);
    FreeObject(object);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list sends no notification.
    if (items_.isEmpty())
        return;
    Changing();
    QList<Item> old;
    old.swap(items_);
    for (const Item& item : old)
        FreeObject(item.object);
    Changed();
}

int TStringList::AddObject(const QString& s, TObject* object)
{
    if (!sorted_) {
        const int index = Count();
        InsertItem(index, s, object);
        return index;
    }
    int index = 0;
    // Duplicates are looked for only in a sorted list. Under dupIgnore the existing index is
    // returned and the given object is neither stored nor freed, so it stays with the caller.
    // Otherwise index is where the line keeps the order.
    if (Find(s, index)) {
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    if (sorted_)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    // Moved in place, so that an owned object is never freed on the way.
    Changing();
    items_.move(curIndex, newIndex);
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    items_.swapItemsAt(index1, index2);
    Changed();
}

int TStringList::IndexOf(const QString& s) const
{
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

// Lines before low are less than s, and lines after high are not. When nothing matches, index is
// the insertion point: d in a, c, e gives 2. With dupAccept the search goes on to the first equal
// line; otherwise setting low to mid ends it at the match.
bool TStringList::Find(const QString& s, int& index) const
{
    bool found = false;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = CompareStrings(items_[mid].string, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != dupAccept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

void TStringList::Sort()
{
    CustomSort([](TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[a].string, list.items_[b].string);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    // A sorted list is in order already.
    if (sorted_ || Count() < 2)
        return;
    Changing();
    // The comparison addresses lines by index, so sort a permutation and
    // apply it once; a stable sort keeps equal lines in their order.
    std::vector<int> order(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        order[size_t(i)] = i;
    // A negative result puts a before b, and compare must be consistent or the sort is undefined.
    // items_ stays unchanged until the swap, so the indexes remain valid. Lines c, a, b give the
    // order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    QList<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.append(items_[i]);
    items_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (value == sorted_)
        return;
    // Sorting comes before the flag is set, because CustomSort returns at once for a sorted list.
    // Duplicates already present stay.
    if (value)
        Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == caseSensitive_)
        return;
    caseSensitive_ = value;
    if (sorted_) {
        // The new comparison can change the order: B comes before a with case, after it without.
        // The flag is lowered so that Sort does its work.
        sorted_ = false;
        Sort();
        sorted_ = true;
    }
}

int TStringList::Capacity() const
{
    return std::max(capacity_, Count());
}

void TStringList::SetCapacity(int capacity)
{
    if (capacity < Count())
        throw EStringListError(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
    capacity_ = capacity;
    // The requested figure is remembered in capacity_ and reported by Capacity, while the memory
    // reserved ahead is limited.
    items_.reserve(std::min(capacity, MaxStringListReserveLines));
}

int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    // Compares by character code, not by the rules of a language. Searching, sorting and name
    // lookup all go through here, so they agree on what is equal.
    return QString::compare(a, b, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

} // namespace platform
