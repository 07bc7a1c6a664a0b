/*
 * Adds up the aggregate values of data bands and finds the group that ended. Registration makes an
 * entry in the data band and ties the showing band to it; each record then passes through TakeIn,
 * RMGetAggregateValue reads the total, and RMResetAggregates starts it again. The entry's name
 * carries its whole definition and is the shared key of AggrValues, AggrTaken and AggrNames. For
 * groups, RMResetAggregates records each condition's value when a header prints, and
 * RMChangedGroup compares against it later.
 */
#include "zivurozuzidev/core/engine/band_aggregates.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/names.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/report_parts.h"

#include <algorithm>

using platform::Variant;

namespace zivurozuzidev {

namespace {

constexpr QChar kPartEnd = QChar(1);
constexpr double kAggregateBound = 1E300;

bool IsNothing(const Variant& value)
{
    return value.IsNull() || value.IsEmpty();
}

TRMVariables& Entries(TRMBand& band)
{
    // Made on first use, so a null AggrValues means that no entry was ever set for the band; the
    // other functions test for that.
    if (band.AggrValues == nullptr)
        band.AggrValues = std::make_unique<TRMVariables>(nullptr);
    return *band.AggrValues;
}

} // namespace

QString TRMAggregateName::Text() const
{
    // The function goes in as one character with that code, the options as decimal digits. A SUM
    // of x shown by F1 over D1 without options or filter reads F1, character 14, x, 0, an empty
    // part and D1, each followed by character 1.
    return (Column.isEmpty() ? QString() : Column + kPartEnd) + ShowingBand + kPartEnd + QChar(Function) + kPartEnd
        + Expression + kPartEnd + QString::number(Options) + kPartEnd + Filter + kPartEnd + DataBand + kPartEnd;
}

bool TRMAggregateName::Parse(const QString& text, TRMAggregateName& name)
{
    QStringList parts = text.split(kPartEnd);
    // Six parts, each ended: the split leaves an empty seventh; a cross
    // column's entry has its column in front.
    name.Column.clear();
    if (parts.size() == 8 && !parts.front().isEmpty())
        name.Column = parts.takeFirst();
    // The function part must be exactly one character, because its code is read from that
    // character alone.
    if (parts.size() != 7 || !parts.last().isEmpty() || parts[1].size() != 1)
        return false;
    name.ShowingBand = parts[0];
    name.Function = parts[1][0].unicode();
    name.Expression = parts[2];
    name.Options = parts[3].toInt();
    name.Filter = parts[4];
    name.DataBand = parts[5];
    return true;
}

Variant RMAggregateStartValue(int function)
{
    switch (function) {
    case rmafMin: return Variant(kAggregateBound);
    case rmafMax: return Variant(-kAggregateBound);
    default: return Variant(0);
    }
}

void RMSetAggregateEntry(TRMBand& dataBand, const QString& name, const Variant& value)
{
    Entries(dataBand).SetVariable(name, value);
}

void RMRegisterAggregate(TRMBand& showingBand, TRMBand& dataBand, const QString& name)
{
    TRMAggregateName parts;
    const bool parsed = TRMAggregateName::Parse(name, parts);
    // A name that does not parse still gets an entry, starting from 0, but TakeIn passes over it.
    RMSetAggregateEntry(dataBand, name, RMAggregateStartValue(parsed ? parts.Function : rmafSum));
    // Registering a name again restarts its record count along with its value.
    dataBand.AggrTaken.insert(name, 0);
    showingBand.AggrBand = &dataBand;
    // Each data band is listed once, however many entries the showing band has in it, because a
    // reset walks all entries of each listed band.
    if (std::find(showingBand.AryAggrBand.begin(), showingBand.AryAggrBand.end(), &dataBand)
        == showingBand.AryAggrBand.end())
        showingBand.AryAggrBand.push_back(&dataBand);
}

namespace {

// The entry's name taken apart, once per band and name; false for a name
// without the six parts.
bool ParsedName(TRMBand& dataBand, const QString& text, TRMAggregateName& name)
{
    if (const auto found = dataBand.AggrNames.constFind(text); found != dataBand.AggrNames.cend()) {
        name = *found;
        return true;
    }
    if (!TRMAggregateName::Parse(text, name))
        return false;
    // The text alone decides the parts, so a kept result never goes stale. Names that fail to
    // parse are not kept and are tried again each time.
    dataBand.AggrNames.insert(text, name);
    return true;
}

// Takes the record into the entries of one cross column (column), or into
// the band's own entries (column empty).
void TakeIn(TRMReport& report, TRMBand& dataBand, const QString& column)
{
    if (report.Flag_TableEmpty || dataBand.AggrValues == nullptr)
        return;
    TRMVariables& entries = *dataBand.AggrValues;
    TRMParser& parser = *report.Parser();
    QString lastExpression;
    Variant lastValue;
    // Needed because an empty expression would otherwise match the empty starting text and take a
    // value that was never calculated.
    bool haveLast = false;
    for (int i = 0; i < entries.Count(); ++i) {
        TRMVariableItem* entry = entries.Items(i);
        TRMAggregateName name;
        if (!ParsedName(dataBand, entry->Name(), name) || name.Column != column)
            continue;
        Variant value;
        // COUNT needs no value and leaves the kept one alone, so SUM, COUNT and AVG of one
        // expression in a row evaluate it once.
        if (name.Function != rmafCount) {
            // Neighbouring entries over the same expression share one
            // evaluation.
            if (!haveLast || name.Expression != lastExpression) {
                lastValue = parser.Calc(Variant(name.Expression));
                lastExpression = name.Expression;
                haveLast = true;
            }
            value = IsNothing(lastValue) ? Variant(0) : lastValue;
        }
        if ((name.Options & RMAggregateSkipInvisible) != 0 && !dataBand.Visible())
            continue;
        if (!name.Filter.isEmpty()) {
            const Variant accepted = parser.CalcOPZ(name.Filter);
            // Only a definite false leaves the record out; a filter that gives Null or an empty
            // value accepts it.
            if (!IsNothing(accepted) && !accepted.AsBoolean())
                continue;
        }
        Variant total = IsNothing(entry->Value()) ? Variant(0) : entry->Value();
        switch (name.Function) {
        case rmafCount: total = total + Variant(1); break;
        case rmafSum:
        case rmafAvg: total = total + value; break;
        // With records -5 and -3 the total goes from -1E300 to -5 and then to -3.
        case rmafMax:
            if (platform::VarCompareValue(value, total) == platform::TVariantRelationship::vrGreaterThan)
                total = value;
            break;
        case rmafMin:
            if (platform::VarCompareValue(value, total) == platform::TVariantRelationship::vrLessThan)
                total = value;
            break;
        default: break;
        }
        entry->SetValue(total);
        // Counts only records that passed the options and the filter, which is what an average
        // must divide by.
        ++dataBand.AggrTaken[entry->Name()];
    }
}

} // namespace

void RMUpdateAggregates(TRMReport& report, TRMBand& dataBand)
{
    report.AggrBand = &dataBand;
    TakeIn(report, dataBand, QString());
    // Rises for each record, even one that every entry left out.
    ++dataBand.AggrCount;
    if (const auto* page = platform::DownCast<TRMReportPage>(dataBand.ParentPage()))
        RMAccumulateCalcMemos(*page);
}

void RMUpdateColumnAggregates(TRMReport& report, TRMBand& dataBand, int column)
{
    report.AggrBand = &dataBand;
    if (dataBand.AggrValues == nullptr)
        return;
    const QString position = QString::number(column);
    TRMVariables& entries = *dataBand.AggrValues;
    // Each template makes its column's entry the first time the column
    // prints.
    const int count = entries.Count();
    // The count was taken before the loop, so entries made inside it do not lengthen the walk.
    for (int i = 0; i < count; ++i) {
        TRMAggregateName name;
        if (!ParsedName(dataBand, entries.Items(i)->Name(), name) || name.Column != QLatin1String("0"))
            continue;
        // The template's name with column "0" replaced is the new entry's name: for column 3 the
        // text starts with "3" and is otherwise the same.
        name.Column = position;
        const QString text = name.Text();
        // An existing entry keeps its total; only the first print in the column starts one.
        if (entries.IndexOfName(text) >= 0)
            continue;
        entries.SetVariable(text, RMAggregateStartValue(name.Function));
        dataBand.AggrTaken.insert(text, 0);
    }
    TakeIn(report, dataBand, position);
}

namespace {

Variant GroupValue(TRMReport& report, const TRMBand& group)
{
    return report.Parser()->CalcOPZ(group.GroupCondition());
}

bool SameGroupValue(const Variant& a, const Variant& b)
{
    try {
        return platform::VarCompareValue(a, b) == platform::TVariantRelationship::vrEqual;
    } catch (const platform::Exception&) {
        // Values that cannot be compared (text against a number that is no
        // number) belong to different groups.
        return false;
    }
}

} // namespace

TRMBand* RMChangedGroup(TRMReport& report, const TRMBand& dataBand, bool atEnd)
{
    for (TRMBand* group = dataBand.FirstGroup; group != nullptr; group = group->NextGroup) {
        // A group whose condition gave Null or an empty value when recorded counts as changed at
        // every test.
        if (atEnd || IsNothing(group->LastGroupValue))
            return group;
        if (!SameGroupValue(GroupValue(report, *group), group->LastGroupValue))
            return group;
    }
    return nullptr;
}

void RMResetAggregates(TRMReport& report, TRMBand& showingBand)
{
    if (showingBand.BandType() == TRMBandType::rmbtGroupHeader
        || showingBand.BandType() == TRMBandType::rmbtCrossGroupHeader) {
        // Inner groups are recorded as well, since they start afresh with this one; otherwise
        // their next test would compare against values from the previous outer group.
        for (TRMBand* group = &showingBand; group != nullptr; group = group->NextGroup)
            group->LastGroupValue = GroupValue(report, *group);
        if (const auto* page = platform::DownCast<TRMReportPage>(showingBand.ParentPage()))
            RMResetCalcMemosOf(*page, showingBand);
        return;
    }
    if (showingBand.AggrBand == nullptr)
        return;
    for (TRMBand* dataBand : showingBand.AryAggrBand) {
        if (dataBand->AggrValues == nullptr)
            continue;
        TRMVariables& entries = *dataBand->AggrValues;
        for (int i = 0; i < entries.Count(); ++i) {
            TRMVariableItem* entry = entries.Items(i);
            TRMAggregateName name;
            // One data band can feed several showing bands, so only the entries that name this
            // band go back.
            if (!ParsedName(*dataBand, entry->Name(), name)
                || !platform::SameName(name.ShowingBand, showingBand.Name())
                || (name.Options & RMAggregateRunning) != 0)
                continue;
            entry->SetValue(RMAggregateStartValue(name.Function));
            dataBand->AggrTaken[entry->Name()] = 0;
        }
        // This count belongs to the data band as a whole, so it restarts whichever tied band
        // printed.
        dataBand->AggrCount = 0;
    }
}

Variant RMGetAggregateValue(TRMBand& band, const QString& name)
{
    TRMAggregateName parts;
    if (!TRMAggregateName::Parse(name, parts))
        return Variant::Null();
    TRMBand* dataBand = &band;
    // The memo's band is often not the data band, so the named one is looked up among the objects
    // of the same page.
    if (!platform::SameName(parts.DataBand, band.Name())) {
        dataBand = nullptr;
        if (TRMCustomPage* page = band.ParentPage()) {
            for (int i = 0; i < page->Count() && dataBand == nullptr; ++i) {
                auto* candidate = platform::DownCast<TRMBand>(page->Objects(i));
                if (candidate != nullptr && platform::SameName(candidate->Name(), parts.DataBand))
                    dataBand = candidate;
            }
        }
    }
    if (dataBand == nullptr || dataBand->AggrValues == nullptr)
        return Variant::Null();
    const int index = dataBand->AggrValues->IndexOfName(name);
    if (index < 0)
        return Variant::Null();
    const Variant value = dataBand->AggrValues->Items(index)->Value();
    if (parts.Function != rmafAvg)
        return value;
    // The entry of an average holds the plain sum. Records 10 and 20, with a third one filtered
    // out, give 30 over 2 taken records, so 15.
    const int taken = dataBand->AggrTaken.value(name);
    if (taken == 0)
        return Variant(0);
    return Variant(value.AsDouble() / taken);
}

} // namespace zivurozuzidev
