/*
 * Registers the report model with a script interpreter and then answers the script's use of it.
 * The constructor declares constants, enumerations, classes, global functions and one shared
 * object on the TfsScript it is given, handing over handlers for the members. At run time calls
 * and indexed properties come to DispatchCall, plain property reads to ReadProp and writes to
 * WriteProp. Each of these picks a branch by the address of the class info, then by the member's
 * name in upper case. A declaration and its branch therefore have to be kept in step by hand.
 * Modules are made by the creator that frxEnrolReportModelModule installs.
 */
#include "vizadivive/model/report_module.h"

#include "platform/runtime/code_pages.h"
#include "platform/widgets/controls.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dialog_component.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/interfaces/engine_base.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/hyperlink.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/texts/wide_strings.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/module_support.h"
#include "vizadivive/script/script_classes.h"

#include <cmath>

namespace vizadivive {

using platform::TClassInfo;
using platform::TObject;

namespace {

// Scripts name these classes; the classes behind them live in the engine
// and the preview, above the model, or are the model's wide string list.
const TClassInfo& WideStringsInfo()
{
    // A function-local static is built on the first call and keeps one address from then on. The
    // handlers recognise the class by comparing that address, so returning a fresh or copied
    // TClassInfo would make the TWideStrings branches unreachable.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TWideStrings"), platform::TStrings::StaticClassInfo(), {});
    return info;
}

const TClassInfo& PreviewInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TfrxPreview"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

const TClassInfo& EngineInfo()
{
    // The parent info is that of TfrxCustomEngine, and the constructor adds no members to
    // TfrxEngine itself. That is why the handlers have a branch for the custom class and none for
    // this one. The outline pair below follows the same pattern.
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TfrxEngine"), TfrxCustomEngine::StaticClassInfo(), {});
    return info;
}

const TClassInfo& OutlineInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TfrxOutline"), TfrxCustomOutline::StaticClassInfo(), {});
    return info;
}

// Stands in for an object whose constructor needs its arguments.
class TPendingObject : public TObject {};

// Gives null both when the component has no report and when its Report() is not a TfrxReport,
// because dynamic_cast accepts a null pointer. Callers must test the result.
TfrxReport* ReportOf(const TfrxComponent& component)
{
    return dynamic_cast<TfrxReport*>(component.Report());
}

// The engine walks the report's pages and objects while it builds; freeing
// them under it is refused.
void CheckNotBuilding(const TfrxComponent& component, const QString& member)
{
    // A component that belongs to no report passes the check, since no engine can be walking it.
    // The message uses the object's name, or its class name when it is unnamed, as in "Free of
    // Memo1 is not allowed while the report is being built".
    const TfrxReport* report = ReportOf(component);
    if (report != nullptr && report->Engine().Running())
        throw platform::EInvalidOperation(
            QStringLiteral("%1 of %2 is not allowed while the report is being built")
                .arg(member, component.Name().isEmpty() ? component.ClassName() : component.Name()));
}

// Turns a null page store into an exception that names the script member, so that AddAnchor and
// GetAnchorPage can use the reference without a test of their own. The member arrives in upper
// case, so the text starts with "ADDANCHOR:" for example.
TfrxCustomPreviewPages& PreviewPagesOf(const TfrxCustomEngine& engine, const QString& member)
{
    if (engine.PreviewPages() == nullptr)
        throw platform::EInvalidOperation(QStringLiteral("%1: the engine has no prepared pages").arg(member));
    return *engine.PreviewPages();
}

TfrxReport& EngineReport(const TfrxCustomEngine& engine, const QString& member)
{
    // The cast covers two cases at once: an engine without a report and one whose report is of
    // another class. Either ends in the exception below, so the returned reference is good to use.
    auto* report = dynamic_cast<TfrxReport*>(engine.Report());
    if (report == nullptr)
        throw platform::EInvalidOperation(QStringLiteral("%1: the engine has no report").arg(member));
    return *report;
}

// An 8-bit string travels as a varString whose characters are its bytes.
Variant AnsiValue(const QByteArray& bytes)
{
    // Latin-1 maps each byte to the character with the same number, so nothing is lost whatever
    // code page the bytes belong to: byte E9 becomes U+00E9, and AnsiBytes turns that back into
    // E9.
    return Variant::FromString(QString::fromLatin1(bytes), platform::varString);
}

// A value as 8-bit text: an 8-bit string as its bytes, any other in the
// ANSI code page.
QByteArray AnsiBytes(const Variant& value)
{
    // This test has to come first. The characters of a varString already are bytes, and sending
    // them through the code page conversion below would encode them a second time.
    if (value.VarType() == platform::varString)
        return value.AsString().toLatin1();
    return frxWideToAnsi(platform::VarToStr(value), platform::DEFAULT_CHARSET);
}

void SetMemoText(TfrxCustomMemoView& memo, const Variant& value)
{
    const int charset = memo.Font()->Charset();
    // Decoding is needed just when both conditions hold: the value carries raw bytes and the
    // memo's font names a specific charset to read them by. With a Russian charset, for instance,
    // byte CF stands for a Cyrillic letter and not for U+00CF. Wide strings, numbers and other
    // values are already text or can be turned into it, so they go in directly.
    if (charset != platform::DEFAULT_CHARSET && value.VarType() == platform::varString)
        memo.SetText(frxAnsiToWide(AnsiBytes(value), charset));
    else
        memo.SetText(platform::VarToStr(value));
}

int DatePart(const Variant& date, const char* pattern)
{
    // Formats the date and parses the text back into a number. For 5 March 2024 the pattern "d"
    // gives "5" and so 5, "m" gives 3 and "yyyy" gives 2024. A pattern must yield digits alone, or
    // StrToInt fails.
    return platform::StrToInt(platform::FormatDateTime(QLatin1String(pattern), date.AsDouble()));
}

} // namespace

// Everything is declared here, in an order that matters for the classes: a class names its
// ancestor by a string, so the ancestor has to be known to the script first. Ancestors that are
// not registered below, such as TPersistent, TComponent and TCollection, must come from elsewhere
// before this constructor runs.
TfrxReportModelModule::TfrxReportModelModule(TfsScript* AScript) : TfsRTTIModule(AScript)
{
    TfsScript* s = AScript;
    // The three handlers are bound to this object and are passed to the script with the
    // declarations below. The module must therefore stay alive for as long as the script can reach
    // any of those members.
    const auto [call, read, write] =
        fsModuleHandlers(this, &TfrxReportModelModule::DispatchCall, &TfrxReportModelModule::ReadProp,
                         &TfrxReportModelModule::WriteProp);
    // The numeric units hang together: fr01in is a tenth of fr1in, and fr1cm is fr1in divided by
    // 2.54, that is 96 / 2.54 = 37.7953. A change to one of them calls for the same change in the
    // others and in the model's own constants.
    const struct {
        const char* name;
        const char* type;
        Variant value;
    } constants[] = {
        {"fr01cm", "Extended", Variant(fr01cm)},
        {"fr1cm", "Extended", Variant(37.7953)},
        {"fr01in", "Extended", Variant(9.6)},
        {"fr1in", "Extended", Variant(96)},
        {"fr1CharX", "Extended", Variant(frxCharWidth)},
        {"fr1CharY", "Extended", Variant(17)},
        {"clTransparent", "Integer", Variant(0x1FFFFFFF)},
        {"crHand", "Integer", Variant(crHand)},
        {"crZoom", "Integer", Variant(crZoom)},
        {"crFormat", "Integer", Variant(crFormat)},
    };
    for (const auto& c : constants)
        s->AddConst(QLatin1String(c.name), QLatin1String(c.type), c.value);

    // Every value the model has, also those the scripts' table once left out
    // (fsAltDot, fsSquare, rfDontEdit, fftDateTime).
    const struct {
        const char* name;
        // The order of the names has to follow the order of the model's enumeration, because
        // values cross the border as plain integers. The FieldType property, for one, returns
        // int() of the model's value, so swapping two names here would make scripts compare
        // against the wrong kind.
        const char* elements;
        // True declares a set type, whose elements a script may combine, such as ftLeft with
        // ftTop. False declares a type that holds one element at a time.
        bool set;
    } enums[] = {
        {"TfrxStretchMode", "smDontStretch, smActualHeight, smMaxHeight", false},
        {"TfrxShiftMode", "smDontShift, smAlways, smWhenOverlapped", false},
        {"TfrxDuplexMode", "dmNone, dmVertical, dmHorizontal, dmSimplex", false},
        {"TfrxAlign", "baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient", false},
        {"TfrxFrameStyle", "fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare", false},
        {"TfrxFrameTypes", "ftLeft, ftRight, ftTop, ftBottom", true},
        {"TfrxHAlign", "haLeft, haRight, haCenter, haBlock", false},
        {"TfrxVAlign", "vaTop, vaBottom, vaCenter", false},
        {"TfrxRestrictions", "rfDontModify, rfDontSize, rfDontMove, rfDontDelete, rfDontEdit", true},
        {"TfrxShapeKind", "skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2",
         false},
        {"TfrxPreviewButtons",
         "pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools, pbEdit, pbNavigator, "
         "pbExportQuick, pbNoClose, pbNoFullScreen, pbNoEmail",
         true},
        {"TfrxZoomMode", "zmDefault, zmWholePage, zmPageWidth, zmManyPages", false},
        {"TfrxPrintPages", "ppAll, ppOdd, ppEven", false},
        {"TfrxDMPFontStyles",
         "fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, fsxSubScript, fsxCondensed, fsxWide, fsx12cpi, fsx15cpi",
         true},
        {"TfrxRangeBegin", "rbFirst, rbCurrent", false},
        {"TfrxRangeEnd", "reLast, reCurrent, reCount", false},
        {"TfrxFieldType", "fftNumeric, fftString, fftBoolean, fftDateTime", false},
        {"TfrxFormatKind", "fkText, fkNumeric, fkDateTime, fkBoolean", false},
        {"TfrxFillType", "ftBrush, ftGradient, ftGlass", false},
        {"TfrxPrintMode", "pmDefault, pmSplit, pmJoin, pmScale", false},
        {"TfrxVisibilityTypes", "vsPreview, vsExport, vsPrint", true},
    };
    for (const auto& e : enums) {
        if (e.set)
            s->AddEnumSet(QLatin1String(e.name), QLatin1String(e.elements));
        else
            s->AddEnum(QLatin1String(e.name), QLatin1String(e.elements));
    }

    // Returns what AddClass returns. The callers that go on to add members test it for null first,
    // and those that add none ignore it.
    const auto cls = [s](const TClassInfo& info, const char* ancestor) {
        return s->AddClass(info, QLatin1String(ancestor));
    };
    const auto fills = [&cls] {
        cls(TfrxCustomFill::StaticClassInfo(), "TPersistent");
        cls(TfrxBrushFill::StaticClassInfo(), "TfrxCustomFill");
        cls(TfrxGradientFill::StaticClassInfo(), "TfrxCustomFill");
        cls(TfrxGlassFill::StaticClassInfo(), "TfrxCustomFill");
    };
    cls(platform::TJPEGImage::StaticClassInfo(), "TGraphic");
    cls(platform::TPngImage::StaticClassInfo(), "TGraphic");
    cls(TfrxHyperlink::StaticClassInfo(), "TPersistent");
    fills();
    cls(TfrxFillGaps::StaticClassInfo(), "TPersistent");
    // Without TPersistent in the script there is no base to hang the wide string list on, so the
    // class and its members are left out as a whole.
    if (s->FindClass(QStringLiteral("TPersistent")) != nullptr) {
        if (TfsClassVariable* c = cls(WideStringsInfo(), "TPersistent")) {
            // The factory makes the object and gives up ownership of it through the unique_ptr. By
            // the time the constructor call reaches DispatchCall the list exists, so the CREATE
            // branch just returns the instance. TfrxVariables and TfrxArray work the same way.
            c->SetFactory([] { return std::make_unique<TfrxWideStrings>(); });
            c->AddConstructor(QStringLiteral("constructor Create"), call);
            // The parameter order in these declarations is what DispatchCall relies on when it
            // reads by position: for Insert, p(0) is the index and p(1) the string. Changing a
            // declaration means changing its branch too.
            for (const char* m :
                 {"function Add(const S: string): Integer",
                  "function AddObject(const S: string; AObject: TObject): Integer", "procedure Clear",
                  "procedure Delete(Index: Integer)", "function IndexOf(const S: string): Integer",
                  "procedure Insert(Index: Integer; const S: string)", "procedure LoadFromFile(const FileName: string)",
                  "procedure LoadFromStream(Stream: TStream)", "procedure SaveToFile(const FileName: string)",
                  "procedure SaveToStream(Stream: TStream)"})
                c->AddMethod(QLatin1String(m), call);
            // Passing a read handler and no write handler makes the property read-only for
            // scripts, so WriteProp has no branch for Count. Text below gets both.
            c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), read);
            // Indexed properties are given the call handler, not the read and write ones, because
            // they need an argument. They reach DispatchCall as "OBJECTS.GET" and "OBJECTS.SET",
            // with the index in p(0) and, when setting, the new value in p(1).
            c->AddIndexProperty(QStringLiteral("Objects"), QStringLiteral("Integer"), QStringLiteral("TObject"), call);
            // As the default property this one also serves the short form: list[2] in a script
            // arrives as "STRINGS.GET" with 2 in p(0).
            c->AddDefaultProperty(QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"), call);
            c->AddProperty(QStringLiteral("Text"), QStringLiteral("string"), read, write);
        }
    }
    fills();

    if (TfsClassVariable* c = cls(TfrxDataSet::StaticClassInfo(), "TComponent")) {
        for (const char* m :
             {"procedure Open", "procedure Close", "procedure First", "procedure Next", "procedure Prior",
              "function Eof: Boolean", "function FieldsCount: Integer",
              "function HasField(const fName: String): Boolean", "function IsBlobField(const fName: String): Boolean",
              "function RecordCount: Integer", "procedure GetFieldList(List: TStrings)"})
            c->AddMethod(QLatin1String(m), call);
        c->AddProperty(QStringLiteral("RecNo"), QStringLiteral("Integer"), read);
        // This property and the three after it take a field name as their index and pass true as
        // the last argument. DispatchCall has a GET branch for each of the four and no SET branch,
        // so a script cannot change field data through them.
        c->AddIndexProperty(QStringLiteral("DisplayText"), QStringLiteral("String"), QStringLiteral("String"), call,
                            true);
        c->AddIndexProperty(QStringLiteral("DisplayWidth"), QStringLiteral("String"), QStringLiteral("Integer"), call,
                            true);
        c->AddIndexProperty(QStringLiteral("FieldType"), QStringLiteral("String"), QStringLiteral("TfrxFieldType"),
                            call, true);
        c->AddIndexProperty(QStringLiteral("Value"), QStringLiteral("String"), QStringLiteral("Variant"), call, true);
    }
    cls(TfrxUserDataSet::StaticClassInfo(), "TfrxDataSet");
    cls(TfrxCustomDBDataSet::StaticClassInfo(), "TfrxDataSet");
    if (TfsClassVariable* c = cls(TfrxComponent::StaticClassInfo(), "TComponent")) {
        // Free and Clear are declared at this level so that components reach the branches in
        // DispatchCall, which refuse them at times when the engine is still walking the objects.
        c->AddMethod(QStringLiteral("procedure Free"), call);
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddMethod(QStringLiteral("function FindObject(s: String): TfrxComponent"), call);
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), call);
        // The default value fills the second parameter when a script leaves it out, so
        // DispatchCall can read p(1) without counting the arguments.
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream; SaveChildren: Boolean = True)"), call);
        c->AddMethod(QStringLiteral("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Extended)"), call);
        // The script sees a TList, which is not how the model holds its children. ReadProp fills
        // one from the model on each read, see ChildList.
        c->AddProperty(QStringLiteral("Objects"), QStringLiteral("TList"), read);
        c->AddProperty(QStringLiteral("AllObjects"), QStringLiteral("TList"), read);
        c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TfrxComponent"), read, write);
        c->AddProperty(QStringLiteral("Page"), QStringLiteral("TfrxPage"), read);
        c->AddProperty(QStringLiteral("AbsLeft"), QStringLiteral("Extended"), read);
        c->AddProperty(QStringLiteral("AbsTop"), QStringLiteral("Extended"), read);
    }
    cls(TfrxReportComponent::StaticClassInfo(), "TfrxComponent");
    cls(TfrxDialogComponent::StaticClassInfo(), "TfrxReportComponent");
    if (TfsClassVariable* c = cls(TfrxDialogControl::StaticClassInfo(), "TfrxReportComponent"))
        c->AddMethod(QStringLiteral("procedure SetFocus"), call);
    cls(TfrxFrameLine::StaticClassInfo(), "TPersistent");
    cls(TfrxFrame::StaticClassInfo(), "TPersistent");
    if (TfsClassVariable* c = cls(TfrxView::StaticClassInfo(), "TfrxReportComponent"))
        c->AddProperty(QStringLiteral("TagStr"), QStringLiteral("String"), read, write);
    cls(TfrxShapeView::StaticClassInfo(), "TfrxView");
    // Declared once on the stretchable base, CalcHeight serves memos and lines alike. A call on a
    // memo still comes to DispatchCall under this class's info, not under that of the memo.
    if (TfsClassVariable* c = cls(TfrxStretcheable::StaticClassInfo(), "TfrxView"))
        c->AddMethod(QStringLiteral("function CalcHeight: Extended"), call);
    cls(TfrxHighlight::StaticClassInfo(), "TPersistent");
    cls(TfrxFormat::StaticClassInfo(), "TPersistent");
    if (TfsClassVariable* c = cls(TfrxCustomMemoView::StaticClassInfo(), "TfrxStretcheable")) {
        c->AddMethod(QStringLiteral("function CalcWidth: Extended"), call);
        c->AddProperty(QStringLiteral("Text"), QStringLiteral("String"), read, write);
        // Scripts see the same String type as for Text, but here the string carries bytes:
        // ReadProp wraps them with AnsiValue and WriteProp unwraps them with AnsiBytes.
        c->AddProperty(QStringLiteral("AnsiText"), QStringLiteral("String"), read, write);
        c->AddProperty(QStringLiteral("Lines"), QStringLiteral("TWideStrings"), read, write);
        c->AddProperty(QStringLiteral("Value"), QStringLiteral("Variant"), read);
    }
    cls(TfrxMemoView::StaticClassInfo(), "TfrxCustomMemoView");
    cls(TfrxSysMemoView::StaticClassInfo(), "TfrxCustomMemoView");
    cls(TfrxDMPMemoView::StaticClassInfo(), "TfrxCustomMemoView");
    cls(TfrxCustomLineView::StaticClassInfo(), "TfrxStretcheable");
    cls(TfrxLineView::StaticClassInfo(), "TfrxCustomLineView");
    cls(TfrxDMPLineView::StaticClassInfo(), "TfrxCustomLineView");
    cls(TfrxDMPCommand::StaticClassInfo(), "TfrxView");
    if (TfsClassVariable* c = cls(TfrxPictureView::StaticClassInfo(), "TfrxView"))
        c->AddMethod(QStringLiteral("procedure LoadFromFile(filename: String)"), call);
    cls(TfrxSubreport::StaticClassInfo(), "TfrxView");
    if (TfsClassVariable* c = cls(TfrxBand::StaticClassInfo(), "TfrxReportComponent"))
        c->AddProperty(QStringLiteral("Overflow"), QStringLiteral("Boolean"), read);
    // The rows are registered from first to last, so a base has to stand before its descendants:
    // TfrxDataBand before TfrxMasterData, TfrxPage before TfrxReportPage, and TfrxReportPage
    // before TfrxDMPPage. Keep this when adding or sorting rows.
    const struct {
        const TClassInfo& info;
        const char* ancestor;
    } bands[] = {
        {TfrxDataBand::StaticClassInfo(), "TfrxBand"},       {TfrxHeader::StaticClassInfo(), "TfrxBand"},
        {TfrxFooter::StaticClassInfo(), "TfrxBand"},         {TfrxMasterData::StaticClassInfo(), "TfrxDataBand"},
        {TfrxDetailData::StaticClassInfo(), "TfrxDataBand"}, {TfrxSubdetailData::StaticClassInfo(), "TfrxDataBand"},
        {TfrxDataBand4::StaticClassInfo(), "TfrxDataBand"},  {TfrxDataBand5::StaticClassInfo(), "TfrxDataBand"},
        {TfrxDataBand6::StaticClassInfo(), "TfrxDataBand"},  {TfrxPageHeader::StaticClassInfo(), "TfrxBand"},
        {TfrxPageFooter::StaticClassInfo(), "TfrxBand"},     {TfrxColumnHeader::StaticClassInfo(), "TfrxBand"},
        {TfrxColumnFooter::StaticClassInfo(), "TfrxBand"},   {TfrxGroupHeader::StaticClassInfo(), "TfrxBand"},
        {TfrxGroupFooter::StaticClassInfo(), "TfrxBand"},    {TfrxReportTitle::StaticClassInfo(), "TfrxBand"},
        {TfrxReportSummary::StaticClassInfo(), "TfrxBand"},  {TfrxChild::StaticClassInfo(), "TfrxBand"},
        {TfrxOverlay::StaticClassInfo(), "TfrxBand"},        {TfrxPage::StaticClassInfo(), "TfrxComponent"},
        {TfrxReportPage::StaticClassInfo(), "TfrxPage"},     {TfrxDialogPage::StaticClassInfo(), "TfrxPage"},
        {TfrxDMPPage::StaticClassInfo(), "TfrxReportPage"},  {TfrxDataPage::StaticClassInfo(), "TfrxPage"},
    };
    for (const auto& b : bands)
        cls(b.info, b.ancestor);
    // The loop above drops the class variables it gets back, so the dialog page is looked up again
    // by name to receive its members.
    if (TfsClassVariable* c = s->FindClass(QStringLiteral("TfrxDialogPage"))) {
        c->AddMethod(QStringLiteral("function ShowModal: Integer"), call);
        c->AddProperty(QStringLiteral("ModalResult"), QStringLiteral("Integer"), read, write);
    }
    if (TfsClassVariable* c = cls(TfrxEngineOptions::StaticClassInfo(), "TPersistent"))
        c->AddProperty(QStringLiteral("DestroyForms"), QStringLiteral("Boolean"), read, write);
    cls(TfrxPrintOptions::StaticClassInfo(), "TPersistent");
    cls(TfrxPreviewOptions::StaticClassInfo(), "TPersistent");
    cls(TfrxReportOptions::StaticClassInfo(), "TPersistent");
    cls(TfrxVariable::StaticClassInfo(), "TCollectionItem");
    // The model's collections are not the platform's: what they inherit from
    // TCollection in scripts (Count, Clear) is served here.
    const auto collection = [read, call](TfsClassVariable* c) {
        // Clear is answered in the DispatchCall branch of each collection class, while Count has a
        // single branch in ReadProp that goes through their common base TfrxCollection. Another
        // class using this helper has to be added in both places.
        c->AddMethod(QStringLiteral("procedure Clear"), call);
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), read);
    };
    if (TfsClassVariable* c = cls(TfrxVariables::StaticClassInfo(), "TCollection")) {
        collection(c);
        c->SetFactory([] { return std::make_unique<TfrxVariables>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        // The index is the variable's name: Variables['Total'] arrives as "VARIABLES.GET" with
        // 'Total' in p(0).
        c->AddDefaultProperty(QStringLiteral("Variables"), QStringLiteral("String"), QStringLiteral("Variant"), call);
    }
    cls(TfrxStyleItem::StaticClassInfo(), "TCollectionItem");
    if (TfsClassVariable* c = cls(TfrxStyles::StaticClassInfo(), "TCollection")) {
        collection(c);
        // TfrxStyles needs its report when it is constructed, but the factory takes no arguments.
        // The placeholder fills the gap until the CREATE branch of DispatchCall knows the report
        // and puts the real object in its place.
        c->SetFactory([] { return std::make_unique<TPendingObject>(); });
        c->AddConstructor(QStringLiteral("constructor Create(AReport: TfrxReport)"), call);
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TfrxStyleItem"),
                              call);
        for (const char* m :
             {"function Add: TfrxStyleItem", "function Find(const Name: String): TfrxStyleItem", "procedure Apply",
              "procedure GetList(List: TStrings)", "procedure LoadFromFile(const FileName: String)",
              "procedure LoadFromStream(Stream: TStream)", "procedure SaveToFile(const FileName: String)",
              "procedure SaveToStream(Stream: TStream)"})
            c->AddMethod(QLatin1String(m), call);
    }
    if (TfsClassVariable* c = cls(TfrxArray::StaticClassInfo(), "TCollection")) {
        collection(c);
        c->SetFactory([] { return std::make_unique<TfrxArray>(); });
        c->AddConstructor(QStringLiteral("constructor Create"), call);
        // Unlike TfrxVariables, the index here is itself a Variant and is handed on as it came,
        // with no conversion to a string, so the key keeps its own type.
        c->AddDefaultProperty(QStringLiteral("Variables"), QStringLiteral("Variant"), QStringLiteral("Variant"), call);
    }
    if (TfsClassVariable* c = cls(TfrxReport::StaticClassInfo(), "TfrxComponent")) {
        for (const char* m :
             {"function Calc(const Expr: String): Variant", "function GetDataset(const Alias: String): TfrxDataset",
              "function LoadFromFile(const FileName: String): Boolean", "procedure SaveToFile(const FileName: String)",
              "procedure ShowReport"})
            c->AddMethod(QLatin1String(m), call);
        c->AddProperty(QStringLiteral("Terminated"), QStringLiteral("Boolean"), read, write);
        // No write handler: a script can change the contents of the report's variables and styles
        // but cannot put another object in their place.
        c->AddProperty(QStringLiteral("Variables"), QStringLiteral("TfrxVariables"), read);
        c->AddProperty(QStringLiteral("Styles"), QStringLiteral("TfrxStyles"), read);
    }
    cls(PreviewInfo(), "TControl");
    if (TfsClassVariable* c = cls(TfrxCustomEngine::StaticClassInfo(), "TPersistent")) {
        // Not all of these end in the engine. AddAnchor and GetAnchorPage are passed on to its
        // preview pages and StopReport to its report, and each raises an exception when that
        // object is absent.
        for (const char* m : {"procedure AddAnchor(const Text: String)", "procedure NewPage", "procedure NewColumn",
                              "procedure ShowBand(Band: TfrxBand)", "procedure StopReport",
                              "function FreeSpace: Extended", "function GetAnchorPage(const Text: String): Integer"})
            c->AddMethod(QLatin1String(m), call);
    }
    cls(EngineInfo(), "TfrxCustomEngine");
    if (TfsClassVariable* c = cls(TfrxCustomOutline::StaticClassInfo(), "TPersistent")) {
        c->AddMethod(QStringLiteral("procedure AddItem(const Text: String)"), call);
        c->AddMethod(QStringLiteral("procedure LevelRoot"), call);
        c->AddMethod(QStringLiteral("procedure LevelUp"), call);
    }
    cls(OutlineInfo(), "TfrxCustomOutline");

    const struct {
        const char* declaration;
        const char* category;
    } functions[] = {
        {"function DayOf(Date: TDateTime): Integer", "ctDate"},
        {"function MonthOf(Date: TDateTime): Integer", "ctDate"},
        {"function YearOf(Date: TDateTime): Integer", "ctDate"},
        {"function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", "ctOther"},
        {"function SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
        {"function AVG(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
        {"function MIN(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
        {"function MAX(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
        {"function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", "ctAggregate"},
    };
    for (const auto& f : functions)
        s->AddMethod(QLatin1String(f.declaration), call, QLatin1String(f.category));
    // The script gets the address of the shared variables and no ownership. Scripts set up by this
    // module work on the same object, so a value set by one is seen by the others, and the object
    // must outlive them all.
    s->AddObject(QStringLiteral("frxGlobalVariables"), &frxSharedVariables());
}

platform::TList& TfrxReportModelModule::ChildList(const TObject* component, bool all)
{
    // The key is the component together with the flag, so Objects and AllObjects of one component
    // have separate lists and reading one does not disturb the other. On the first request
    // operator[] inserts an empty pointer, which is filled below. The map owns the lists because
    // the script receives just a pointer to them.
    std::unique_ptr<platform::TList>& list = childLists_[{component, all}];
    if (!list)
        list = std::make_unique<platform::TList>();
    return *list;
}

// ClassType is the class that declared the member, not the class of the object at hand, hence the
// exact comparison of addresses and the branches for base classes. Instance is cast inside each
// branch. Calls without a class are global functions. A name that no branch knows, or a procedure
// without a result, ends at the last line and yields 0.
Variant TfrxReportModelModule::DispatchCall(TObject* Instance, const TClassInfo* ClassType, const QString& MethodName,
                                            TfsMethodHelper* Caller)
{
    const QString& m = MethodName;
    // Arguments are fetched by the branch that uses them, so a member without parameters does not
    // ask the helper for any.
    const auto p = [Caller](int i) { return Caller->Params(i); };
    const auto is = [&m](const char* name) { return m == QLatin1String(name); };
    TfsScript* s = Script();

    if (ClassType == nullptr) {
        // The global functions. IIF and the aggregates are answered by the
        // report that prepared the script; here they only have their places.
        if (is("DAYOF"))
            return Variant(DatePart(p(0), "d"));
        if (is("MONTHOF"))
            return Variant(DatePart(p(0), "m"));
        if (is("YEAROF"))
            return Variant(DatePart(p(0), "yyyy"));
    } else if (ClassType == &WideStringsInfo()) {
        auto& self = fsSelf<TfrxWideStrings>(Instance, m);
        if (is("CREATE"))
            return fsObjectValue(&self);
        if (is("ADD"))
            return Variant(self.Add(p(0).AsString()));
        if (is("ADDOBJECT"))
            return Variant(self.AddObject(p(0).AsString(), fsObjectOf(p(1))));
        // The rest is one chain. File names from a script go through fsScriptFilePath before the
        // list sees them, and streams through fsRequiredArg; the other classes below do the same,
        // and a new member that takes a file name or stream should follow suit.
        if (is("CLEAR"))
            self.Clear();
        else if (is("DELETE"))
            self.Delete(p(0).AsInteger());
        else if (is("INDEXOF"))
            return Variant(self.IndexOf(p(0).AsString()));
        else if (is("INSERT"))
            self.Insert(p(0).AsInteger(), p(1).AsString());
        else if (is("LOADFROMFILE"))
            self.LoadFromFile(fsScriptFilePath(s, p(0).AsString()));
        else if (is("LOADFROMSTREAM"))
            self.LoadFromStream(fsRequiredArg<platform::TStream>(p(0), m));
        else if (is("SAVETOFILE"))
            self.SaveToFile(fsScriptFilePath(s, p(0).AsString()));
        else if (is("SAVETOSTREAM"))
            self.SaveToStream(fsRequiredArg<platform::TStream>(p(0), m));
        else if (is("OBJECTS.GET"))
            return fsObjectValue(self.Objects(p(0).AsInteger()));
        else if (is("OBJECTS.SET"))
            self.SetObjects(p(0).AsInteger(), fsObjectOf(p(1)));
        else if (is("STRINGS.GET"))
            return Variant(self.Strings(p(0).AsInteger()));
        else if (is("STRINGS.SET"))
            self.SetStrings(p(0).AsInteger(), p(1).AsString());
    } else if (ClassType == &TfrxDataSet::StaticClassInfo()) {
        // Plain forwarding to the data set. The field type goes back as an integer, whose meaning
        // in scripts comes from the element order of TfrxFieldType in the constructor. RecNo is a
        // plain property and is answered in ReadProp.
        auto& self = fsSelf<TfrxDataSet>(Instance, m);
        if (is("OPEN"))
            self.Open();
        else if (is("CLOSE"))
            self.Close();
        else if (is("FIRST"))
            self.First();
        else if (is("NEXT"))
            self.Next();
        else if (is("PRIOR"))
            self.Prior();
        else if (is("EOF"))
            return Variant(self.Eof());
        else if (is("FIELDSCOUNT"))
            return Variant(self.FieldsCount());
        else if (is("HASFIELD"))
            return Variant(self.HasField(p(0).AsString()));
        else if (is("ISBLOBFIELD"))
            return Variant(self.IsBlobField(p(0).AsString()));
        else if (is("RECORDCOUNT"))
            return Variant(self.RecordCount());
        else if (is("GETFIELDLIST"))
            self.GetFieldList(fsRequiredArg<platform::TStrings>(p(0), m));
        else if (is("DISPLAYTEXT.GET"))
            return Variant(self.GetDisplayText(p(0).AsString()));
        else if (is("DISPLAYWIDTH.GET"))
            return Variant(self.GetDisplayWidth(p(0).AsString()));
        else if (is("FIELDTYPE.GET"))
            return Variant(int(self.GetFieldType(p(0).AsString())));
        else if (is("VALUE.GET"))
            return self.GetValue(p(0).AsString());
    } else if (ClassType == &TfrxComponent::StaticClassInfo()) {
        auto& self = fsSelf<TfrxComponent>(Instance, m);
        if (is("FREE")) {
            // The engine may be walking the object, or be inside its event.
            CheckNotBuilding(self, QStringLiteral("Free"));
            // The check above has to precede this call, and self must not be used after it, which
            // is why nothing follows in this branch.
            fsFreeObject(Script(), self);
        } else if (is("CLEAR")) {
            // The check is limited to reports and pages. Clearing another component, a band for
            // example, is let through even during a build.
            if (self.IsReport() || dynamic_cast<TfrxPage*>(&self) != nullptr)
                CheckNotBuilding(self, QStringLiteral("Clear"));
            self.Clear();
        } else if (is("FINDOBJECT")) {
            return fsObjectValue(self.FindObject(p(0).AsString()));
        } else if (is("LOADFROMSTREAM")) {
            self.LoadFromStream(fsRequiredArg<platform::TStream>(p(0), m));
        } else if (is("SAVETOSTREAM")) {
            // SaveChildren comes from the script. The last two arguments are fixed at false and
            // scripts have no means to change them.
            self.SaveToStream(fsRequiredArg<platform::TStream>(p(0), m), p(1).AsBoolean(), false, false);
        } else if (is("SETBOUNDS")) {
            self.SetBounds(p(0).AsDouble(), p(1).AsDouble(), p(2).AsDouble(), p(3).AsDouble());
        }
    } else if (ClassType == &TfrxDialogPage::StaticClassInfo()) {
        if (is("SHOWMODAL"))
            return Variant(fsSelf<TfrxDialogPage>(Instance, m).ShowModal());
    } else if (ClassType == &TfrxDialogControl::StaticClassInfo()) {
        if (is("SETFOCUS")) {
            // The cast yields null when the dialog control has no platform control or has one that
            // is not a TWinControl. SetFocus then does nothing and raises no error.
            if (auto* control = dynamic_cast<platform::TWinControl*>(fsSelf<TfrxDialogControl>(Instance, m).Control()))
                control->SetFocus();
        }
    } else if (ClassType == &TfrxStretcheable::StaticClassInfo()) {
        if (is("CALCHEIGHT"))
            return Variant(fsSelf<TfrxStretcheable>(Instance, m).CalcHeight());
    } else if (ClassType == &TfrxCustomMemoView::StaticClassInfo()) {
        if (is("CALCWIDTH"))
            return Variant(fsSelf<TfrxCustomMemoView>(Instance, m).CalcWidth());
    } else if (ClassType == &TfrxPictureView::StaticClassInfo()) {
        if (is("LOADFROMFILE"))
            fsSelf<TfrxPictureView>(Instance, m).Picture()->LoadFromFile(fsScriptFilePath(s, p(0).AsString()));
    } else if (ClassType == &TfrxVariables::StaticClassInfo()) {
        auto& self = fsSelf<TfrxVariables>(Instance, m);
        if (is("CREATE"))
            return fsObjectValue(&self);
        if (is("CLEAR"))
            self.Clear();
        if (is("VARIABLES.GET"))
            return self.GetVariable(p(0).AsString());
        if (is("VARIABLES.SET"))
            self.SetVariable(p(0).AsString(), p(1));
    } else if (ClassType == &TfrxStyles::StaticClassInfo()) {
        // This must be tested before the cast to TfrxStyles further down, because at this moment
        // Instance is still the TPendingObject from the factory.
        if (is("CREATE")) {
            // The styles are built before the placeholder is freed. If the argument is no report
            // or the construction throws, the script still owns the placeholder and nothing is
            // left half replaced.
            auto styles = std::make_unique<TfrxStyles>(fsArg<TfrxReport>(p(0), m));
            s->FreeObject(Instance);
            // The script takes ownership of the new object, and the value returned refers to it
            // and no longer to Instance, which was freed on the line before.
            return fsObjectValue(s->AdoptObject(std::move(styles)));
        }
        auto& self = fsSelf<TfrxStyles>(Instance, m);
        if (is("ITEMS.GET"))
            return fsObjectValue(self.Items(p(0).AsInteger()));
        if (is("ADD"))
            return fsObjectValue(self.Add());
        if (is("FIND"))
            return fsObjectValue(self.Find(p(0).AsString()));
        if (is("CLEAR")) {
            self.Clear();
        } else if (is("APPLY")) {
            self.Apply();
        } else if (is("GETLIST")) {
            platform::TStrings& list = fsRequiredArg<platform::TStrings>(p(0), m);
            // The caller's list is emptied first, so what it held before is lost and the result is
            // the style names alone, in the order GetList gives them.
            list.Clear();
            for (const QString& name : self.GetList())
                list.Add(name);
        } else if (is("LOADFROMFILE")) {
            self.LoadFromFile(fsScriptFilePath(s, p(0).AsString()));
        } else if (is("LOADFROMSTREAM")) {
            self.LoadFromStream(fsRequiredArg<platform::TStream>(p(0), m));
        } else if (is("SAVETOFILE")) {
            self.SaveToFile(fsScriptFilePath(s, p(0).AsString()));
        } else if (is("SAVETOSTREAM")) {
            self.SaveToStream(fsRequiredArg<platform::TStream>(p(0), m));
        }
    } else if (ClassType == &TfrxArray::StaticClassInfo()) {
        auto& self = fsSelf<TfrxArray>(Instance, m);
        if (is("CREATE"))
            return fsObjectValue(&self);
        if (is("CLEAR"))
            self.Clear();
        // Key and value pass as Variants in both directions, so neither is converted on the way.
        if (is("VARIABLES.GET"))
            return self.GetVariable(p(0));
        if (is("VARIABLES.SET"))
            self.SetVariable(p(0), p(1));
    } else if (ClassType == &TfrxReport::StaticClassInfo()) {
        auto& self = fsSelf<TfrxReport>(Instance, m);
        if (is("CALC"))
            return self.Calc(p(0).AsString(), true);
        if (is("GETDATASET"))
            return fsObjectValue(self.GetDataset(p(0).AsString()));
        if (is("LOADFROMFILE")) {
            // Checked before the path is resolved and the file opened, so a refused call leaves
            // the report as it was.
            CheckNotBuilding(self, QStringLiteral("LoadFromFile"));
            return Variant(self.LoadFromFile(fsScriptFilePath(s, p(0).AsString())));
        }
        if (is("SAVETOFILE")) {
            self.SaveToFile(fsScriptFilePath(s, p(0).AsString()));
        } else if (is("SHOWREPORT")) {
            // Building at once would compile the report's script again under
            // the statement that asked; the deferred build starts after it.
            if (self.OldStyleProgress() && self.Script().IsRunning())
                throw platform::EInvalidOperation(
                    QStringLiteral("ShowReport cannot build the report while its own script runs"));
            // Reached when at least one of the two conditions is false. With OldStyleProgress off,
            // a report's own script may ask for the report; with it on, the request has to come
            // while that script is not running.
            self.ShowReport(true);
        }
    } else if (ClassType == &TfrxCustomEngine::StaticClassInfo()) {
        // ShowBand wants a pointer, while fsRequiredArg returns a reference. Taking its address
        // therefore hands the engine a band that exists.
        auto& self = fsSelf<TfrxCustomEngine>(Instance, m);
        if (is("ADDANCHOR"))
            PreviewPagesOf(self, m).AddAnchor(p(0).AsString());
        else if (is("NEWPAGE"))
            self.NewPage();
        else if (is("NEWCOLUMN"))
            self.NewColumn();
        else if (is("SHOWBAND"))
            self.ShowBand(&fsRequiredArg<TfrxBand>(p(0), m));
        else if (is("STOPREPORT"))
            EngineReport(self, m).StopReport();
        else if (is("FREESPACE"))
            return Variant(self.FreeSpace());
        else if (is("GETANCHORPAGE"))
            return Variant(PreviewPagesOf(self, m).GetAnchorPage(p(0).AsString()));
    } else if (ClassType == &TfrxCustomOutline::StaticClassInfo()) {
        auto& self = fsSelf<TfrxCustomOutline>(Instance, m);
        if (is("ADDITEM")) {
            const TfrxCustomEngine* engine = self.Engine();
            if (engine == nullptr)
                throw platform::EInvalidOperation(QStringLiteral("%1: the outline has no engine").arg(m));
            // The outline entry is tied to the engine's current vertical position, hence the need
            // for an engine. The position is rounded to the nearest whole number, with halves
            // going to the even one in the default rounding mode: 100.9 becomes 101 and 100.5
            // becomes 100. A bare cast to int would cut 100.9 down to 100.
            self.AddItem(p(0).AsString(), int(std::nearbyint(engine->CurY())));
        } else if (is("LEVELROOT")) {
            self.LevelRoot();
        } else if (is("LEVELUP")) {
            self.LevelUp();
        }
    }
    // The common end of the branches that return nothing. IIF and the aggregate functions would
    // end here as well if a call to them came to this module.
    return Variant(0);
}

// Answers the properties that were declared with the read handler. As in DispatchCall, the class
// is the declaring one and the name is in upper case. An unknown pair yields 0, so a property
// declared without a branch here reads as 0 and raises no error.
Variant TfrxReportModelModule::ReadProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName)
{
    const QString& n = PropName;
    const auto is = [&n](const char* name) { return n == QLatin1String(name); };
    if (ClassType == &WideStringsInfo()) {
        auto& self = fsSelf<TfrxWideStrings>(Instance, n);
        if (is("COUNT"))
            return Variant(self.Count());
        if (is("TEXT"))
            return Variant(self.Text());
    } else if (ClassType == &TfrxDataSet::StaticClassInfo()) {
        if (is("RECNO"))
            return Variant(fsSelf<TfrxDataSet>(Instance, n).RecNo);
    } else if (ClassType == &TfrxComponent::StaticClassInfo()) {
        auto& self = fsSelf<TfrxComponent>(Instance, n);
        if (is("OBJECTS") || is("ALLOBJECTS")) {
            // The flag is kept because it decides two things that must agree: which cached list is
            // used and which of the model's lists it is filled from.
            const bool all = is("ALLOBJECTS");
            platform::TList& list = ChildList(&self, all);
            // The same TList is handed out on every read, so it is emptied before it is filled
            // again. The script gets a copy of the pointers: adding to the list does not add a
            // child to the component, and a child created later appears after the next read. A
            // script that still holds the earlier result sees it change with that read.
            list.Clear();
            for (const TfrxComponent* c : all ? self.AllObjects() : self.Objects())
                list.Add(c);
            return fsObjectValue(&list);
        }
        if (is("PARENT"))
            return fsObjectValue(self.Parent());
        if (is("PAGE"))
            return fsObjectValue(self.Page());
        if (is("ABSLEFT"))
            return Variant(self.AbsLeft());
        if (is("ABSTOP"))
            return Variant(self.AbsTop());
    } else if (ClassType == &TfrxView::StaticClassInfo()) {
        if (is("TAGSTR"))
            return Variant(fsSelf<TfrxView>(Instance, n).TagStr());
    } else if (ClassType == &TfrxCustomMemoView::StaticClassInfo()) {
        auto& self = fsSelf<TfrxCustomMemoView>(Instance, n);
        if (is("TEXT"))
            return Variant(self.Text());
        if (is("ANSITEXT"))
            return AnsiValue(self.AnsiText());
        // This is the memo's own list, not a copy, so a script that calls Lines.Add changes the
        // memo at once.
        if (is("LINES"))
            return fsObjectValue(self.Lines());
        if (is("VALUE"))
            return self.Value;
    } else if (ClassType == &TfrxVariables::StaticClassInfo() || ClassType == &TfrxStyles::StaticClassInfo()
               || ClassType == &TfrxArray::StaticClassInfo()) {
        // The three collections share TfrxCollection, so one cast serves them all, even though
        // each was registered as a class of its own.
        if (is("COUNT"))
            return Variant(fsSelf<TfrxCollection>(Instance, n).Count());
    } else if (ClassType == &TfrxBand::StaticClassInfo()) {
        if (is("OVERFLOW"))
            return Variant(fsSelf<TfrxBand>(Instance, n).Overflow);
    } else if (ClassType == &TfrxDialogPage::StaticClassInfo()) {
        if (is("MODALRESULT"))
            return Variant(fsSelf<TfrxDialogPage>(Instance, n).ModalResult());
    } else if (ClassType == &TfrxEngineOptions::StaticClassInfo()) {
        if (is("DESTROYFORMS"))
            return Variant(fsSelf<TfrxEngineOptions>(Instance, n).DestroyForms());
    } else if (ClassType == &TfrxReport::StaticClassInfo()) {
        auto& self = fsSelf<TfrxReport>(Instance, n);
        if (is("TERMINATED"))
            return Variant(self.Terminated());
        // The address of the report's own object is returned. It stays the property of the report
        // and is valid as long as the report is.
        if (is("VARIABLES"))
            return fsObjectValue(&self.Variables());
        if (is("STYLES"))
            return fsObjectValue(&self.Styles());
    }
    return Variant(0);
}

// Takes the writes to properties declared with a write handler. Each branch converts the value to
// the type its setter wants. A pair without a branch is passed over silently, so a new writable
// property needs one here as well as in ReadProp.
void TfrxReportModelModule::WriteProp(TObject* Instance, const TClassInfo* ClassType, const QString& PropName,
                                      const Variant& Value)
{
    const QString& n = PropName;
    const auto is = [&n](const char* name) { return n == QLatin1String(name); };
    if (ClassType == &WideStringsInfo()) {
        if (is("TEXT"))
            fsSelf<TfrxWideStrings>(Instance, n).SetText(Value.AsString());
    } else if (ClassType == &TfrxComponent::StaticClassInfo()) {
        if (is("PARENT"))
            fsSelf<TfrxComponent>(Instance, n).SetParent(fsArg<TfrxComponent>(Value, n));
    } else if (ClassType == &TfrxView::StaticClassInfo()) {
        if (is("TAGSTR"))
            fsSelf<TfrxView>(Instance, n).SetTagStr(Value.AsString());
    } else if (ClassType == &TfrxDialogPage::StaticClassInfo()) {
        if (is("MODALRESULT"))
            fsSelf<TfrxDialogPage>(Instance, n).SetModalResult(Value.AsInteger());
    } else if (ClassType == &TfrxCustomMemoView::StaticClassInfo()) {
        // The three forms differ in how they treat the value. Text may have to be decoded by the
        // font's charset, AnsiText is reduced to bytes, and Lines is copied into the memo's
        // existing list with Assign, so the memo keeps its own list object and the script keeps
        // the one it assigned.
        auto& self = fsSelf<TfrxCustomMemoView>(Instance, n);
        if (is("TEXT"))
            SetMemoText(self, Value);
        else if (is("ANSITEXT"))
            self.SetAnsiText(AnsiBytes(Value));
        else if (is("LINES"))
            self.Lines()->Assign(&fsRequiredArg<platform::TStrings>(Value, n));
    } else if (ClassType == &TfrxEngineOptions::StaticClassInfo()) {
        if (is("DESTROYFORMS"))
            fsSelf<TfrxEngineOptions>(Instance, n).SetDestroyForms(Value.AsBoolean());
    } else if (ClassType == &TfrxReport::StaticClassInfo()) {
        if (is("TERMINATED")) {
            auto& self = fsSelf<TfrxReport>(Instance, n);
            // The two directions are not alike. True goes through StopReport, the same call as the
            // engine's StopReport method, and does not merely set the flag; false just clears the
            // flag.
            if (Value.AsBoolean())
                self.StopReport();
            else
                self.SetTerminated(false);
        }
    }
}

void frxEnrolReportModelModule()
{
    // Installs a creator and builds no module yet. Each call makes one module for the script it is
    // given, and the constructor does all the registration. The caller receives ownership and has
    // to keep the module while that script can still use the handlers.
    fsSetReportModelModule([](TfsScript* script) -> std::unique_ptr<TfsRTTIModule> {
        return std::make_unique<TfrxReportModelModule>(script);
    });
}

void frxWithdrawReportModelModule()
{
    // Clears the creator alone. Modules that it has already made belong to whoever received them
    // and are not touched here.
    fsSetReportModelModule(nullptr);
}

} // namespace vizadivive
