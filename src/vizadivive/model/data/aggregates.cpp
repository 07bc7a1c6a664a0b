/*
 * Finds the aggregate calls in the expressions of report objects and keeps a running total for
 * each. AddItems scans a page once its bands are linked and makes one item per call, tied to the
 * band whose rows feed it and to the band that shows it. During the run AddValue feeds the items
 * by the first band, while Reset and GetValue pick them by the second. Items from several pages
 * add up in one list until Clear. A keep sets new values of page footers aside until EndKeep
 * merges them.
 */
#include "vizadivive/model/data/aggregates.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/scope_guards.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/data/variables.h"

#include <QStringList>
#include <functional>

namespace vizadivive {

namespace {

// Characters skipped between words of an expression.
bool IsSkipped(QChar c)
{
    // Digits are skipped only where a word could start, so the 2 in "a + 2" is no word, while
    // "Value2" stays whole because digits do not end a word.
    const char16_t u = c.unicode();
    return (u >= 1 && u <= 32) || (u >= u'0' && u <= u'9') || QStringView(u"!#$%&*+,-./=[]^|").contains(c);
}

// Characters that end a word.
bool EndsWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 1 && u <= 32) || QStringView(u"!#$%&(*+,-./=[]^|").contains(c);
}

bool IsAggregateName(const QString& word)
{
    static const QStringList names = {QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"),
                                      QStringLiteral("AVG"), QStringLiteral("COUNT")};
    return names.contains(word.toUpper());
}

// The parameters of the call whose "(" is at open, split at the commas of
// its own level outside quotes; closeAt receives the index of the matching
// ")", or -1 when the call is not closed.
QStringList SplitParameters(const QString& text, qsizetype open, qsizetype& closeAt)
{
    // Quotes and inner parentheses stay in the parameter text. For "SUM(f(a, b), Band1)" with open
    // at 3, the comma in f is at depth 2 and is kept, so the result is "f(a, b)" and "Band1".
    // Empty parentheses give one empty parameter, and an unclosed call gives an empty list.
    QStringList params;
    QString current;
    int depth = 0;
    bool inSingle = false;
    bool inDouble = false;
    closeAt = -1;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') && !inDouble) {
            inSingle = !inSingle;
        } else if (c == QLatin1Char('"') && !inSingle) {
            inDouble = !inDouble;
        } else if (!inSingle && !inDouble) {
            if (c == QLatin1Char('(')) {
                if (++depth == 1)
                    continue;
            } else if (c == QLatin1Char(')')) {
                if (--depth == 0) {
                    params << current.trimmed();
                    closeAt = i;
                    return params;
                }
            } else if (c == QLatin1Char(',') && depth == 1) {
                params << current.trimmed();
                current.clear();
                continue;
            }
        }
        current += c;
    }
    return {};
}

TfrxBand* ParentBandOf(const TfrxComponent* c)
{
    // The walk begins at the parent, so a band passed in is never its own answer.
    for (TfrxComponent* p = c->Parent(); p != nullptr; p = p->Parent()) {
        if (auto* band = dynamic_cast<TfrxBand*>(p))
            return band;
    }
    return nullptr;
}

} // namespace

TfrxAggregateFunction frxAggregateFunctionOf(const QString& name)
{
    // An unknown name counts as COUNT, so a caller that must tell them apart checks with
    // IsAggregateName first.
    const QString upper = name.trimmed().toUpper();
    if (upper == QLatin1String("SUM"))
        return agSum;
    if (upper == QLatin1String("AVG"))
        return agAvg;
    if (upper == QLatin1String("MIN"))
        return agMin;
    if (upper == QLatin1String("MAX"))
        return agMax;
    return agCount;
}

// --- TfrxAggregateItem -------------------------------------------------------

void TfrxAggregateItem::Combine(platform::Variant& accumulator, int& count, const platform::Variant& value) const
{
    // A null value does not count towards an average but does for the other functions: AVG over
    // 10, null and 20 has sum 30 and count 2, which gives 15. COUNT passes null here for each row,
    // so only its count moves.
    if (AggregateFunction != agAvg || !value.IsNull())
        ++count;
    if (accumulator.IsNull()) {
        accumulator = value;
        return;
    }
    if (value.IsNull())
        return;
    switch (AggregateFunction) {
    case agSum:
    case agAvg: accumulator = accumulator + value; break;
    case agMin:
        if (value < accumulator)
            accumulator = value;
        break;
    case agMax:
        if (value > accumulator)
            accumulator = value;
        break;
    case agCount: break;
    }
}

bool TfrxAggregateItem::ColumnInRange()
{
    // Negative columns pass this test, so code that indexes with VColumn has to rule them out
    // itself. The error line is added once, however many rows reach the column.
    if (VColumn <= kMaxVColumn)
        return true;
    if (Report != nullptr) {
        const QString line =
            MemoName + QStringLiteral(": vertical columns past %1 cannot hold aggregate values").arg(kMaxVColumn);
        if (!Report->Errors().contains(line))
            Report->Errors().append(line);
    }
    return false;
}

void TfrxAggregateItem::Calc()
{
    if (Band == nullptr || (!Band->Visible() && !CountInvisibleBands))
        return;
    platform::Variant value = platform::Variant::Null();
    if (AggregateFunction != agCount && Report != nullptr) {
        // The object's name is set before the expression runs, so the report's current object is
        // the one that holds the call.
        Report->SetCurObject(MemoName);
        value = Report->Calc(Expression);
        // True becomes 1, so a SUM over a condition counts the rows where it holds.
        if (platform::VarType(value) == platform::varBoolean && value.AsBoolean())
            value = 1;
    }
    // Vertical columns come before the keep test, so their values go straight into their own
    // totals even during a keep.
    if (VColumn >= 1) {
        if (!ColumnInRange())
            return;
        if (columnValues_.empty()) {
            // One slot more than the highest column, so the column number is the index and no
            // offset is needed. The arrays exist only for items that receive a column value.
            columnValues_.assign(kMaxVColumn + 1, platform::Variant::Null());
            columnCounts_.assign(kMaxVColumn + 1, 0);
        }
        Combine(columnValues_[static_cast<size_t>(VColumn)], columnCounts_[static_cast<size_t>(VColumn)], value);
    } else if (Keeping) {
        Combine(TempItemsValue, TempItemsCount, value);
    } else {
        // The state before this value is saved for DeleteValue. Column totals and kept values have
        // no such copy.
        LastCount = ItemsCount;
        LastValue = ItemsValue;
        Combine(ItemsValue, ItemsCount, value);
    }
}

void TfrxAggregateItem::DeleteValue()
{
    // Goes back one step only: a second call in a row changes nothing more.
    ItemsCount = LastCount;
    ItemsValue = LastValue;
}

void TfrxAggregateItem::ClearColumns()
{
    columnValues_.clear();
    columnCounts_.clear();
}

void TfrxAggregateItem::Reset()
{
    // An item marked DontReset runs on across resets: with 5 and 7 added it still holds 12
    // afterwards. ClearValues has to lift the mark to empty it.
    if (DontReset && ItemsCount != 0)
        return;
    ItemsCount = 0;
    ItemsValue = platform::Variant::Null();
    ClearColumns();
}

void TfrxAggregateItem::StartKeep()
{
    if (!IsPageFooter || Keeping)
        return;
    // From here Calc adds to the temporary total, which Value does not read. With 100 counted and
    // 20 kept, a page footer printed now shows 100; after its Reset, EndKeep carries the 20 over
    // to the next page's total.
    Keeping = true;
    TempItemsCount = 0;
    TempItemsValue = platform::Variant::Null();
}

void TfrxAggregateItem::EndKeep()
{
    if (!IsPageFooter || !Keeping)
        return;
    Keeping = false;
    // Counts are added for every function, which keeps an average right: its sums are added below
    // and divided by the joint count only in Value. Minimum and maximum are compared instead of
    // added.
    ItemsCount += TempItemsCount;
    if (ItemsValue.IsNull()) {
        ItemsValue = TempItemsValue;
    } else if (!TempItemsValue.IsNull()) {
        if (AggregateFunction == agMin) {
            if (TempItemsValue < ItemsValue)
                ItemsValue = TempItemsValue;
        } else if (AggregateFunction == agMax) {
            if (TempItemsValue > ItemsValue)
                ItemsValue = TempItemsValue;
        } else {
            ItemsValue = ItemsValue + TempItemsValue;
        }
    }
}

platform::Variant TfrxAggregateItem::Value()
{
    platform::Variant value = ItemsValue;
    int count = ItemsCount;
    // Once a column has been filled, the item answers by column until a Reset clears the arrays. A
    // negative column or one past the limit reads as 0.
    if (!columnValues_.empty()) {
        if (VColumn < 0 || !ColumnInRange())
            return 0;
        value = columnValues_[static_cast<size_t>(VColumn)];
        count = columnCounts_[static_cast<size_t>(VColumn)];
    }
    platform::Variant result;
    if (AggregateFunction == agCount)
        result = count;
    else if (AggregateFunction == agAvg)
        result = value.IsNull() || count == 0 ? platform::Variant::Null() : value / platform::Variant(count);
    else
        result = value;
    // Null becomes 0, so an item without values shows 0. The list's GetValue returns null only
    // when no item matches, which lets its caller tell the two cases apart.
    return result.IsNull() ? platform::Variant(0) : result;
}

// --- TfrxAggregateList -------------------------------------------------------

TfrxAggregateList::TfrxAggregateList(TfrxReport* report) : report_(report) {}

TfrxAggregateList::~TfrxAggregateList() = default;

void TfrxAggregateList::Clear()
{
    items_.clear();
}

void TfrxAggregateList::AddError(const QString& memoName, const QString& message)
{
    if (report_ == nullptr)
        return;
    const QString line = memoName + QStringLiteral(": ") + message;
    if (!report_->Errors().contains(line))
        report_->Errors().append(line);
}

void TfrxAggregateList::AddItems(TfrxReportPage* page)
{
    // The footers of a band and of its group chain total that band; the
    // bands below it are searched the same way.
    std::function<void(const std::vector<TfrxBand*>&)> searchList = [&](const std::vector<TfrxBand*>& bands) {
        for (TfrxBand* band : bands) {
            if (band->Footer != nullptr)
                SearchBand(band->Footer, band);
            // Each group header's footer totals the data band that owns the group, not the header,
            // because the data band supplies the rows.
            if (band->Group != nullptr) {
                for (TfrxBand* groupHeader : band->Group->SubBands) {
                    if (groupHeader->Footer != nullptr)
                        SearchBand(groupHeader->Footer, band);
                }
            }
            // A vertical band may hold aggregate cells itself, so it is searched with itself as
            // the default band.
            if (band->Vertical())
                SearchBand(band, band);
            searchList(band->SubBands);
        }
    };
    searchList(page->SubBands);
    searchList(page->VSubBands);

    // Page footer, column footer and report summary belong to no single data band. Their calls
    // without a band name total the first data band on the page, and a page without one leaves
    // them unsearched.
    TfrxBand* firstDataBand = nullptr;
    for (TfrxComponent* c : page->AllObjects()) {
        if (auto* band = dynamic_cast<TfrxDataBand*>(c)) {
            firstDataBand = band;
            break;
        }
    }
    if (firstDataBand == nullptr)
        return;
    for (const platform::TClassInfo* cls : {&TfrxPageFooter::StaticClassInfo(), &TfrxColumnFooter::StaticClassInfo(),
                                            &TfrxReportSummary::StaticClassInfo()}) {
        if (TfrxBand* band = page->FindBand(*cls))
            SearchBand(band, firstDataBand);
    }
}

void TfrxAggregateList::SearchBand(TfrxBand* band, TfrxBand* defaultBand)
{
    // A child chain cannot come back to a band (the Child writer refuses
    // it), so following it ends.
    for (; band != nullptr; band = band->Child()) {
        for (TfrxComponent* c : band->Objects()) {
            if (auto* object = dynamic_cast<TfrxReportComponent*>(c))
                SearchObject(object, defaultBand);
        }
    }
}

void TfrxAggregateList::SearchObject(TfrxReportComponent* object, TfrxBand* defaultBand)
{
    QString text;
    QString delimiters;
    if (!object->ExpressionSource(text, delimiters))
        return;
    // The delimiters arrive as one string, opening and closing part split by a comma: "[,]" gives
    // "[" and "]". If either part is missing, the object is not searched.
    const qsizetype comma = delimiters.indexOf(QLatin1Char(','));
    const QString open = comma < 0 ? delimiters : delimiters.left(comma);
    const QString close = comma < 0 ? QString() : delimiters.mid(comma + 1);
    if (open.isEmpty() || close.isEmpty())
        return;
    int pos = 1;
    while (true) {
        const qsizetype at = text.indexOf(open, pos - 1);
        if (at < 0)
            break;
        // indexOf counts from 0 but the bracket positions count from 1, so a match at index 4
        // starts at position 5.
        int startPos = static_cast<int>(at) + 1;
        int endPos = 0;
        QString expression;
        frxExtractBracketedText(text, open, close, expression, endPos, startPos);
        // No matching close was found, so the rest of the text is left unsearched.
        if (endPos <= startPos)
            break;
        QStringList variables;
        SearchText(expression, object, defaultBand, variables);
        // The search subtracts 1 again, so it resumes at index endPos, just past the closing
        // bracket.
        pos = endPos + 1;
    }
}

bool TfrxAggregateList::SearchVariable(const QString& name, TfrxComponent* object, TfrxBand* defaultBand,
                                       QStringList& variables)
{
    if (report_ == nullptr)
        return false;
    const int at = report_->Variables().IndexOf(name);
    if (at < 0)
        return false;
    const QString key = name.toUpper();
    // The list holds only the variables being expanded at this moment. If A is "B + 1" and B is
    // "A", the second A is found here and ends the recursion, while "A + A" is allowed because A
    // is removed after each expansion. Upper-case keys make the test ignore letter case.
    if (variables.contains(key)) {
        AddError(object->Name(), QStringLiteral("Variable '%1' refers to itself").arg(name));
        return true;
    }
    variables.append(key);
    SearchText(platform::VarToStr(report_->Variables().Items(at)->Value()), object, defaultBand, variables);
    variables.removeLast();
    return true;
}

void TfrxAggregateList::SearchText(const QString& text, TfrxComponent* object, TfrxBand* defaultBand,
                                   QStringList& variables)
{
    // The whole text is tried as a variable name first, since a name with spaces or operators
    // would be broken up by the word scan below.
    if (text.isEmpty() || SearchVariable(text, object, defaultBand, variables))
        return;
    // Brackets nested this deep are no expression anyone writes; refusing
    // them keeps a hostile template from exhausting the stack.
    if (searchDepth_ >= kMaxNesting) {
        AddError(object->Name(), QStringLiteral("the expression is nested too deeply"));
        return;
    }
    ++searchDepth_;
    // Runs on every way out, an exception included, so the depth cannot drift upwards from one
    // object to the next.
    const platform::TScopeExit done([this] { --searchDepth_; });
    if (report_ != nullptr) {
        TfrxDataSet* dataSet = nullptr;
        QString field;
        report_->GetDatasetAndField(text, dataSet, field);
        // The text as a whole names a dataset field, so words inside the name must not be taken
        // for calls.
        if (dataSet != nullptr && !field.isEmpty())
            return;
    }
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (IsSkipped(c)) {
            ++i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype closing = text.indexOf(c, i + 1);
            // Quoted text is passed over, so "SUM(" inside a string literal makes no item. An
            // unclosed quote ends the scan.
            i = closing < 0 ? n : closing + 1;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('<')) {
            const bool paren = c == QLatin1Char('(');
            int startPos = static_cast<int>(i) + 1;
            int endPos = 0;
            QString inner;
            frxExtractBracketedText(text, paren ? QStringLiteral("(") : QStringLiteral("<"),
                                    paren ? QStringLiteral(")") : QStringLiteral(">"), inner, endPos, startPos);
            if (endPos <= startPos) {
                ++i;
            } else {
                SearchText(inner, object, defaultBand, variables);
                // endPos counts from 1, so used as an index it already points past the closing
                // bracket. An unclosed bracket is stepped over alone and the text after it is
                // scanned at this level.
                i = endPos;
            }
        } else {
            // The word has at least one character, because "(" is the only word end that is not
            // also skipped and it was handled above. The loop therefore always advances.
            qsizetype end = i;
            while (end < n && !EndsWord(text.at(end)))
                ++end;
            const QString word = text.mid(i, end - i);
            if (end < n && text.at(end) == QLatin1Char('(') && IsAggregateName(word)) {
                qsizetype closeAt = -1;
                const QStringList params = SplitParameters(text, end, closeAt);
                if (closeAt >= 0) {
                    // For "SUM(<a>) / 2" closeAt is 7, so the item gets "SUM(<a>)" and the scan
                    // resumes at 8. The parameters are not searched for further calls. An
                    // aggregate name counts as a call only with "(" directly after it.
                    AddItem(text.mid(i, closeAt - i + 1), params, object, defaultBand);
                    i = closeAt + 1;
                    continue;
                }
            } else {
                SearchVariable(word, object, defaultBand, variables);
            }
            i = end;
        }
    }
}

void TfrxAggregateList::AddItem(const QString& call, const QStringList& params, TfrxComponent* object,
                                TfrxBand* defaultBand)
{
    // Bands and flags beyond three parameters have no meaning: the call is
    // refused instead of read in part. The text object's expression still
    // compiles it and fails there with its own line naming the object, so
    // the list adds none.
    if (params.size() > 3)
        return;
    auto item = std::make_unique<TfrxAggregateItem>();
    item->AggregateFunction = frxAggregateFunctionOf(call.left(call.indexOf(QLatin1Char('('))));
    const bool count = item->AggregateFunction == agCount;
    if (!count)
        item->Expression = params.value(0);
    // COUNT takes no expression, so its band and flags sit one place earlier: COUNT(Band1, 1)
    // against SUM(<a>, Band1, 1). Parameters left out read as empty text.
    const QString bandName = params.value(count ? 0 : 1);
    const QString flagsText = params.value(count ? 1 : 2);
    int flags = 0;
    if (!flagsText.isEmpty()) {
        try {
            flags = platform::StrToInt(flagsText);
        } catch (const platform::EConvertError& e) {
            AddError(object->Name(), e.Message());
            return;
        }
    }
    if (!bandName.isEmpty() && report_ != nullptr)
        item->Band = dynamic_cast<TfrxBand*>(report_->FindObject(bandName));
    // A missing name, an unknown one and one that belongs to something other than a band all end
    // at the default band.
    if (item->Band == nullptr)
        item->Band = defaultBand;
    // The flags are bits: 1 counts invisible bands, 2 keeps the total over resets, and 3 does
    // both.
    item->CountInvisibleBands = (flags & 1) != 0;
    item->DontReset = (flags & 2) != 0;

    item->ParentBand = ParentBandOf(object);
    // A cell moved into a vertical band totals for the band it came from.
    if (item->ParentBand != nullptr && item->ParentBand->Vertical()) {
        auto* original = dynamic_cast<TfrxBand*>(object->FOriginalBand);
        if (dynamic_cast<TfrxReportSummary*>(original) != nullptr || dynamic_cast<TfrxPageFooter*>(original) != nullptr
            || dynamic_cast<TfrxFooter*>(original) != nullptr || dynamic_cast<TfrxGroupFooter*>(original) != nullptr)
            item->ParentBand = original;
    }
    // Has to follow the correction of ParentBand above, or a cell moved out of a page footer would
    // take no part in keeps.
    item->IsPageFooter = dynamic_cast<TfrxPageFooter*>(item->ParentBand) != nullptr;
    // Kept as written because one GetValue finds the item by this text.
    item->OriginalName = call.trimmed();
    item->MemoName = object->Name();
    item->Report = report_;
    item->Reset();
    items_.push_back(std::move(item));
}

void TfrxAggregateList::AddValue(TfrxBand* band, int vColumn)
{
    for (const auto& item : items_) {
        if (item->Band == band) {
            // The column is set before Calc, which uses it to choose the total to add to.
            item->VColumn = vColumn;
            item->Calc();
        }
    }
}

void TfrxAggregateList::DeleteValue(TfrxBand* band)
{
    for (const auto& item : items_) {
        if (item->Band == band)
            item->DeleteValue();
    }
}

void TfrxAggregateList::Reset(TfrxBand* parentBand)
{
    for (const auto& item : items_) {
        // Matches the band that shows the total, unlike AddValue and DeleteValue, which match the
        // band that feeds it.
        if (item->ParentBand == parentBand)
            item->Reset();
    }
}

void TfrxAggregateList::StartKeep()
{
    for (const auto& item : items_)
        item->StartKeep();
}

void TfrxAggregateList::EndKeep()
{
    for (const auto& item : items_)
        item->EndKeep();
}

void TfrxAggregateList::ClearValues()
{
    for (const auto& item : items_) {
        const bool dontReset = item->DontReset;
        // Reset would leave a DontReset item with values untouched, so the mark is lifted for the
        // call and then restored.
        item->DontReset = false;
        item->Reset();
        item->DontReset = dontReset;
    }
}

platform::Variant TfrxAggregateList::GetValue(TfrxBand* parentBand, int vColumn, const QString& name,
                                              const QString& expression, TfrxBand* band, int flags)
{
    const TfrxAggregateFunction function = frxAggregateFunctionOf(name);
    const QString trimmed = expression.trimmed();
    const bool countInvisible = (flags & 1) != 0;
    const bool dontReset = (flags & 2) != 0;
    for (const auto& item : items_) {
        // All parts of the call have to agree, since other flags mean a different total; only a
        // null band matches any. COUNT items have an empty Expression and are found only with an
        // empty one. The first match answers, and repeated calls in one band hold equal totals.
        if (item->ParentBand == parentBand && item->AggregateFunction == function
            && item->Expression.compare(trimmed, Qt::CaseInsensitive) == 0 && (band == nullptr || item->Band == band)
            && item->CountInvisibleBands == countInvisible && item->DontReset == dontReset) {
            item->VColumn = vColumn;
            return item->Value();
        }
    }
    return platform::Variant::Null();
}

platform::Variant TfrxAggregateList::GetValue(TfrxBand* parentBand, const QString& complexName, int vColumn)
{
    const QString trimmed = complexName.trimmed();
    for (const auto& item : items_) {
        // The whole call is compared apart from letter case and outer spaces, so a different space
        // inside it finds no item.
        if (item->ParentBand == parentBand && item->OriginalName.compare(trimmed, Qt::CaseInsensitive) == 0) {
            item->VColumn = vColumn;
            return item->Value();
        }
    }
    return platform::Variant::Null();
}

} // namespace vizadivive
