// How a report answers the names and function calls of its expressions.
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/names.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/library_objects.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <QScopedValueRollback>
#include <cmath>
#include <utility>

using platform::Variant;

namespace zivurozuzidev {

namespace {

bool IsSelfName(const QString& name)
{
    return platform::SameName(name, QStringLiteral("Self")) || platform::SameName(name, QStringLiteral("RMCurReport"))
        || platform::SameName(name, QStringLiteral("CurReport"));
}

bool IsZero(const Variant& value)
{
    return platform::VarCompareValue(value, Variant(0)) == platform::TVariantRelationship::vrEqual;
}

// A value of 0 printed by an object that hides zeros becomes nothing.
void HideZero(TRMCustomView* view, Variant& value)
{
    if (view == nullptr || !view->HideZeros())
        return;
    try {
        // Text counts as zero when it is exactly "0"; "0.00" stays. A numeric 0 is swapped for
        // empty text, and the view's holds-string mark is cleared with it.
        if (value.IsString()) {
            if (value.AsString() == QLatin1String("0"))
                value = Variant(QString());
        } else if (!value.IsEmpty() && !value.IsNull() && IsZero(value)) {
            value = Variant(QString());
            view->SetHoldsString(false);
        }
    } catch (const platform::Exception&) {
        // A value that cannot be compared with 0 is shown as it is.
    }
}

QString BlobText(const Variant& value)
{
    if (!value.IsArray())
        return platform::VarToStr(value);
    QByteArray bytes;
    for (int i = platform::VarArrayLowBound(value, 1); i <= platform::VarArrayHighBound(value, 1); ++i)
        bytes.append(char(platform::VarArrayGet(value, {i}).AsInteger()));
    return QString::fromUtf8(bytes);
}

// The names a report answers from its build state, and how.
struct TBuiltInName {
    const char16_t* name;
    Variant (*read)(TRMReport& report);
};

int BandCounter(const TRMReport& report, int index)
{
    const auto* band = platform::DownCast<TRMBand>(report.CurrentBand);
    return band != nullptr ? band->Positions[index] : 0;
}

// Page, total and clock values come from the master report, while the counters come from the
// report that is asked. With PageNo 4 and StartPageNo 2, _RM_Page is 3.
const TBuiltInName kBuiltInNames[] = {
    {u"_RM_Page",
     [](TRMReport& r) { return Variant(r.MasterReport()->PageNo - r.MasterReport()->StartPageNo + 1); }},
    {u"_RM_TotalPages", [](TRMReport& r) { return Variant(r.MasterReport()->TotalPages); }},
    // The row counter within the innermost group; "_RM_Column" gives the
    // same number, which is what templates that print it expect.
    {u"_RM_Line", [](TRMReport& r) { return Variant(BandCounter(r, 0)); }},
    {u"_RM_Column", [](TRMReport& r) { return Variant(BandCounter(r, 0)); }},
    {u"_RM_LineThough", [](TRMReport& r) { return Variant(BandCounter(r, 1)); }},
    {u"_RM_Current",
     [](TRMReport& r) {
         const auto* page = platform::DownCast<TRMReportPage>(r.CurrentPage);
         return Variant(page != nullptr ? page->CurrentPos : 0);
     }},
    {u"_RM_Date", [](TRMReport& r) { return Variant::FromDateTime(r.MasterReport()->CurrentDate); }},
    {u"_RM_Time", [](TRMReport& r) { return Variant::FromDateTime(r.MasterReport()->CurrentTime); }},
    {u"_RM_DateTime", [](TRMReport& r) { return Variant::FromDateTime(r.MasterReport()->CurrentDateTime); }},
    {u"_RM_ApplicationPath", [](TRMReport&) { return Variant(platform::ExeFolder()); }},
    {u"Value", [](TRMReport& r) { return r.CurrentValue; }},
};

} // namespace

bool TRMReport::GetBuiltInValue(const QString& name, Variant& value)
{
    // Every built-in name is "Value" or starts with "_RM_".
    if (name.size() != 5 && !name.startsWith(QLatin1Char('_')))
        return false;
    for (const TBuiltInName& entry : kBuiltInNames) {
        if (platform::SameName(name, QStringView(entry.name))) {
            value = entry.read(*this);
            return true;
        }
    }
    return false;
}

// Asks the sources in a fixed order, and the first that knows the name wins: the OnGetValue
// handler, dictionary variables, built-in names, the variables of RMVariables, the report's own
// variables, object properties. A dictionary variable therefore hides a built-in name of the same
// spelling. What none of them knows is compiled as an expression, whose operands come back here
// through the parser.
void TRMReport::ParserGetValue(const QString& name, Variant& value)
{
    if (name.isEmpty())
        return;
    value = Variant();
    if (OnGetValue) {
        OnGetValue(name, value);
        // An empty Variant means the handler had no answer; a Null is an answer and ends the
        // search.
        if (!value.IsEmpty())
            return;
    }
    value = Variant(0);
    if (dictionary_->IsVariable(name)) {
        value = dictionary_->GetValue(name);
        return;
    }
    if (GetBuiltInValue(name, value))
        return;
    if (const int library = RMVariables().IndexOfName(name); library >= 0) {
        value = RMVariables().Items(library)->Value();
        return;
    }
    if (const int own = variables_->IndexOfName(name); own >= 0) {
        value = variables_->Items(own)->Value();
        return;
    }
    value = Variant();
    if (GetObjectPropValue(name, value))
        return;
    // SubValue marks the text being evaluated. For "A+B" the parser calls back with "A" and "B",
    // which differ from it and are looked up. A plain "Price" compiles to "Price " and calls back
    // as "PRICE"; that matches SubValue, so this block is passed and the name is tried as a
    // function and then a script variable.
    if (!platform::SameName(name, SubValue)) {
        SubValue = name;
        // Runs on an exception as well; a mark left behind would make the next lookup of the same
        // name skip its evaluation.
        const platform::TScopeExit clear([this] { SubValue.clear(); });
        QString compiled;
        if (!dictionary_->CachedExpression(name, compiled)) {
            compiled = parser_->Str2OPZ(name);
            if (compiled != name && compiled != name + QLatin1Char(' ')) {
                dictionary_->CacheExpression(name, compiled);
            } else {
                // An identifier: meeting it again while it is evaluated ends
                // in the branch below instead of recursing.
                SubValue = compiled;
                while (SubValue.endsWith(QLatin1Char(' ')))
                    SubValue.chop(1);
                SubValue = SubValue.toUpper();
            }
        }
        value = parser_->CalcOPZ(compiled);
        return;
    }
    if (InDictionary) {
        value = Variant(name);
        return;
    }
    // A function may be written without parentheses; it gets as many Null slots as the parser's
    // own calls provide.
    TRMParamArray params(11, Variant::Null());
    bool found = false;
    ParserCallFunction(name, params, value, found);
    if (found || GetScriptVariable(name, value))
        return;
    // An unresolved name can be put back into the text in its brackets; otherwise it counts as
    // Null.
    value = NeedAddBreakedVariable ? Variant(QLatin1Char('[') + name + QLatin1Char(']')) : Variant::Null();
}

void TRMReport::ParserCallFunction(const QString& name, TRMParamArray& params, Variant& value, bool& found)
{
    found = false;
    // The first library that answers ends the search, so library order decides between equal
    // names, and neither the user handler nor a script function can replace a library function.
    for (int i = 0; i < RMFunctionLibraryCount(); ++i) {
        if (RMFunctionLibraryItem(i)->OnFunction(*parser_, name, value, params)) {
            found = true;
            return;
        }
    }
    if (OnUserFunction)
        OnUserFunction(name, params, value, found);
    // While a script is the caller, script functions are not tried from here.
    if (!found && !parser_->InScript())
        CallScriptFunction(name, params, value, found);
}

bool TRMReport::GetObjectPropValue(const QString& name, Variant& value)
{
    // The last dot parts the property from the object path: "Page1.Memo1.Left" asks for LEFT on
    // Memo1 within Page1. Without a dot the name is a property of the current view.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const TRMPropArguments none;
    if (dot < 0) {
        return CurrentView != nullptr && CurrentView->GetPropValue(CurrentView, name.toUpper(), none, value);
    }
    const QStringList path = name.left(dot).split(QLatin1Char('.'));
    const QString property = name.mid(dot + 1).toUpper();
    platform::TObject* object = nullptr;
    const QString& first = path.front();
    if (TRMCustomView* view = FindObject(first))
        object = view;
    else if (TRMCustomPage* page = pages_.FindPage(first))
        object = page;
    else if (IsSelfName(first))
        object = this;
    else if (platform::TComponent* global = RMFindGlobalComponent(Owner(), first))
        object = global;
    else if (Owner() != nullptr)
        object = Owner()->FindComponent(first);
    // A part that is not found, or an object that cannot hold components, sets object to nullptr,
    // which ends the walk and gives false below.
    for (qsizetype i = 1; i < path.size() && object != nullptr; ++i) {
        auto* container = platform::DownCast<platform::TComponent>(object);
        object = container != nullptr ? container->FindComponent(path[i]) : nullptr;
    }
    if (object == nullptr)
        return false;
    if (auto* persistent = platform::DownCast<TRMPersistent>(object))
        return persistent->GetPropValue(object, property, none, value);
    if (auto* report = platform::DownCast<TRMReport>(object))
        return report->GetPropValue(object, property, none, value);
    return RMGetPublishedPropValue(object, property, value);
}

void TRMReport::SetObjectPropValue(const QString& objectName, const QString& propName, const Variant& value)
{
    // Narrower than reading: the name must be that of a report object, without a path, and an
    // unknown one is ignored.
    if (TRMCustomView* view = FindObject(objectName))
        view->SetPropValue(view, propName.toUpper(), value);
}

// Keeps up to 32 splits, so an expression printed for row after row is not cut apart again. The
// returned reference holds until the next call, which may swap or drop entries; GetFormattedValue
// copies the parts before it evaluates.
const TRMReport::TSplitExpression& TRMReport::SplitExpression(const QString& expression)
{
    constexpr size_t kRecent = 32;
    for (size_t i = 0; i < recentSplits_.size(); ++i) {
        if (recentSplits_[i].expression != expression)
            continue;
        // A hit moves up one place, so frequent expressions drift to the front, away from the end
        // where entries are dropped.
        if (i > 0)
            std::swap(recentSplits_[i], recentSplits_[i - 1]);
        return recentSplits_[i > 0 ? i - 1 : 0];
    }
    TSplitExpression split;
    split.expression = expression;
    split.bare = expression;
    RMExtractDisplayFormat(split.bare, split.formatText, split.format);
    // Cutting off a format shortens bare, so a difference in length shows that the expression
    // carried its own.
    split.hasFormat = split.bare.size() != expression.size();
    if (recentSplits_.size() == kRecent)
        recentSplits_.pop_back();
    recentSplits_.insert(recentSplits_.begin(), std::move(split));
    return recentSplits_.front();
}

void TRMReport::GetFormattedValue(TRMCustomView* view, const QString& expression, QString& text)
{
    SubValue.clear();
    const TSplitExpression& split = SplitExpression(expression);
    const QString bare = split.bare;
    QString formatText = split.formatText;
    TRMFormat format = split.format;
    if (!split.hasFormat && view != nullptr)
        view->GetDisplayFormat(formatText, format);
    CurrentVariable = bare;
    Variant value;
    if (!Flag_TableEmpty) {
        if (view != nullptr)
            view->SetHoldsString(true);
        CurrentValue = Variant(0);
        // This evaluation is outside the try below, so its errors reach the caller; a formatting
        // error is recorded on the master report and leaves text as it was passed in.
        ParserGetValue(bare, CurrentValue);
        // CurrentValue keeps the real result for the name "Value", while HideZero may blank the
        // copy that is printed.
        value = CurrentValue;
        HideZero(view, value);
    }
    try {
        text = RMFormatValue(value, format, formatText);
    } catch (const platform::Exception& e) {
        masterReport_->SetError(e.Message());
    }
    if (Flag_TableEmpty && !CurrentValue.IsEmpty())
        CurrentValue = Variant();
}

void TRMReport::GetFormattedFieldValue(TRMCustomView* view, TRMDataset* dataset, QString& text,
                                       const QString& fieldName)
{
    SubValue.clear();
    QString formatText;
    TRMFormat format;
    if (view != nullptr)
        view->GetDisplayFormat(formatText, format);
    if (Flag_TableEmpty || dataset == nullptr)
        return;
    if (view != nullptr)
        view->SetHoldsString(true);
    const bool kept = dataset->ConvertNulls();
    const platform::TScopeExit restore([dataset, kept] { dataset->SetConvertNulls(kept); });
    // The dataset follows the report's Null rule for this read alone; the guard puts its own
    // setting back even if the read throws.
    dataset->SetConvertNulls(ConvertNulls());
    Variant value;
    // A format needs the raw value. Without one the dataset's display text is used, and hiding
    // zeros then tests that text, so "0.00" is not hidden.
    if (!formatText.isEmpty()) {
        value = dataset->GetFieldValue(fieldName);
        CurrentValue = value;
    } else {
        text = dataset->IsBlobField(fieldName) ? BlobText(dataset->GetFieldValue(fieldName))
                                               : dataset->GetFieldDisplayText(fieldName);
        value = Variant(text);
        CurrentValue = value;
    }
    HideZero(view, value);
    if (formatText.isEmpty()) {
        text = platform::VarToStr(value);
        return;
    }
    try {
        text = RMFormatValue(value, format, formatText);
    } catch (const platform::Exception& e) {
        masterReport_->SetError(e.Message());
    }
}

void TRMReport::AddAnchor(const QString& name)
{
    if (!anchorList_)
        anchorList_ = std::make_unique<TRMVariables>(this);
    const qint32 y = CurrentPage != nullptr ? CurrentPage->nmCurrentY : 0;
    const long pixels = std::lround(RMConvertFromMMThousandths(y, TRMUnitType::rmutScreenPixels));
    // The entry is the page, counted one above PageNo, and the height in screen pixels, parted by
    // character 1. PageNo 2 and a height of 100 pixels store "3", character 1, "100".
    anchorList_->SetVariable(name, Variant(QString::number(masterReport_->PageNo + 1) + QChar(1)
                                           + QString::number(pixels)));
}

int TRMReport::GetAnchorPage(const QString& name) const
{
    if (!anchorList_)
        return -1;
    const Variant entry = anchorList_->GetVariable(name);
    if (entry.IsNull())
        return -1;
    const QString text = platform::VarToStr(entry);
    return platform::StrToInt(text.left(text.indexOf(QChar(1))));
}

bool TRMReport::GetAnchorPosition(const QString& name, int& page, int& position) const
{
    if (!anchorList_)
        return false;
    const Variant entry = anchorList_->GetVariable(name);
    if (entry.IsNull())
        return false;
    // page and position may be overwritten even when the result is false, so they count only after
    // true.
    const QStringList parts = platform::VarToStr(entry).split(QChar(1));
    bool pageOk = false;
    bool positionOk = false;
    if (parts.size() == 2) {
        page = parts[0].toInt(&pageOk);
        position = parts[1].toInt(&positionOk);
    }
    return pageOk && positionOk;
}

} // namespace zivurozuzidev
