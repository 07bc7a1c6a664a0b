#pragma once

#include "platform/runtime/components.h"

#include <QChar>
#include <QList>
#include <QString>
#include <functional>

// Lists of text lines, each with an optional object reference: the base
// TStrings with every operation defined on lines (names and values, comma
// text, CR LF text, files and streams), and TStringList, the concrete list
// with sorting and duplicate handling. Scripts reach these members by name.
namespace platform {

class TStream;

// Reads one quoted item starting at text[pos], the opening quote: doubled
// quotes stand for one, a single quote ends the item. An item whose closing
// quote is missing runs to the end of the text and keeps all its
// characters. pos moves past the item.
QString ExtractQuotedItem(const QString& text, qsizetype& pos, QChar quote);

// A fixed underlying type, because scripts store any number here unchecked.
enum TDuplicates : int { dupIgnore = 0, dupAccept = 1, dupError = 2 };

// How SaveToStream writes text. The Unicode forms start with their
// byte-order mark, so that LoadFromStream recognises them again.
enum class TTextEncoding { Ansi, UTF8, UTF16LE, UTF16BE };

class TStrings : public TPersistent {
public:
    KELVORA_CLASS(TStrings)
    ~TStrings() override = default;

    // The storage operations a concrete list supplies. Indexes outside the
    // list raise EStringListError "List index out of bounds (%d)".
    virtual int Count() const = 0;
    virtual QString Strings(int index) const = 0;
    virtual void SetStrings(int index, const QString& s) = 0;
    virtual TObject* Objects(int index) const = 0;
    virtual void SetObjects(int index, TObject* object) = 0;
    virtual void InsertObject(int index, const QString& s, TObject* object) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // Adds a line (at the end, or where a sorted list keeps it) and returns its index.
    virtual int Add(const QString& s);
    virtual int AddObject(const QString& s, TObject* object);
    void Append(const QString& s) { Add(s); }
    void Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }
    void AddStrings(const TStrings& strings);
    // From another list: replaces the lines and objects with its own.
    void Assign(const TPersistent* source) override;
    void Assign(const TStrings& source) { Assign(static_cast<const TPersistent*>(&source)); }
    // Streams the lines as the list property "Strings", when there are any.
    void DefineProperties(TFiler& filer) override;
    // Same lines in the same order, letter case counting.
    bool Equals(const TStrings& strings) const;
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);

    virtual int IndexOf(const QString& s) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const TObject* object) const;

    // "name=value" lines. Names(i) is empty for a line without the separator.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    // Replaces the value of the line with that name, adds "name=value" when
    // there is none; an empty value deletes the line.
    void SetValues(const QString& name, const QString& value);

    QChar NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(QChar c) { nameValueSeparator_ = c; }
    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar c) { delimiter_ = c; }
    QChar QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(QChar c) { quoteChar_ = c; }

    // Items joined by Delimiter; an item holding a blank, a control
    // character, the delimiter or the quote is quoted with QuoteChar, inner
    // quotes doubled. A list of one empty line reads as two quotes. Setting
    // splits at the delimiter and at blanks outside quotes.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    // DelimitedText with "," and '"'.
    QString CommaText() const;
    void SetCommaText(const QString& text);

    // Every line followed by CR LF. Setting splits at CR LF, LF or CR (a
    // final break adds no empty line); a NUL ends the text.
    QString Text() const;
    virtual void SetText(const QString& text);

    // Reads from the stream's position to its end. A byte-order mark selects
    // UTF-8, UTF-16 LE or UTF-16 BE; text without one is in the ANSI code page.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const QString& fileName);
    void SaveToStream(TStream& stream, TTextEncoding encoding = TTextEncoding::Ansi) const;
    void SaveToFile(const QString& fileName, TTextEncoding encoding = TTextEncoding::Ansi) const;

    // Change notifications wait until the outermost EndUpdate, which sends
    // one OnChange.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Reserved room; never below Count.
    virtual int Capacity() const { return Count(); }
    virtual void SetCapacity(int) {}

    // Line comparison for searching and sorting: < 0, 0, > 0. Letter case
    // is ignored here; TStringList lets the caller choose.
    virtual int CompareStrings(const QString& a, const QString& b) const;

protected:
    TStrings() = default;
    // Called with updating true by the first BeginUpdate and false by the
    // last EndUpdate.
    virtual void SetUpdateState(bool updating);

    [[noreturn]] static void ListIndexError(int index);

private:
    int updateCount_ = 0;
    QChar nameValueSeparator_ = u'=';
    QChar delimiter_ = u',';
    QChar quoteChar_ = u'"';
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

class TStringList : public TStrings {
public:
    KELVORA_CLASS(TStringList)
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return int(items_.size()); }
    QString Strings(int index) const override;
    // Not allowed on a sorted list: EStringListError "Operation not allowed on sorted list".
    void SetStrings(int index, const QString& s) override;
    TObject* Objects(int index) const override;
    void SetObjects(int index, TObject* object) override;
    // Not allowed on a sorted list; use Add.
    void InsertObject(int index, const QString& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;

    // On a sorted list the line goes to its sort position; a duplicate is
    // dropped (dupIgnore, result the existing index), added (dupAccept) or
    // refused (dupError: EStringListError "String list does not allow duplicates").
    int AddObject(const QString& s, TObject* object) override;
    void Exchange(int index1, int index2) override;
    // Not allowed on a sorted list.
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const QString& s) const override;

    // Binary search of a sorted list: whether s is there, and in index its
    // position (the first of equal lines) or where it would be inserted.
    bool Find(const QString& s, int& index) const;
    void Sort();
    void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    // With OwnsObjects the list frees the objects of deleted lines.
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool value) { ownsObjects_ = value; }

    int Capacity() const override;
    // Below Count: EStringListError "List capacity out of bounds (%d)".
    void SetCapacity(int capacity) override;

    int CompareStrings(const QString& a, const QString& b) const override;

    // Called with the list as sender.
    std::function<void(TObject* sender)> OnChange;
    std::function<void(TObject* sender)> OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void Changing();
    void Changed();

private:
    struct Item {
        QString string;
        TObject* object = nullptr;
    };

    void CheckIndex(int index) const;
    void InsertItem(int index, const QString& s, TObject* object);
    void FreeObject(TObject* object);

    QList<Item> items_;
    int capacity_ = 0;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

} // namespace platform
