/*
 * Teaches a script interpreter adapter about the report model: which constants, classes,
 * properties, methods, functions and event handlers a script may name, and what runs for each.
 * Most members sit in tables of name, argument count, result type and a lambda;
 * ZsRegisterRMClassAdapter hands those tables to the adapter class by class and adds a few single
 * members itself. When a script uses a member, its lambda takes the target object from the Args,
 * converts the arguments and calls the C++ object, with the result going back as a Variant. Calls
 * that lack a page, dataset or form they depend on end in an exception naming the member. The
 * TRMReportPageEvent methods work the other way round, passing report events to script procedures
 * and tidying the arguments those leave behind.
 */
#include "zivurozuzidev/core/scripting/script_model_bindings.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/forms.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/data_references.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dialog_components.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/script/adapter_members.h"
#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <cmath>

namespace zivurozuzidev {

using platform::TClassInfo;

namespace {

using namespace adapter_members;

// Script unit names that constants, classes and functions are filed under. Scripts see this
// spelling, so changing one changes what a script has to name.
const QString kUnit = QStringLiteral("RM_Class");
const QString kDataSetUnit = QStringLiteral("RM_DataSet");
const QString kCommonUnit = QStringLiteral("RM_Common");

// Short names for the result types in the member tables. An entry with 0 in that place declares no
// type: procedures do so, and so do some members that return a value, such as FieldValue and
// CreateObject.
constexpr TVarType kInteger = platform::varInteger;
constexpr TVarType kDouble = platform::varDouble;
constexpr TVarType kBoolean = platform::varBoolean;
constexpr TVarType kVariant = platform::varVariant;
constexpr TVarType kByRef = platform::varByRef;

// A member that needs what only a running build has, or that was given
// something it cannot act on.
[[noreturn]] void Refuse(const char* member, const QString& why)
{
    // Joins member and reason with a full-width colon. Since this never returns, callers can use
    // the pointer they have just tested without an else branch.
    throw platform::EInvalidOperation(QString::fromLatin1(member) + QStringLiteral("：") + why);
}

// --- views

// A dialog control's window control follows its object while the dialog
// shows.
void MoveControl(TRMView& view)
{
    // The cast gives null for a view that is no dialog control, so the setters shared by all views
    // can call this without asking what they hold.
    auto* dialogControl = dynamic_cast<TRMDialogControl*>(&view);
    platform::TControl* control = dialogControl != nullptr ? dialogControl->Control() : nullptr;
    // Covers both a view of another kind and a dialog control that has no window control at the
    // moment; the object's own values are already stored by then.
    if (control == nullptr)
        return;
    // Position and size are read back from the view rather than taken from the script's value, so
    // the control gets what the setter really stored.
    control->SetLeft(view.spLeft());
    control->SetTop(view.spTop());
    control->SetWidth(view.spWidth());
    control->SetHeight(view.spHeight());
}

// Centimetres from thousandths of a millimetre and back.
double Centimetres(qint32 thousandths)
{
    // One centimetre is 10000 thousandths of a millimetre, so 25400 gives 2.54. The divisor is a
    // double to keep the fraction: 15000 gives 1.5, where integer division would give 1.
    return thousandths / 10000.0;
}

// Inverse of Centimetres, used when a script assigns a cm property: 2.54 becomes 25400.
qint32 Thousandths(const Variant& centimetres)
{
    // Rounds to the nearest whole unit, because the product of a decimal fraction can land just
    // beside the integer and the cast below would cut it down by one.
    const double value = std::round(centimetres.AsDouble() * 10000.0);
    // Written as a negated "fits" test so that NaN, for which each comparison is false, is refused
    // together with values that are too large. Limits are symmetric: 2147483647 and -2147483647
    // pass, anything further out raises.
    if (!(std::abs(value) <= 2147483647.0))
        throw platform::ERangeError(QStringLiteral("Range check error"));
    // The range test has to come first, as converting a double that does not fit into qint32 is
    // undefined behaviour.
    return qint32(value);
}

// Makes the getter and setter entries of one integer property. The accessors are template
// arguments, so the lambdas need no captures and each property gets its own pair at compile time.
template <int (TRMView::*Read)() const, void (TRMView::*Write)(int)>
std::vector<Member> PixelMember(const char* name)
{
    return {
        {Kind::Get, name, 0, {}, kInteger, [](Variant& r, Args& a) { r = Variant((Self<TRMView>(a).*Read)()); }, {}},
        {Kind::Set, name, 0, {}, 0, {},
         [](const Variant& v, Args& a) {
             // Held as a reference because the same view is needed twice, for the write and for
             // the control that follows it.
             TRMView& view = Self<TRMView>(a);
             (view.*Write)(v.AsInteger());
             // Has to follow the write, since MoveControl copies the view's current bounds.
             MoveControl(view);
         }},
    };
}

// Same pair as PixelMember for a property kept in thousandths of a millimetre but shown to scripts
// as a double in centimetres. Reading goes through Centimetres and writing through Thousandths, so
// a value out of range raises before the view is touched.
template <qint32 (TRMView::*Read)() const, void (TRMView::*Write)(qint32)>
std::vector<Member> CentimetreMember(const char* name)
{
    return {
        {Kind::Get, name, 0, {}, kDouble,
         [](Variant& r, Args& a) { r = Variant(Centimetres((Self<TRMView>(a).*Read)())); }, {}},
        {Kind::Set, name, 0, {}, 0, {},
         [](const Variant& v, Args& a) {
             TRMView& view = Self<TRMView>(a);
             (view.*Write)(Thousandths(v));
             MoveControl(view);
         }},
    };
}

// Collects the bounds properties every view has: eight names with a getter and a setter each,
// sixteen entries in all. The list is built anew on each call, unlike the static tables below.
std::vector<Member> ViewMembers()
{
    std::vector<Member> members;
    // Script names beginning with cm are tied to accessors beginning with nm, because the unit
    // changes on the way. A new bounds property needs one more line here and nothing in the
    // registration.
    for (std::vector<Member> member :
         {PixelMember<&TRMView::spLeft, &TRMView::SetspLeft>("spLeft"),
          PixelMember<&TRMView::spTop, &TRMView::SetspTop>("spTop"),
          PixelMember<&TRMView::spWidth, &TRMView::SetspWidth>("spWidth"),
          PixelMember<&TRMView::spHeight, &TRMView::SetspHeight>("spHeight"),
          CentimetreMember<&TRMView::nmLeft, &TRMView::SetnmLeft>("cmLeft"),
          CentimetreMember<&TRMView::nmTop, &TRMView::SetnmTop>("cmTop"),
          CentimetreMember<&TRMView::nmWidth, &TRMView::SetnmWidth>("cmWidth"),
          CentimetreMember<&TRMView::nmHeight, &TRMView::SetnmHeight>("cmHeight")})
        members.insert(members.end(), member.begin(), member.end());
    return members;
}

// --- the report

TRMReport& ReportOf(const Args& a)
{
    // Shortens the cast for the report entries; the target object is the report the script called
    // the member on.
    return Self<TRMReport>(a);
}

// The table is a function-local static, built on the first call and kept, so the returned
// reference stays valid after registration. The other tables returned by reference work the same
// way.
const std::vector<Member>& ReportMembers()
{
    static const std::vector<Member> members = {
        {Kind::Get, "AddAnchor", 1, {0}, 0,
         [](Variant&, Args& a) {
             TRMReport& report = ReportOf(a);
             // An anchor can be added only while the report has a current page. GetAnchorPage has
             // no such condition and may be asked at other times.
             if (report.CurrentPage == nullptr)
                 Refuse("TRMReport.AddAnchor", QStringLiteral("报表没有在生成"));
             report.AddAnchor(Text(a, 0));
         },
         {}},
        {Kind::Get, "GetAnchorPage", 1, {0}, kInteger,
         [](Variant& r, Args& a) { r = Variant(ReportOf(a).GetAnchorPage(Text(a, 0))); }, {}},
    };
    return members;
}

// --- bands

TRMDataset& BandDataset(const Args& a, const char* member)
{
    // Fetches the dataset behind a band or refuses; the member name serves only for the error
    // text. It returns a reference, so the band entries can call on it directly.
    TRMDataset* dataset = Self<TRMBand>(a).DataSet();
    if (dataset == nullptr)
        Refuse(member, QStringLiteral("数据带没有数据集"));
    return *dataset;
}

// Next, Prior and First move the dataset the band is bound to, not a cursor of the band's own, so
// whatever else reads that dataset sees the new record too.
const std::vector<Member>& BandMembers()
{
    static const std::vector<Member> members = {
        {Kind::Get, "Next", 0, {}, 0, [](Variant&, Args& a) { BandDataset(a, "TRMBand.Next").Next(); }, {}},
        {Kind::Get, "Prior", 0, {}, 0, [](Variant&, Args& a) { BandDataset(a, "TRMBand.Prior").Prior(); }, {}},
        {Kind::Get, "First", 0, {}, 0, [](Variant&, Args& a) { BandDataset(a, "TRMBand.First").First(); }, {}},
        {Kind::IGet, "Objects", 1, {0}, 0,
         [](Variant& r, Args& a) {
             // The list is taken by reference and read afresh on each access, so indexes follow
             // the band's current contents.
             const std::vector<TRMReportView*>& items = Self<TRMBand>(a).Objects.Items;
             const int index = Int(a, 0);
             // The index counts from 0. The negative test comes first, as -1 cast to size_t would
             // become a huge number; with three objects 0 to 2 pass, while -1 and 3 raise the list
             // error.
             if (index < 0 || size_t(index) >= items.size())
                 throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
             r = ZsObjectToVariant(items[size_t(index)]);
         },
         {}},
    };
    return members;
}

// --- pictures

// The dataset and field a name stands for: a dictionary variable or field
// name the dictionary resolves, else a field reference.
bool BlobField(TRMReport* report, const QString& name, TRMDataset*& dataset, QString& field)
{
    // Without a report there is neither a dictionary nor a current dataset to look in.
    if (report == nullptr)
        return false;
    // The dictionary is asked first, so a name it knows wins over a field reference of the same
    // spelling.
    if (report->Dictionary()->VariableField(name, dataset, field))
        return true;
    // Puts the report's current dataset in as the starting value, so it stays in force if
    // resolving the name does not replace it.
    dataset = report->CurrentDataset;
    RMResolveDatasetAndField(report, name, dataset, field);
    // A hit needs both parts; a dataset without a field name, or the reverse, counts as not found.
    return dataset != nullptr && !field.isEmpty();
}

const std::vector<Member>& PictureMembers()
{
    static const std::vector<Member> members = {
        {Kind::Get, "LoadFromFile", 1, {0}, 0,
         [](Variant&, Args& a) {
             platform::TPicture& picture = *Self<TRMPictureView>(a).Picture();
             const QString path = ZsExistingScriptFile(Text(a, 0));
             // An empty path clears the picture by setting a null graphic instead of trying to
             // load.
             if (path.isEmpty())
                 picture.SetGraphic(std::unique_ptr<platform::TGraphic>());
             else
                 picture.LoadFromFile(path);
         },
         {}},
        {Kind::Get, "Assign", 1, {0}, 0,
         [](Variant&, Args& a) {
             // The argument must be a script object that converts to TPersistent; what can really
             // be copied is decided by the picture's Assign.
             Self<TRMPictureView>(a).Picture()->Assign(&Cast<platform::TPersistent>(a.Values[0]));
         },
         {}},
        {Kind::Get, "AssignBlobFieldName", 1, {0}, 0,
         [](Variant&, Args& a) {
             // Loads a blob through the view's own loader by lending it another dataset and field
             // for the length of the call. The picture changes, while the view's data binding is
             // the same afterwards.
             TRMPictureView& view = Self<TRMPictureView>(a);
             TRMDataset* dataset = nullptr;
             QString field;
             // A name that resolves to nothing ends the call quietly, with picture and binding
             // untouched.
             if (!BlobField(view.ParentReport(), Text(a, 0), dataset, field))
                 return;
             // The binding is saved by value before anything is changed, ready for the guard
             // below.
             TRMDataset* const ownDataset = view.DataSet();
             const QString ownField = view.DataFieldName();
             // Set up before the first change, so the binding also comes back when a setter or the
             // load throws. It captures the saved values by reference, which works because it is
             // declared after them and so destroyed before them.
             const platform::TScopeExit restore([&] {
                 view.SetDataSet(ownDataset);
                 view.SetDataFieldName(ownField);
             });
             // Both halves of the binding must be in place before LoadBlobData, which is given no
             // arguments and has to work from the view.
             view.SetDataSet(dataset);
             view.SetDataFieldName(field);
             view.LoadBlobData();
         },
         {}},
    };
    return members;
}

// --- pages

const std::vector<Member>& CustomPageMembers()
{
    static const std::vector<Member> members = {
        {Kind::Get, "FindObject", 1, {0}, kByRef,
         [](Variant& r, Args& a) { r = ZsObjectToVariant(Self<TRMCustomPage>(a).FindObject(Text(a, 0))); }, {}},
        {Kind::Get, "CreateObject", 2, {0, 0}, 0,
         [](Variant& r, Args& a) {
             TRMCustomPage& page = Self<TRMCustomPage>(a);
             const QString typeName = Text(a, 0);
             // The new view is held by a unique_ptr until the type name has proved good, so an
             // unknown type is refused with the page unchanged.
             std::unique_ptr<TRMView> made = RMCreateObjectByTypeName(typeName);
             if (!made)
                 Refuse("TRMCustomPage.CreateObject", QStringLiteral("没有名为“%1”的对象类型").arg(typeName));
             // Cleared before the view joins the page, because the name is settled explicitly
             // further down.
             made->NeedCreateName = false;
             // From here no smart pointer owns the view; the raw pointer goes straight on to
             // SetParentPage.
             TRMView* view = made.release();
             view->SetParentPage(&page);
             const QString name = Text(a, 1);
             // An empty name asks for a generated one, made against the page's report; any other
             // text is used as given.
             if (name.isEmpty())
                 view->CreateName(page.ParentReport());
             else
                 view->SetName(name);
             // The script gets the name, not the object, read back from the view so that a
             // generated name is reported too. Passing it to FindObject yields the object.
             r = TextResult(view->Name());
         },
         {}},
    };
    return members;
}

// Reads a page property by the name GetPropValue knows, with the page as both the receiver and the
// object asked about. The value starts empty and is returned as GetPropValue leaves it.
Variant PageProp(TRMReportPage& page, const char* name)
{
    Variant value;
    page.GetPropValue(&page, QString::fromLatin1(name), {}, value);
    return value;
}

const std::vector<Member>& ReportPageMembers()
{
    static const std::vector<Member> members = {
        {Kind::Get, "LoadFromFile", 1, {0}, 0,
         [](Variant&, Args& a) {
             TRMReportPage& page = Self<TRMReportPage>(a);
             platform::TPicture& picture = page.BackPicture();
             const QString path = ZsExistingScriptFile(Text(a, 0));
             // With no file the background is cleared and the call ends here, as the size steps
             // below need a loaded picture.
             if (path.isEmpty()) {
                 picture.SetGraphic(std::unique_ptr<platform::TGraphic>());
                 return;
             }
             picture.LoadFromFile(path);
             // 96 is the fallback for both axes when there is no graphic to ask for its
             // resolution.
             int dpiX = 96;
             int dpiY = 96;
             if (picture.Graphic() != nullptr)
                 RMGetBitmapDPI(*picture.Graphic(), dpiX, dpiY);
             // Turns the pixel size into a size at 96 dots per inch: 600 pixels at 300 dpi become
             // 600 * 96 / 300 = 192. The lower limit of 1 keeps a resolution of 0 from dividing by
             // zero.
             page.bkPictureWidth = int(std::lround(picture.Width() * 96.0 / std::max(dpiX, 1)));
             // Worked out from its own resolution, so an image with different horizontal and
             // vertical dpi keeps its proportions.
             page.bkPictureHeight = int(std::lround(picture.Height() * 96.0 / std::max(dpiY, 1)));
         },
         {}},
        {Kind::Get, "ChangePaper", 5, {0, 0, 0, 0, 0}, 0,
         [](Variant&, Args& a) {
             // The fifth argument picks the orientation: 0 is portrait and any other number
             // landscape, which agrees with the script constants rmpoPortrait (0) and
             // rmpoLandscape (1).
             Self<TRMReportPage>(a).ChangePaper(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3),
                                                TRMPrinterOrientation(Int(a, 4) != 0 ? rmpoLandscape : rmpoPortrait));
         },
         {}},
        {Kind::Get, "CurrPageNo", 0, {}, 0,
         [](Variant& r, Args& a) { r = PageProp(Self<TRMReportPage>(a), "CURPAGENO"); }, {}},
        {Kind::Get, "TotalPages", 0, {}, 0,
         [](Variant& r, Args& a) { r = PageProp(Self<TRMReportPage>(a), "TOTALPAGES"); }, {}},
    };
    return members;
}

// --- datasets

const std::vector<Member>& DatasetMembers()
{
    // Plain forwarding to the dataset. The target is the dataset itself, so the check for a
    // missing one that the band entries make has no place here.
    static const std::vector<Member> members = {
        {Kind::Get, "Next", 0, {}, 0, [](Variant&, Args& a) { Self<TRMDataset>(a).Next(); }, {}},
        {Kind::Get, "Prior", 0, {}, 0, [](Variant&, Args& a) { Self<TRMDataset>(a).Prior(); }, {}},
        {Kind::Get, "First", 0, {}, 0, [](Variant&, Args& a) { Self<TRMDataset>(a).First(); }, {}},
        {Kind::Get, "Last", 0, {}, 0, [](Variant&, Args& a) { Self<TRMDataset>(a).Last(); }, {}},
        {Kind::Get, "Eof", 0, {}, kBoolean, [](Variant& r, Args& a) { r = Variant(Self<TRMDataset>(a).Eof()); }, {}},
        {Kind::Get, "Active", 0, {}, kBoolean, [](Variant& r, Args& a) { r = Variant(Self<TRMDataset>(a).Active()); },
         {}},
        {Kind::Get, "RecordNo", 0, {}, kInteger,
         [](Variant& r, Args& a) { r = Variant(Self<TRMDataset>(a).RecordNo()); }, {}},
        {Kind::Get, "FieldValue", 1, {0}, 0,
         [](Variant& r, Args& a) { r = Self<TRMDataset>(a).GetFieldValue(Text(a, 0)); }, {}},
        {Kind::Get, "IsBlobField", 1, {0}, kBoolean,
         [](Variant& r, Args& a) { r = Variant(Self<TRMDataset>(a).IsBlobField(Text(a, 0))); }, {}},
        {Kind::Get, "FieldIsNull", 1, {0}, kBoolean,
         [](Variant& r, Args& a) { r = Variant(Self<TRMDataset>(a).FieldIsNull(Text(a, 0))); }, {}},
    };
    return members;
}

// --- constants

const Constant kColours[] = {
    {"clWhite", 0xFFFFFF},
    {"clBlack", 0},
    {"clMaroon", 0x80},
    {"clGreen", 0x8000},
    {"clOlive", 0x8080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF},
    {"clLime", 0xFF00},
    {"clYellow", 0xFFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clTransparent", 0x1FFFFFFF},
};

// The system colours, FF000000 plus their index.
const char* const kSystemColours[] = {
    "clScrollBar",     "clBackground",   "clActiveCaption", "clInactiveCaption", "clMenu",
    "clWindow",        "clWindowFrame",  "clMenuText",      "clWindowText",      "clCaptionText",
    "clActiveBorder",  "clInactiveBorder", "clAppWorkSpace", "clHighlight",      "clHighlightText",
    "clBtnFace",       "clBtnShadow",    "clGrayText",      "clBtnText",         "clInactiveCaptionText",
    "clBtnHighlight",  "cl3DDkShadow",   "cl3DLight",       "clInfoText",        "clInfoBk",
};

// The numbers have gaps (1 is followed by 4, 6 by 100), so new entries need their explicit value.
// clNone has the same value as clTransparent in the colour table.
const Constant kKinds[] = {
    {"clNone", 0x1FFFFFFF}, {"rmgtMemo", 0}, {"rmgtPicture", 1}, {"rmgtCalcMemo", 4},
    {"rmgtBand", 5},        {"rmgtShape", 6}, {"rmgtAddIn", 100},
};

// Several enumerations in one flat list, which is why numbers repeat. Scripts hand these over as
// plain integers, so each must equal the value the C++ side tests for. Rows are not always in
// numeric order: rmvBottom is 2 and rmvCenter, below it, is 1.
const Constant kEnumerations[] = {
    {"rmpoPortrait", 0},
    {"rmpoLandscape", 1},
    {"rmvTop", 0},
    {"rmvBottom", 2},
    {"rmvCenter", 1},
    {"rmhLeft", 0},
    {"rmhCenter", 1},
    {"rmhRight", 2},
    {"rmhTop", 3},
    // The text styles' name of the same alignment.
    {"rmhEuqal", 3},
    {"rmdmDesigning", 0},
    {"rmdmPrinting", 1},
    {"rmdmPreviewing", 2},
    {"rmdmAll", 0},
    {"rmdmAfterCalcHeight", 1},
    {"rmdmPart", 2},
    {"rmppAll", 0},
    {"rmppOdd", 1},
    {"rmppEven", 2},
    {"rmcdTopBottomLeftRight", 0},
    {"rmcdLeftRightTopBottom", 1},
    {"rmdcSum", 0},
    {"rmdcCount", 1},
    {"rmdcAvg", 2},
    {"rmdcMax", 3},
    {"rmdcMin", 4},
    {"rmdcUser", 5},
    {"rmrtNone", 0},
    {"rmrt90", 1},
    {"rmrt180", 2},
    {"rmrt270", 3},
    {"rmrt360", 4},
    {"rmstNone", 0},
    {"rmstByWidth", 1},
    {"rmstByHeight", 2},
    {"rmReportPerReport", 0},
    {"rmPagePerPage", 1},
    {"rmbaNone", 0},
    {"rmbaLeft", 1},
    {"rmbaRight", 2},
    {"rmbaBottom", 3},
    {"rmbaTop", 4},
    {"rmbaCenter", 5},
    {"rmsmAlways", 0},
    {"rmsmNever", 1},
    {"rmsmWhenOverlapped", 2},
    {"rmstFixed", 0},
    {"rmstChild", 1},
    {"rmstStretcheable", 2},
    {"rmskRectangle", 0},
    {"rmskRoundRectangle", 1},
    {"rmskEllipse", 2},
    {"rmskTriangle", 3},
    {"rmskDiagonal1", 4},
    {"rmskDiagonal2", 5},
    {"rmskSquare", 6},
    {"rmskRoundSquare", 7},
    {"rmskCircle", 8},
    {"rmHorLine", 9},
    {"rmRightAndLeft", 10},
    {"rmTopAndBottom", 11},
    {"rmVertLine", 12},
    {"rmstDiamond", 13},
};

// Filed under RM_Common, unlike the other tables around it.
const Constant kUnitTypes[] = {
    {"rmutScreenPixels", 0}, {"rmutInches", 1}, {"rmutCentimeters", 2}, {"rmutMMThousandths", 3}};

// Two separate groups, told apart by the prefixes rmpt and rmps; both count from 0.
const Constant kPictures[] = {
    {"rmptMetafile", 0}, {"rmptBitmap", 1}, {"rmpsPicture", 0}, {"rmpsFileName", 1}, {"rmpsHttp", 2},
};

// The numbers 0 to 21 are each used once, but the rows are not sorted: rmbtCrossFooter is 14 and
// stands after 19. Go by the number, not the position.
const Constant kBandTypes[] = {
    {"rmbtReportTitle", 0},      {"rmbtReportSummary", 1},    {"rmbtPageHeader", 2},
    {"rmbtPageFooter", 3},       {"rmbtHeader", 4},           {"rmbtFooter", 5},
    {"rmbtMasterData", 6},       {"rmbtDetailData", 7},       {"rmbtOverlay", 8},
    {"rmbtColumnHeader", 9},     {"rmbtColumnFooter", 10},    {"rmbtGroupHeader", 11},
    {"rmbtGroupFooter", 12},     {"rmbtCrossHeader", 13},     {"rmbtCrossMasterData", 15},
    {"rmbtCrossDetailData", 16}, {"rmbtCrossGroupHeader", 17}, {"rmbtCrossGroupFooter", 18},
    {"rmbtCrossChild", 19},      {"rmbtCrossFooter", 14},     {"rmbtChild", 20},
    {"rmbtNone", 21},
};

// Two groups with different lengths: the default is 2 among the rmrb names and 3 among the rmre
// names.
const Constant kRanges[] = {
    {"rmrbFirst", 0}, {"rmrbCurrent", 1}, {"rmrbDefault", 2},
    {"rmreLast", 0},  {"rmreCurrent", 1}, {"rmreCount", 2},   {"rmreDefault", 3},
};

// The values of the Windows show commands with these names.
const Constant kShowCommands[] = {{"SW_RESTORE", 9}, {"SW_MAXIMIZE", 3}};

// The classes after TRMMemoView, each under its own name.
const TClassInfo* const kModelClasses[] = {
    &TRMDialogComponent::StaticClassInfo(),
    &TRMDialogControl::StaticClassInfo(),
    &TRMReportView::StaticClassInfo(),
    &TRMStretcheableView::StaticClassInfo(),
    &TRMCalcMemoView::StaticClassInfo(),
    &TRMPictureView::StaticClassInfo(),
    &TRMShapeView::StaticClassInfo(),
    &TRMSubReportView::StaticClassInfo(),
    &TRMCustomBandView::StaticClassInfo(),
    &TRMBand::StaticClassInfo(),
    &TRMBandReportTitle::StaticClassInfo(),
    &TRMBandReportSummary::StaticClassInfo(),
    &TRMBandPageHeader::StaticClassInfo(),
    &TRMBandPageFooter::StaticClassInfo(),
    &TRMBandColumnHeader::StaticClassInfo(),
    &TRMBandColumnFooter::StaticClassInfo(),
    &TRMBandHeader::StaticClassInfo(),
    &TRMBandFooter::StaticClassInfo(),
    &TRMBandMasterData::StaticClassInfo(),
    &TRMBandDetailData::StaticClassInfo(),
    &TRMBandGroupHeader::StaticClassInfo(),
    &TRMBandGroupFooter::StaticClassInfo(),
    &TRMBandOverlay::StaticClassInfo(),
    &TRMBandCrossHeader::StaticClassInfo(),
    &TRMBandCrossMasterData::StaticClassInfo(),
    &TRMBandCrossDetailData::StaticClassInfo(),
    &TRMBandCrossGroupHeader::StaticClassInfo(),
    &TRMBandCrossGroupFooter::StaticClassInfo(),
    &TRMBandCrossChild::StaticClassInfo(),
    &TRMBandCrossFooter::StaticClassInfo(),
    &TRMCustomPage::StaticClassInfo(),
    &TRMDialogPage::StaticClassInfo(),
    &TRMReportPage::StaticClassInfo(),
    &TRMReport::StaticClassInfo(),
};

// Registers a class under the name its own class info reports, so script name and C++ class name
// cannot drift apart.
void AddClass(TZsInterpreterAdapter& a, const QString& unit, const TClassInfo& c)
{
    a.AddClass(unit, c, c.ClassName());
}

} // namespace

// Serves both the begin-page and the end-page event; the arguments need no conversion afterwards.
Variant TRMReportPageEvent::PageEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    return Forward(event, args);
}

// Forward gets the argument list by reference, so changes a script makes to an argument can be
// seen here once it returns.
Variant TRMReportPageEvent::PreviewClickEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    const Variant result = Forward(event, args);
    // The fourth argument is turned into a real Boolean whatever type the script left in it;
    // shorter lists are left alone.
    if (args.size() > 3)
        args[3] = Variant(Bool(args[3]));
    return result;
}

Variant TRMReportPageEvent::PreviewClickUrlEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    return Forward(event, args);
}

// Brings the first argument back as an integer after the script procedure has run.
Variant TRMReportPageEvent::BandBeforePrintRecordEvent(TZsInterpreterEvent& event, std::vector<Variant>& args)
{
    const Variant result = Forward(event, args);
    // Empty and Null are tested before AsInteger and count as 0; any other value is converted.
    if (!args.empty())
        args[0] = Variant(args[0].IsEmpty() || args[0].IsNull() ? 0 : args[0].AsInteger());
    return result;
}

// Fills one adapter with everything above. The check for an earlier run looks for the class
// TRMReport, which the loop over kModelClasses adds, so that entry must stay in the table for a
// second call to be recognised.
void ZsRegisterRMClassAdapter(TZsInterpreterAdapter& a)
{
    // Once per adapter: start-up may run again after a shut-down.
    for (int i = 0; i < a.ClassList().Count(); ++i)
        if (a.ClassList().Items(i)->Identifier == QLatin1String("TRMReport"))
            return;
    // Each of the three units is announced before anything is filed under it.
    a.AddExtUnit(kUnit);
    // Colour values carry red in the lowest byte: clRed is 0xFF and clBlue 0xFF0000.
    AddConstants(a, kUnit, kColours);
    // The position in the table is the colour's index: clWindow is sixth, index 5, and becomes
    // 0xFF000005, which as a signed 32-bit number is -16777211. Inserting or moving a name shifts
    // the ones after it.
    for (int i = 0; i < int(std::size(kSystemColours)); ++i)
        a.AddConst(kUnit, QString::fromLatin1(kSystemColours[i]), Variant(qint32(0xFF000000u + quint32(i))));
    AddConstants(a, kUnit, kKinds);

    // The view class goes in first, followed by the bounds properties declared on it.
    AddClass(a, kUnit, TRMView::StaticClassInfo());
    RegisterAll(a, TRMView::StaticClassInfo(), ViewMembers());
    a.AddGet(
        TRMDialogControl::StaticClassInfo(), QStringLiteral("Control"),
        [](Variant& r, Args& args) { r = ZsObjectToVariant(Self<TRMDialogControl>(args).Control()); }, 0, {},
        kVariant);
    // Registered by hand, so it must stay out of kModelClasses or it would be added twice.
    AddClass(a, kUnit, TRMMemoView::StaticClassInfo());
    // A memo without page belongs to the script until it joins one.
    a.AddGet(
        TRMMemoView::StaticClassInfo(), QStringLiteral("Create"),
        [](Variant& r, Args&) { r = ZsAdoptObject(std::make_unique<TRMMemoView>()); }, 0, {}, 0);
    // Only names the classes; their members are attached separately by the calls around this loop.
    for (const TClassInfo* c : kModelClasses)
        AddClass(a, kUnit, *c);
    RegisterAll(a, TRMReport::StaticClassInfo(), ReportMembers());

    AddConstants(a, kUnit, kEnumerations);
    a.AddExtUnit(kCommonUnit);
    AddConstants(a, kCommonUnit, kUnitTypes);
    AddConstants(a, kUnit, kPictures);
    AddConstants(a, kUnit, kBandTypes);

    RegisterAll(a, TRMBand::StaticClassInfo(), BandMembers());
    RegisterAll(a, TRMPictureView::StaticClassInfo(), PictureMembers());
    // Single members like this one are added directly instead of through a table.
    a.AddGet(
        TRMCalcMemoView::StaticClassInfo(), QStringLiteral("Reset"),
        [](Variant&, Args& args) { Self<TRMCalcMemoView>(args).Reset(); }, 0, {}, 0);
    RegisterAll(a, TRMCustomPage::StaticClassInfo(), CustomPageMembers());
    RegisterAll(a, TRMReportPage::StaticClassInfo(), ReportPageMembers());
    a.AddGet(
        TRMDialogPage::StaticClassInfo(), QStringLiteral("Close"),
        [](Variant&, Args& args) {
            platform::TForm* form = Self<TRMDialogPage>(args).Form();
            // The page has a form only at certain times; closing without one is refused instead of
            // being ignored.
            if (form == nullptr)
                Refuse("TRMDialogPage.Close", QStringLiteral("对话框没有显示"));
            form->Close();
        },
        0, {}, 0);

    a.AddExtUnit(kDataSetUnit);
    AddConstants(a, kDataSetUnit, kRanges);
    AddClass(a, kDataSetUnit, TRMDataset::StaticClassInfo());
    RegisterAll(a, TRMDataset::StaticClassInfo(), DatasetMembers());
    // Only the member is added for this class; no AddClass call is made for it here.
    a.AddGet(
        TRMDBDataSet::StaticClassInfo(), QStringLiteral("SetFilter"),
        [](Variant&, Args& args) {
            platform::TDataSet* dataset = Self<TRMDBDataSet>(args).DataSet();
            if (dataset == nullptr)
                Refuse("TRMDBDataSet.SetFilter", QStringLiteral("没有连接数据集"));
            // The text is set before filtering is switched on, so the dataset does not filter by
            // the previous expression in between. An already active filter simply gets the new
            // text.
            dataset->SetFilter(Text(args, 0));
            dataset->SetFiltered(true);
        },
        1, {0}, 0);

    // One event class stands behind all five handlers; the script-side type name selects which
    // method runs.
    const TZsEventClass events = ZsEventClassOf<TRMReportPageEvent>();
    a.AddHandler(kUnit, QStringLiteral("TRMBeginPageEvent"), events, &TRMReportPageEvent::PageEvent);
    a.AddHandler(kUnit, QStringLiteral("TRMEndPageEvent"), events, &TRMReportPageEvent::PageEvent);
    a.AddHandler(kUnit, QStringLiteral("TRMPreviewClickEvent"), events, &TRMReportPageEvent::PreviewClickEvent);
    a.AddHandler(kUnit, QStringLiteral("TRMPreviewClickUrlEvent"), events, &TRMReportPageEvent::PreviewClickUrlEvent);
    a.AddHandler(kUnit, QStringLiteral("TRMBandBeforePrintRecordEvent"), events,
                 &TRMReportPageEvent::BandBeforePrintRecordEvent);

    AddConstants(a, kUnit, kShowCommands);
    // Takes six arguments in the order of the Windows function of that name, but only the second
    // to fifth are passed on. The first and the last must be given and are not read.
    a.AddFunction(
        kUnit, QStringLiteral("ShellExecute"),
        [](Variant&, Args& args) { RMShellExecute(Text(args, 1), Text(args, 2), Text(args, 3), Text(args, 4)); }, 6,
        {0, 0, 0, 0, 0, 0}, 0);
    // The date arrives as a number and is converted with AsDouble, so a value that does not
    // convert to one fails there.
    a.AddFunction(
        kUnit, QStringLiteral("DayOfWeek"),
        [](Variant& r, Args& args) { r = Variant(platform::DayOfWeek(args.Values[0].AsDouble())); }, 1, {0}, kInteger);
    a.AddFunction(
        kUnit, QStringLiteral("DaysInMonth"),
        [](Variant& r, Args& args) { r = Variant(RMDaysInMonth(Int(args, 0), Int(args, 1))); }, 2, {0, 0}, kInteger);

    AddClass(a, kUnit, TRMFrameLine::StaticClassInfo());
    // Written out by hand because PixelMember accepts accessors of TRMView only, and a frame line
    // has no window control to move after a change.
    a.AddGet(
        TRMFrameLine::StaticClassInfo(), QStringLiteral("spWidth"),
        [](Variant& r, Args& args) { r = Variant(Self<TRMFrameLine>(args).spWidth()); }, 0, {}, kInteger);
    a.AddSet(
        TRMFrameLine::StaticClassInfo(), QStringLiteral("spWidth"),
        [](const Variant& v, Args& args) { Self<TRMFrameLine>(args).SetspWidth(v.AsInteger()); }, 0, {});
}

} // namespace zivurozuzidev
