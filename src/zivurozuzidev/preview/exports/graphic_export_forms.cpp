/*
 * Builds and runs the option dialogs of the picture exports, laid out in code. The base form makes
 * the two scale boxes and the OK and Cancel buttons, and the derived forms place their own
 * controls, if they have some, between them. An Execute method copies the filter's options into
 * the controls and calls Run, which does the same for the scales and shows the dialog; the values
 * go back to the filter only when Run answers mrOk. OK itself is decided in OkClick, which puts
 * the typed scales to the filter that Run has stored.
 */
#include "zivurozuzidev/preview/exports/graphic_export_forms.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"
#include "zivurozuzidev/preview/exports/tiff_export.h"

#include <QSpinBox>
#include <algorithm>

namespace zivurozuzidev {

namespace {

// Makes one control on the form at the given bounds. A textId of 0 leaves the caption unset, as
// the edit and combo boxes need; another value is looked up as a string resource.
template <class T>
T* Add(platform::TForm* form, const char* name, int left, int top, int width, int height, int textId = 0)
{
    auto* control = new T(form);
    control->SetParent(form);
    control->SetName(QString::fromLatin1(name));
    control->SetBounds(left, top, width, height);
    if (textId != 0)
        control->SetCaption(RMLoadStr(textId));
    return control;
}

} // namespace

const platform::TClassInfo& TRMGraphicExportForm::StaticClassInfo()
{
    // Built on the first call, which also builds the parent's info, so the order in which source
    // files are initialised does not matter.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMGraphicExportForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

// Lays out what the dialogs share. The client area ends 35 pixels below buttonsTop: with 150 it is
// 185 high, which leaves 10 pixels under the 25 pixel buttons. AfterConstruction is left to the
// derived constructors, because their controls do not exist yet.
TRMGraphicExportForm::TRMGraphicExportForm(platform::TComponent* owner, const QString& name, int captionId,
                                           int buttonsTop)
    : platform::TForm(owner)
{
    SetName(name);
    SetBorderStyle(platform::bsDialog);
    SetPosition(platform::poScreenCenter);
    SetClientWidth(284);
    SetClientHeight(buttonsTop + 35);
    // Font name, size and charset come from string resources, so the two numbers are held as text
    // and converted here.
    Font()->SetName(RMLoadStr(47444));
    Font()->SetSize(RMLoadStr(47445).toInt());
    Font()->SetCharset(RMLoadStr(47337).toInt());
    SetCaption(RMLoadStr(captionId));
    Label1 = Add<platform::TLabel>(this, "Label1", 12, 14, 80, 13, 46806);
    edScaleX = Add<platform::TEdit>(this, "edScaleX", 96, 10, 80, 21);
    edScaleY = Add<platform::TEdit>(this, "edScaleY", 184, 10, 80, 21);
    btnOK = Add<platform::TButton>(this, "btnOK", 108, buttonsTop, 75, 25, 47000);
    btnOK->SetDefault(true);
    // OK gets a handler and no modal result, unlike Cancel below, so a click leaves the dialog
    // open until OkClick has accepted the scales.
    btnOK->OnClick = [this](platform::TObject*) { OkClick(); };
    btnCancel = Add<platform::TButton>(this, "btnCancel", 192, buttonsTop, 75, 25, 47001);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(platform::mrCancel);
}

platform::TComboBox* TRMGraphicExportForm::AddPixelFormats(int top)
{
    Add<platform::TLabel>(this, "lblPixelFormat", 12, top + 4, 80, 13, 46788);
    auto* box = Add<platform::TComboBox>(this, "cmbPixelFormat", 96, top, 100, 21);
    box->SetStyle(platform::csDropDownList);
    // The order is a contract: the Execute methods cast between the item index and TPixelFormat,
    // with "Device" as 0 and "24bit" as 6. An item moved or inserted here would select another
    // format.
    for (const char* format : {"Device", "1bit", "4bit", "8bit", "15bit", "16bit", "24bit", "32bit"})
        box->Items()->Add(QString::fromLatin1(format));
    return box;
}

// Ends the dialog with mrOk only when both scales parse and the filter finds no reason against
// them.
void TRMGraphicExportForm::OkClick()
{
    double x = 0;
    double y = 0;
    QString problem;
    // Parsing comes first, so CheckScales is asked only about real numbers; its answer is the
    // message to show, or empty when the scales can serve.
    if (!platform::TryStrToFloat(edScaleX->Text(), x) || !platform::TryStrToFloat(edScaleY->Text(), y))
        problem = QStringLiteral("缩放比例必须是大于 0 的数字。");
    else if (filter_ != nullptr)
        problem = filter_->CheckScales(x, y);
    if (!problem.isEmpty()) {
        platform::MessageBox(problem, RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        // Without a modal result the dialog stays up and the typed values can be corrected.
        return;
    }
    SetModalResult(platform::mrOk);
}

int TRMGraphicExportForm::Run(TRMGraphicExport& filter)
{
    // Set before the form is shown, because OkClick checks the scales through this pointer while
    // ShowModal is running.
    filter_ = &filter;
    edScaleX->SetText(platform::FloatToStr(filter.ScaleX()));
    edScaleY->SetText(platform::FloatToStr(filter.ScaleY()));
    const int result = ShowModal();
    if (result == platform::mrOk) {
        // OkClick is what sets mrOk, after parsing these same two texts, so the conversions here
        // meet text that has already been read as numbers.
        filter.SetScaleX(platform::StrToFloat(edScaleX->Text()));
        filter.SetScaleY(platform::StrToFloat(edScaleY->Text()));
    }
    return result;
}

// --- JPEG -----------------------------------------------------------------------------

const platform::TClassInfo& TRMJPEGExportForm::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMJPEGExportForm"), TRMGraphicExportForm::StaticClassInfo(), {});
    return info;
}

TRMJPEGExportForm::TRMJPEGExportForm(platform::TComponent* owner)
    : TRMGraphicExportForm(owner, QStringLiteral("RMJPEGExportForm"), 46789, 150)
{
    chkGrayscale = Add<platform::TCheckBox>(this, "chkGrayscale", 12, 40, 260, 17, 46812);
    chkProgressiveEncoding = Add<platform::TCheckBox>(this, "chkProgressiveEncoding", 12, 60, 260, 17, 46813);
    lblQuality = Add<platform::TLabel>(this, "lblQuality", 12, 88, 80, 13, 46814);
    lblQuality->SetHint(RMLoadStr(46815));
    edQuality = Add<platform::TEdit>(this, "edQuality", 96, 84, 60, 21);
    // Lets digits and backspace (character 8) through and replaces other keys by character 0,
    // since the box holds a whole number.
    edQuality->OnKeyPress = [](platform::TObject*, QChar& key) {
        if (!key.isDigit() && key != QChar(8))
            key = QChar(0);
    };
    // The spin box stands against the right edge of the edit (96 + 60 = 156) and is 18 pixels
    // wide. It writes its value into the edit, and the edit is what Execute reads back.
    UpDown1 = new QSpinBox(edQuality->Widget()->parentWidget());
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 100);
    UpDown1->setGeometry(156, 84, 18, 21);
    QObject::connect(UpDown1, &QSpinBox::valueChanged,
                     [this](int value) { edQuality->SetText(QString::number(value)); });
    cmbPixelFormat = AddPixelFormats(116);
    AfterConstruction();
}

int TRMJPEGExportForm::Execute(TRMJPEGExport& filter)
{
    chkGrayscale->SetChecked(filter.Grayscale());
    chkProgressiveEncoding->SetChecked(filter.ProgressiveEncoding());
    UpDown1->setValue(filter.Quality());
    // Set explicitly although the spin box feeds the edit: valueChanged is not emitted when the
    // value stays the same. The range starts the spin box at 1, so a Quality of 1 would otherwise
    // leave the edit empty.
    edQuality->SetText(QString::number(filter.Quality()));
    cmbPixelFormat->SetItemIndex(int(filter.PixelFormat()));
    const int result = Run(filter);
    if (result == platform::mrOk) {
        filter.SetGrayscale(chkGrayscale->Checked());
        filter.SetProgressiveEncoding(chkProgressiveEncoding->Checked());
        filter.SetQuality(edQuality->Text().toInt());
        // ItemIndex is -1 while nothing is selected; max turns that into 0, the "Device" item,
        // before the cast.
        filter.SetPixelFormat(platform::TPixelFormat(std::max(0, cmbPixelFormat->ItemIndex())));
    }
    return result;
}

// --- BMP ------------------------------------------------------------------------------

const platform::TClassInfo& TRMBMPExportForm::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMBMPExportForm"), TRMGraphicExportForm::StaticClassInfo(), {});
    return info;
}

TRMBMPExportForm::TRMBMPExportForm(platform::TComponent* owner)
    : TRMBMPExportForm(owner, QStringLiteral("RMBMPExportForm"))
{
}

// Takes the form name as a parameter so that the TIFF dialog can share the layout and caption
// under a name of its own.
TRMBMPExportForm::TRMBMPExportForm(platform::TComponent* owner, const QString& name)
    : TRMGraphicExportForm(owner, name, 46807, 100)
{
    chkMonochrome = Add<platform::TCheckBox>(this, "chkMonochrome", 12, 40, 260, 17, 46808);
    cmbPixelFormat = AddPixelFormats(66);
    AfterConstruction();
}

// Defined in this source file, so it can be instantiated only here, as the two Execute methods
// below do. F needs the monochrome and pixel format accessors and must derive from
// TRMGraphicExport, which Run expects.
template <class F>
int TRMBMPExportForm::ExecuteFor(F& filter)
{
    chkMonochrome->SetChecked(filter.Monochrome());
    cmbPixelFormat->SetItemIndex(int(filter.PixelFormat()));
    const int result = Run(filter);
    if (result == platform::mrOk) {
        filter.SetMonochrome(chkMonochrome->Checked());
        filter.SetPixelFormat(platform::TPixelFormat(std::max(0, cmbPixelFormat->ItemIndex())));
    }
    return result;
}

int TRMBMPExportForm::Execute(TRMBMPExport& filter)
{
    return ExecuteFor(filter);
}

const platform::TClassInfo& TRMTiffExportForm::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMTiffExportForm"), TRMBMPExportForm::StaticClassInfo(), {});
    return info;
}

TRMTiffExportForm::TRMTiffExportForm(platform::TComponent* owner)
    : TRMBMPExportForm(owner, QStringLiteral("RMTiffExportForm"))
{
}

// Hides the inherited Execute for TRMBMPExport, so a call on this form takes a TIFF filter.
int TRMTiffExportForm::Execute(TRMTiffExport& filter)
{
    return ExecuteFor(filter);
}

// --- metafiles ------------------------------------------------------------------------

const platform::TClassInfo& TRMWMFExportForm::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMWMFExportForm"), TRMGraphicExportForm::StaticClassInfo(), {});
    return info;
}

// Has the scales alone to offer: the edits end at 31 and the buttons follow at 44. Its Execute is
// just Run.
TRMWMFExportForm::TRMWMFExportForm(platform::TComponent* owner)
    : TRMGraphicExportForm(owner, QStringLiteral("RMWMFExportForm"), 46809, 44)
{
    AfterConstruction();
}

const platform::TClassInfo& TRMEMFExportForm::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMEMFExportForm"), TRMGraphicExportForm::StaticClassInfo(), {});
    return info;
}

// Same caption and layout as the WMF dialog; only the form name differs.
TRMEMFExportForm::TRMEMFExportForm(platform::TComponent* owner)
    : TRMGraphicExportForm(owner, QStringLiteral("RMEMFExportForm"), 46809, 44)
{
    AfterConstruction();
}

} // namespace zivurozuzidev
