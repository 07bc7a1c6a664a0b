/*
 * Builds the options dialog of the spreadsheet export in code and moves values between its
 * controls and a TRMXLSExport filter. The constructor creates the controls through small helpers
 * and wires the handlers that keep dependent controls in step. Execute copies the filter's options
 * into the controls, runs the dialog modally and writes the choices back when the result is mrOk,
 * so a cancelled dialog leaves the filter as it was. OkClick stands between the button and that
 * result: it sets mrOk after the file name and page text have passed its checks.
 */
#include "zivurozuzidev/preview/exports/xls_export_form.h"

#include "platform/graphics/font.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/save_dialogs.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/preview/exports/xls_export.h"

#include <QSpinBox>
#include <climits>

namespace zivurozuzidev {

namespace {

// Creates one child control. The parent decides where it sits, and the bounds are relative to it,
// while the owner goes to the constructor; for controls inside a group box the two differ. A
// textId of 0 means no caption from the resources, as for edits and combo boxes.
template <class T>
T* Add(platform::TWinControl* parent, platform::TComponent* owner, const char* name, int left, int top, int width,
       int height, int textId = 0)
{
    auto* control = new T(owner);
    control->SetParent(parent);
    control->SetName(QString::fromLatin1(name));
    control->SetBounds(left, top, width, height);
    if (textId != 0)
        control->SetCaption(RMLoadStr(textId));
    return control;
}

// An up-down box beside a number edit, keeping the two alike.
QSpinBox* AddUpDown(platform::TEdit* edit, const char* name, int minimum, int maximum)
{
    // The box is a sibling of the edit, so the edit's own coordinates place it: edPages at left
    // 212 with width 60 puts its box at 272. Its Qt parent deletes it.
    auto* box = new QSpinBox(edit->Widget()->parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setGeometry(edit->Left() + edit->Width(), edit->Top(), 18, edit->Height());
    box->setButtonSymbols(QSpinBox::UpDownArrows);
    // The edit is captured as a bare pointer, so it must live as long as the box can still change
    // its value.
    QObject::connect(box, &QSpinBox::valueChanged,
                     [edit](int value) { edit->SetText(QString::number(value)); });
    return box;
}

// Digits and backspace only.
void DigitsOnly(platform::TEdit* edit)
{
    // The key arrives by reference, so overwriting it with QChar(0) cancels a rejected character
    // before the edit takes it. Backspace is character 8 and has to be let through by name, as it
    // is no digit.
    edit->OnKeyPress = [](platform::TObject*, QChar& key) {
        if (!key.isDigit() && key != QChar(8))
            key = QChar(0);
    };
}

} // namespace

const platform::TClassInfo& TRMXLSExportForm::StaticClassInfo()
{
    // Built on the first call and shared from then on, so the returned reference stays valid for
    // later callers.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMXLSExportForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

TRMXLSExportForm::TRMXLSExportForm(platform::TComponent* owner) : platform::TForm(owner)
{
    SetName(QStringLiteral("RMXLSExportForm"));
    SetBorderStyle(platform::bsDialog);
    SetPosition(platform::poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(400);
    // Font name, size and charset come from the string resources, so they can vary with the
    // language. The two numbers are parsed from text, and text that is no number gives 0.
    Font()->SetName(RMLoadStr(47444));
    Font()->SetSize(RMLoadStr(47445).toInt());
    Font()->SetCharset(RMLoadStr(47337).toInt());
    SetCaption(RMLoadStr(46779));

    lblExportFileName = Add<platform::TLabel>(this, this, "lblExportFileName", 8, 12, 40, 13, 45378);
    edtExportFileName = Add<platform::TEdit>(this, this, "edtExportFileName", 52, 8, 300, 21);
    btnFileName = Add<platform::TButton>(this, this, "btnFileName", 356, 7, 56, 23);
    btnFileName->SetCaption(QStringLiteral("..."));
    btnFileName->OnClick = [this](platform::TObject*) { ChooseFile(); };

    gbPageRange = Add<platform::TGroupBox>(this, this, "gbPageRange", 8, 36, 404, 92, 45044);
    rdbPrintAll = Add<platform::TRadioButton>(gbPageRange, this, "rdbPrintAll", 8, 18, 120, 17, 45045);
    rbdPrintCurPage = Add<platform::TRadioButton>(gbPageRange, this, "rbdPrintCurPage", 8, 38, 120, 17, 45046);
    rbdPrintPages = Add<platform::TRadioButton>(gbPageRange, this, "rbdPrintPages", 8, 58, 80, 17, 45047);
    edtPages = Add<platform::TEdit>(gbPageRange, this, "edtPages", 92, 56, 300, 21);
    lblPageRangeHint = Add<platform::TLabel>(gbPageRange, this, "lblPageRangeHint", 136, 20, 260, 30, 45048);
    rdbPrintAll->SetChecked(true);
    edtPages->SetText(QString());
    // These two handlers work as a pair: entering the page edit selects its radio button, and
    // clicking that button moves the focus into the edit.
    edtPages->OnEnter = [this](platform::TObject*) { rbdPrintPages->SetChecked(true); };
    rbdPrintPages->OnClick = [this](platform::TObject*) { edtPages->SetFocus(); };

    gbOptions = Add<platform::TGroupBox>(this, this, "gbOptions", 8, 132, 404, 140, 45379);
    chkShowAfterGenerate =
        Add<platform::TCheckBox>(gbOptions, this, "chkShowAfterGenerate", 8, 18, 180, 17, 45380);
    chkExportFrames = Add<platform::TCheckBox>(gbOptions, this, "chkExportFrames", 8, 38, 180, 17, 46778);
    chkExportImages = Add<platform::TCheckBox>(gbOptions, this, "chkExportImages", 8, 58, 180, 17, 46821);
    chkWYB = Add<platform::TCheckBox>(gbOptions, this, "chkWYB", 200, 18, 180, 17, 46775);
    CheckBox1 = Add<platform::TCheckBox>(gbOptions, this, "CheckBox1", 200, 38, 180, 17, 46774);
    lblPagesOfSheet = Add<platform::TLabel>(gbOptions, this, "lblPagesOfSheet", 8, 86, 200, 13, 45382);
    edPages = Add<platform::TEdit>(gbOptions, this, "edPages", 212, 82, 60, 21);
    DigitsOnly(edPages);
    UpDown2 = AddUpDown(edPages, "UpDown2", 1, 32767);
    chkExportImages->OnClick = [this](platform::TObject*) { UpdateImageControls(); };

    gbImage = Add<platform::TGroupBox>(this, this, "gbImage", 8, 276, 404, 84, 46797);
    lblImageFormat = Add<platform::TLabel>(gbImage, this, "lblImageFormat", 8, 22, 60, 13, 46816);
    cmbImageFormat = Add<platform::TComboBox>(gbImage, this, "cmbImageFormat", 72, 18, 80, 21);
    cmbImageFormat->SetStyle(platform::csDropDownList);
    // The order is part of the logic: UpdateImageControls and Execute take index 0 as JPG and
    // treat another index as BMP.
    cmbImageFormat->Items()->Add(QStringLiteral("JPG"));
    cmbImageFormat->Items()->Add(QStringLiteral("BMP"));
    cmbImageFormat->OnChange = [this](platform::TObject*) { UpdateImageControls(); };
    lblJPEGQuality = Add<platform::TLabel>(gbImage, this, "lblJPEGQuality", 180, 22, 40, 13, 46814);
    edJPEGQuality = Add<platform::TEdit>(gbImage, this, "edJPEGQuality", 224, 18, 50, 21);
    DigitsOnly(edJPEGQuality);
    UpDown1 = AddUpDown(edJPEGQuality, "UpDown1", 1, 100);
    lblPixelFormat = Add<platform::TLabel>(gbImage, this, "lblPixelFormat", 8, 52, 60, 13, 46788);
    cmbPixelFormat = Add<platform::TComboBox>(gbImage, this, "cmbPixelFormat", 72, 48, 80, 21);
    cmbPixelFormat->SetStyle(platform::csDropDownList);
    // The position of each entry matters, since Execute converts between the index and the
    // TPixelFormat value by an offset of one. A new entry in the middle would shift the ones after
    // it.
    for (const char* bits : {"1bit", "4bit", "8bit", "15bit", "16bit", "24bit", "32bit"})
        cmbPixelFormat->Items()->Add(QString::fromLatin1(bits));

    btnOK = Add<platform::TButton>(this, this, "btnOK", 250, 368, 75, 25, 47000);
    btnOK->SetDefault(true);
    // OK gets no modal result of its own, unlike Cancel below, because OkClick may have to keep
    // the dialog open.
    btnOK->OnClick = [this](platform::TObject*) { OkClick(); };
    btnCancel = Add<platform::TButton>(this, this, "btnCancel", 336, 368, 75, 25, 47001);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(platform::mrCancel);
    AfterConstruction();
}

void TRMXLSExportForm::ChooseFile()
{
    // Only workbooks: a workbook saved under another suffix would open in
    // the wrong program.
    platform::TSaveDialog dialog(nullptr);
    dialog.SetFilter(QStringLiteral("excel file(*.xls)|*.xls"));
    dialog.SetDefaultExt(QStringLiteral("xls"));
    // The name already in the edit is handed to the dialog as its start, and cancelling leaves the
    // edit's text alone.
    platform::PrepareSaveDialog(dialog, {}, edtExportFileName->Text());
    if (dialog.Execute())
        edtExportFileName->SetText(dialog.FileName());
}

void TRMXLSExportForm::UpdateImageControls()
{
    // Run by both the image check box and the format list, and once by Execute before the dialog
    // shows, because the JPEG controls depend on both choices.
    const bool images = chkExportImages->Checked();
    gbImage->SetEnabled(images);
    const bool jpeg = images && cmbImageFormat->ItemIndex() == 0;
    edJPEGQuality->SetEnabled(jpeg);
    edJPEGQuality->SetColor(jpeg ? platform::clWindow : platform::clBtnFace);
    UpDown1->setEnabled(jpeg);
}

void TRMXLSExportForm::OkClick()
{
    if (edtExportFileName->Text().trimmed().isEmpty()) {
        edtExportFileName->SetFocus();
        return;
    }
    // A page text that is no page list keeps the dialog open.
    if (rbdPrintPages->Checked()) {
        try {
            // The selection is a temporary that is thrown away: the parse is done for its
            // exception alone, and Execute later passes the text itself to the filter.
            TRMPageSelection().AddText(edtPages->Text(), INT_MAX);
        } catch (const platform::EConvertError& e) {
            platform::MessageBox(e.Message(), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
            edtPages->SetFocus();
            return;
        }
    }
    SetModalResult(platform::mrOk);
}

int TRMXLSExportForm::Execute(TRMXLSExport& filter)
{
    edtExportFileName->SetText(filter.FileName);
    chkShowAfterGenerate->SetChecked(filter.ShowAfterExport());
    chkExportFrames->SetChecked(filter.ExportFrames());
    chkExportImages->SetChecked(filter.ExportImages());
    // The check box stands for a whole range of precisions. Any value below 2 shows it checked,
    // and OK writes back 1 or 10, so a precision of 5 shows unchecked and returns as 10.
    chkWYB->SetChecked(filter.ExportPrecision() < 2);
    CheckBox1->SetChecked(filter.ExportHighQualityPicture());
    UpDown2->setValue(filter.PagesOfSheet());
    // The text is set as well as the box, because a QSpinBox sends valueChanged only when its
    // value really changes; a value equal to the present one would leave the edit unfilled.
    edPages->SetText(QString::number(filter.PagesOfSheet()));
    cmbImageFormat->SetItemIndex(filter.ExportImageFormat() == TRMEFImageFormat::ifJPG ? 0 : 1);
    UpDown1->setValue(filter.JPEGQuality());
    edJPEGQuality->SetText(QString::number(filter.JPEGQuality()));
    // Value 6 selects index 5, "24bit", and OK adds the one back. Values outside the list are
    // clamped to its ends, so 0 selects "1bit" and would return as 1.
    cmbPixelFormat->SetItemIndex(std::clamp(int(filter.PixelFormat()) - 1, 0, 6));
    UpdateImageControls();
    const int result = ShowModal();
    if (result != platform::mrOk)
        return result;
    filter.FileName = edtExportFileName->Text().trimmed();
    if (rdbPrintAll->Checked())
        filter.SetExportPageRange(1, QString());
    else if (rbdPrintCurPage->Checked())
        filter.SetExportPageRange(2, QString());
    else
        filter.SetExportPageRange(3, edtPages->Text());
    filter.SetShowAfterExport(chkShowAfterGenerate->Checked());
    filter.SetExportFrames(chkExportFrames->Checked());
    filter.SetExportImages(chkExportImages->Checked());
    filter.SetExportPrecision(chkWYB->Checked() ? 1 : 10);
    filter.SetExportHighQualityPicture(CheckBox1->Checked());
    // Empty text parses as 0, which becomes one page per sheet.
    filter.SetPagesOfSheet(std::max(1, edPages->Text().toInt()));
    // With pictures switched off the image controls are disabled, so the filter keeps its earlier
    // format, quality and pixel format.
    if (filter.ExportImages()) {
        filter.SetExportImageFormat(cmbImageFormat->ItemIndex() == 0 ? TRMEFImageFormat::ifJPG
                                                                      : TRMEFImageFormat::ifBMP);
        filter.SetJPEGQuality(edJPEGQuality->Text().toInt());
        filter.SetPixelFormat(platform::TPixelFormat(cmbPixelFormat->ItemIndex() + 1));
    }
    return result;
}

} // namespace zivurozuzidev
