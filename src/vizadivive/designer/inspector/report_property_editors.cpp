/*
 * Supplies the standard property editors of the designer's inspector and registers them with the
 * palette, component editors and hidden property lists. An editor reads its property as text in
 * GetValue, offers choices in GetValues and writes through SetValue, or opens a dialog in Edit.
 * Dialogs are reached through hooks in frxEditorEntries(); when the needed hook is not set, Edit
 * returns false and changes nothing. Lengths are stored in fixed units and converted to the
 * designer's current units only for display and input. frxStandardEditorsStartup fills the
 * registries and must run before the inspector can find these editors.
 */
#include "vizadivive/designer/inspector/report_property_editors.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/code/code_templates.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/engine/page_settings_dialog.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/texts/wide_strings.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace vizadivive {

namespace {

QString UserText(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Asks the designer through the Units hook and falls back to duCM when no hook is set. The
// conversions below treat duCM as their default case, so a missing hook gives centimetres.
int UnitsOf(TfrxCustomDesigner* designer)
{
    const auto& entry = frxEditorEntries().Units;
    return entry ? entry(designer) : duCM;
}

// Whole numbers in the general format, anything else with two decimals. A
// conversion such as 96 / 9.6 misses the whole number by a rounding error,
// which must not make it show as "10.00".
QString UnitText(double value)
{
    // The tolerance absorbs floating-point noise only, not small real differences. A width of 37.8
    // pixels is 1.000125 cm, which is more than 1e-9 away from 1, so it still shows with decimals
    // as 1.00, while exactly 96 pixels in inches shows as 1.
    if (std::abs(value - std::round(value)) < 1e-9)
        return platform::FloatToStr(std::round(value));
    return platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 15, 2);
}

QString NotAssigned()
{
    return UserText("prNotAssigned");
}

// "[" dataset "." quoted field "]" for a text object bound to a field.
void RewriteBoundText(platform::TObject* object)
{
    // Called after a data set or field has changed, so that the memo's text follows the new
    // binding. With a data set whose user name is Customers and a field Name, the text becomes
    // [Customers."Name"]. Objects that are not memos, and memos for which IsDataField() is false,
    // keep their text; that check also stands guard before DataSet() is dereferenced.
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(object);
    if (memo == nullptr || !memo->IsDataField())
        return;
    memo->SetText(QLatin1Char('[') + memo->DataSet()->UserName() + QStringLiteral(".\"") + memo->DataField()
                  + QStringLiteral("\"]"));
}

TfrxReport* ReportOf(const platform::TObject* object)
{
    // Gives null both for an object that is not a TfrxComponent and for a component whose Report()
    // is not a TfrxReport, so callers have a single null check to make.
    auto* component = dynamic_cast<const TfrxComponent*>(object);
    return component != nullptr ? dynamic_cast<TfrxReport*>(component->Report()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- units

QString TfrxLocSizeXProperty::GetValue() const
{
    // The property holds pixels at 96 to the inch. 96 pixels show as 1 in inches and as 2.54 in
    // centimetres; character units divide by FRatio. Each case must stay the exact inverse of the
    // same case in SetValue, or confirming an unchanged text would resize the object.
    const double pixels = GetFirstFloat();
    switch (UnitsOf(Designer())) {
    case duInches: return UnitText(pixels / 96);
    case duPixels: return UnitText(pixels);
    case duChars: return UnitText(pixels / FRatio);
    default: return UnitText(pixels / 96 * 2.54);
    }
}

// Converts the typed number from the designer's units back to pixels. In centimetres, 2.54 gives
// 2.54 * 96 / 2.54 = 96 pixels. The displayed text has two decimals at most, so 100 pixels show as
// 2.65, and entering 2.65 stores about 100.16.
void TfrxLocSizeXProperty::SetValue(const QString& value)
{
    const double v = frxTextToFloat(value);
    switch (UnitsOf(Designer())) {
    case duInches: ApplyFloat(v * 96); break;
    case duPixels: ApplyFloat(v); break;
    case duChars: ApplyFloat(v * FRatio); break;
    default: ApplyFloat(v * 96 / 2.54);
    }
}

// Paper sizes and margins are stored in millimetres, unlike object positions, which are in pixels.
// A width of 210 shows as 21 in centimetres, 8.27 in inches and 793.70 in pixels, the last by way
// of 96 pixels to 25.4 mm.
QString TfrxPaperXProperty::GetValue() const
{
    const double mm = GetFirstFloat();
    switch (UnitsOf(Designer())) {
    case duInches: return UnitText(mm / 25.4);
    case duPixels: return UnitText(mm * 96 / 25.4);
    case duChars: return UnitText(mm * 96 / 25.4 / FRatio);
    default: return UnitText(mm / 10);
    }
}

// The inverse of GetValue, ending in millimetres: 8.5 inches become 8.5 * 25.4 = 215.9, and 21
// centimetres become 210. A unit added to one of the two switches has to be added to the other,
// since an unlisted unit is taken as centimetres.
void TfrxPaperXProperty::SetValue(const QString& value)
{
    const double v = frxTextToFloat(value);
    switch (UnitsOf(Designer())) {
    case duInches: ApplyFloat(v * 25.4); break;
    case duPixels: ApplyFloat(v * 25.4 / 96); break;
    case duChars: ApplyFloat(v * 25.4 / 96 * FRatio); break;
    default: ApplyFloat(v * 10);
    }
}

// ---------------------------------------------------------------- dialogs

bool TfrxMemoProperty::Edit()
{
    // The dialog hook gets a local string to fill, and the memo receives it only when the hook
    // returns true. The null test on the memo comes before the hook call in the condition, so the
    // hook is not run for other components.
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(Component());
    const auto& entry = frxEditorEntries().EditText;
    QString text = memo != nullptr ? memo->Text() : QString();
    if (memo == nullptr || !entry || !entry(Designer(), memo, text))
        return false;
    memo->SetText(text);
    return true;
}

// The dialog works on a copy, so a cancelled dialog leaves the component's frame as it was. On
// success the values are assigned into the existing frame object; the object itself is not
// replaced, and pointers to it stay valid.
bool TfrxFrameProperty::Edit()
{
    auto* frame = dynamic_cast<TfrxFrame*>(PropInfo()->GetObject(*Component()));
    const auto& entry = frxEditorEntries().EditFrame;
    if (frame == nullptr || !entry)
        return false;
    TfrxFrame copy;
    copy.Assign(frame);
    if (!entry(Designer(), copy))
        return false;
    frame->Assign(&copy);
    return true;
}

// Unlike the frame editor, this one receives a new fill object from the dialog instead of editing
// a copy. Shape views pass simpleOnly as true to the hook. A null result counts as no change even
// if the hook returned true.
bool TfrxFillProperty::Edit()
{
    auto* fill = dynamic_cast<TfrxCustomFill*>(PropInfo()->GetObject(*Component()));
    const auto& entry = frxEditorEntries().EditFill;
    std::unique_ptr<TfrxCustomFill> chosen;
    const bool simpleOnly = dynamic_cast<TfrxShapeView*>(Component()) != nullptr;
    if (!entry || !entry(Designer(), fill, simpleOnly, chosen) || chosen == nullptr)
        return false;
    // The chosen fill goes to each selected object through its property setter, and targets
    // without a setter are skipped. The unique_ptr still owns the fill and frees it when this
    // method returns, so a setter has to copy from it and must not keep the pointer.
    for (const Target& target : targets_) {
        if (target.property->HasSetter())
            target.property->SetObject(*target.object, chosen.get());
    }
    return true;
}

// Shows a fixed resource text that only tells whether a graphic is present; a picture object
// without a graphic counts as not assigned.
QString TfrxPictureProperty::GetValue() const
{
    auto* picture = dynamic_cast<platform::TPicture*>(PropInfo()->GetObject(*Component()));
    return frxResources().Get(picture != nullptr && picture->Graphic() != nullptr ? QStringLiteral("prPict")
                                                                                  : QStringLiteral("prNotAssigned"));
}

// Edits a copy and assigns it back only on success, as the frame editor does. The cache step must
// come after that assignment, because it needs the new picture in the view. It runs only when the
// edited picture is the view's own Picture(), not some other picture property of the same
// component.
bool TfrxPictureProperty::Edit()
{
    auto* picture = dynamic_cast<platform::TPicture*>(PropInfo()->GetObject(*Component()));
    const auto& entry = frxEditorEntries().EditPicture;
    if (picture == nullptr || !entry)
        return false;
    platform::TPicture copy;
    copy.Assign(picture);
    if (!entry(Designer(), copy))
        return false;
    picture->Assign(&copy);
    // Undo snapshots and the clipboard keep a picture object's image number,
    // not its bytes: the loaded picture needs its own cache entry.
    if (auto* view = dynamic_cast<TfrxPictureView*>(Component());
        view != nullptr && view->Picture() == picture && frxEditorEntries().AddToPictureCache)
        frxEditorEntries().AddToPictureCache(Designer(), view);
    return true;
}

QString TfrxBitmapProperty::GetValue() const
{
    return UserText("prPict");
}

// The EditPicture hook takes a TPicture, so the bitmap is wrapped in a temporary one and the
// resulting graphic is assigned back into the existing bitmap.
bool TfrxBitmapProperty::Edit()
{
    auto* bitmap = dynamic_cast<platform::TBitmap*>(PropInfo()->GetObject(*Component()));
    const auto& entry = frxEditorEntries().EditPicture;
    if (bitmap == nullptr || !entry)
        return false;
    platform::TPicture picture;
    picture.Assign(bitmap);
    if (!entry(Designer(), picture))
        return false;
    bitmap->Assign(picture.Graphic());
    return true;
}

// The lines are copied into a plain string list for the dialog and written back with one Assign
// after it succeeds, so the component does not see half-finished edits.
bool TfrxStringsProperty::Edit()
{
    auto* lines = dynamic_cast<platform::TStrings*>(PropInfo()->GetObject(*Component()));
    const auto& entry = frxEditorEntries().EditStrings;
    if (lines == nullptr || !entry)
        return false;
    platform::TStringList copy;
    copy.Assign(lines);
    if (!entry(Designer(), copy))
        return false;
    lines->Assign(&copy);
    return true;
}

// Here the hook is given the memo itself, and its result is read back from the memo's Formats()
// afterwards. The other selected memos then get the same formats, which makes one dialog serve the
// whole selection.
bool TfrxDisplayFormatProperty::Edit()
{
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(Component());
    const auto& entry = frxEditorEntries().EditDisplayFormat;
    if (memo == nullptr || !entry || !entry(Designer(), memo))
        return false;
    // A separate copy serves as the source for the loop below. Without a designer there is no
    // selection to spread it to, but the edit of the first memo still counts as a success.
    TfrxFormatCollection formats;
    formats.Assign(memo->Formats());
    if (Designer() == nullptr)
        return true;
    // The memo that was just edited is skipped, as it already holds the formats. Memos carrying
    // rfDontModify keep their own, and selected objects of other kinds are passed over.
    for (TfrxComponent* object : Designer()->SelectedObjects()) {
        auto* selected = dynamic_cast<TfrxCustomMemoView*>(object);
        if (selected != nullptr && selected != memo && (selected->Restrictions() & rfDontModify) == 0)
            selected->Formats()->Assign(&formats);
    }
    return true;
}

// ---------------------------------------------------------------- data

QString TfrxDataSetProperty::GetValue() const
{
    // The text is the alias the report gives the data set, so a report is needed as well as a data
    // set; if either is missing, the property reads as not assigned.
    auto* ds = dynamic_cast<TfrxDataSet*>(PropInfo()->GetObject(*Component()));
    TfrxReport* report = ReportOf(Component());
    if (ds == nullptr || report == nullptr)
        return NotAssigned();
    return report->GetAlias(ds);
}

// Offers the report's data sets by name. A component outside a report gets no additions to the
// list.
void TfrxDataSetProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    TfrxReport* report = ReportOf(Component());
    if (report == nullptr)
        return;
    platform::TStringList list;
    report->GetDataSetList(list);
    // When the edited component is itself a data set, it is left out of its own list, so that it
    // cannot be picked as its own source. The comparison is by object pointer, not by name.
    auto* self = dynamic_cast<TfrxDataSet*>(Component());
    for (int i = 0; i < list.Count(); ++i) {
        if (self == nullptr || list.Objects(i) != self)
            AppendValue(list.Strings(i));
    }
}

// An empty text detaches the data set by assigning null. Any other text must name a data set known
// to the report; the lookup comes before the loop over the targets, so an unknown name is reported
// before any object has been changed.
void TfrxDataSetProperty::SetValue(const QString& value)
{
    TfrxDataSet* ds = nullptr;
    if (!value.isEmpty()) {
        TfrxReport* report = ReportOf(Component());
        ds = report != nullptr ? report->GetDataset(value) : nullptr;
        if (ds == nullptr)
            RaiseInvalidValue();
    }
    for (const Target& target : targets_) {
        if (target.property->HasSetter())
            target.property->SetObject(*target.object, ds);
    }
    // Has to follow the assignment, because the rewritten text takes its name from the data set
    // now bound to the component.
    RewriteBoundText(Component());
}

QString TfrxDataFieldProperty::GetValue() const
{
    return GetFirstStr();
}

// The choices are the fields of the view's current data set, so the data set has to be chosen
// first; without one, no fields are added.
void TfrxDataFieldProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    auto* view = dynamic_cast<TfrxView*>(Component());
    if (view == nullptr || view->DataSet() == nullptr)
        return;
    platform::TStringList fields;
    view->DataSet()->GetFieldList(fields);
    for (int i = 0; i < fields.Count(); ++i)
        AppendValue(fields.Strings(i));
}

void TfrxDataFieldProperty::SetValue(const QString& value)
{
    // The field must be stored before the text is rewritten, since RewriteBoundText reads it back
    // from the memo.
    ApplyStr(value);
    RewriteBoundText(Component());
}

// ---------------------------------------------------------------- events

void TfrxEventProperty::GetValues()
{
    // Lists existing script handlers that fit this event. The match is given the script language
    // and the name of the event's type, so the choices depend on both. It needs the designer's
    // code as well as a report; without either, no handlers are added.
    TfrxPropertyEditor::GetValues();
    auto* report = Designer() != nullptr ? dynamic_cast<TfrxReport*>(Designer()->Report()) : nullptr;
    if (report == nullptr || Designer()->Code() == nullptr)
        return;
    platform::TStringList handlers;
    frxListMatchingHandlers(*Designer()->Code(), report->ScriptLanguage(), PropInfo()->PropType().Name(), handlers);
    for (int i = 0; i < handlers.Count(); ++i)
        AppendValue(handlers.Strings(i));
}

// Goes to the event's handler in the script, unless the designer forbids script editing. The
// proposed name is the component name followed by the property name: Memo1 and OnClick give
// Memo1OnClick. An ancestor object adds _inherited to that, and an object that is not a
// TfrxComponent uses the property name alone.
bool TfrxEventProperty::Edit()
{
    if (Designer() == nullptr || !frxDesignerAllows(drDontEditReportScript))
        return false;
    auto* object = dynamic_cast<TfrxComponent*>(Component());
    QString name = object != nullptr ? object->Name() + GetName() : GetName();
    if (object != nullptr && object->IsAncestor())
        name += QStringLiteral("_inherited");
    // The callback stores the handler name in the property. It captures this editor by pointer, so
    // the editor has to be alive whenever the callback is run.
    return frxGoToEventHandler(
        Designer(), GetFirstStr(), name, PropInfo()->PropType().Name(),
        [this](const QString& handler) { ApplyStr(handler); }, true);
}

// ---------------------------------------------------------------- drawn values

namespace {

// The brush sample: a rectangle in the style, black on the canvas's ground.
void DrawBrushSample(platform::TCanvas& canvas, platform::TBrushStyle style, int x1, int y1, int x2, int y2)
{
    // The canvas is shared with the rest of the inspector's drawing, so the brush is saved here
    // and put back at the end. The pen is left alone, which means the outline takes whatever pen
    // the caller has set.
    const platform::TBrushStyle oldStyle = canvas.Brush()->Style();
    const platform::TColor oldColor = canvas.Brush()->Color();
    canvas.Brush()->SetStyle(style);
    canvas.Brush()->SetColor(platform::clBlack);
    canvas.Rectangle(x1, y1, x2, y2);
    canvas.Brush()->SetStyle(oldStyle);
    canvas.Brush()->SetColor(oldColor);
}

// A 32-pixel, 2-pixel-thick line in the frame style, starting at x on the middle line y.
void DrawFrameSample(platform::TCanvas& canvas, int ordinal, int x, int y)
{
    // Frame and pen styles are matched by ordinal, so the cast holds only while the two
    // enumerations keep the same order; the exceptions are handled below.
    auto style = platform::TPenStyle(ordinal);
    int upper = y - 1;
    // The double frame's ordinal is the pen's "no line", and the styles past
    // the pen's last one have no pen of their own: both draw solid.
    if (ordinal == int(TfrxFrameStyle::fsDouble) || ordinal > int(platform::TPenStyle::psInsideFrame)) {
        style = platform::TPenStyle::psSolid;
        if (ordinal == int(TfrxFrameStyle::fsDouble))
            upper = y - 2;
    }
    canvas.Pen()->SetColor(platform::clBlack);
    canvas.Pen()->SetStyle(style);
    // Thickness comes from two separate strokes. With y at 10, an ordinary style draws rows 9 and
    // 10, which touch; the double style draws rows 8 and 10 and leaves row 9 free as the gap.
    for (int line : {upper, y}) {
        canvas.MoveTo(x, line);
        canvas.LineTo(x + 32, line);
    }
    // The pen is not restored to its earlier state but left solid and gray, the colour used for
    // the boxes around samples.
    canvas.Pen()->SetStyle(platform::TPenStyle::psSolid);
    canvas.Pen()->SetColor(platform::clGray);
}

// Draws a short stroke down and a long stroke up, three times, each one pixel lower, for a mark
// three pixels thick. At x = y = 0 the first pass runs (2,5), (4,7), (9,2). Above 96 dots per inch
// the mark moves 2 pixels right and down; without a screen there is no shift. The pen is left
// gray.
void DrawCheckMark(platform::TCanvas& canvas, int x, int y)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int d = screen != nullptr && screen->logicalDotsPerInch() > 96 ? 2 : 0;
    canvas.Pen()->SetColor(platform::clBlack);
    for (int lower = 0; lower < 3; ++lower) {
        const platform::TPoint points[] = {{x + d + 2, y + d + 5 + lower},
                                           {x + d + 4, y + d + 7 + lower},
                                           {x + d + 9, y + d + 2 + lower}};
        canvas.Polyline(points);
    }
    canvas.Pen()->SetColor(platform::clGray);
}

} // namespace

// The base class draws the value first and the sample goes on top. Both sides of the sample are
// the row height less 5, so a row 20 pixels high gets a 15 by 15 square.
void TfrxBrushProperty::OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect)
{
    TfrxEnumProperty::OnDrawItem(canvas, rect);
    DrawBrushSample(canvas, platform::TBrushStyle(GetFirstOrd()), rect.Left, rect.Top + 1,
                    rect.Left + rect.Height() - 5, rect.Bottom - 4);
}

// The ordinal is looked up from the item's text, not taken from its index, so the list need not be
// in enumeration order. A negative lookup result is raised to 0 before the cast. The sample is
// again square, here the row height less 4.
void TfrxBrushProperty::OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect)
{
    TfrxEnumProperty::OnDrawLBItem(canvas, index, rect);
    const int style = PropInfo()->PropType().EnumValue(values_.Strings(index));
    DrawBrushSample(canvas, platform::TBrushStyle(std::max(style, 0)), rect.Left + 2, rect.Top + 2,
                    rect.Left + rect.Height() - 2, rect.Bottom - 2);
}

// Draws its own text instead of calling the base class, because the sample is 34 pixels wide and
// the text has to start beyond it, at 38. The white box must be drawn before the line, or its fill
// would cover the sample. The line starts one pixel inside the box, so its 32 pixels fit between
// the borders.
void TfrxFrameStyleProperty::OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect)
{
    canvas.TextOut(rect.Left + 38, rect.Top, GetValue());
    const platform::TColor oldColor = canvas.Brush()->Color();
    canvas.Pen()->SetColor(platform::clGray);
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.Rectangle(rect.Left, rect.Top + 1, rect.Left + 34, rect.Bottom - 4);
    canvas.Brush()->SetColor(oldColor);
    DrawFrameSample(canvas, int(GetFirstOrd()), rect.Left + 1, (rect.Top + rect.Bottom) / 2);
}

// The same layout moved 2 pixels right for the drop-down list: box from 2 to 36, line from 3, text
// at 40. FillRect comes first and clears the row, since no base class drawing does so here.
void TfrxFrameStyleProperty::OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect)
{
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 40, rect.Top + 1, values_.Strings(index));
    const platform::TColor oldColor = canvas.Brush()->Color();
    canvas.Pen()->SetColor(platform::clGray);
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.Rectangle(rect.Left + 2, rect.Top + 2, rect.Left + 36, rect.Bottom - 2);
    canvas.Brush()->SetColor(oldColor);
    DrawFrameSample(canvas, std::max(PropInfo()->PropType().EnumValue(values_.Strings(index)), 0), rect.Left + 3,
                    (rect.Top + rect.Bottom) / 2);
}

// Adds a square box beside the base drawing and ticks it for any nonzero value. The box is drawn
// with the canvas's current pen and brush, unlike the one in the list.
void TfrxBooleanProperty::OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect)
{
    TfrxEnumProperty::OnDrawItem(canvas, rect);
    canvas.Rectangle(rect.Left, rect.Top + 1, rect.Left + rect.Height() - 5, rect.Bottom - 4);
    if (GetFirstOrd() != 0)
        DrawCheckMark(canvas, rect.Left, rect.Top);
}

// The box is filled with the window colour whatever brush colour the row was drawn with, and that
// colour is then restored for later drawing. The tick depends on the item's text having ordinal 1,
// not on its position in the list.
void TfrxBooleanProperty::OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect)
{
    TfrxEnumProperty::OnDrawLBItem(canvas, index, rect);
    const platform::TColor oldColor = canvas.Brush()->Color();
    canvas.Brush()->SetColor(platform::clWindow);
    canvas.Rectangle(rect.Left + 2, rect.Top + 2, rect.Left + rect.Height() - 2, rect.Bottom - 2);
    canvas.Brush()->SetColor(oldColor);
    if (PropInfo()->PropType().EnumValue(values_.Strings(index)) == 1)
        DrawCheckMark(canvas, rect.Left + 3, rect.Top + 1);
}

// ---------------------------------------------------------------- lists

void TfrxPrinterProperty::GetValues()
{
    // The default entry is a translated text placed ahead of the installed printers, so its
    // wording changes with the language of the resources.
    TfrxPropertyEditor::GetValues();
    AppendValue(UserText("prDefault"));
    for (const QString& printer : frxPrinters().Printers())
        AppendValue(printer);
}

// Turns the stored paper number into the current printer's name for it. If the printer lacks that
// number, the name of its entry 256 is shown instead, or an empty text if it has no such entry
// either. The search must run through the whole list before falling back, as the wanted paper may
// come after entry 256. With no printer the plain number is shown.
QString TfrxPaperProperty::GetValue() const
{
    const TfrxCustomPrinter* printer = frxPrinters().Printer();
    if (printer == nullptr)
        return TfrxIntegerProperty::GetValue();
    const int number = int(GetFirstOrd());
    QString custom;
    for (const TfrxPrinterItem& paper : printer->Papers()) {
        if (paper.number == number)
            return paper.name;
        if (paper.number == 256)
            custom = paper.name;
    }
    return custom;
}

void TfrxPaperProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    if (const TfrxCustomPrinter* printer = frxPrinters().Printer()) {
        for (const QString& name : printer->PaperNames())
            AppendValue(name);
    }
}

// Names can only be turned into numbers by a printer, so without one the stored paper number stays
// as it is.
void TfrxPaperProperty::SetValue(const QString& value)
{
    const TfrxCustomPrinter* printer = frxPrinters().Printer();
    if (printer == nullptr)
        return;
    ApplyOrd(printer->PaperNameToNumber(value));
}

void TfrxStyleProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    // Styles belong to the report open in the designer, so they are taken from there and not from
    // the selected component.
    auto* report = Designer() != nullptr ? dynamic_cast<TfrxReport*>(Designer()->Report()) : nullptr;
    if (report == nullptr)
        return;
    for (const QString& name : report->Styles().GetList())
        AppendValue(name);
}

// ---------------------------------------------------------------- start-up

namespace {

// Fills the object palette from one table. A row without a class declares a category; the other
// rows add an object, filed under the category they name. Several rows share a class and differ in
// flags: TfrxShapeView with 0 is the rectangle and with 2 the ellipse.
void RegisterPalette()
{
    TfrxObjectCollection& palette = frxObjectCollection();
    struct Entry {
        const platform::TClassInfo* cls;
        const char* category;
        int flags;
        int image;
        quint8 set;
        const char* hint;
    };
    const Entry entries[] = {
        {&TfrxMemoView::StaticClassInfo(), "", 0, 2, ctData | ctReport, ""},
        {&TfrxPictureView::StaticClassInfo(), "", 0, 3, 0, ""},
        {&TfrxSubreport::StaticClassInfo(), "", 0, 4, ctReport | ctDMP, ""},
        {&TfrxSysMemoView::StaticClassInfo(), "", 0, 32, 0, ""},
        {nullptr, "Draw", 0, 6, 0, "obCatDraw"},
        {nullptr, "Other", 0, 66, 0, "obCatOther"},
        {&TfrxLineView::StaticClassInfo(), "Draw", 0, 5, ctData | ctReport, ""},
        {&TfrxLineView::StaticClassInfo(), "Draw", 1, 7, 0, "obDiagLine"},
        {&TfrxLineView::StaticClassInfo(), "Draw", 2, 63, 0, "obDiagLine"},
        {&TfrxLineView::StaticClassInfo(), "Draw", 3, 64, 0, "obDiagLine"},
        {&TfrxLineView::StaticClassInfo(), "Draw", 4, 65, 0, "obDiagLine"},
        {&TfrxShapeView::StaticClassInfo(), "Draw", 0, 8, 0, "obRect"},
        {&TfrxShapeView::StaticClassInfo(), "Draw", 1, 9, 0, "obRoundRect"},
        {&TfrxShapeView::StaticClassInfo(), "Draw", 2, 10, 0, "obEllipse"},
        {&TfrxShapeView::StaticClassInfo(), "Draw", 3, 11, 0, "obTrian"},
        {&TfrxShapeView::StaticClassInfo(), "Draw", 4, 31, 0, "obDiamond"},
    };
    for (const Entry& e : entries) {
        if (e.cls == nullptr)
            palette.RegisterCategory(QString::fromLatin1(e.category), nullptr, QString::fromLatin1(e.hint), e.image);
        else
            palette.RegisterObject1(e.cls, nullptr, QString::fromLatin1(e.hint), QString::fromLatin1(e.category),
                                    e.flags, e.image, e.set);
    }
}

// Pairs component classes with editor factories. The TfrxSubreportEditor row has a second role:
// frxStandardEditorsStartup looks for it to tell whether registration has been done, so removing
// it would make each call register everything again.
void RegisterComponentEditors()
{
    struct Entry {
        const platform::TClassInfo& cls;
        TfrxComponentEditorClass editor;
    };
    const Entry entries[] = {
        {TfrxReportPage::StaticClassInfo(), &frxMakeComponentEditor<TfrxPageEditor>},
        {TfrxView::StaticClassInfo(), &frxMakeComponentEditor<TfrxViewEditor>},
        {TfrxMemoView::StaticClassInfo(), &frxMakeComponentEditor<TfrxMemoEditor>},
        {TfrxSysMemoView::StaticClassInfo(), &frxMakeComponentEditor<TfrxSysMemoEditor>},
        {TfrxDMPMemoView::StaticClassInfo(), &frxMakeComponentEditor<TfrxMemoEditor>},
        {TfrxLineView::StaticClassInfo(), &frxMakeComponentEditor<TfrxLineEditor>},
        {TfrxDMPLineView::StaticClassInfo(), &frxMakeComponentEditor<TfrxLineEditor>},
        {TfrxPictureView::StaticClassInfo(), &frxMakeComponentEditor<TfrxPictureEditor>},
        {TfrxBand::StaticClassInfo(), &frxMakeComponentEditor<TfrxBandEditor>},
        {TfrxDataBand::StaticClassInfo(), &frxMakeComponentEditor<TfrxDataBandEditor>},
        {TfrxHeader::StaticClassInfo(), &frxMakeComponentEditor<TfrxHeaderEditor>},
        {TfrxPageHeader::StaticClassInfo(), &frxMakeComponentEditor<TfrxPageHeaderEditor>},
        {TfrxPageFooter::StaticClassInfo(), &frxMakeComponentEditor<TfrxPageFooterEditor>},
        {TfrxGroupHeader::StaticClassInfo(), &frxMakeComponentEditor<TfrxGroupHeaderEditor>},
        {TfrxColumnHeader::StaticClassInfo(), &frxMakeComponentEditor<TfrxColumnHeaderEditor>},
        {TfrxColumnFooter::StaticClassInfo(), &frxMakeComponentEditor<TfrxColumnFooterEditor>},
        {TfrxOverlay::StaticClassInfo(), &frxMakeComponentEditor<TfrxOverlayEditor>},
        {TfrxDialogControl::StaticClassInfo(), &frxMakeComponentEditor<TfrxDialogControlEditor>},
        {TfrxSubreport::StaticClassInfo(), &frxMakeComponentEditor<TfrxSubreportEditor>},
    };
    for (const Entry& e : entries)
        frxComponentEditors().Register(e.cls, e.editor);
}

// A row is keyed by property type, owning class and property name. A null class or an empty name
// leaves that part of the key open, as for booleans, whose editor is not tied to one class or
// name. Horizontal and vertical sizes have separate editor classes, so a new length property
// should use the one for its direction.
void RegisterPropertyEditors()
{
    TfrxPropertyEditorCollection& editors = frxPropertyEditors();
    const platform::TTypeInfo* extended = &platform::TypeInfoExtended();
    const platform::TTypeInfo* integer = &platform::TypeInfoInteger();
    const platform::TTypeInfo* string = &platform::TypeInfoString();
    const platform::TClassInfo* component = &TfrxComponent::StaticClassInfo();
    const platform::TClassInfo* page = &TfrxReportPage::StaticClassInfo();
    const platform::TClassInfo* dataBand = &TfrxDataBand::StaticClassInfo();
    const platform::TClassInfo* printOptions = &TfrxPrintOptions::StaticClassInfo();
    struct Entry {
        const platform::TTypeInfo* type;
        const platform::TClassInfo* cls;
        const char* name;
        TfrxPropertyEditorClass editor;
    };
    const Entry before[] = {
        {extended, component, "Left", &frxMakePropertyEditor<TfrxLocSizeXProperty>},
        {extended, component, "Top", &frxMakePropertyEditor<TfrxLocSizeYProperty>},
        {extended, component, "Width", &frxMakePropertyEditor<TfrxLocSizeXProperty>},
        {extended, component, "Height", &frxMakePropertyEditor<TfrxLocSizeYProperty>},
        {extended, page, "PaperWidth", &frxMakePropertyEditor<TfrxPaperXProperty>},
        {extended, page, "PaperHeight", &frxMakePropertyEditor<TfrxPaperYProperty>},
        {extended, page, "LeftMargin", &frxMakePropertyEditor<TfrxPaperXProperty>},
        {extended, page, "RightMargin", &frxMakePropertyEditor<TfrxPaperXProperty>},
        {extended, page, "TopMargin", &frxMakePropertyEditor<TfrxPaperYProperty>},
        {extended, page, "BottomMargin", &frxMakePropertyEditor<TfrxPaperYProperty>},
        {integer, page, "PaperSize", &frxMakePropertyEditor<TfrxPaperProperty>},
    };
    const Entry after[] = {
        {&platform::TypeInfoBoolean(), nullptr, "", &frxMakePropertyEditor<TfrxBooleanProperty>},
        {&TfrxFrame::StaticClassInfo().TypeInfo(), nullptr, "", &frxMakePropertyEditor<TfrxFrameProperty>},
        {&TfrxCustomFill::StaticClassInfo().TypeInfo(), nullptr, "", &frxMakePropertyEditor<TfrxFillProperty>},
        {&platform::TPicture::StaticClassInfo().TypeInfo(), nullptr, "", &frxMakePropertyEditor<TfrxPictureProperty>},
        {&platform::TBitmap::StaticClassInfo().TypeInfo(), nullptr, "", &frxMakePropertyEditor<TfrxBitmapProperty>},
        {&TfrxDataSet::StaticClassInfo().TypeInfo(), nullptr, "", &frxMakePropertyEditor<TfrxDataSetProperty>},
        {string, &TfrxView::StaticClassInfo(), "DataField", &frxMakePropertyEditor<TfrxDataFieldProperty>},
        {&platform::TStrings::StaticClassInfo().TypeInfo(), nullptr, "", &frxMakePropertyEditor<TfrxStringsProperty>},
        {&TfrxWideStrings::StaticClassInfo().TypeInfo(), &TfrxCustomMemoView::StaticClassInfo(), "Memo",
         &frxMakePropertyEditor<TfrxMemoProperty>},
        {&platform::TypeInfoTBrushStyle(), nullptr, "", &frxMakePropertyEditor<TfrxBrushProperty>},
        {&TypeInfoTfrxFrameStyle(), nullptr, "", &frxMakePropertyEditor<TfrxFrameStyleProperty>},
        {string, &TfrxMemoView::StaticClassInfo(), "DisplayFormat", &frxMakePropertyEditor<TfrxDisplayFormatProperty>},
        {string, &TfrxDMPMemoView::StaticClassInfo(), "DisplayFormat",
         &frxMakePropertyEditor<TfrxDisplayFormatProperty>},
        {string, &TfrxMemoView::StaticClassInfo(), "Style", &frxMakePropertyEditor<TfrxStyleProperty>},
        {extended, dataBand, "ColumnWidth", &frxMakePropertyEditor<TfrxLocSizeXProperty>},
        {extended, dataBand, "ColumnGap", &frxMakePropertyEditor<TfrxLocSizeXProperty>},
        {string, printOptions, "Printer", &frxMakePropertyEditor<TfrxPrinterProperty>},
        {integer, printOptions, "PrintOnSheet", &frxMakePropertyEditor<TfrxPaperProperty>},
        {extended, nullptr, "NextCrossGap", &frxMakePropertyEditor<TfrxLocSizeXProperty>},
        {extended, nullptr, "AddWidth", &frxMakePropertyEditor<TfrxLocSizeXProperty>},
        {extended, nullptr, "AddHeight", &frxMakePropertyEditor<TfrxLocSizeYProperty>},
    };
    // The event editor is registered between the two tables, which fixes the order in which the
    // collection receives the entries. Moving a row from one table to the other changes its place
    // relative to the event editor.
    for (const Entry& e : before)
        editors.Register(e.type, e.cls, QString::fromLatin1(e.name), e.editor);
    editors.RegisterEventEditor(&frxMakePropertyEditor<TfrxEventProperty>);
    for (const Entry& e : after)
        editors.Register(e.type, e.cls, QString::fromLatin1(e.name), e.editor);
}

// Each row lists property names separated by semicolons, to be hidden for the given class. The
// names are plain strings, so the compiler will not notice when a property is renamed and its
// entry here goes stale.
void RegisterHiddenProperties()
{
    struct Entry {
        const platform::TClassInfo& cls;
        const char* props;
    };
    const Entry entries[] = {
        {TfrxReport::StaticClassInfo(),
         "DefaultLanguage;IniFile;Name;Preview;ScriptLanguage;ScriptText;Tag;Variables;DataSetName;DotMatrixReport;"
         "OldStyleProgress;ShowProgress;StoreInDFM;ParentReport"},
        {TfrxEngineOptions::StaticClassInfo(), "NewSilentMode;MaxMemSize;PrintIfEmpty;SilentMode;TempDir;UseFileCache"},
        {TfrxPreviewOptions::StaticClassInfo(),
         "AllowEdit;Buttons;DoubleBuffered;Maximized;MDIChild;Modal;ShowCaptions;Zoom;ZoomMode"},
        {TfrxReportOptions::StaticClassInfo(), "CreateDate;LastChange;Compressed;Password"},
        {TfrxReportPage::StaticClassInfo(),
         "Bin;BinOtherPages;ColumnWidth;ColumnPositions;DataSetName;HGuides;VGuides"},
        {TfrxDMPPage::StaticClassInfo(), "BackPicture;Color;Font;Frame"},
        {TfrxReportComponent::StaticClassInfo(), "GroupIndex"},
        {TfrxView::StaticClassInfo(), "DataSetName;BrushStyle;URL"},
        {TfrxBand::StaticClassInfo(), "Vertical"},
        {TfrxDataBand::StaticClassInfo(), "DataSetName"},
        {TfrxGroupHeader::StaticClassInfo(), "DrillName"},
        {platform::TFont::StaticClassInfo(), "Height;Pitch"},
        {TfrxHighlight::StaticClassInfo(), "Active"},
        {TfrxPictureView::StaticClassInfo(), "ImageIndex"},
        {TfrxSubreport::StaticClassInfo(), "Page"},
        {TfrxDataPage::StaticClassInfo(), "Left;Tag;Top;Visible"},
        {TfrxCustomMemoView::StaticClassInfo(), "FirstParaBreak;LastParaBreak"},
    };
    for (const Entry& e : entries)
        frxHideProperties(e.cls, QString::fromLatin1(e.props));
}

} // namespace

// Can be called repeatedly: it does its work only when the component editor registry does not yet
// hold the standard set.
void frxStandardEditorsStartup()
{
    // The registries may have been freed and made anew since the last call.
    const TfrxComponentEditorCollection& registered = frxComponentEditors();
    // The check compares factory pointers, and one match ends the call before any of the four
    // steps below. The steps therefore run together or not at all, and that single registry speaks
    // for the other three.
    for (int i = 0; i < registered.Count(); ++i) {
        if (registered.GetComponentEditorItem(i).ComponentEditor == &frxMakeComponentEditor<TfrxSubreportEditor>)
            return;
    }
    RegisterPalette();
    RegisterComponentEditors();
    RegisterPropertyEditors();
    RegisterHiddenProperties();
}

} // namespace vizadivive
