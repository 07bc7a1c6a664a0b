#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Variant;
}

// The SUM, COUNT, AVG, MIN and MAX values memos show, and the group values
// that tell when a group ends. A data band keeps one
// entry per aggregate it feeds, named by six parts each followed by the
// character 1: the showing band's name, the function code, the expression,
// the options, the filter (compiled) and the data band's name. Entries add
// up as data bands print and go back to their start when the showing band
// prints.
namespace zivurozuzidev {

class TRMBand;
class TRMReport;

enum TRMAggregateFunction : int { rmafAvg = 10, rmafCount = 11, rmafMax = 12, rmafMin = 13, rmafSum = 14 };
// Options: records of an invisible data band are left out; the value runs
// on and is never reset.
constexpr int RMAggregateSkipInvisible = 1;
constexpr int RMAggregateRunning = 2;

struct TRMAggregateName {
    // Empty but for the entries of a band that holds cross cells: "0" for
    // the template a cross column's entry is made from, else the column's
    // position (from 1). It goes in front of the six parts.
    QString Column;
    QString ShowingBand;
    int Function = rmafSum;
    QString Expression;
    int Options = 0;
    QString Filter;
    QString DataBand;

    QString Text() const;
    // False for a name without the six parts.
    static bool Parse(const QString& text, TRMAggregateName& name);
};

// The value an entry starts from and is reset to: MIN from 1E300, MAX from
// -1E300 (so that negative values count), the others from 0.
platform::Variant RMAggregateStartValue(int function);

// Sets the data band's entry, making it when missing.
void RMSetAggregateEntry(TRMBand& dataBand, const QString& name, const platform::Variant& value);
// Makes the entry at its start value and ties the showing band to the data
// band, whose entries it resets when it prints.
void RMRegisterAggregate(TRMBand& showingBand, TRMBand& dataBand, const QString& name);
// A data band printed a record: the report's aggregate band becomes the
// band and, unless the report has no rows to give, every entry but those of
// cross columns takes the record in (or leaves it out by its options and
// filter); then the
// calculating memos of the band's page take it in.
void RMUpdateAggregates(TRMReport& report, TRMBand& dataBand);
// A data band printed its record in a cross column (position from 1): its
// templates make that column's entries, and only they take the record in.
void RMUpdateColumnAggregates(TRMReport& report, TRMBand& dataBand, int column);
// A band printed. A group header records the values of its own and every
// inner group's condition, which the group change test compares against,
// and restarts the calculating memos it resets.
// Any other band that shows aggregates sets its entries in every data band
// it is tied to back to their start, except running ones.
void RMResetAggregates(TRMReport& report, TRMBand& showingBand);
// After the dataset of a data band with groups moved on: the outermost
// group whose condition's value differs from the one recorded at its start
// (or that recorded none); at the end of the data the outermost group. None
// when no group changed.
TRMBand* RMChangedGroup(TRMReport& report, const TRMBand& dataBand, bool atEnd);
// The entry's value; Null when the data band named in the entry is not on
// the band's page or has no such entry. An average divides by the records
// the entry took in, and is 0 before the first.
platform::Variant RMGetAggregateValue(TRMBand& band, const QString& name);

} // namespace zivurozuzidev
