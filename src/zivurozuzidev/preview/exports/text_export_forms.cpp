/*
 * Builds the option dialogs of the text and CSV exports in code and moves the options between a
 * filter and the controls. A constructor creates and places the controls, and Execute then loads
 * them from the filter, runs the form modally and stores what they hold. Captions, font name, font
 * size and charset come from numbered string resources. Execute changes the filter before the
 * caller sees the modal result, so a caller must go by that result and not by whether the options
 * changed.
 */
#include "zivurozuzidev/preview/exports/text_export_forms.h"

#include "platform/graphics/font.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/preview/exports/text_export.h"

namespace zivurozuzidev {

namespace {

// A scale as typed: its number, 0 for text that is no number, 1 when
// reading it fails.
double ScaleFromText(const QString& text)
{
    // Text such as "abc" gives 0 and raises nothing, so the catch only serves failures inside the
    // reading itself. Since the text export refuses scales that are not above 0, a mistyped scale
    // is stopped there and not replaced by a default.
    try {
        return RMStrToFloatSafe(text);
    } catch (const platform::Exception&) {
        return 1;
    }
}

template <class T>
T* AddControl(platform::TForm* form, const char* name, int left, int top, int width, int height)
{
    // The form is passed as the owner and then set as the parent, so the raw pointers kept in the
    // form's fields are not deleted by this code.
    auto* control = new T(form);
    control->SetParent(form);
    control->SetName(QString::fromLatin1(name));
    control->SetBounds(left, top, width, height);
    return control;
}

// The dialog font of the exports' texts and the OK and Cancel buttons.
void SetUpDialog(platform::TForm* form, int captionId, platform::TButton*& ok, platform::TButton*& cancel, int top)
{
    // Size and charset are stored as text in the resources; toInt answers 0 for a resource that
    // holds no number.
    form->SetBorderStyle(platform::bsDialog);
    form->SetPosition(platform::poScreenCenter);
    form->Font()->SetName(RMLoadStr(47444));
    form->Font()->SetSize(RMLoadStr(47445).toInt());
    form->Font()->SetCharset(RMLoadStr(47337).toInt());
    form->SetCaption(RMLoadStr(captionId));
    // The buttons span 60 to 135 and 145 to 220, which fits the client width of 284 both dialogs
    // use; top is chosen by the caller below its last control.
    ok = AddControl<platform::TButton>(form, "btnOK", 60, top, 75, 25);
    ok->SetCaption(RMLoadStr(47000));
    ok->SetDefault(true);
    ok->SetModalResult(platform::mrOk);
    cancel = AddControl<platform::TButton>(form, "btnCancel", 145, top, 75, 25);
    cancel->SetCaption(RMLoadStr(47001));
    cancel->SetCancel(true);
    cancel->SetModalResult(platform::mrCancel);
}

platform::TCheckBox* AddCheck(platform::TForm* form, const char* name, int top, int textId)
{
    auto* box = AddControl<platform::TCheckBox>(form, name, 12, top, 260, 17);
    box->SetCaption(RMLoadStr(textId));
    return box;
}

} // namespace

// --- text export ----------------------------------------------------------------------

const platform::TClassInfo& TRMTXTExportForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMTXTExportForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMTXTExportForm::TRMTXTExportForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMTXTExportForm"));
    SetClientWidth(284);
    SetClientHeight(215);
    CB1 = AddCheck(this, "CB1", 10, 46801);
    CB2 = AddCheck(this, "CB2", 32, 46802);
    CB3 = AddCheck(this, "CB3", 54, 46803);
    CB4 = AddCheck(this, "CB4", 76, 46804);
    CB5 = AddCheck(this, "CB5", 98, 46805);
    Label1 = AddControl<platform::TLabel>(this, "Label1", 12, 130, 80, 13);
    Label1->SetCaption(RMLoadStr(46806));
    E1 = AddControl<platform::TEdit>(this, "E1", 96, 126, 80, 21);
    E2 = AddControl<platform::TEdit>(this, "E2", 184, 126, 80, 21);
    SetUpDialog(this, 46800, btnOK, btnCancel, 176);
    // The pseudographic set only matters while frames are exported.
    CB3->OnClick = [this](platform::TObject*) { CB4->SetEnabled(CB3->Checked()); };
    AfterConstruction();
}

int TRMTXTExportForm::Execute(TRMTextExport& filter)
{
    CB1->SetChecked(filter.KillEmptyLines());
    CB2->SetChecked(filter.ConvertToOEM());
    CB3->SetChecked(filter.ExportFrames());
    CB4->SetChecked(filter.UsePseudographic());
    // Set here as well as in the click handler, so that the box starts in the right state even if
    // loading CB3 raises no click.
    CB4->SetEnabled(CB3->Checked());
    CB5->SetChecked(filter.PageBreaks());
    E1->SetText(platform::FloatToStr(filter.ScaleX()));
    E2->SetText(platform::FloatToStr(filter.ScaleY()));
    const int result = ShowModal();
    // Runs for each modal result, Cancel included. CB4 is read even while it is disabled, so the
    // pseudographic choice survives switching the frames off.
    filter.SetKillEmptyLines(CB1->Checked());
    filter.SetConvertToOEM(CB2->Checked());
    filter.SetExportFrames(CB3->Checked());
    filter.SetUsePseudographic(CB4->Checked());
    filter.SetPageBreaks(CB5->Checked());
    // The numbers are stored as read, with no range check: "1.5x" or an emptied box may store 0,
    // and the filter has to test the scales afterwards.
    filter.SetScaleX(ScaleFromText(E1->Text()));
    filter.SetScaleY(ScaleFromText(E2->Text()));
    return result;
}

// --- CSV export -----------------------------------------------------------------------

const platform::TClassInfo& TRMCSVExportForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMCSVExportForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMCSVExportForm::TRMCSVExportForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMCSVExportForm"));
    SetClientWidth(284);
    SetClientHeight(165);
    CB1 = AddCheck(this, "CB1", 10, 46801);
    CB2 = AddCheck(this, "CB2", 32, 46802);
    Label1 = AddControl<platform::TLabel>(this, "Label1", 12, 62, 80, 13);
    Label1->SetCaption(RMLoadStr(46806));
    E1 = AddControl<platform::TEdit>(this, "E1", 96, 58, 80, 21);
    E2 = AddControl<platform::TEdit>(this, "E2", 184, 58, 80, 21);
    Label2 = AddControl<platform::TLabel>(this, "Label2", 12, 94, 80, 13);
    Label2->SetCaption(RMLoadStr(46811));
    E3 = AddControl<platform::TEdit>(this, "E3", 96, 90, 30, 21);
    // One character at most, because Execute takes just the first one as the delimiter.
    E3->SetMaxLength(1);
    SetUpDialog(this, 46810, btnOK, btnCancel, 128);
    AfterConstruction();
}

int TRMCSVExportForm::Execute(TRMCSVExport& filter)
{
    CB1->SetChecked(filter.KillEmptyLines());
    CB2->SetChecked(filter.ConvertToOEM());
    E1->SetText(platform::FloatToStr(filter.ScaleX()));
    E2->SetText(platform::FloatToStr(filter.ScaleY()));
    E3->SetText(QString(filter.Delimiter()));
    const int result = ShowModal();
    filter.SetKillEmptyLines(CB1->Checked());
    filter.SetConvertToOEM(CB2->Checked());
    filter.SetScaleX(ScaleFromText(E1->Text()));
    filter.SetScaleY(ScaleFromText(E2->Text()));
    // A quote cannot separate fields that are quoted with it.
    const QString delimiter = E3->Text();
    // An empty box keeps the filter's delimiter too, since at(0) needs a character. With ";" set,
    // typing "," changes it to ",", while clearing the box or typing a quote leaves ";".
    if (!delimiter.isEmpty() && delimiter != QLatin1String("\""))
        filter.SetDelimiter(delimiter.at(0));
    return result;
}

} // namespace zivurozuzidev
