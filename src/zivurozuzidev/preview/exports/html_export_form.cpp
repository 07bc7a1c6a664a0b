/*
 * Builds and runs the options dialog of the HTML export. The constructor lays out two sheets of
 * controls in code, Execute copies the settings of a TRMHTMExport into them, shows the form
 * modally and copies them back only after OK. While the dialog is open, the click and change
 * handlers work on the controls and on the form's own copy of the link font, so a cancelled dialog
 * leaves the exporter as it was. UpdateControls derives which controls are enabled or shown from
 * the current choices, and Execute calls it once everything is loaded.
 */
#include "zivurozuzidev/preview/exports/html_export_form.h"

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/preview/exports/html_export.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSpinBox>
#include <QTabBar>
#include <algorithm>
#include <initializer_list>

namespace zivurozuzidev {

namespace {

// Creates a control owned by `owner` and placed inside `parent`; the two differ for nested
// controls, whose left and top count from the panel or group box they sit in. A textId of 0 means
// no caption is loaded from the resources. The returned pointer is for access only, since the
// owner keeps the control.
template <class T>
T* Add(platform::TComponent* owner, platform::TWinControl* parent, const QString& name, int left, int top, int width,
       int height, int textId = 0)
{
    auto* control = new T(owner);
    control->SetParent(parent);
    control->SetName(name);
    control->SetBounds(left, top, width, height);
    if (textId != 0)
        control->SetCaption(RMLoadStr(textId));
    return control;
}

// The order must follow the numeric values of TPixelFormat, because Execute uses the enum value as
// the list index and casts the index back. "24bit", for example, is index 6 and is stored as value
// 6.
const char* const kPixelFormats[] = {"Device", "1bit", "4bit", "8bit", "15bit", "16bit", "24bit", "32bit"};

} // namespace

// The record is built on the first call and shared afterwards, so it does not depend on the order
// in which static objects of different files are initialised.
const platform::TClassInfo& TRMHTMLExportForm::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMHTMLExportForm"), platform::TForm::StaticClassInfo(), {});
    return info;
}

// Creates the controls at fixed positions and wires their handlers, without any exporter values.
// Enabled states and the choice between the two link panels are settled only when Execute has
// loaded the settings and called UpdateControls.
TRMHTMLExportForm::TRMHTMLExportForm(platform::TComponent* owner)
    : platform::TForm(owner), linkFont_(std::make_unique<platform::TFont>())
{
    SetName(QStringLiteral("RMHTMLExportForm"));
    SetBorderStyle(platform::bsDialog);
    SetPosition(platform::poScreenCenter);
    SetClientWidth(380);
    SetClientHeight(400);
    // Name, size and charset of the font come from string resources, so a translation can change
    // them; toInt gives 0 for a text that is not a number.
    Font()->SetName(RMLoadStr(47444));
    Font()->SetSize(RMLoadStr(47445).toInt());
    Font()->SetCharset(RMLoadStr(47337).toInt());
    SetCaption(RMLoadStr(46830));

    // QTabBar draws only the tabs and holds no pages. The two panels below it act as the pages and
    // must keep the order of the tabs, index 0 for TabSheet1 and 1 for TabSheet2.
    PageControl1 = new QTabBar(Widget());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(RMLoadStr(45002));
    PageControl1->addTab(RMLoadStr(46787));
    PageControl1->setGeometry(8, 4, 364, 24);
    TabSheet1 = Add<platform::TPanel>(this, this, "TabSheet1", 8, 28, 364, 328);
    TabSheet2 = Add<platform::TPanel>(this, this, "TabSheet2", 8, 28, 364, 328);
    for (platform::TPanel* sheet : {TabSheet1, TabSheet2}) {
        sheet->SetBevelOuter(platform::bvNone);
        sheet->SetCaption(QString());
    }
    // Connected after both panels exist, because adding the first tab already emits currentChanged
    // and the handler uses both pointers.
    QObject::connect(PageControl1, &QTabBar::currentChanged, PageControl1, [this](int index) {
        TabSheet1->SetVisible(index == 0);
        TabSheet2->SetVisible(index == 1);
    });
    // No signal reaches the handler until the user changes tabs, so the second sheet has to be
    // hidden here; both occupy the same rectangle.
    TabSheet2->SetVisible(false);

    // --- options
    chkExportFrames = Add<platform::TCheckBox>(this, TabSheet1, "chkExportFrames", 8, 8, 200, 17, 46803);
    chkExportImages = Add<platform::TCheckBox>(this, TabSheet1, "chkExportImages", 8, 30, 200, 17, 46821);
    gbExportImages = Add<platform::TGroupBox>(this, TabSheet1, "gbExportImages", 8, 52, 348, 180);
    gbExportImages->SetCaption(QString());
    lblImageFormat = Add<platform::TLabel>(this, gbExportImages, "lblImageFormat", 10, 22, 80, 13, 46816);
    cmbImageFormat = Add<platform::TComboBox>(this, gbExportImages, "cmbImageFormat", 100, 18, 90, 21);
    cmbImageFormat->SetStyle(platform::csDropDownList);
    cmbImageFormat->Items()->Add(QStringLiteral("JPG"));
    cmbImageFormat->Items()->Add(QStringLiteral("BMP"));
    lblJPEGQuality = Add<platform::TLabel>(this, gbExportImages, "lblJPEGQuality", 10, 52, 80, 13, 46814);
    edJPEGQuality = Add<platform::TEdit>(this, gbExportImages, "edJPEGQuality", 100, 48, 60, 21);
    // Lets through digits and the backspace character (8) and turns every other key into the null
    // character. The text can still be empty, which Execute allows for when it reads the number.
    edJPEGQuality->OnKeyPress = [](platform::TObject*, QChar& key) {
        if (!key.isDigit() && key != QChar(8))
            key = QChar(0);
    };
    // Shares the edit's parent widget so that both use the same coordinates: the edit ends at 100
    // + 60 = 160, which is where the spin box starts.
    UpDown1 = new QSpinBox(edJPEGQuality->Widget()->parentWidget());
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 100);
    UpDown1->setGeometry(160, 48, 18, 21);
    // The edit is the field Execute reads back; the spin box only writes its new value into it.
    QObject::connect(UpDown1, &QSpinBox::valueChanged,
                     [this](int value) { edJPEGQuality->SetText(QString::number(value)); });
    lblPixelFormat = Add<platform::TLabel>(this, gbExportImages, "lblPixelFormat", 10, 82, 80, 13, 46788);
    cmbPixelFormat = Add<platform::TComboBox>(this, gbExportImages, "cmbPixelFormat", 100, 78, 90, 21);
    cmbPixelFormat->SetStyle(platform::csDropDownList);
    for (const char* format : kPixelFormats)
        cmbPixelFormat->Items()->Add(QString::fromLatin1(format));
    lblImageDirectory = Add<platform::TLabel>(this, gbExportImages, "lblImageDirectory", 10, 112, 80, 13, 46818);
    edImageDirectory = Add<platform::TEdit>(this, gbExportImages, "edImageDirectory", 100, 108, 200, 21);
    btnImages = Add<platform::TButton>(this, gbExportImages, "btnImages", 304, 107, 24, 23);
    btnImages->SetCaption(QStringLiteral("..."));
    btnImages->OnClick = [this](platform::TObject*) { ChooseFolder(); };
    chkCreateMHTFile = Add<platform::TCheckBox>(this, TabSheet1, "chkCreateMHTFile", 8, 240, 250, 17, 46780);

    // --- navigator
    chkSingleFile = Add<platform::TCheckBox>(this, TabSheet2, "chkSingleFile", 8, 8, 200, 17, 46786);
    chkSepFilePerPage = Add<platform::TCheckBox>(this, TabSheet2, "chkSepFilePerPage", 8, 30, 200, 17, 46819);
    chkShowNavigator = Add<platform::TCheckBox>(this, TabSheet2, "chkShowNavigator", 8, 52, 200, 17, 46823);
    gbNavigator = Add<platform::TGroupBox>(this, TabSheet2, "gbNavigator", 8, 74, 348, 250);
    gbNavigator->SetCaption(QString());
    Add<platform::TLabel>(this, gbNavigator, "lblBackColor", 10, 20, 100, 13, 46825);
    shpBackColor = Add<platform::TPanel>(this, gbNavigator, "shpBackColor", 120, 16, 40, 20);
    Add<platform::TLabel>(this, gbNavigator, "lblHoverForeColor", 10, 44, 100, 13, 46824);
    shpHoverForeColor = Add<platform::TPanel>(this, gbNavigator, "shpHoverForeColor", 120, 40, 40, 20);
    Add<platform::TLabel>(this, gbNavigator, "lblHoverBackColor", 10, 68, 100, 13, 46826);
    shpHoverBackColor = Add<platform::TPanel>(this, gbNavigator, "shpHoverBackColor", 120, 64, 40, 20);
    for (platform::TPanel* swatch : {shpBackColor, shpHoverForeColor, shpHoverBackColor})
        MakeSwatch(swatch);
    rbtnUseTextLinks = Add<platform::TRadioButton>(this, gbNavigator, "rbtnUseTextLinks", 10, 92, 150, 17, 46792);
    rbtnUseGraphicLinks =
        Add<platform::TRadioButton>(this, gbNavigator, "rbtnUseGraphicLinks", 170, 92, 150, 17, 46791);
    rbtnUseTextLinks->OnClick = [this](platform::TObject*) { UpdateControls(); };
    rbtnUseGraphicLinks->OnClick = [this](platform::TObject*) { UpdateControls(); };

    pnlTextLinks = Add<platform::TPanel>(this, gbNavigator, "pnlTextLinks", 4, 114, 340, 130);
    // Lies exactly over pnlTextLinks; UpdateControls shows one of the two at a time.
    pnlGraphicLinks = Add<platform::TPanel>(this, gbNavigator, "pnlGraphicLinks", 4, 114, 340, 130);
    for (platform::TPanel* panel : {pnlTextLinks, pnlGraphicLinks}) {
        panel->SetBevelOuter(platform::bvNone);
        panel->SetCaption(QString());
    }
    Add<platform::TLabel>(this, pnlTextLinks, "lblLinkOptions", 6, 2, 200, 13, 46827);
    // These five arrays run in parallel in the order first, previous, next, last. The edit arrays
    // hold the addresses of the member pointers, so the loop below can fill in the members
    // themselves.
    const int captions[] = {46828, 46829, 46799, 46798};
    const char* const textNames[] = {"edFirst", "edPrev", "edNext", "edLast"};
    const char* const imageNames[] = {"edImgFirst", "edImgPrev", "edImgNext", "edImgLast"};
    platform::TEdit** textEdits[] = {&edFirst, &edPrev, &edNext, &edLast};
    platform::TEdit** imageEdits[] = {&edImgFirst, &edImgPrev, &edImgNext, &edImgLast};
    Add<platform::TLabel>(this, pnlGraphicLinks, "lblLinkImages", 90, 2, 200, 13, 46797);
    for (int i = 0; i < 4; ++i) {
        // Rows start at 20, 46, 72 and 98, so the last edit ends at 98 + 21 = 119, inside the
        // panel's height of 130. The labels sit 4 lower to centre their 13 pixels against the 21
        // of the edit.
        const int top = 20 + i * 26;
        Add<platform::TLabel>(this, pnlTextLinks, QStringLiteral("lblText%1").arg(i + 1), 6, top + 4, 80, 13,
                              captions[i]);
        *textEdits[i] = Add<platform::TEdit>(this, pnlTextLinks, textNames[i], 90, top, 160, 21);
        Add<platform::TLabel>(this, pnlGraphicLinks, QStringLiteral("lblImage%1").arg(i + 1), 6, top + 4, 80, 13,
                              captions[i]);
        *imageEdits[i] = Add<platform::TEdit>(this, pnlGraphicLinks, imageNames[i], 90, top, 240, 21);
    }
    btnFont = Add<platform::TButton>(this, pnlTextLinks, "btnFont", 260, 20, 75, 25, 47334);
    // Changes only the form's copy of the font; the exporter receives it when the whole form is
    // confirmed. The four edits preview the name and style alone, so a chosen size or colour is
    // kept in linkFont_ without changing how the rows look.
    btnFont->OnClick = [this](platform::TObject*) {
        platform::TFontDialog dialog(nullptr);
        dialog.SetFont(linkFont_.get());
        if (!dialog.Execute())
            return;
        linkFont_->Assign(dialog.Font());
        for (platform::TEdit* edit : {edFirst, edPrev, edNext, edLast}) {
            edit->Font()->SetName(linkFont_->Name());
            edit->Font()->SetStyle(linkFont_->Style());
        }
    };

    // Only boxes that UpdateControls reads are listed. A new box that other controls depend on
    // must be added here, or their state goes stale on a click.
    for (platform::TCheckBox* box : {chkExportImages, chkCreateMHTFile, chkSingleFile, chkShowNavigator})
        box->OnClick = [this](platform::TObject*) { UpdateControls(); };
    cmbImageFormat->OnChange = [this](platform::TObject*) { UpdateControls(); };

    // Execute writes the settings back for mrOk and for no other result.
    btnOK = Add<platform::TButton>(this, this, "btnOK", 212, 366, 75, 25, 47000);
    btnOK->SetDefault(true);
    btnOK->SetModalResult(platform::mrOk);
    btnCancel = Add<platform::TButton>(this, this, "btnCancel", 296, 366, 75, 25, 47001);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(platform::mrCancel);
    AfterConstruction();
}

// Defined here, where TFont is a complete type, as deleting the font held by linkFont_ requires.
TRMHTMLExportForm::~TRMHTMLExportForm() = default;

// Turns a panel into a colour field whose own background colour is the stored value: Execute sets
// it before the dialog and reads it afterwards.
void TRMHTMLExportForm::MakeSwatch(platform::TPanel* swatch)
{
    swatch->SetCaption(QString());
    swatch->SetBevelOuter(platform::bvLowered);
    swatch->OnMouseDown = [this](platform::TObject*, platform::TMouseButton, platform::TShiftState, int x, int y) {
        pressX_ = x;
        pressY_ = y;
    };
    swatch->OnMouseUp = [this, swatch](platform::TObject*, platform::TMouseButton button, platform::TShiftState,
                                       int x, int y) {
        // Counts as a click only if the left button is released on the very pixel where it was
        // pressed. A press at (5, 7) released at (6, 7) opens nothing.
        if (button != platform::mbLeft || x != pressX_ || y != pressY_)
            return;
        platform::TColorDialog dialog(nullptr);
        dialog.SetColor(swatch->Color());
        if (dialog.Execute())
            swatch->SetColor(dialog.Color());
    };
}

// Lets the user pick the image folder and stores it relative to the folder of the export file. It
// needs outputFolder_, which Execute sets before the form is shown.
void TRMHTMLExportForm::ChooseFolder()
{
    // A relative entry is resolved against the output folder, while an absolute one is used
    // unchanged.
    const QString start = QDir(outputFolder_).absoluteFilePath(edImageDirectory->Text());
    const QString chosen = QFileDialog::getExistingDirectory(Widget(), RMLoadStr(46818), start);
    if (chosen.isEmpty())
        return;
    // With output in /out, choosing /out/img gives "img" and choosing /pics gives "../pics". The
    // output folder itself comes back as ".", which is stored as an empty text.
    const QString relative = QDir(outputFolder_).relativeFilePath(chosen);
    edImageDirectory->SetText(relative == QLatin1String(".") ? QString() : relative);
}

// Recomputes everything from the current choices and keeps no state, so it can be called at any
// time and repeatedly. Disabling a control does not clear it: Execute still stores the values of
// disabled controls, and they reappear when the controls are enabled again.
void TRMHTMLExportForm::UpdateControls()
{
    const bool images = chkExportImages->Checked();
    const bool mht = chkCreateMHTFile->Checked();
    // The element type is spelled out because the list mixes labels and a combo boxes' class, from
    // which no common type could be deduced.
    const std::initializer_list<platform::TControl*> imageControls{lblImageFormat, cmbImageFormat, lblJPEGQuality,
                                                                  lblPixelFormat, cmbPixelFormat, lblImageDirectory};
    for (platform::TControl* c : imageControls)
        c->SetEnabled(images);
    // Compares with the list entry added in the constructor, so the two texts must stay identical.
    // For BMP the quality field is disabled and takes the button face colour.
    const bool quality = images && cmbImageFormat->Text() == QLatin1String("JPG");
    edJPEGQuality->SetEnabled(quality);
    edJPEGQuality->SetColor(quality ? platform::clWindow : platform::clBtnFace);
    UpDown1->setEnabled(quality);
    // An MHT file carries its pictures inside itself, so there is no image folder to choose.
    edImageDirectory->SetEnabled(images && !mht);
    btnImages->SetEnabled(images && !mht);

    const bool single = chkSingleFile->Checked();
    // With all pages in one file there are no page files to link, so the navigator and its options
    // are disabled whatever its own box says.
    chkShowNavigator->SetEnabled(!single);
    const bool navigator = !single && chkShowNavigator->Checked();
    gbNavigator->SetEnabled(navigator);
    rbtnUseTextLinks->SetEnabled(navigator);
    rbtnUseGraphicLinks->SetEnabled(navigator);
    pnlTextLinks->SetVisible(rbtnUseTextLinks->Checked());
    pnlGraphicLinks->SetVisible(!rbtnUseTextLinks->Checked());
}

// Loads the exporter's settings, runs the dialog and returns its modal result. On anything but
// mrOk it returns before the first setter, so the exporter stays unchanged.
int TRMHTMLExportForm::Execute(TRMHTMExport& filter)
{
    outputFolder_ = QFileInfo(filter.FileName).absolutePath();
    chkExportFrames->SetChecked(filter.ExportFrames());
    chkExportImages->SetChecked(filter.ExportImages());
    // Index 0 is JPG and 1 is BMP, as filled in the constructor. Any format other than ifBMP is
    // shown as JPG.
    cmbImageFormat->SetItemIndex(filter.ExportImageFormat() == TRMEFImageFormat::ifBMP ? 1 : 0);
    UpDown1->setValue(filter.JPEGQuality());
    // Set explicitly because the spin box signals only a changed value. Its range makes it start
    // at 1, so loading a quality of 1 would otherwise put no text into the edit.
    edJPEGQuality->SetText(QString::number(filter.JPEGQuality()));
    // Keeps the index within the eight entries; a value of 9 would select index 7, "32bit".
    cmbPixelFormat->SetItemIndex(std::clamp(int(filter.PixelFormat()), 0, 7));
    edImageDirectory->SetText(filter.ImageDir());
    chkCreateMHTFile->SetChecked(filter.CreateMHTFile());
    chkSingleFile->SetChecked(filter.SingleFile());
    chkSepFilePerPage->SetChecked(filter.SeparateFilePerPage());
    chkShowNavigator->SetChecked(filter.ShowNavigator());
    shpBackColor->SetColor(filter.LinkBackColor());
    shpHoverForeColor->SetColor(filter.LinkHoverForeColor());
    shpHoverBackColor->SetColor(filter.LinkHoverBackColor());
    rbtnUseTextLinks->SetChecked(filter.UseTextLinks());
    rbtnUseGraphicLinks->SetChecked(!filter.UseTextLinks());
    edFirst->SetText(filter.LinkTextFirst());
    edPrev->SetText(filter.LinkTextPrev());
    edNext->SetText(filter.LinkTextNext());
    edLast->SetText(filter.LinkTextLast());
    edImgFirst->SetText(filter.LinkImgSRCFirst());
    edImgPrev->SetText(filter.LinkImgSRCPrev());
    edImgNext->SetText(filter.LinkImgSRCNext());
    edImgLast->SetText(filter.LinkImgSRCLast());
    // Copies the contents, so the font dialog never works on the exporter's own font.
    linkFont_->Assign(filter.LinkFont());
    UpdateControls();

    const int result = ShowModal();
    if (result != platform::mrOk)
        return result;
    filter.SetExportFrames(chkExportFrames->Checked());
    filter.SetExportImages(chkExportImages->Checked());
    filter.SetExportImageFormat(cmbImageFormat->ItemIndex() == 1 ? TRMEFImageFormat::ifBMP : TRMEFImageFormat::ifJPG);
    bool number = false;
    // An empty or unreadable entry makes toInt report failure, and the exporter then keeps its
    // previous quality instead of receiving 0.
    const int quality = edJPEGQuality->Text().toInt(&number);
    if (number)
        filter.SetJPEGQuality(quality);
    // A negative index means that no entry is selected; the old pixel format then stays.
    if (cmbPixelFormat->ItemIndex() >= 0)
        filter.SetPixelFormat(platform::TPixelFormat(cmbPixelFormat->ItemIndex()));
    filter.SetImageDir(edImageDirectory->Text());
    filter.SetCreateMHTFile(chkCreateMHTFile->Checked());
    filter.SetSingleFile(chkSingleFile->Checked());
    filter.SetSeparateFilePerPage(chkSepFilePerPage->Checked());
    filter.SetShowNavigator(chkShowNavigator->Checked());
    filter.SetLinkBackColor(shpBackColor->Color());
    filter.SetLinkHoverForeColor(shpHoverForeColor->Color());
    filter.SetLinkHoverBackColor(shpHoverBackColor->Color());
    filter.SetUseTextLinks(rbtnUseTextLinks->Checked());
    filter.SetLinkTextFirst(edFirst->Text());
    filter.SetLinkTextPrev(edPrev->Text());
    filter.SetLinkTextNext(edNext->Text());
    filter.SetLinkTextLast(edLast->Text());
    filter.SetLinkImgSRCFirst(edImgFirst->Text());
    filter.SetLinkImgSRCPrev(edImgPrev->Text());
    filter.SetLinkImgSRCNext(edImgNext->Text());
    filter.SetLinkImgSRCLast(edImgLast->Text());
    // The exporter copies the font, so the form goes on owning linkFont_.
    filter.SetLinkFont(linkFont_.get());
    return result;
}

} // namespace zivurozuzidev
