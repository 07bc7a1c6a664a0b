#pragma once

#include "platform/runtime/variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Totals in footer-type bands: SUM, AVG, MIN, MAX and COUNT written inside
// the bracketed expressions of text objects and of rich text. The engine
// owns one list per run, collects the calls of each page into items, feeds
// an item when its data band prints and asks for the item's value when the
// footer's object is evaluated.
namespace vizadivive {

class TfrxBand;
class TfrxComponent;
class TfrxReportComponent;
class TfrxReport;
class TfrxReportPage;

enum TfrxAggregateFunction : quint8 { agSum, agAvg, agMin, agMax, agCount };

// SUM, AVG, MIN and MAX by their upper-case names; anything else counts.
TfrxAggregateFunction frxAggregateFunctionOf(const QString& name);

// One aggregate call of a text object: its running value and count, a
// one-step undo, the values held aside while a page footer keeps, and the
// values per vertical column.
class TfrxAggregateItem {
public:
    // The highest vertical column that can hold values.
    static constexpr int kMaxVColumn = 1000;

    TfrxAggregateFunction AggregateFunction = agCount;
    // The data band whose printed rows feed the item.
    TfrxBand* Band = nullptr;
    bool CountInvisibleBands = false;
    // A running total: resets leave it alone once it has counted.
    bool DontReset = false;
    QString Expression;
    bool IsPageFooter = false;
    QString MemoName;
    // The call as written, trimmed.
    QString OriginalName;
    // The text object's band: the band whose resets and lookups apply.
    TfrxBand* ParentBand = nullptr;
    TfrxReport* Report = nullptr;
    int VColumn = 0;

    int ItemsCount = 0;
    platform::Variant ItemsValue = platform::Variant::Null();
    int LastCount = 0;
    platform::Variant LastValue = platform::Variant::Null();
    bool Keeping = false;
    int TempItemsCount = 0;
    platform::Variant TempItemsValue = platform::Variant::Null();

    // Adds the current row: Expression's value (nothing for COUNT) when the
    // band is visible or invisible rows count.
    void Calc();
    // Undoes the last value added directly; a second call goes no further.
    void DeleteValue();
    // Back to no value and no count, unless DontReset keeps a running total.
    void Reset();
    // Page-footer items hold new values aside until EndKeep adds them.
    void StartKeep();
    void EndKeep();
    // AVG divides, COUNT gives the count; Null becomes 0.
    platform::Variant Value();
    // Whether the per-column values exist (VColumn was 1 or more once).
    bool HasColumns() const { return !columnValues_.empty(); }
    void ClearColumns();

private:
    void Combine(platform::Variant& accumulator, int& count, const platform::Variant& value) const;
    // False (and one error line naming the text object) for a column past
    // the last one.
    bool ColumnInRange();

    std::vector<platform::Variant> columnValues_;
    std::vector<int> columnCounts_;
};

class TfrxAggregateList {
public:
    explicit TfrxAggregateList(TfrxReport* report);
    ~TfrxAggregateList();
    TfrxAggregateList(const TfrxAggregateList&) = delete;
    TfrxAggregateList& operator=(const TfrxAggregateList&) = delete;

    void Clear();
    // Collects the aggregate calls of the page's footers, of its page footer,
    // column footer and summary and of its vertical bands. The page's band
    // lists (SubBands, VSubBands) must have been filled by the engine. A
    // call with more than three parameters, bad flags or a variable that
    // comes back to itself is an error line naming the text object.
    void AddItems(TfrxReportPage* page);
    // Every item fed by the band counts the current row (vColumn 0 = none).
    void AddValue(TfrxBand* band, int vColumn = 0);
    void DeleteValue(TfrxBand* band);
    // Every item of the text objects on parentBand resets.
    void Reset(TfrxBand* parentBand);
    void StartKeep();
    void EndKeep();
    // Resets every item, running totals too (between two passes).
    void ClearValues();
    // The value of the first item on parentBand with that function,
    // expression (case ignored), band (none matches any) and flags; Null
    // when none matches.
    platform::Variant GetValue(TfrxBand* parentBand, int vColumn, const QString& name, const QString& expression,
                               TfrxBand* band, int flags);
    // The value of the first item on parentBand whose call text is
    // complexName (trimmed, case ignored); Null when none matches.
    platform::Variant GetValue(TfrxBand* parentBand, const QString& complexName, int vColumn);

    int Count() const { return static_cast<int>(items_.size()); }
    TfrxAggregateItem& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
    TfrxReport* Report() const { return report_; }

private:
    void SearchBand(TfrxBand* band, TfrxBand* defaultBand);
    // The calls in the bracketed expressions an object works out when it
    // prints: a text object's, a rich text's.
    void SearchObject(TfrxReportComponent* object, TfrxBand* defaultBand);
    void SearchText(const QString& text, TfrxComponent* object, TfrxBand* defaultBand, QStringList& variables);
    // True when the text is a report variable: its value was searched.
    bool SearchVariable(const QString& name, TfrxComponent* object, TfrxBand* defaultBand, QStringList& variables);
    void AddItem(const QString& call, const QStringList& params, TfrxComponent* object, TfrxBand* defaultBand);
    void AddError(const QString& memoName, const QString& message);

    static constexpr int kMaxNesting = 256;

    std::vector<std::unique_ptr<TfrxAggregateItem>> items_;
    TfrxReport* report_;
    int searchDepth_ = 0;
};

} // namespace vizadivive
