/*
 * Totals an expression over the records of a named band and prints the result in a memo's first
 * line. PrepareObject enters each memo in its page's AggrList, which the page functions at the end
 * walk to prepare, accumulate, restart and store. A total starts lazily: Reset only clears
 * resAssigned_, and the next matching record runs Start. On output, TakeCurrentValue picks the
 * kept or running result before StoreValue steps the index, and ExpandMemo then writes the text.
 * In a two-pass build both passes must make the same StoreValue calls, because kept values are
 * matched by position alone.
 */
#include "zivurozuzidev/core/engine/calc_memo.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/names.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/expressions/cn_numerals.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include <QRegularExpression>
#include <QScopedValueRollback>
#include <cmath>
#include <limits>

using platform::Variant;

namespace zivurozuzidev {

namespace {

// Starting points for the minimum and, negated, the maximum: anything inside this range beats
// them, so the first record taken in replaces them.
constexpr double kBound = 1E300;
constexpr qint64 kCurrencyBound = std::numeric_limits<qint64>::max();
// Written ahead of the memo's own fields. Any version but 0 carries the result expression, and 2
// or more also the reset group name; a new field needs a higher number and its own test in
// LoadFromStream.
constexpr quint16 CalcRecordVersion = 2;

bool IsNothing(const Variant& value)
{
    return value.IsNull() || value.IsEmpty();
}

[[noreturn]] void CurrencyOverflow()
{
    throw platform::EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

// A value in ten-thousandths, halves to even; beyond 64 bits it fails
// rather than wrapping round.
qint64 ToCurrency(double value)
{
    const double scaled = std::nearbyint(value * 10000.0);
    // The limits are 2^63 as a double. The lowest qint64 is exactly -2^63, so that end is allowed,
    // while +2^63 is already one too many. Infinities and NaN fail here as well, before the cast,
    // which would be undefined for them.
    if (!std::isfinite(scaled) || scaled < -9.2233720368547758e18 || scaled >= 9.2233720368547758e18)
        CurrencyOverflow();
    return qint64(scaled);
}

qint64 AddCurrency(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        CurrencyOverflow();
    return sum;
}

// Kept values are written so that they read back to the very same number
// whatever the user's number settings: a double at its shortest exact
// form, a currency as its exact decimal.
QString FloatText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString CurrencyText(qint64 scaled)
{
    const bool negative = scaled < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart. For -12345 the
    // magnitude is 12345, giving "-1.2345"; for 50 the padding to four digits gives "0.0050" and
    // not "0.50".
    const quint64 magnitude = negative ? 0 - quint64(scaled) : quint64(scaled);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10000) + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// The exact ten-thousandths of a kept text: a currency text as written
// above, else the double it holds.
qint64 ParseCurrencyText(const QString& text)
{
    // Fifteen digits are enough for the whole part of the largest currency value,
    // 922337203685477.5807.
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d{1,15})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = decimal.match(text);
    if (!match.hasMatch())
        return ToCurrency(text.toDouble());
    // The sign is put back from its own capture, since a whole part of "0" could not carry it:
    // "-0.5000" gives 0 * 10000 + 5000 = 5000, then -5000.
    const qint64 magnitude = match.captured(2).toLongLong() * 10000 + match.captured(3).toLongLong();
    return match.captured(1).isEmpty() ? magnitude : -magnitude;
}

bool IsFloat(const Variant& value)
{
    // Currency is not counted as a float, so ExpandMemo prints an unformatted currency through
    // VarToStr instead of the twelve-decimal pattern.
    return value.VarType() == platform::varDouble || value.VarType() == platform::varSingle;
}

bool SameValue(const Variant& a, const Variant& b)
{
    try {
        // Values that cannot be compared count as different, so with repeats suppressed such a
        // record is still taken in.
        return platform::VarCompareValue(a, b) == platform::TVariantRelationship::vrEqual;
    } catch (const platform::Exception&) {
        return false;
    }
}

// Bands whose memos show the totals of what follows them.
bool KeepsValues(TRMBandType kind)
{
    // A memo on any other band gets no kept values unless TotalCalc is set; it prints the running
    // total.
    switch (kind) {
    case TRMBandType::rmbtReportTitle:
    case TRMBandType::rmbtPageHeader:
    case TRMBandType::rmbtHeader:
    case TRMBandType::rmbtMasterData:
    case TRMBandType::rmbtDetailData:
    case TRMBandType::rmbtColumnHeader:
    case TRMBandType::rmbtGroupHeader: return true;
    default: return false;
    }
}

QString Compiled(TRMReport* report, const QString& text)
{
    // An empty result stands for "no expression", and callers test for that before they calculate.
    // Blank text never reaches the parser.
    return text.trimmed().isEmpty() || report == nullptr ? QString() : report->Parser()->Str2OPZ(text);
}

} // namespace

const platform::TTypeInfo& TypeInfoTRMDBCalcType()
{
    // The names follow the order of TRMDBCalcType, whose ordinals are also what SaveToStream
    // writes, so a new kind belongs at the end.
    static const platform::TTypeInfo t = platform::TTypeInfo::Enumeration(
        QStringLiteral("TRMDBCalcType"), {"rmdcSum", "rmdcCount", "rmdcAvg", "rmdcMax", "rmdcMin", "rmdcUser"});
    return t;
}

// --- TRMCalcOptions ------------------------------------------------------------

const platform::TClassInfo& TRMCalcOptions::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCalcOptions>;
    using O = TRMCalcOptions;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCalcOptions"), TRMPersistent::StaticClassInfo(),
        {
            P::Enum("CalcType", TypeInfoTRMDBCalcType(), &O::CalcType, &O::SetCalcType),
            P::String("AggrBandName", &O::AggrBandName, &O::SetAggrBandName),
            P::Bool("ResetAfterPrint", &O::ResetAfterPrint, &O::SetResetAfterPrint).Default(true),
            P::String("Filter", &O::Filter, &O::SetFilter),
            P::String("IntalizeValue", &O::IntalizeValue, &O::SetIntalizeValue),
            P::String("AggregateValue", &O::AggregateValue, &O::SetAggregateValue),
            P::String("ResetGroupName", &O::ResetGroupName, &O::SetResetGroupName),
            P::Bool("TotalCalc", &O::TotalCalc, &O::SetTotalCalc),
            P::Bool("CalcNoVisible", &O::CalcNoVisible, &O::SetCalcNoVisible),
            P::Object("Memo", &O::Memo, &O::SetMemo),
        });
    return info;
}

TRMCalcOptions::TRMCalcOptions(TRMCalcMemoView* view) : view_(view) {}

bool TRMCalcOptions::TotalCalc() const
{
    // The flag is kept in the view, so the options object is usable only while its view lives.
    return view_->Flag(rmcalcflags::TotalCalc);
}

void TRMCalcOptions::SetTotalCalc(bool value)
{
    view_->SetFlag(rmcalcflags::TotalCalc, value);
}

bool TRMCalcOptions::CalcNoVisible() const
{
    return view_->Flag(rmflags::CalcNoVisible);
}

void TRMCalcOptions::SetCalcNoVisible(bool value)
{
    view_->SetFlag(rmflags::CalcNoVisible, value);
}

platform::TStringList* TRMCalcOptions::Memo() const
{
    return view_->MemoLines();
}

void TRMCalcOptions::SetMemo(platform::TStringList* value)
{
    view_->SetMemo(value);
}

void TRMCalcOptions::Assign(const platform::TPersistent* source)
{
    const auto* other = platform::DownCast<const TRMCalcOptions>(source);
    // A source of another class is left to the base class, and nothing here is changed.
    if (other == nullptr) {
        TRMPersistent::Assign(source);
        return;
    }
    calcType_ = other->calcType_;
    aggrBandName_ = other->aggrBandName_;
    resetAfterPrint_ = other->resetAfterPrint_;
    filter_ = other->filter_;
    intalizeValue_ = other->intalizeValue_;
    aggregateValue_ = other->aggregateValue_;
    resetGroupName_ = other->resetGroupName_;
    // These two go through the setters because they are bits of each memo's own option word. The
    // template lines and view_ are not copied, so the options stay tied to their own memo.
    SetTotalCalc(other->TotalCalc());
    SetCalcNoVisible(other->CalcNoVisible());
}

// --- TRMCalcMemoView -----------------------------------------------------------

const platform::TClassInfo& TRMCalcMemoView::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCalcMemoView>;
    using M = TRMCalcMemoView;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCalcMemoView"), TRMCustomMemoView::StaticClassInfo(),
        {
            P::Enum("RotationType", TypeInfoTRMRotationType(), &M::RotationType, &M::SetRotationType),
            P::Enum("ScaleFontType", TypeInfoTRMScaleFontType(), &M::ScaleFontType, &M::SetScaleFontType),
            P::Integer("FontScaleWidth", &M::FontScaleWidth, &M::SetFontScaleWidth),
            P::Bool("WordWrap", &M::WordWrap, &M::SetWordWrap),
            P::Bool("WordBreak", &M::WordBreak, &M::SetWordBreak),
            P::Bool("AutoWidth", &M::AutoWidth, &M::SetAutoWidth),
            P::Object("RepeatedOptions", &M::RepeatedOptions, &M::SetRepeatedOptions),
            P::Bool("ShowAtAppendBlank", &M::ShowAtAppendBlank, &M::SetShowAtAppendBlank),
            P::Bool("ExportAsNumber", &M::ExportAsNumber, &M::SetExportAsNumber),
            P::Object("CalcOptions", &M::CalcOptions, &M::SetCalcOptions),
            P::Bool("IsCurrency", &M::IsCurrency, &M::SetIsCurrency),
            P::Bool("OutBigNum", &M::OutBigNum, &M::SetOutBigNum),
            P::String("ResultExpression", &M::ResultExpression, &M::SetResultExpression),
        });
    return info;
}

// The memo owns its options, and they hold a plain pointer back to it.
TRMCalcMemoView::TRMCalcMemoView() : options_(std::make_unique<TRMCalcOptions>(this))
{
    Typ = 4;
    BaseName = QStringLiteral("CalcMemo");
    SetStretched(false);
    SetWordWrap(false);
}

TRMCalcMemoView::~TRMCalcMemoView() = default;

void TRMCalcMemoView::SetCalcOptions(TRMCalcOptions* value)
{
    // The settings are copied and the caller keeps its object. Null and the memo's own options are
    // ignored.
    if (value != nullptr && value != options_.get())
        options_->Assign(value);
}

void TRMCalcMemoView::SetResultExpression(const QString& value)
{
    resultExpression_ = value;
    TRMReport* report = ParentReport();
    // In other modes the compiled form is left as it was until PrepareCalc renews it.
    if (report != nullptr && report->DocMode() == TRMDocMode::rmdmPreviewing)
        opzResult_ = Compiled(report, value);
}

// --- the aggregate

void TRMCalcMemoView::PrepareCalc()
{
    TRMReport* report = ParentReport();
    // This return must come before the clearing below: values_ holds what the first pass gathered,
    // and the compiled expressions are still in use.
    if (report != nullptr && report->InSecondPass()) {
        valueIndex_ = 0;
        oldValueIndex_ = 0;
        return;
    }
    expression_.clear();
    resetGroupBand_ = nullptr;
    // The first object on the page with that name is taken. If none matches, the pointer stays
    // null and ResetAfterPrint alone decides when the memo restarts.
    if (!options_->ResetGroupName().isEmpty() && ParentPage() != nullptr) {
        TRMCustomPage* page = ParentPage();
        for (int i = 0; i < page->Count() && resetGroupBand_ == nullptr; ++i) {
            auto* candidate = platform::DownCast<TRMView>(page->Objects(i));
            if (candidate != nullptr && platform::SameName(candidate->Name(), options_->ResetGroupName()))
                resetGroupBand_ = candidate;
        }
    }
    values_.clear();
    valueIndex_ = 0;
    oldValueIndex_ = 0;
    opzFilter_ = Compiled(report, options_->Filter());
    opzResult_ = Compiled(report, resultExpression_);
    opzInitialize_.clear();
    opzAggregate_.clear();
    // Only a user aggregate compiles these two; for the other kinds they stay empty, whatever the
    // options hold.
    if (options_->CalcType() == rmdcUser) {
        opzInitialize_ = Compiled(report, options_->IntalizeValue());
        opzAggregate_ = Compiled(report, options_->AggregateValue());
    }
    // Only the first bracketed part of the first line is totalled. Later parts are not evaluated:
    // ExpandMemo puts the same result in each of them.
    const QString line = Memo()->Count() > 0 ? Memo()->Strings(0) : QString();
    const qsizetype open = line.indexOf(u'[');
    if (open >= 0) {
        int start = int(open) + 1;
        int end = 0;
        QString inner;
        RMNextBracketedExpr(line, start, end, inner);
        if (end > start) {
            QString formatText;
            TRMFormat format;
            // The format is split off only so that it does not end up in the expression;
            // ExpandMemo extracts it again when printing.
            RMExtractDisplayFormat(inner, formatText, format);
            expression_ = QLatin1Char('[') + inner + QLatin1Char(']');
        }
    }
}

void TRMCalcMemoView::Start()
{
    // Both totals are set for every kind, but the currency one is worth reading only while
    // IsCurrency is on.
    const bool currency = IsCurrency();
    switch (options_->CalcType()) {
    case rmdcSum:
    case rmdcCount:
        value_ = 0;
        currencyValue_ = 0;
        break;
    case rmdcAvg:
        // The average is worked out afresh from sum_ and count_ at each record, so both must be
        // cleared along with the result.
        sum_ = 0;
        count_ = 0;
        value_ = 0;
        currencyValue_ = 0;
        break;
    case rmdcMax:
        value_ = -kBound;
        currencyValue_ = -kCurrencyBound;
        break;
    case rmdcMin:
        value_ = kBound;
        currencyValue_ = kCurrencyBound;
        break;
    case rmdcUser: {
        TRMReport* report = ParentReport();
        Variant start;
        if (report != nullptr && !opzInitialize_.isEmpty()) {
            // The memo is the report's current view while the expression runs; the rollback
            // restores the former one even if the calculation throws.
            QScopedValueRollback<TRMCustomView*> current(report->CurrentView, this);
            start = report->Parser()->CalcOPZ(opzInitialize_);
        }
        value_ = IsNothing(start) ? 0.0 : start.AsDouble();
        currencyValue_ = currency ? ToCurrency(value_) : 0;
        break;
    }
    }
    // From here on records add to this total until Reset clears the mark.
    resAssigned_ = true;
}

void TRMCalcMemoView::Accumulate()
{
    TRMReport* report = ParentReport();
    if (report == nullptr)
        return;
    // Every calculating memo of the page is called for every record, so a memo first checks that
    // the band is its own.
    auto* band = platform::DownCast<TRMBand>(report->AggrBand);
    if (band == nullptr || !platform::SameName(band->Name(), options_->AggrBandName()))
        return;
    // An empty table gives 0 for every kind, so a maximum prints 0 and not -1E300. A total already
    // begun is left alone.
    if (report->Flag_TableEmpty) {
        if (!resAssigned_) {
            value_ = 0;
            currencyValue_ = 0;
            resAssigned_ = true;
        }
        return;
    }
    // Comes before the visibility and filter tests, so even a record that is then left out ends
    // the previous total.
    if (!resAssigned_)
        Start();
    if (!band->Visible() && !options_->CalcNoVisible())
        return;
    TRMParser& parser = *report->Parser();
    if (!opzFilter_.isEmpty()) {
        const Variant accepted = parser.CalcOPZ(opzFilter_);
        // Only a definite false drops the record; a null or empty filter result lets it through.
        if (!IsNothing(accepted) && !accepted.AsBoolean())
            return;
    }
    const TRMDBCalcType kind = options_->CalcType();
    const TRMRepeatedOptions& repeated = *RepeatedOptions();
    const bool suppress = repeated.SuppressRepeated();
    double b = 0;
    // A plain count needs no value, but with repeats suppressed the value is what tells one record
    // from the next. Null and empty text count as 0 and still take part: an average over 10, null
    // and 20 is 30 / 3 = 10.
    if ((kind != rmdcCount || suppress) && !expression_.isEmpty()) {
        const Variant value = parser.Calc(Variant(expression_));
        if (!IsNothing(value) && !(value.IsString() && value.AsString().isEmpty()))
            b = value.AsDouble();
    }
    // When the memo has a master view with text, that text is calculated for each record and
    // decides what a repeat is.
    auto* master = dynamic_cast<TRMCustomMemoView*>(MasterView);
    Variant masterValue;
    const QString masterText = master != nullptr ? master->Memo()->Text().trimmed() : QString();
    const bool hasMaster = !masterText.isEmpty();
    if (hasMaster)
        masterValue = parser.Calc(Variant(masterText));
    // Without a master a record is skipped when its own value equals the last one counted: 5, 5, 7
    // sums to 12. With a master only the master's value matters: 5, 5, 5 under masters A, A, B
    // sums to 10.
    if (suppress && haveLastAgg_) {
        const bool valueChanged = hasMaster || b != lastAggValue_;
        const bool masterChanged = !hasMaster || !SameValue(masterValue, lastMasterViewValue_);
        if (!valueChanged || !masterChanged)
            return;
    }
    // Reached only by records that count, so comparisons are against the last record taken in, not
    // the last one seen.
    lastAggValue_ = b;
    lastMasterViewValue_ = masterValue;
    haveLastAgg_ = true;
    // The currency total is kept only for a memo that shows it: a plain
    // total may go far beyond what 64-bit ten-thousandths hold.
    const bool currency = IsCurrency();
    switch (kind) {
    case rmdcSum:
        value_ += b;
        // Each amount is rounded to ten-thousandths before it is added, so ten records of 0.1 give
        // exactly 10000, or 1.0000, where the double total drifts.
        if (currency)
            currencyValue_ = AddCurrency(currencyValue_, ToCurrency(b));
        break;
    case rmdcCount:
        value_ += 1;
        // One record is 10000 ten-thousandths.
        if (currency)
            currencyValue_ = AddCurrency(currencyValue_, 10000);
        break;
    case rmdcAvg:
        sum_ += b;
        ++count_;
        value_ = sum_ / count_;
        // The quotient is rounded, not the parts: 10, 10 and 11 give 31 / 3, kept as 103333.
        if (currency)
            currencyValue_ = ToCurrency(value_);
        break;
    case rmdcMax:
        if (b > value_)
            value_ = b;
        // Compared as doubles and converted only when b wins, so a losing value beyond the
        // currency range, such as -1E20, does not throw.
        if (currency && b * 10000.0 > double(currencyValue_))
            currencyValue_ = ToCurrency(b);
        break;
    case rmdcMin:
        if (b < value_)
            value_ = b;
        // The mirror of the maximum: a huge value that loses is never converted.
        if (currency && b * 10000.0 < double(currencyValue_))
            currencyValue_ = ToCurrency(b);
        break;
    case rmdcUser: {
        Variant next;
        if (!opzAggregate_.isEmpty()) {
            QScopedValueRollback<TRMCustomView*> current(report->CurrentView, this);
            next = parser.CalcOPZ(opzAggregate_);
        }
        // The expression's result replaces the total and is not added to it. With no expression,
        // or an empty result, the total becomes 0.
        value_ = IsNothing(next) ? 0.0 : next.AsDouble();
        if (currency)
            currencyValue_ = ToCurrency(value_);
        break;
    }
    }
    resAssigned_ = true;
}

double TRMCalcMemoView::CurrentResult() const
{
    // In the first pass every stored value also moves valueIndex_ on, so the index is never below
    // the list's size and the running total is used. Only after PrepareCalc rewinds it does it
    // point at a kept value.
    if (valueIndex_ >= 0 && valueIndex_ < values_.size())
        return values_.at(valueIndex_).toDouble();
    return IsCurrency() ? double(currencyValue_) / 10000.0 : value_;
}

qint64 TRMCalcMemoView::CurrentCurrency() const
{
    if (valueIndex_ >= 0 && valueIndex_ < values_.size())
        return ParseCurrencyText(values_.at(valueIndex_));
    // For a plain memo this converts the double and throws when it does not fit, so it is meant
    // for currency memos.
    return IsCurrency() ? currencyValue_ : ToCurrency(value_);
}

void TRMCalcMemoView::StoreValue(bool header)
{
    TRMReport* report = ParentReport();
    TRMReport* master = report != nullptr ? report->MasterReport() : nullptr;
    // These tests must come out the same in both passes, or the final pass would step through the
    // kept values out of line.
    if (master == nullptr || !master->DoublePass() || ParentBand == nullptr || !ParentBand->Visible())
        return;
    const bool finalPass = master->FinalPass();
    const auto resultText = [this] { return IsCurrency() ? CurrencyText(CurrentCurrency()) : FloatText(CurrentResult()); };
    if (!options_->TotalCalc()) {
        if (!KeepsValues(ParentBand->BandType()))
            return;
        // A print call only moves the position; the value is added when the band's rows are
        // complete. The final pass adds nothing.
        if (header && !finalPass)
            values_.append(resultText());
        oldValueIndex_ = valueIndex_;
        ++valueIndex_;
        return;
    }
    // The index is not moved here, so under TotalCalc every print in the final pass reads the one
    // value at position 0.
    if (finalPass)
        return;
    // Later calls overwrite the single entry, so the last result of the first pass is the one that
    // remains.
    if (valueIndex_ > 0 && !values_.isEmpty()) {
        values_[0] = resultText();
        return;
    }
    values_.append(resultText());
    oldValueIndex_ = valueIndex_;
    ++valueIndex_;
}

// --- output

void TRMCalcMemoView::TakeCurrentValue()
{
    TRMReport* report = ParentReport();
    // A kept value is copied over the running total, so ShownValue and a result expression see the
    // same number. The index is not moved, so measuring and then writing give the same result.
    if (IsCurrency()) {
        currencyValue_ = CurrentCurrency();
        Value = Variant::FromCurrency(currencyValue_);
    } else {
        value_ = CurrentResult();
        Value = Variant(value_);
    }
    if (report != nullptr)
        report->CurrentValue = Value;
}

Variant TRMCalcMemoView::ShownValue() const
{
    TRMReport* report = ParentReport();
    if (!resultExpression_.isEmpty() && report != nullptr) {
        // Compiled on the spot when PrepareCalc has not done so, for instance right after loading.
        const QString compiled = opzResult_.isEmpty() ? Compiled(report, resultExpression_) : opzResult_;
        const Variant result = compiled.isEmpty() ? Variant::Null() : report->Parser()->CalcOPZ(compiled);
        // An empty result prints as nothing, and as a string it is not taken for zero.
        return IsNothing(result) ? Variant(QString()) : result;
    }
    return IsCurrency() ? Variant::FromCurrency(currencyValue_) : Variant(value_);
}

void TRMCalcMemoView::ExpandMemo()
{
    platform::TStringList* output = Memo1();
    output->Clear();
    const Variant v = ShownValue();
    const bool zero =
        (v.IsString() && v.AsString() == QLatin1String("0")) || (platform::VarIsNumeric(v) && v.AsDouble() == 0);
    QString line = Memo()->Count() > 0 ? Memo()->Strings(0) : QString();
    bool bracketed = false;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = line.indexOf(u'[', from);
        if (open < 0)
            break;
        bracketed = true;
        int start = int(open) + 1;
        int end = 0;
        QString inner;
        RMNextBracketedExpr(line, start, end, inner);
        // No closing bracket was found: the opening one is dropped and the rest of the line stays
        // as plain text.
        if (end <= start) {
            line.remove(open, 1);
            break;
        }
        QString formatText;
        TRMFormat format;
        // The memo's own format is loaded first, and only then is the part's format taken out of
        // inner.
        GetDisplayFormat(formatText, format);
        RMExtractDisplayFormat(inner, formatText, format);
        QString text;
        // A hidden zero wins over any format, and the empty text also skips the numerals below.
        // Text around the bracket still prints.
        if (HideZeros() && zero)
            text.clear();
        else if (format.FormatIndex1 != 0)
            text = RMFormatValue(v, format, formatText);
        else if (!IsFloat(v))
            text = platform::VarToStr(v);
        else
            text = platform::FormatFloat(QStringLiteral("0.############"), v.AsDouble());
        // The numerals are made from the formatted text, so the format's rounding shows in them,
        // and the format must leave text that reads as an amount.
        if (OutBigNum() && !text.isEmpty())
            text = RMCurrToBigNum(Variant(text).AsCurrency());
        // start and end count from 1 and open from 0. In "Sum: [Qty]" open is 5, start 6 and end
        // 10, so 10 - 6 + 1 = 5 characters are replaced, brackets included.
        line.replace(open, end - start + 1, text);
        // The result is never read as an expression again, even when it
        // holds brackets.
        from = open + text.size();
    }
    const TRMDBCalcType kind = options_->CalcType();
    // A count or user aggregate needs no bracket: "Records: " becomes "Records: 3". Here a hidden
    // zero clears the whole line, label included. Other kinds print the line unchanged.
    if (!bracketed && (kind == rmdcCount || kind == rmdcUser)) {
        if (HideZeros() && zero) {
            line.clear();
        } else {
            QString formatText;
            TRMFormat format;
            GetDisplayFormat(formatText, format);
            line += RMFormatValue(v, format, formatText);
        }
    }
    output->Add(line);
}

qint32 TRMCalcMemoView::CalcHeight()
{
    // While this is set PrepareContent neither stores nor restarts, so measuring leaves the index
    // and the total untouched.
    const QScopedValueRollback<bool> output(inOutput_, true);
    TakeCurrentValue();
    return TRMCustomMemoView::CalcHeight();
}

void TRMCalcMemoView::PlaceOnEndPage(platform::TStream& stream)
{
    {
        const QScopedValueRollback<bool> output(inOutput_, true);
        TakeCurrentValue();
        // Must follow TakeCurrentValue, since it may move the index on to the value for the next
        // print.
        StoreValue(false);
        TRMCustomMemoView::PlaceOnEndPage(stream);
    }
    // Only after writing, and only a mark: the printed value stays readable until the next record
    // arrives.
    if (ResetsAfterPrint())
        Reset();
}

void TRMCalcMemoView::PrepareContent()
{
    TRMCustomMemoView::PrepareContent();
    TRMReport* report = ParentReport();
    TRMReport* master = report != nullptr ? report->MasterReport() : nullptr;
    // The final pass is left out because PlaceOnEndPage does the stepping there; doing it here too
    // would skip kept values.
    if (inOutput_ || master == nullptr || !master->DoublePass() || master->FinalPass())
        return;
    StoreValue(false);
    if (ResetsAfterPrint())
        Reset();
}

// --- the rest of the object

bool TRMCalcMemoView::GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                                   Variant& value)
{
    if (platform::SameName(name, QLatin1String("VALUE")) || platform::SameName(name, QLatin1String("CALCVALUE"))
        || platform::SameName(name, QLatin1String("ASFLOAT"))) {
        // Uses the old index because StoreValue has already moved valueIndex_ past the value just
        // printed.
        if (oldValueIndex_ >= 0 && oldValueIndex_ < values_.size())
            value = Variant(values_.at(oldValueIndex_).toDouble());
        else if (IsCurrency())
            value = Variant(double(currencyValue_) / 10000.0);
        else
            value = Variant(value_);
        return true;
    }
    return TRMCustomMemoView::GetPropValue(object, name, arguments, value);
}

void TRMCalcMemoView::PrepareObject()
{
    TRMCustomMemoView::PrepareObject();
    Reset();
    // Forgets the last counted value, so with repeats suppressed the first record of a new build
    // is not compared with the previous one.
    haveLastAgg_ = false;
    lastMasterViewValue_ = Variant();
    if (auto* page = platform::DownCast<TRMReportPage>(ParentPage()))
        page->AggrList.push_back(this);
}

void TRMCalcMemoView::DefinePopupMenu(TRMPopupMenu& popup)
{
    TRMCustomMemoView::DefinePopupMenu(popup);
    popup.push_back(RMMenuSeparator());
    TRMMenuItem editor;
    editor.TextId = 47356;
    editor.Caption = RMLoadStr(47356);
    editor.OnClick = [this] {
        // Looked up at the click, not when the menu is built, as there may be no designer by then.
        if (TRMKelvoraer* designer = RMCurrentDesigner())
            designer->RMCalcMemoEditor(this);
    };
    popup.push_back(editor);
    TRMMenuItem reset;
    reset.TextId = 47357;
    reset.Caption = RMLoadStr(47357);
    reset.CheckItem = true;
    reset.Checked = options_->ResetAfterPrint();
    reset.PropertyName = QStringLiteral("ResetAfterPrint");
    // The state is captured when the menu is built, and every selected memo gets its opposite, so
    // a mixed selection ends up alike.
    reset.OnClick = [checked = reset.Checked] {
        TRMKelvoraer* designer = RMCurrentDesigner();
        if (designer == nullptr)
            return;
        designer->BeforeChange();
        for (TRMView* view : designer->PageObjects())
            if (auto* memo = platform::DownCast<TRMCalcMemoView>(view);
                memo != nullptr && memo->Selected && !memo->ModifyForbidden())
                memo->CalcOptions()->SetResetAfterPrint(!checked);
        designer->AfterChange();
    };
    popup.push_back(reset);
}

void TRMCalcMemoView::LoadFromStream(platform::TStream& stream)
{
    TRMCustomMemoView::LoadFromStream(stream);
    // Present in every mode, so it is read before the mode is tested; otherwise the stream would
    // be left two bytes short.
    const quint16 version = RMReadWord(stream);
    if (StreamMode != TRMStreamMode::rmsmDesigning)
        return;
    options_->SetResetAfterPrint(RMReadBoolean(stream));
    options_->SetCalcType(TRMDBCalcType(ReadEnumByte(stream, 6, rmdcSum, "CalcType")));
    options_->SetAggrBandName(RMReadString(stream));
    options_->SetFilter(RMReadString(stream));
    options_->SetIntalizeValue(RMReadString(stream));
    options_->SetAggregateValue(RMReadString(stream));
    // Version 0 data ends before this field, and version 1 before the next. The fields are read in
    // exactly the order SaveToStream writes them.
    resultExpression_ = version != 0 ? RMReadString(stream) : QString();
    options_->SetResetGroupName(version >= 2 ? RMReadString(stream) : QString());
}

void TRMCalcMemoView::SaveToStream(platform::TStream& stream)
{
    TRMCustomMemoView::SaveToStream(stream);
    RMWriteWord(stream, CalcRecordVersion);
    if (StreamMode != TRMStreamMode::rmsmDesigning)
        return;
    RMWriteBoolean(stream, options_->ResetAfterPrint());
    RMWriteByte(stream, quint8(options_->CalcType()));
    RMWriteString(stream, options_->AggrBandName());
    // Trimmed only in the stream; the option in memory keeps its spaces.
    RMWriteString(stream, options_->Filter().trimmed());
    RMWriteString(stream, options_->IntalizeValue());
    RMWriteString(stream, options_->AggregateValue());
    RMWriteString(stream, resultExpression_);
    RMWriteString(stream, options_->ResetGroupName());
}

// --- the page's calculating memos

namespace {

template <class F>
void ForEachCalcMemo(const TRMReportPage& page, F&& work)
{
    // A memo's work may not change the list, but a script it runs could:
    // walk a copy.
    const std::vector<TRMView*> memos = page.AggrList;
    // Entries of the list that are not calculating memos are passed over.
    for (TRMView* view : memos)
        if (auto* memo = platform::DownCast<TRMCalcMemoView>(view))
            work(*memo);
}

} // namespace

void TRMReportPage::PrepareCalcMemos()
{
    ForEachCalcMemo(*this, [](TRMCalcMemoView& memo) { memo.PrepareCalc(); });
}

void RMAccumulateCalcMemos(const TRMReportPage& page)
{
    ForEachCalcMemo(page, [](TRMCalcMemoView& memo) { memo.Accumulate(); });
}

void RMResetCalcMemosOf(const TRMReportPage& page, const TRMBand& groupHeader)
{
    ForEachCalcMemo(page, [&groupHeader](TRMCalcMemoView& memo) {
        // Matched by object, not by name, so it works only once PrepareCalc has found the group;
        // until then the pointer is null and nothing is restarted.
        if (memo.ResetGroupBand() == &groupHeader)
            memo.Reset();
    });
}

void RMStoreCalcMemoValues(const TRMReportPage& page, const TRMBand& band)
{
    ForEachCalcMemo(page, [&band](TRMCalcMemoView& memo) {
        // Only memos placed on this very band store a value, whichever band they total.
        if (memo.ParentBand == &band)
            memo.StoreValue(true);
    });
}

} // namespace zivurozuzidev
