/*
 * Gives report scripts their way into the grid, its text blocks and the grid page. Two tables pair
 * a script name with its argument count and a small handler, and the registration at the end hands
 * them to the adapter along with the classes they belong to. In a call, the handler finds its
 * target through GridOf or PageOf, unpacks the arguments, calls the model's own method and wraps
 * an object result in a variant. No state is kept here between calls; what a script changes lives
 * in the grid or the page.
 */
#include "zivurozuzidev/gridreport/model/grid_script.h"

#include "zivurozuzidev/core/model/caption_messages.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "zivurozuzidev/gridreport/model/grid_geometry.h"
#include "zivurozuzidev/gridreport/model/grid_report_page.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/adapter_windows.h"

namespace zivurozuzidev {

namespace {

using namespace adapter_members;

// Result types for the member tables. Entries that return nothing carry 0 in that place.
constexpr TVarType kInteger = platform::varInteger;
constexpr TVarType kVariant = platform::varVariant;

const QString kGridUnit = QStringLiteral("RM_Grid");
const QString kGridReportUnit = QStringLiteral("RM_GridReport");

TRMGridEx& GridOf(const Args& a)
{
    return Self<TRMGridEx>(a);
}

// An index a script gives for a column (row) of the grid.
int LineIndex(const Args& a, bool rows)
{
    // Index 0, the title strip, is accepted; the count itself is not. With 5 columns, 0 to 4 pass,
    // while -1 and 5 raise the error before any size is read or changed.
    const int index = Int(a, 0);
    const TRMGridEx& grid = GridOf(a);
    if (index < 0 || index >= (rows ? grid.RowCount() : grid.ColCount()))
        throw ERMInvalidGridOperation(RMGridIndexOutOfRangeText());
    return index;
}

void ReadCell(Variant& r, Args& a)
{
    // The column comes first and the row second, the order in which the grid's own code calls
    // Cells.
    r = ZsObjectToVariant(GridOf(a).Cells(Int(a, 0), Int(a, 1)));
}

// Cells cannot be replaced: writing one is accepted and changes nothing.
void IgnoreCell(const Variant&, Args& a)
{
    (void)GridOf(a);
}

std::vector<Member> GridMembers()
{
    // Each entry gives kind, name, argument count, one type per argument, result type, reader and
    // writer; the count must match the arguments the handler takes. The entries with an empty name
    // share the handlers of Cells, so both forms behave alike. Methods are entered as Kind::Get,
    // and those without a result leave the result variant untouched.
    return {
        {Kind::IGet, "Cells", 2, {0, 0}, kVariant, &ReadCell, {}},
        {Kind::ISet, "Cells", 2, {0, 0}, 0, {}, &IgnoreCell},
        {Kind::DGet, "", 2, {0, 0}, kVariant, &ReadCell, {}},
        {Kind::DSet, "", 2, {0, 0}, 0, {}, &IgnoreCell},
        {Kind::IGet, "ColWidths", 1, {0}, kInteger,
         [](Variant& r, Args& a) { r = Variant(GridOf(a).ColWidths(LineIndex(a, false))); }, {}},
        {Kind::ISet, "ColWidths", 1, {0}, 0, {},
         [](const Variant& v, Args& a) { GridOf(a).SetColWidths(LineIndex(a, false), v.AsInteger()); }},
        {Kind::IGet, "RowHeights", 1, {0}, kInteger,
         [](Variant& r, Args& a) { r = Variant(GridOf(a).RowHeights(LineIndex(a, true))); }, {}},
        {Kind::ISet, "RowHeights", 1, {0}, 0, {},
         [](const Variant& v, Args& a) { GridOf(a).SetRowHeights(LineIndex(a, true), v.AsInteger()); }},
        {Kind::Get, "CreateViewsName", 0, {}, 0, [](Variant&, Args& a) { GridOf(a).CreateViewsName(); }, {}},
        {Kind::Get, "GetCellInfo", 2, {0, 0}, kVariant,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(GridOf(a).GetCellInfo(Int(a, 0), Int(a, 1))); }, {}},
        {Kind::Get, "MergeCell", 4, {0, 0, 0, 0}, 0,
         [](Variant&, Args& a) { GridOf(a).MergeCell(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)); }, {}},
        {Kind::Get, "SplitCell", 4, {0, 0, 0, 0}, 0,
         [](Variant&, Args& a) { GridOf(a).SplitCell(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)); }, {}},
        {Kind::Get, "GetCellRect", 1, {0}, kVariant,
         [](Variant& r, Args& a) {
             const TRMGridEx& grid = GridOf(a);
             const auto& cell = Cast<TRMCellInfo>(a.Values[0]);
             // The draw info is taken from the grid on each call and not kept, so sizes a script
             // has just changed are not answered from an older copy.
             r = ZsRectToVariant(RMGridCellRect(grid, RMGridDrawInfo(grid), cell));
         },
         {}},
        {Kind::Get, "InsertColumn", 2, {0, 0}, 0,
         [](Variant&, Args& a) { GridOf(a).InsertColumn(Int(a, 0), Bool(a.Values[1])); }, {}},
        {Kind::Get, "InsertRow", 2, {0, 0}, 0,
         [](Variant&, Args& a) { GridOf(a).InsertRow(Int(a, 0), Bool(a.Values[1])); }, {}},
        {Kind::Get, "DeleteColumn", 2, {0, 0}, 0,
         [](Variant&, Args& a) { GridOf(a).DeleteColumn(Int(a, 0), Bool(a.Values[1])); }, {}},
        {Kind::Get, "DeleteRow", 2, {0, 0}, 0,
         [](Variant&, Args& a) { GridOf(a).DeleteRow(Int(a, 0), Bool(a.Values[1])); }, {}},
    };
}

TRMGridReportPage& PageOf(const Args& a)
{
    return Self<TRMGridReportPage>(a);
}

std::vector<Member> PageMembers()
{
    return {
        {Kind::IGet, "RowBandViews", 1, {0}, kVariant,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(PageOf(a).GetRowBandView(Int(a, 0))); }, {}},
        {Kind::ISet, "RowBandViews", 1, {0}, 0, {},
         [](const Variant& v, Args& a) {
             // Cast gives a reference and cannot stand for "no band", so an empty object is tested
             // first and passed on as a null pointer, the value for a row without a band.
             TRMView* band = ZsVariantToObject(v) != nullptr ? &Cast<TRMView>(v) : nullptr;
             PageOf(a).SetRowBandView(Int(a, 0), band);
         }},
        {Kind::Get, "PageHeaderMsg", 0, {}, kVariant,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(PageOf(a).PageHeaderMsg()); }, {}},
        {Kind::Get, "PageFooterMsg", 0, {}, kVariant,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(PageOf(a).PageFooterMsg()); }, {}},
        {Kind::Get, "PageCaptionMsg", 0, {}, kVariant,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(PageOf(a).PageCaptionMsg()); }, {}},
    };
}

} // namespace

// Finding TRMGridEx stands for the whole registration: nothing below runs then, so an adapter that
// got that class from elsewhere would go without the page class and the member tables. The name is
// compared with regard to letter case.
void RMRegisterGridScriptNames(TZsInterpreterAdapter& adapter)
{
    // Once per adapter: start-up may run again after a shut-down.
    for (int i = 0; i < adapter.ClassList().Count(); ++i)
        if (adapter.ClassList().Items(i)->Identifier == QLatin1String("TRMGridEx"))
            return;
    adapter.AddExtUnit(kGridUnit);
    adapter.AddClass(kGridUnit, TRMGridEx::StaticClassInfo(), QStringLiteral("TRMGridEx"));
    // The two text block classes are added without a member table, as is TRMGridReport below.
    adapter.AddClass(kGridUnit, TRMBandMsg::StaticClassInfo(), QStringLiteral("TRMBandMsg"));
    adapter.AddClass(kGridUnit, TRMPageCaptionMsg::StaticClassInfo(), QStringLiteral("TRMPageCaptionMsg"));
    RegisterAll(adapter, TRMGridEx::StaticClassInfo(), GridMembers());
    adapter.AddExtUnit(kGridReportUnit);
    adapter.AddClass(kGridReportUnit, TRMGridReportPage::StaticClassInfo(), QStringLiteral("TRMGridReportPage"));
    RegisterAll(adapter, TRMGridReportPage::StaticClassInfo(), PageMembers());
    adapter.AddClass(kGridReportUnit, TRMGridReport::StaticClassInfo(), QStringLiteral("TRMGridReport"));
}

} // namespace zivurozuzidev
