// The cross-tab for report scripts and its start-up: the classes, the cell
// functions as an enumeration, the matrix operations scripts call, the
// palette entries and the parameter lists the designer writes for a new
// handler of the cross-tab's events.
#include "platform/runtime/messages.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/objects/cross_view.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;
using platform::Variant;

namespace {

// Lets report scripts drive the cross-tab and makes it known to the rest of the program. The
// constructor declares the cross-tab's classes and members to one script; the script then calls
// back into three handlers, which choose the action by the member's upper-case name and pass it on
// to the view. Start-up raises a shared flag, enrols the module, registers the classes and stores
// the event parameter lists in the resources, and shutdown lowers the flag and withdraws the two
// views. A scriptable member lives in two places, its declaration and its handler branch, and the
// two must agree.
class TfrxCrossModule : public TfsRTTIModule {
public:
    explicit TfrxCrossModule(TfsScript* script) : TfsRTTIModule(script)
    {
        const auto [call, read, write] =
            fsModuleHandlers(this, &TfrxCrossModule::CallMethod, &TfrxCrossModule::GetProp, &TfrxCrossModule::SetProp);
        script->AddEnum(QStringLiteral("TfrxCrossFunction"), QStringLiteral("cfNone, cfSum, cfMin, cfMax, cfAvg, cfCount"));
        // The members are declared once, on the common base; the two concrete views below name it
        // as their ancestor.
        TfsClassVariable* c = script->AddClass(TfrxCustomCrossView::StaticClassInfo(), QStringLiteral("TfrxView"));
        if (c != nullptr) {
            // Each name here needs a branch in CallMethod spelled in capitals; without one a call
            // falls through and yields 0 with no error.
            for (const char* syntax : {"procedure AddValue(Rows, Columns, Cells: array)", "procedure BeginMatrix",
                                       "function ColCount: Integer", "function RowCount: Integer",
                                       "function IsGrandTotalColumn(Index: Integer): Boolean",
                                       "function IsGrandTotalRow(Index: Integer): Boolean",
                                       "function IsTotalColumn(Index: Integer): Boolean",
                                       "function IsTotalRow(Index: Integer): Boolean"})
                c->AddMethod(QLatin1String(syntax), call);
            c->AddProperty(QStringLiteral("ClearBeforePrint"), QStringLiteral("Boolean"), read, write);
            // An indexed property goes through the method handler, not the property ones, because
            // it carries an index: CallMethod sees it as CELLFUNCTIONS.GET or CELLFUNCTIONS.SET.
            c->AddIndexProperty(QStringLiteral("CellFunctions"), QStringLiteral("Integer"),
                                QStringLiteral("TfrxCrossFunction"), call);
        }
        script->AddClass(TfrxCrossView::StaticClassInfo(), QStringLiteral("TfrxCustomCrossView"));
        script->AddClass(TfrxDBCrossView::StaticClassInfo(), QStringLiteral("TfrxCustomCrossView"));
    }

private:
    // A script array's elements from 0 to its high bound; a single value
    // stands for an array of one.
    static std::vector<Variant> Elements(const Variant& value)
    {
        if (!value.IsArray())
            return {value};
        std::vector<Variant> out;
        const int high = platform::VarArrayHighBound(value, 1);
        // Counting starts at the array's own low bound, so an array from 1 to 3 gives three
        // elements at positions 0 to 2. When the high bound is below the low one the loop never
        // runs and the list is empty.
        for (int i = platform::VarArrayLowBound(value, 1); i <= high; ++i)
            out.push_back(platform::VarArrayGet(value, {i}));
        return out;
    }

    Variant CallMethod(TObject* instance, const TClassInfo*, const QString& name, TfsMethodHelper* caller)
    {
        auto& cross = fsSelf<TfrxCustomCrossView>(instance, name);
        const auto is = [&name](const char* method) { return name == QLatin1String(method); };
        // Each argument may be an array or a single value: AddValue('A', 2020, 5) reaches the view
        // as three lists of one element each.
        if (is("ADDVALUE"))
            cross.AddValue(Elements(caller->Params(0)), Elements(caller->Params(1)), Elements(caller->Params(2)));
        else if (is("BEGINMATRIX"))
            cross.BeginMatrix();
        else if (is("COLCOUNT"))
            return Variant(cross.ColCount());
        else if (is("ROWCOUNT"))
            return Variant(cross.RowCount());
        else if (is("ISGRANDTOTALCOLUMN"))
            return Variant(cross.IsGrandTotalColumn(caller->Params(0).AsInteger()));
        else if (is("ISGRANDTOTALROW"))
            return Variant(cross.IsGrandTotalRow(caller->Params(0).AsInteger()));
        else if (is("ISTOTALCOLUMN"))
            return Variant(cross.IsTotalColumn(caller->Params(0).AsInteger()));
        else if (is("ISTOTALROW"))
            return Variant(cross.IsTotalRow(caller->Params(0).AsInteger()));
        else if (is("CELLFUNCTIONS.GET"))
            return Variant(int(cross.GetCellFunctions(caller->Params(0).AsInteger())));
        else if (is("CELLFUNCTIONS.SET")) {
            // Parameter 0 is the index in the brackets and parameter 1 the value being assigned.
            const int value = caller->Params(1).AsInteger();
            // The count is cfCount + 1 because cfCount is itself a valid choice. The check comes
            // before the cast, while the script's number is still a plain integer.
            platform::CheckListIndex(value, cfCount + 1);
            cross.SetCellFunctions(caller->Params(0).AsInteger(), TfrxCrossFunction(value));
        }
        // Procedures and the property setter end here as well, so 0 stands for having no result.
        return Variant(0);
    }

    Variant GetProp(TObject* instance, const TClassInfo*, const QString& name)
    {
        if (name == QLatin1String("CLEARBEFOREPRINT"))
            return Variant(fsSelf<TfrxCustomCrossView>(instance, name).ClearBeforePrint());
        return Variant(0);
    }

    // A name other than the one tested is ignored, just as GetProp answers 0 for it.
    void SetProp(TObject* instance, const TClassInfo*, const QString& name, const Variant& value)
    {
        if (name == QLatin1String("CLEARBEFOREPRINT"))
            fsSelf<TfrxCustomCrossView>(instance, name).SetClearBeforePrint(value.AsBoolean());
    }
};

// Returns a reference to the one flag that start-up and shutdown share. As a local static it is
// initialised on the first call, whatever order other statics are set up in.
bool& Enrolled()
{
    static bool enrolled = false;
    return enrolled;
}

// The parameter lists of a new handler of each event type, one line per
// script language.
struct TEventText {
    const char* type;
    // A row with fewer than four strings leaves null pointers here, which turn into blank lines in
    // the joined text.
    const char* lines[4];
};

// Every string is a language name, an equals sign and the parameter list. A parameter the handler
// may change is marked in each language's own way: var, &, byref.
const TEventText kEventTexts[] = {
    {"TfrxPrintCellEvent",
     {"PascalScript=(Memo: TfrxMemoView; RowIndex, ColumnIndex, CellIndex: Integer; RowValues, ColumnValues, Value: "
      "Variant);",
      "C++Script=(TfrxMemoView Memo, int RowIndex, int ColumnIndex, int CellIndex, variant RowValues, variant "
      "ColumnValues, variant Value)",
      "BasicScript=(Memo, RowIndex, ColumnIndex, CellIndex, RowValues, ColumnValues, Value)",
      "JScript=(Memo, RowIndex, ColumnIndex, CellIndex, RowValues, ColumnValues, Value)"}},
    {"TfrxPrintHeaderEvent",
     {"PascalScript=(Memo: TfrxMemoView; HeaderIndexes, HeaderValues, Value: Variant);",
      "C++Script=(TfrxMemoView Memo, variant HeaderIndexes, variant HeaderValues, variant Value)",
      "BasicScript=(Memo, HeaderIndexes, HeaderValues, Value)", "JScript=(Memo, HeaderIndexes, HeaderValues, Value)"}},
    {"TfrxCalcWidthEvent",
     {"PascalScript=(ColumnIndex: Integer; ColumnValues: Variant; var Width: Extended);",
      "C++Script=(int ColumnIndex, variant ColumnValues, float &Width)",
      "BasicScript=(ColumnIndex, ColumnValues, byref Width)", "JScript=(ColumnIndex, ColumnValues, &Width)"}},
    {"TfrxCalcHeightEvent",
     {"PascalScript=(RowIndex: Integer; RowValues: Variant; var Height: Extended);",
      "C++Script=(int RowIndex, variant RowValues, float &Height)", "BasicScript=(RowIndex, RowValues, byref Height)",
      "JScript=(RowIndex, RowValues, &Height)"}},
};

} // namespace

void frxCrossStartup()
{
    // Raised first, because the enrolment on the next line is handed this flag.
    Enrolled() = true;
    fsEnrollObjectModule<TfrxCrossModule>(Enrolled());
    platform::RegisterClass(TfrxCrossObject::StaticClassInfo());
    frxObjectCollection().RegisterObject1(&TfrxCrossView::StaticClassInfo(), nullptr, QString(), QString(), 0, 42,
                                          ctReport | ctDMP);
    frxObjectCollection().RegisterObject1(&TfrxDBCrossView::StaticClassInfo(), nullptr, QString(), QString(), 0, 49,
                                          ctReport | ctDMP);
    for (const TEventText& text : kEventTexts) {
        QStringList lines;
        for (const char* line : text.lines)
            lines << QLatin1String(line);
        // The event type's name is the resource key. Four lines are joined by three line breaks,
        // with none after the last.
        frxResources().Add(QLatin1String(text.type), lines.join(QStringLiteral("\r\n")));
    }
}

void frxCrossShutdown()
{
    Enrolled() = false;
    // These are the same two class descriptions that start-up registered; a view added there needs
    // its own line here.
    frxObjectCollection().Unregister(&TfrxCrossView::StaticClassInfo());
    frxObjectCollection().Unregister(&TfrxDBCrossView::StaticClassInfo());
}

} // namespace vizadivive
