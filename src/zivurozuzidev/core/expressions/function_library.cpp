/*
 * Computes the built-in functions of report expressions and finds the aggregate calls hidden in
 * memo texts. The parser passes DoFunction a function number and unevaluated argument texts, which
 * TArguments evaluates on demand. Aggregates work in two passes steered by the report's
 * InitAggregate, CurrentBand and AggrBand: RMRegisterBandAggregateCalls collects the calls with a
 * splitter and evaluates them so that they register themselves, and later evaluations of the same
 * calls read the values. Registration must come before reading, and both passes must build
 * matching aggregate names.
 */
#include "zivurozuzidev/core/expressions/function_library.h"

#include "platform/widgets/dialogs.h"
#include "platform/runtime/down_cast.h"
#include "platform/widgets/edit_mask.h"
#include "platform/runtime/file_utils.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/locale_text.h"
#include "platform/runtime/names.h"
#include "platform/runtime/text_functions.h"
#include "zivurozuzidev/core/engine/band_aggregates.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/expressions/cn_numerals.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/expressions/parser.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <cmath>

namespace zivurozuzidev {

using platform::Variant;

namespace {

// The names the standard library computes; a name's position is its
// function number.
const QStringList& StdFunctionNames()
{
    // The order is bound to the case labels of DoFunction and to the arithmetic in Aggregate,
    // which expects AVG to SUM at 42 to 46. A name inserted in the middle would shift every later
    // function to the wrong case; new names belong at the end.
    static const QStringList names = {
        QStringLiteral("STRTOFLOAT"),   QStringLiteral("PARAMSTR"),           QStringLiteral("EXTRACTFILEPATH"),
        QStringLiteral("STRINGOFCHAR"), QStringLiteral("MONTHTOENGLISHSHORT"), QStringLiteral("MONTHTOENGLISHLONG"),
        QStringLiteral("SINGNUMTOBIG"), QStringLiteral("SMALLTOBIG"),         QStringLiteral("CURRTOBIGNUM"),
        QStringLiteral("RMROUND"),      QStringLiteral("STRTOINT"),           QStringLiteral("ABS"),
        QStringLiteral("GETCONTROLPROPVALUE"), QStringLiteral("FORMATDATETIME"), QStringLiteral("FORMATFLOAT"),
        QStringLiteral("FORMATTEXT"),   QStringLiteral("LENGTH"),             QStringLiteral("LOWERCASE"),
        QStringLiteral("NAMECASE"),     QStringLiteral("POS"),                QStringLiteral("TRIM"),
        QStringLiteral("UPPERCASE"),    QStringLiteral("DIV"),                QStringLiteral("MAXNUM"),
        QStringLiteral("MINNUM"),       QStringLiteral("DAY"),                QStringLiteral("MONTH"),
        QStringLiteral("YEAR"),         QStringLiteral("INPUT"),              QStringLiteral("MESSAGEBOX"),
        QStringLiteral("SHOWMESSAGE"),  QStringLiteral("DATE"),               QStringLiteral("TIME"),
        QStringLiteral("FIELDISNULL"),  QStringLiteral("CHINADATE"),          QStringLiteral("IIF"),
        QStringLiteral("RMFORMAT"),     QStringLiteral("STRTODATE"),          QStringLiteral("STRTOTIME"),
        QStringLiteral("CNUMBER"),      QStringLiteral("COPY"),               QStringLiteral("IF"),
        QStringLiteral("AVG"),          QStringLiteral("COUNT"),              QStringLiteral("MAX"),
        QStringLiteral("MIN"),          QStringLiteral("SUM"),                QStringLiteral("NUMTOLETTERS"),
        QStringLiteral("RMIIFBlank"),   QStringLiteral("INT"),                QStringLiteral("FRAC"),
        QStringLiteral("ROUND"),        QStringLiteral("STR"),                QStringLiteral("CNumberA"),
        QStringLiteral("CNumberB"),     QStringLiteral("CNumberC"),           QStringLiteral("CNumberD"),
    };
    return names;
}

enum TStdCategory { catStatistics, catDate, catText, catOther, catMath, catLogic, catInterpreter };

QString CategoryName(TStdCategory category)
{
    // Indexed by TStdCategory, so the entries must keep the order of the enum.
    static constexpr int ids[] = {47358, 47350, 47351, 47352, 47353, 47354, 47355};
    return RMLoadStr(ids[category]);
}

// One entry of the expression builder's list. It is independent of StdFunctionNames: entries such
// as "TRUE" or "_RM_Page" are described here without having a function number, and describing a
// name does not make it computable.
struct TStdDescription {
    const char* name;
    TStdCategory category;
    const char* code;
    int textId; // 0: text is the description itself
    const char* text;
};

// In the order the expression builder lists them.
constexpr TStdDescription kDescriptions[] = {
    {"Avg", catStatistics, "NCNS", 47422, ""},
    {"Count", catStatistics, "CNS", 47421, ""},
    {"Max", catStatistics, "NCNS", 47423, ""},
    {"Min", catStatistics, "NCNS", 47424, ""},
    {"Sum", catStatistics, "NCNS", 47425, ""},
    {"Copy", catText, "SNN", 47379, ""},
    {"FormatDateTime", catText, "SE", 47363, ""},
    {"FormatFloat", catText, "SV", 47364, ""},
    {"FormatText", catText, "SS", 47416, ""},
    {"Length", catText, "S", 47366, ""},
    {"LowerCase", catText, "S", 47367, ""},
    {"NameCase", catText, "S", 47371, ""},
    {"Pos", catText, "SS", 47414, ""},
    {"Str", catText, "N", 47381, ""},
    {"Trim", catText, "S", 47375, ""},
    {"UpperCase", catText, "S", 47376, ""},
    {"CNumber", catText, "N", 47417, ""},
    {"Dec", catMath, "N", 47411, ""},
    {"Div", catMath, "NN", 47419, ""},
    {"Frac", catMath, "N", 47386, ""},
    {"Inc", catMath, "N", 47410, ""},
    {"Int", catMath, "N", 47387, ""},
    {"MaxNum", catMath, "NN", 47412, ""},
    {"MinNum", catMath, "NN", 47413, ""},
    {"Mod", catMath, "", 47380, ""},
    {"Round", catMath, "", 47385, ""},
    {"Date", catDate, "", 47391, ""},
    {"Day", catDate, "D", 47362, ""},
    {"Month", catDate, "D", 47370, ""},
    {"StrtoDate", catDate, "S", 47372, ""},
    {"StrtoTime", catDate, "S", 47373, ""},
    {"Time", catDate, "", 47392, ""},
    {"Year", catDate, "D", 47377, ""},
    {"IF", catLogic, "BVV", 47378, ""},
    {"IIF", catLogic, "BVV", 47378, ""},
    {"TRUE", catLogic, "", 47388, ""},
    {"FALSE", catLogic, "", 47389, ""},
    {"AND", catLogic, "", 47383, ""},
    {"NOT", catLogic, "", 47382, ""},
    {"OR", catLogic, "", 47384, ""},
    {"Input", catOther, "SS", 47365, ""},
    {"MessageBox", catOther, "SSS", 47415, ""},
    {"_RM_Column", catOther, "", 47395, ""},
    {"_RM_Line", catOther, "", 47393, ""},
    {"_RM_LineThough", catOther, "", 47394, ""},
    {"_RM_Page", catOther, "", 47390, ""},
    {"_RM_TotalPages", catOther, "", 47396, ""},
    {"CurY", catInterpreter, "", 47399, ""},
    {"FinalPass", catInterpreter, "", 47401, ""},
    {"FreeSpace", catInterpreter, "", 47400, ""},
    {"ModalResult", catInterpreter, "", 47405, ""},
    {"mrCancel", catInterpreter, "", 47398, ""},
    {"mrOK", catInterpreter, "", 47397, ""},
    {"NewColumn", catInterpreter, "", 47408, ""},
    {"NewPage", catInterpreter, "", 47407, ""},
    {"PageHeight", catInterpreter, "", 47402, ""},
    {"PageWidth", catInterpreter, "", 47403, ""},
    {"Progress", catInterpreter, "", 47404, ""},
    {"ShowBand", catInterpreter, "", 47409, ""},
    {"StopReport", catInterpreter, "", 47406, ""},
    {"StrToFloat", catMath, "S", 0, ""},
    {"ParamStr", catText, "S", 0, "ParamStr|The platform function ParamStr."},
    {"ExtractFilePath", catText, "S", 0, "ExtractFilePath|The platform function ExtractFilePath."},
    {"StringOfChar", catText, "SN", 0, "StringOfChar|The platform function StringOfChar."},
    {"MonthtoEnglishShort", catDate, "N", 0, "MonthtoEnglishShort|Return English Short Month Name"},
    {"MonthtoEnglishLong", catDate, "N", 0, "MonthtoEnglishLong|Return English Long Month Name"},
    {"SinglNumToBig", catText, "NN", 0, "SinglNumToBig|"},
    {"SmallToBig", catText, "N", 0, "SmallToBig|"},
    {"CurrToBigNum", catText, "N", 47418, ""},
    {"RMRound", catMath, "NN", 47420, ""},
    {"StrToInt", catMath, "S", 0, "StrToInt|The platform function StrToInt."},
    {"Abs", catMath, "N", 0, "Abs|The platform function Abs."},
    {"GetControlPropValue", catOther, "SS", 0, "GetControlPropValue|"},
    {"FieldIsNull", catLogic, "S", 0, "Indicates whether the field has a value assigned to it.|"},
    {"ChinaDate", catText, "D", 0, "Change Date To China Format Date.|"},
    {"RMFormat", catText, "SS", 0, "Format value.|"},
    {"NumToLetters", catText, "N", 0, "NumToLetters.|"},
    {"RMIIFBlank", catText, "SS", 0, "RMIIFBlank.|"},
    {"CNumberA", catText, "N", 47417, ""},
    {"CNumberB", catText, "N", 47417, ""},
    {"CNumberC", catText, "N", 47417, ""},
    {"CNumberD", catText, "N", 47417, ""},
};

// The range is tested before the cast because converting a double outside the range of int is
// undefined in C++. NaN and infinities raise as well. The cast cuts off a fraction, so callers
// round first.
int ToInt32(double value)
{
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
        throw platform::EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return int(value);
}

// 2023-10-21 as 二○二三年十月二十一日.
QString ChinaDate(double date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    platform::DecodeDate(date, year, month, day);
    QString monthText = RMNumToChineseDigits(month);
    // Months above nine cannot be written digit by digit, as 10 would become "一○". 10 is "十" and
    // 12 is "十二".
    if (month == 10)
        monthText = QStringLiteral("十");
    else if (month > 10)
        monthText = QStringLiteral("十") + RMNumToChineseDigits(month - 10);
    QString dayText;
    if (day >= 10) {
        // The tens digit is left out for 10 to 19 and the ones digit when it is zero: 10 gives
        // "十", 15 "十五", 21 "二十一" and 30 "三十".
        if (day / 10 != 1)
            dayText = RMNumToChineseDigits(day / 10);
        dayText += QStringLiteral("十");
        if (day % 10 != 0)
            dayText += RMNumToChineseDigits(day % 10);
    } else {
        dayText = RMNumToChineseDigits(day);
    }
    return RMNumToChineseDigits(year) + QStringLiteral("年") + monthText + QStringLiteral("月") + dayText +
           QStringLiteral("日");
}

// Gives DoFunction its arguments by index and evaluates them only when asked. Nothing is cached:
// asking twice for the same argument evaluates it twice, with any dialog or other effect it has,
// and an argument never asked for is never evaluated. It holds references, so it must not outlive
// the parser and the parameters of the call.
class TArguments {
public:
    TArguments(TRMParser& parser, TRMParamArray& params) : parser_(parser), params_(params) {}

    // The argument as written, unevaluated. The cast to size_t turns a negative index into a huge
    // one, so the single comparison covers both ends.
    const Variant& Text(int index) const
    {
        static const Variant null = Variant::Null();
        return size_t(index) < params_.size() ? params_[size_t(index)] : null;
    }
    // A missing argument is Null, never the value of an empty text.
    Variant Value(int index) const
    {
        const Variant& text = Text(index);
        return text.IsNull() ? text : parser_.Calc(text);
    }
    // The value with Null replaced by fallback.
    Variant Value(int index, const Variant& fallback) const
    {
        // The fallback replaces a missing argument and also one that evaluates to Null, but not an
        // empty text.
        Variant value = Value(index);
        return value.IsNull() ? fallback : value;
    }
    QString String(int index) const { return platform::VarToStr(Value(index)); }
    double Number(int index) const { return Value(index, Variant(0)).AsDouble(); }

private:
    TRMParser& parser_;
    TRMParamArray& params_;
};

// SUM, COUNT, AVG, MAX and MIN. Their arguments are texts, never evaluated
// here: (expression, band, options, condition); COUNT has no expression,
// and its band also stands in the expression's place. While the page
// registers aggregates, a call whose band is the one being registered for
// makes its entry in that data band; while the report builds, it reads the
// entry's value through the showing band's aggregate band. Outside a build
// no band has an aggregate band and the result stays.
void Aggregate(TRMReport& report, TRMParser& parser, int number, Variant& value, const TRMParamArray& params)
{
    const auto text = [&params](int index) {
        return size_t(index) < params.size() ? platform::VarToStr(params[size_t(index)]) : QString();
    };
    // COUNT lacks the leading expression, so each later argument sits one place earlier:
    // SUM(expression, band, options, condition) against COUNT(band, options, condition).
    const bool count = number == 43;
    const QString bandText = text(count ? 0 : 1).trimmed();
    const QString condition = text(count ? 2 : 3);
    TRMAggregateName name;
    // Maps the function numbers 42 to 46 to the aggregate codes 10 to 14: AVG is 10, COUNT 11, MAX
    // 12, MIN 13 and SUM 14.
    name.Function = number - 32;
    name.Expression = text(0);
    // Text that is not a whole number, or a missing argument, gives 0 here.
    name.Options = text(count ? 1 : 2).trimmed().toInt();
    // The condition becomes part of the aggregate's name in its Str2OPZ form, in both passes
    // alike. A blank one stays empty and is not passed to the parser.
    name.Filter = condition.trimmed().isEmpty() ? QString() : parser.Str2OPZ(condition);
    auto* current = platform::DownCast<TRMBand>(report.CurrentBand);
    if (current == nullptr)
        return;
    auto* page = platform::DownCast<TRMReportPage>(current->ParentPage());
    name.ShowingBand = current->Name();
    if (report.InitAggregate) {
        auto* dataBand = platform::DownCast<TRMBand>(report.AggrBand);
        // A call that names no band belongs to the band the report has set in RMNeedAggrBandName.
        // The reading pass has no such field to rely on and derives the band from the showing band
        // further down.
        name.DataBand = bandText.isEmpty() ? report.RMNeedAggrBandName : bandText;
        // A band whose cells cross columns keeps a template that each
        // column copies into an entry of its own.
        if (page != nullptr && page->HasCrossObjects(current)
            && current->BandType() != TRMBandType::rmbtCrossFooter)
            name.Column = QStringLiteral("0");
        if (dataBand != nullptr && platform::SameName(dataBand->Name(), name.DataBand))
            RMRegisterAggregate(*current, *dataBand, name.Text());
        // Registering yields no value; the result stays the "0" that DoFunction has set.
        return;
    }
    if (current->AggrBand == nullptr)
        return;
    // A cell printed by a cross column reads its column's entry of the row
    // it crosses, which then stands for the current band.
    if (current->BandType() == TRMBandType::rmbtCrossMasterData && page != nullptr) {
        // The real column number takes the place of the template's "0", so column 3 reads the
        // entry named with "3". The showing band's name changes too, because the entry belongs to
        // the crossed row and not to the cross band.
        name.Column = QString::number(page->ColumnPos);
        current = current->AggrBand;
        name.ShowingBand = current->Name();
        if (current->AggrBand == nullptr)
            return;
    }
    name.DataBand = bandText;
    // Without a band argument, a footer means the data band it closes and a group footer the data
    // band of its header. Other bands, and footers lacking that link, use the band holding their
    // aggregates.
    if (name.DataBand.isEmpty()) {
        const TRMBand* header = current->HeaderBand;
        if (current->BandType() == TRMBandType::rmbtFooter && current->DataBand != nullptr)
            name.DataBand = current->DataBand->Name();
        else if (current->BandType() == TRMBandType::rmbtGroupFooter && header != nullptr && header->DataBand != nullptr)
            name.DataBand = header->DataBand->Name();
        else
            name.DataBand = current->AggrBand->Name();
    }
    value = RMGetAggregateValue(*current->AggrBand, name.Text());
}

} // namespace

const platform::TClassInfo& TRMFunctionLibrary::StaticClassInfo()
{
    // A local static is built on the first call, so the parent's class information, asked for in
    // the initialiser, is complete before this one whatever order the program's globals start in.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMFunctionLibrary"), TRMCustomFunctionLibrary::StaticClassInfo(), {});
    return info;
}

const platform::TClassInfo& TRMStdFunctionLibrary::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMStdFunctionLibrary"), TRMFunctionLibrary::StaticClassInfo(), {});
    return info;
}

TRMStdFunctionLibrary::TRMStdFunctionLibrary()
{
    List() = StdFunctionNames();
    for (const TStdDescription& entry : kDescriptions) {
        // Resource texts are read once, while the library is built, so an existing instance keeps
        // the language it was made with. An id of 0 means the entry's own text, which may be
        // empty, as for "StrToFloat".
        const QString text = entry.textId != 0 ? RMLoadStr(entry.textId) : QString::fromUtf8(entry.text);
        AddFunctionDesc(QString::fromLatin1(entry.name), CategoryName(entry.category),
                        QString::fromLatin1(entry.code), text);
    }
}

// A new instance runs the constructor again and so reads the resource texts afresh.
std::unique_ptr<TRMCustomFunctionLibrary> TRMStdFunctionLibrary::NewInstance() const
{
    return std::make_unique<TRMStdFunctionLibrary>();
}

// The number is a position in StdFunctionNames. Each case asks for the arguments it needs and
// overwrites value. An exception raised by an evaluation or conversion is not caught here and
// reaches the parser's caller.
void TRMStdFunctionLibrary::DoFunction(TRMParser& parser, int number, Variant& value, TRMParamArray& params)
{
    const TArguments a(parser, params);
    // May be null when the parser has no report. Aggregates and RMIIFBlank test for it here; the
    // control property and field lookups pass it on.
    auto* report = platform::DownCast<TRMReport>(parser.ParentReport());
    // The result of every path that sets nothing: an unknown number, SHOWMESSAGE, FORMATDATETIME
    // with a Null argument, or an aggregate without a current band.
    value = Variant(QStringLiteral("0"));
    switch (number) {
    case 0: {
        const QString text = a.String(0);
        // Empty text counts as 0 and does not reach the conversion, so a blank field does not fail
        // the expression. STRTOINT does the same.
        value = text.isEmpty() ? Variant(0) : Variant(platform::StrToFloat(text));
        break;
    }
    case 1: {
        const int index = a.Value(0).AsInteger();
        // Qt's argument list needs an application object; without one the list is empty and the
        // result is the empty text. Index 0 is the program itself.
        const QStringList arguments =
            QCoreApplication::instance() != nullptr ? QCoreApplication::arguments() : QStringList();
        value = Variant(index >= 0 && index < arguments.size() ? arguments.at(index) : QString());
        break;
    }
    case 2:
        value = Variant(platform::ExtractFilePath(a.String(0)));
        break;
    case 3: {
        // An empty text has no character to repeat: the result is empty.
        const QString text = a.String(0);
        const int count = a.Value(1).AsInteger();
        // The length is checked before the text is built, so an excessive count is caught ahead of
        // the allocation. Only the first character repeats: "ab" with 3 gives "aaa".
        platform::CheckStringLength(count);
        value = Variant(text.isEmpty() || count <= 0 ? QString() : QString(count, text.front()));
        break;
    }
    case 4:
        value = Variant(RMMonthToEnglishShort(a.Value(0, Variant(0)).AsInteger()));
        break;
    case 5:
        value = Variant(RMMonthToEnglishLong(a.Value(0, Variant(0)).AsInteger()));
        break;
    case 6:
        // The expression gives the number first and the place second, the reverse of the
        // parameters of RMSingNumToBig. RMROUND swaps its arguments in the same way.
        value = Variant(RMSingNumToBig(a.Value(1).AsInteger(), a.Number(0)));
        break;
    case 7:
        value = Variant(RMSmallToBig(platform::VarToStr(a.Value(0, Variant(QString())))));
        break;
    case 8: {
        const Variant amount = a.Value(0);
        // Null and empty text count as an amount of zero, so a blank field prints as zero.
        const bool none = amount.IsNull() || (amount.IsString() && amount.AsString().isEmpty());
        value = Variant(RMCurrToBigNum(none ? 0 : amount.AsCurrency()));
        break;
    }
    case 9:
        value = Variant(RMRound(a.Value(1).AsInteger(), a.Number(0)));
        break;
    case 10: {
        const QString text = a.String(0);
        value = Variant(text.isEmpty() ? 0 : platform::StrToInt(text));
        break;
    }
    case 11:
        // The argument is read as a double, so the result is a double even for a whole number.
        value = Variant(std::fabs(a.Number(0)));
        break;
    case 12:
        value = RMGetControlPropValue(report, a.String(0), a.String(1));
        break;
    case 13: {
        const Variant pattern = a.Value(0);
        const Variant date = a.Value(1);
        if (!pattern.IsNull() && !date.IsNull())
            value = Variant(platform::FormatDateTime(pattern.AsString(), date.AsDateTime()));
        break;
    }
    case 14:
        value = Variant(platform::FormatFloat(platform::VarToStr(a.Value(0)), a.Number(1)));
        break;
    case 15:
        // The added mask fields say that the text comes without the mask's literal characters and
        // that a space fills missing places.
        value = Variant(platform::FormatMaskText(platform::VarToStr(a.Value(0)) + QStringLiteral(";0; "),
                                                 a.Value(1, Variant(0)).AsString()));
        break;
    case 16:
        // Counts UTF-16 units, so a character outside the basic plane counts as two.
        value = Variant(int(a.String(0).size()));
        break;
    case 17:
        value = Variant(platform::AnsiLowerCase(a.String(0)));
        break;
    case 18: {
        QString text = a.String(0);
        // Only the first character changes: "john SMITH" gives "John SMITH". The test protects the
        // access to that character in an empty text.
        if (!text.isEmpty())
            text[0] = text.at(0).toUpper();
        value = Variant(text);
        break;
    }
    case 19: {
        const QString sub = a.String(0);
        // Positions count from 1 and 0 means not found, which the added 1 makes of Qt's -1: "b" in
        // "abc" gives 2. An empty search text is handled apart, as Qt would find it at the start
        // and the result would be 1.
        value = Variant(sub.isEmpty() ? 0 : int(a.String(1).indexOf(sub) + 1));
        break;
    }
    case 20:
        value = Variant(platform::Trim(a.String(0)));
        break;
    case 21:
        value = Variant(platform::AnsiUpperCase(a.String(0)));
        break;
    case 22:
        value = platform::VarIntDiv(a.Value(0, Variant(0)), a.Value(1));
        break;
    case 23:
    case 24: {
        const Variant first = a.Value(0);
        const Variant second = a.Value(1);
        // The second value is taken only when it is strictly greater, or smaller for MINNUM; on a
        // tie the first is returned with its own type.
        value = (number == 23 ? second > first : second < first) ? second : first;
        break;
    }
    case 25:
    case 26:
    case 27: {
        int year = 0;
        int month = 0;
        int day = 0;
        platform::DecodeDate(a.Value(0, Variant(0)).AsDateTime(), year, month, day);
        value = Variant(number == 25 ? day : number == 26 ? month : year);
        break;
    }
    case 28: {
        // The second argument fills the dialog beforehand. The outcome of the dialog is not
        // tested, so whatever the text holds afterwards is the result.
        QString text = platform::VarToStr(a.Value(1));
        platform::InputQuery(QString(), a.String(0), text);
        value = Variant(text);
        break;
    }
    case 29: {
        const Variant flags = a.Value(2);
        value = Variant(platform::MessageBox(a.String(0), a.String(1),
                                             flags.IsNull() ? 0u : quint32(flags.AsInteger())));
        break;
    }
    case 30:
        platform::ShowMessage(a.String(0));
        break;
    case 31:
        value = Variant::FromDateTime(platform::Date());
        break;
    case 32:
        value = Variant::FromDateTime(platform::Now());
        break;
    case 33: {
        TRMDataset* dataset = nullptr;
        QString field;
        RMResolveDatasetAndField(report, a.String(0), dataset, field);
        // A name that resolves to no dataset or no field gives false, the same as a field that has
        // a value.
        value = Variant(dataset != nullptr && !field.isEmpty() && dataset->FieldIsNull(field));
        break;
    }
    case 34:
        value = Variant(ChinaDate(a.Value(0, Variant(0)).AsDateTime()));
        break;
    case 35:
    case 41:
        // Only the chosen branch is evaluated, so IIF(x = 0, 0, 1 / x) does not divide when x is
        // 0. A Null condition counts as false.
        value = a.Value(0, Variant(false)).AsBoolean() ? a.Value(1) : a.Value(2);
        break;
    case 36: {
        QString formatText = platform::VarToStr(a.Value(1));
        TRMFormat format;
        // Parsing shortens formatText in place, so it must run before the formatting below:
        // 'N0.00' leaves "0.00", and 1234.5 then gives "1234.50".
        RMParseDisplayFormat(formatText, format);
        value = Variant(RMFormatValue(a.Value(0), format, formatText));
        break;
    }
    case 37:
        value = Variant::FromDateTime(platform::StrToDate(a.String(0)));
        break;
    case 38:
        value = Variant::FromDateTime(platform::StrToTime(a.String(0)));
        break;
    case 39:
        value = Variant(RMCNumber(a.String(0)));
        break;
    case 40:
        value = Variant(platform::Copy(platform::VarToStr(a.Value(0)), a.Value(1, Variant(0)).AsInt64(),
                             a.Value(2, Variant(0)).AsInt64()));
        break;
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
        // The raw parameters are handed on, because an aggregate needs its expression as text and
        // not as the value for the current record.
        if (report != nullptr)
            Aggregate(*report, parser, number, value, params);
        break;
    case 47:
        value = Variant(RMNumToLetters(a.Number(0)));
        break;
    case 48:
        // With the flag set, the second argument is returned as written, without evaluation, and
        // the first is not evaluated at all.
        if (report != nullptr && report->Flag_TableEmpty2)
            value = a.Text(1);
        else
            value = a.Value(0, Variant(QString()));
        break;
    case 49: {
        const double x = a.Number(0);
        const double nearest = std::nearbyint(x);
        // A value within 1e-10 of a whole number snaps to it, so 2.99999999999999 from inexact
        // arithmetic gives 3 and not 2. The second test keeps the cast within qint64; larger
        // values stay doubles. Other values are cut towards zero: -2.7 gives -2.
        if (std::fabs(x - nearest) < 1e-10 && std::fabs(nearest) < 9.2e18)
            value = Variant(qint64(nearest));
        else
            value = Variant(std::trunc(x));
        break;
    }
    case 50: {
        const double x = a.Number(0);
        // Uses the tolerance of INT so that the two agree: where INT snaps 2.99999999999999 to 3,
        // the fraction is 0. The sign is kept, so -1.25 gives -0.25.
        value = Variant(std::fabs(x - std::nearbyint(x)) < 1e-10 ? 0.0 : x - std::trunc(x));
        break;
    }
    case 51:
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A result beyond 32 bits
        // raises instead of wrapping.
        value = Variant(ToInt32(platform::RoundTiesToEven(a.Number(0))));
        break;
    case 52:
        value = Variant(platform::VarToStr(a.Value(0, Variant(QString()))));
        break;
    case 53:
        value = Variant(RMCNumberA(a.String(0)));
        break;
    case 54:
        value = Variant(RMCNumberB(a.String(0)));
        break;
    case 55:
        value = Variant(RMCNumberC(a.String(0)));
        break;
    case 56:
        value = Variant(RMCNumberD(a.String(0)));
        break;
    default:
        break;
    }
}

// Evaluates every aggregate call found in the band's memos, with the band as the current one. The
// results are discarded; the point is the entry each call makes in Aggregate. The caller must have
// set InitAggregate and AggrBand, or the calls would merely read.
void RMRegisterBandAggregateCalls(TRMReport& report, TRMBand& band)
{
    QStringList calls;
    // The splitter appends to this list by reference, so the list is declared first and outlives
    // it.
    TAggregateFunctionsSplitter splitter(calls, &report);
    for (TRMReportView* view : band.Objects.Items) {
        const auto* memo = platform::DownCast<TRMCustomMemoView>(view);
        if (memo == nullptr)
            continue;
        QStringList lines;
        for (int i = 0; i < memo->Memo()->Count(); ++i)
            lines << memo->Memo()->Strings(i);
        splitter.SplitMemo(lines);
    }
    if (calls.isEmpty())
        return;
    // Restores the previous current band on leaving, also when one of the calls raises.
    QScopedValueRollback<TRMPersistent*> current(report.CurrentBand, &band);
    for (const QString& call : calls)
        report.Parser()->Calc(Variant(call));
}

// --- splitters ----------------------------------------------------------------

const platform::TClassInfo& TRMFunctionSplitter::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMFunctionSplitter"), platform::TObject::StaticClassInfo(), {});
    return info;
}

// The splitter has a parser of its own and uses it only to cut names and argument lists out of the
// text; it never evaluates with it. splitTo is kept as a reference and must outlive the splitter.
TRMFunctionSplitter::TRMFunctionSplitter(const QStringList& matchFuncs, const TRMVariables* variables,
                                         QStringList& splitTo)
    : FMatchFuncs(matchFuncs)
    , splitTo_(splitTo)
    , variables_(variables)
    , parser_(std::make_unique<TRMParser>())
{
}

// Defined where TRMParser is a complete type, which the unique_ptr needs to delete it.
TRMFunctionSplitter::~TRMFunctionSplitter() = default;

// Appends the text of each matching call in source, recursing into brackets, variables and
// arguments. Positions count from 1, as the parser's routines expect, hence the "- 1" at each
// access to the text. Results are added to those of earlier calls.
void TRMFunctionSplitter::Split(const QString& source)
{
    const QString text = source.trimmed();
    // A text that opens with a quote is taken as a literal and not searched.
    if (text.startsWith(QLatin1Char('\'')))
        return;
    const int n = int(text.size());
    int position = 1;
    while (position <= n) {
        // The test looks at the start of the whole text, not at the current position: a text that
        // opens with a bracket is walked bracket by bracket, and anything between the brackets is
        // skipped.
        if (text.front() == QLatin1Char('[')) {
            int start = position;
            int end = 0;
            QString inner;
            RMNextBracketedExpr(text, start, end, inner);
            if (end <= start)
                return;
            // A variable is replaced by its content before the search, so an aggregate kept in a
            // variable is found where a memo mentions only the variable's name.
            if (variables_ != nullptr && variables_->IndexOf(inner) >= 0)
                inner = platform::VarToStr(variables_->GetVariable(inner));
            Split(inner);
            position = end + 1;
            continue;
        }
        const int before = position;
        const QString token = parser_->GetIdentify(text, position);
        if (position <= n && text.at(position - 1) == QLatin1Char('(')) {
            const int callStart = before;
            TRMParamArray arguments;
            parser_->GetParameters(text, position, 11, arguments);
            // Arguments are searched before the call itself is added, so a nested aggregate
            // precedes the one around it. Only the first three are searched; a fourth, such as the
            // condition of SUM, is not.
            for (int i = 0; i < 3 && size_t(i) < arguments.size(); ++i) {
                if (!arguments[size_t(i)].IsNull())
                    Split(arguments[size_t(i)].AsString());
            }
            // The call is cut from the source unchanged, from where its name was read up to the
            // position after its arguments. For "Sum(x)", start 1 and position 7 give six
            // characters.
            if (FMatchFuncs.contains(token, Qt::CaseInsensitive))
                splitTo_.append(text.mid(callStart - 1, position - callStart).trimmed());
        } else if (position <= n && QStringLiteral("\r *+-/<=>").contains(text.at(position - 1))) {
            ++position;
        } else if (token.isEmpty() || position == before) {
            // Reached when the parser makes no progress on a character that is not a known
            // operator. Leaving here keeps the loop from running forever.
            return;
        }
    }
}

const platform::TClassInfo& TAggregateFunctionsSplitter::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TAggregateFunctionsSplitter"), TRMFunctionSplitter::StaticClassInfo(), {});
    return info;
}

// Fixes the names to the five aggregates. Without a report or a dictionary there are no variables,
// and bracketed names are then searched as they stand.
TAggregateFunctionsSplitter::TAggregateFunctionsSplitter(QStringList& splitTo, const TRMReport* report)
    : TRMFunctionSplitter({QStringLiteral("AVG"), QStringLiteral("COUNT"), QStringLiteral("MAX"),
                           QStringLiteral("MIN"), QStringLiteral("SUM")},
                          report != nullptr && report->Dictionary() != nullptr ? report->Dictionary()->Variables()
                                                                               : nullptr,
                          splitTo)
{
}

// Each line is searched by itself, so an expression has to open and close its brackets on one line
// to be found.
void TAggregateFunctionsSplitter::SplitMemo(const QStringList& memo)
{
    for (const QString& line : memo) {
        int position = 1;
        const int n = int(line.size());
        while (true) {
            while (position < n && line.at(position - 1) != QLatin1Char('['))
                ++position;
            int end = 0;
            QString inner;
            int start = position;
            RMNextBracketedExpr(line, start, end, inner);
            if (end <= start || inner.isEmpty())
                break;
            // The brackets are put back because Split replaces variables only in a text that opens
            // with one.
            Split(QLatin1Char('[') + inner + QLatin1Char(']'));
            position = end + 1;
        }
    }
}

// Registers the library and subscribes to resource reloads, since its descriptions are loaded when
// it is built and would otherwise keep their old texts.
void RMRegisterStdFunctionLibraries()
{
    RMRegisterFunctionLibrary(std::make_unique<TRMStdFunctionLibrary>());
    RMResourceManager().AddReloadSubscriber(&RMRenewFunctionLibraries);
}

} // namespace zivurozuzidev
