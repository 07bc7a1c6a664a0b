/*
 * Edits the text and settings of a two-dimensional barcode view in a modal dialog with a live
 * preview. Load copies the view into the controls and Store copies the controls back; in between,
 * the preview is painted from two components the form owns, so trying out settings leaves the
 * view's own components as they were. A change in a control ends in UpdatePreview, which fills the
 * component of the page in front and hands it to PaintPreview. busy_ holds painting back from Load
 * until showEvent, and acceptedCode_ keeps the last memo text that passed, to which CodeChanged
 * returns. Load has to run before Store, which writes through the view_ it set.
 */
#include "zivurozuzidev/objects/barcode/bar2d_form.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/save_dialogs.h"
#include "platform/widgets/text_boxes.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/objects/barcode/bar2d_view.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace zivurozuzidev {

namespace {

// The longest run of digits let through: 17 in a row pass, 18 are refused.
constexpr int MaxDigitRun = 17;
// Two bounds for the Maxi page: typing is refused beyond 85 characters, while a longer text met on
// entering the page is cut to 80. The cut has to stay within the limit, or CodeChanged would
// refuse the shortened text.
constexpr int MaxiCodeLimit = 85;
constexpr int MaxiCodeCut = 80;

// The memo's text with CR LF between its lines, no break after the last.
QString MemoText(const platform::TStrings& memo)
{
    QStringList lines;
    for (int i = 0; i < memo.Count(); ++i)
        lines.append(memo.Strings(i));
    return lines.join(QStringLiteral("\r\n"));
}

// The list's rows are top, center, bottom. Load selects the row by the layout's enum value, so the
// two orders must agree. No selection (-1) counts as center.
platform::TTextLayout LayoutOf(const QComboBox& list)
{
    switch (list.currentIndex()) {
    case 0: return platform::tlTop;
    case 2: return platform::tlBottom;
    default: return platform::tlCenter;
    }
}

// Both edits read this way hold at most three characters, so toInt cannot overflow; "007" and "7"
// both give 7. The postal code is kept as a string instead, since its leading zeros count.
int Number(const QLineEdit& edit)
{
    // The edits take digits only; an empty one counts as 0.
    return edit.text().isEmpty() ? 0 : edit.text().toInt();
}

// The pattern also accepts an empty edit. The validator guards typing and pasting only: a text
// given to setText, here or in Load, is not checked against it.
QLineEdit* DigitsEdit(QWidget* page, const char* name, const QRect& geometry, int maxLength, const QString& text)
{
    auto* edit = RMMakeControl<QLineEdit>(page, name, geometry);
    // Set before the text, so that setText cuts what is too long: ten zeros with a limit of nine
    // arrive as nine.
    edit->setMaxLength(maxLength);
    // The edit is the validator's parent and deletes it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setText(text);
    return edit;
}

// The spin starts at its minimum, so the form has valid numbers even before Load fills it.
TRMSpinEdit* IntegerSpin(QWidget* page, const char* name, const QRect& geometry, int minimum)
{
    auto* spin = RMMakeControl<TRMSpinEdit>(page, name, geometry);
    spin->SetValueType(rmvtInteger);
    spin->SetMinValue(minimum);
    spin->SetValue(minimum);
    return spin;
}

} // namespace

// Shows a component's symbol as last drawn, or in red why it could not be drawn.
class TRM2DBarCodeForm::TPreviewPane : public QWidget {
public:
    using QWidget::QWidget;
    // Written by PaintPreview. A message that is not empty wins over the image, which may then
    // still be the one of the last successful drawing.
    QImage image;
    QString message;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!message.isEmpty()) {
            // Plain red, as the printed object writes it.
            QFont font = painter.font();
            font.setStyleStrategy(QFont::NoAntialias);
            painter.setFont(font);
            painter.setPen(Qt::red);
            painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, message);
            return;
        }
        painter.drawImage(0, 0, image);
    }
};

// Builds the controls first and connects them last, so that filling them here calls no handler.
// The two components made above belong to the form and serve the preview alone; the view keeps its
// own pair.
TRM2DBarCodeForm::TRM2DBarCodeForm(QWidget* parent)
    : QDialog(parent), pdf417_(std::make_unique<platform::TStPDF417Barcode>(nullptr)),
      maxi_(std::make_unique<platform::TStMaxiCodeBarcode>(nullptr))
{
    setObjectName(QStringLiteral("RM2DBarCodeForm"));
    setModal(true);
    setFixedSize(633, 346);

    pnlPreview = RMMakeControl<QWidget>(this, "pnlPreview", QRect(8, 8, 617, 112));
    pdfPane_ = RMMakeControl<TPreviewPane>(pnlPreview, "PDF417Preview", pnlPreview->rect());
    maxiPane_ = RMMakeControl<TPreviewPane>(pnlPreview, "MaxiCodePreview", pnlPreview->rect());
    // Both panes cover the same area of the panel; PageChanged shows the one that belongs to the
    // page in front.
    maxiPane_->hide();

    lblCode = RMMakeControl<QLabel>(this, "lblCode", QRect(8, 126, 200, 16));
    memCode = RMMakeControl<platform::TPlainTextBox>(this, "memCode", QRect(8, 144, 320, 112));
    memCode->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memCode->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    memCode->setPlainText(QStringLiteral("0123456789ABCDEF"));
    // Set by hand, as CodeChanged is not connected yet; without it a first refused edit would
    // empty the memo.
    acceptedCode_ = memCode->toPlainText();
    btnExpression = RMMakeControl<QToolButton>(this, "btnExpression", QRect(334, 144, 24, 24));
    btnExpression->setText(QStringLiteral("…"));
    btnSavePicture = RMMakeControl<QToolButton>(this, "btnSavePicture", QRect(334, 172, 24, 24));
    btnSavePicture->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnAbout = RMMakeControl<QToolButton>(this, "btnAbout", QRect(334, 200, 24, 24));
    btnAbout->setText(QStringLiteral("?"));
    btnAbout->setToolTip(QStringLiteral("About..."));
    lblSize = RMMakeControl<QLabel>(this, "lblSize", QRect(8, 262, 200, 16));
    lblWidth = RMMakeControl<QLabel>(this, "lblWidth", QRect(8, 282, 150, 16));
    lblHeight = RMMakeControl<QLabel>(this, "lblHeight", QRect(160, 282, 150, 16));

    PageControl1 = RMMakeControl<QTabWidget>(this, "PageControl1", QRect(364, 126, 261, 182));
    // Created without a parent, because addTab below gives the page to the tab control, which then
    // owns it and the controls on it.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("PDF417 Code"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Maxi Code"));

    chkPDFShowText = RMMakeControl<QCheckBox>(TabSheet1, "chkPDFShowText", QRect(6, 4, 240, 18));
    lblPDFPosition = RMMakeControl<QLabel>(TabSheet1, "lblPDFPosition", QRect(6, 28, 34, 16));
    cmbPDFPosition = RMMakeControl<QComboBox>(TabSheet1, "cmbPDFPosition", QRect(40, 26, 56, 20));
    lblPDFCaption = RMMakeControl<QLabel>(TabSheet1, "lblPDFCaption", QRect(102, 28, 34, 16));
    edtPDFCaption = RMMakeControl<QLineEdit>(TabSheet1, "edtPDFCaption", QRect(136, 26, 114, 20));
    lblBarWidth = RMMakeControl<QLabel>(TabSheet1, "lblBarWidth", QRect(6, 54, 62, 16));
    spnBarWidth = IntegerSpin(TabSheet1, "spnBarWidth", QRect(68, 52, 56, 20), 1);
    lblColumns = RMMakeControl<QLabel>(TabSheet1, "lblColumns", QRect(130, 54, 62, 16));
    spnColumns = IntegerSpin(TabSheet1, "spnColumns", QRect(192, 52, 56, 20), 0);
    lblRows = RMMakeControl<QLabel>(TabSheet1, "lblRows", QRect(6, 80, 62, 16));
    spnRows = IntegerSpin(TabSheet1, "spnRows", QRect(68, 78, 56, 20), 0);
    lblECCLevel = RMMakeControl<QLabel>(TabSheet1, "lblECCLevel", QRect(130, 80, 62, 16));
    cmbECCLevel = RMMakeControl<QComboBox>(TabSheet1, "cmbECCLevel", QRect(192, 78, 56, 20));
    cmbECCLevel->addItem(QStringLiteral("自动"));
    // Row 0 is the automatic choice, so level n stands in row n + 1: level 0 in row 1, level 8 in
    // row 9.
    for (int level = 0; level <= 8; ++level)
        cmbECCLevel->addItem(QString::number(level));
    chkTruncated = RMMakeControl<QCheckBox>(TabSheet1, "chkTruncated", QRect(6, 104, 120, 18));
    chkRelativeHeight = RMMakeControl<QCheckBox>(TabSheet1, "chkRelativeHeight", QRect(130, 104, 120, 18));
    rdbLeft = RMMakeControl<QRadioButton>(TabSheet1, "rdbLeft", QRect(6, 128, 50, 18));
    rdbCenter = RMMakeControl<QRadioButton>(TabSheet1, "rdbCenter", QRect(60, 128, 50, 18));
    rdbRight = RMMakeControl<QRadioButton>(TabSheet1, "rdbRight", QRect(114, 128, 50, 18));
    // Radio buttons with the same parent exclude each other, so one checked here or in Load
    // unchecks the others.
    rdbCenter->setChecked(true);

    chkMaxiShowText = RMMakeControl<QCheckBox>(TabSheet2, "chkMaxiShowText", QRect(6, 4, 240, 18));
    lblMaxiPosition = RMMakeControl<QLabel>(TabSheet2, "lblMaxiPosition", QRect(6, 28, 34, 16));
    cmbMaxiPosition = RMMakeControl<QComboBox>(TabSheet2, "cmbMaxiPosition", QRect(40, 26, 56, 20));
    lblMaxiCaption = RMMakeControl<QLabel>(TabSheet2, "lblMaxiCaption", QRect(102, 28, 34, 16));
    edtMaxiCaption = RMMakeControl<QLineEdit>(TabSheet2, "edtMaxiCaption", QRect(136, 26, 114, 20));
    lblMode = RMMakeControl<QLabel>(TabSheet2, "lblMode", QRect(6, 54, 62, 16));
    cmbMode = RMMakeControl<QComboBox>(TabSheet2, "cmbMode", QRect(68, 52, 180, 20));
    lblCountry = RMMakeControl<QLabel>(TabSheet2, "lblCountry", QRect(6, 80, 62, 16));
    edtCountry = DigitsEdit(TabSheet2, "edtCountry", QRect(68, 78, 50, 20), 3, QStringLiteral("000"));
    lblService = RMMakeControl<QLabel>(TabSheet2, "lblService", QRect(130, 80, 62, 16));
    edtService = DigitsEdit(TabSheet2, "edtService", QRect(192, 78, 50, 20), 3, QStringLiteral("000"));
    lblPostCode = RMMakeControl<QLabel>(TabSheet2, "lblPostCode", QRect(6, 106, 62, 16));
    edtPostCode = DigitsEdit(TabSheet2, "edtPostCode", QRect(68, 104, 100, 20), 9, QStringLiteral("0000000000"));

    RMMakeOkCancel(this, 470, 314, btnOK, btnCancel);
    // OK is taken by Accept, which checks the numbers first.
    disconnect(btnOK, nullptr, this, nullptr);
    edtPDFCaption->hide();
    edtMaxiCaption->hide();
    // Filling the lists moves their current row from -1 to 0. This happens before the connections
    // below, so no preview is started by it.
    Localize();

    const auto update = [this] { UpdatePreview(); };
    connect(memCode, &QPlainTextEdit::textChanged, this, [this] { CodeChanged(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
    connect(cmbMode, &QComboBox::currentIndexChanged, this, [this] { ModeChanged(); });
    // Visibility is changed before the preview is painted; the other check boxes only need the
    // preview.
    for (QCheckBox* box : {chkPDFShowText, chkMaxiShowText})
        connect(box, &QCheckBox::toggled, this, [this, box] {
            ShowTextChanged(box);
            UpdatePreview();
        });
    for (QCheckBox* box : {chkTruncated, chkRelativeHeight})
        connect(box, &QCheckBox::toggled, this, update);
    for (QRadioButton* button : {rdbLeft, rdbCenter, rdbRight})
        connect(button, &QRadioButton::toggled, this, update);
    for (QComboBox* list : {cmbPDFPosition, cmbMaxiPosition, cmbECCLevel})
        connect(list, &QComboBox::currentIndexChanged, this, update);
    for (QLineEdit* edit : {edtPDFCaption, edtMaxiCaption, edtCountry, edtPostCode, edtService})
        connect(edit, &QLineEdit::textChanged, this, update);
    // The spins report through a callback rather than a signal, so there is a single receiver:
    // assigning OnChange elsewhere would cut off the preview.
    for (TRMSpinEdit* spin : {spnBarWidth, spnColumns, spnRows})
        spin->OnChange = update;
    connect(btnExpression, &QToolButton::clicked, this, [this] { InsertExpression(); });
    connect(btnSavePicture, &QToolButton::clicked, this, [this] { SavePicture(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Accept(); });
    // The filter gives these controls their own keys. The mode list is left out and keeps the
    // usual keys of a combo box.
    for (QWidget* watched : std::initializer_list<QWidget*>{edtCountry, edtPostCode, edtService, btnOK, btnCancel,
                                                            cmbECCLevel, cmbPDFPosition, cmbMaxiPosition})
        watched->installEventFilter(this);
    for (QLineEdit* edit : {edtPDFCaption, edtMaxiCaption})
        edit->installEventFilter(this);
}

TRM2DBarCodeForm::~TRM2DBarCodeForm() = default;

// To be called once: addItems appends, so a second call would double the rows of the mode and
// position lists.
void TRM2DBarCodeForm::Localize()
{
    RMApplyDialogFont(*this);
    setWindowTitle(QStringLiteral("二维条码编辑器"));
    lblCode->setText(RMLoadStr(45260));
    for (QLabel* label : {lblSize, lblWidth, lblHeight})
        label->setText(RMLoadStr(45261));
    for (QCheckBox* box : {chkPDFShowText, chkMaxiShowText})
        box->setText(RMLoadStr(45660));
    for (QLabel* label : {lblPDFPosition, lblMaxiPosition})
        label->setText(RMLoadStr(45661));
    for (QLabel* label : {lblPDFCaption, lblMaxiCaption})
        label->setText(RMLoadStr(45662));
    lblBarWidth->setText(RMLoadStr(45264));
    lblColumns->setText(RMLoadStr(45265));
    lblECCLevel->setText(RMLoadStr(45266));
    lblRows->setText(RMLoadStr(45267));
    chkTruncated->setText(RMLoadStr(45663));
    chkRelativeHeight->setText(RMLoadStr(45664));
    rdbLeft->setText(RMLoadStr(45665));
    rdbCenter->setText(RMLoadStr(45666));
    rdbRight->setText(QStringLiteral("右"));
    lblMode->setText(RMLoadStr(45667));
    lblCountry->setText(RMLoadStr(45668));
    lblService->setText(RMLoadStr(45669));
    lblPostCode->setText(RMLoadStr(45670));
    btnExpression->setToolTip(RMLoadStr(45656));
    btnOK->setText(RMLoadStr(47000));
    btnCancel->setText(RMLoadStr(47001));
    // The row number is cast to the mode in Store and UpdatePreview, and Load casts it back, so
    // these rows must keep the order of the enum.
    cmbMode->addItems({RMLoadStr(45672), QStringLiteral("cmMode3"), RMLoadStr(45673), RMLoadStr(45674),
                       QStringLiteral("cmMode6")});
    // One string holds all the rows, parted by semicolons, in the order LayoutOf reads them.
    for (QComboBox* list : {cmbPDFPosition, cmbMaxiPosition})
        list->addItems(RMLoadStr(45671).split(QLatin1Char(';')));
}

// Keeps the pointer for Store and InsertExpression without taking ownership, so the view has to
// outlive the use of the form.
void TRM2DBarCodeForm::Load(TRM2DBarCodeView* view)
{
    view_ = view;
    // Stays set after Load returns. Each setter below fires its change handler, and without this
    // the preview would be painted again and again from half-loaded settings; showEvent clears it.
    busy_ = true;
    memCode->setPlainText(MemoText(*view->Memo()));

    const platform::TStPDF417Barcode& pdf = *view->PDF417Barcode();
    // There is no separate flag for the shown text: a caption that is not empty means it is shown.
    // Store follows the same rule, so a checked box with an empty caption comes back unchecked.
    chkPDFShowText->setChecked(!pdf.Caption().isEmpty());
    edtPDFCaption->setText(pdf.Caption());
    cmbPDFPosition->setCurrentIndex(int(pdf.CaptionLayout()));
    spnBarWidth->SetAsInteger(pdf.BarWidth());
    spnColumns->SetAsInteger(pdf.NumColumns());
    spnRows->SetAsInteger(pdf.NumRows());
    chkTruncated->setChecked(pdf.Truncated());
    cmbECCLevel->setCurrentIndex(int(pdf.ECCLevel()));
    chkRelativeHeight->setChecked(pdf.RelativeBarHeight());
    (pdf.Alignment() == platform::taLeftJustify    ? rdbLeft
     : pdf.Alignment() == platform::taRightJustify ? rdbRight
                                                   : rdbCenter)
        ->setChecked(true);

    const platform::TStMaxiCodeBarcode& maxi = *view->MaxiCodeBarcode();
    chkMaxiShowText->setChecked(!maxi.Caption().isEmpty());
    edtMaxiCaption->setText(maxi.Caption());
    cmbMaxiPosition->setCurrentIndex(int(maxi.CaptionLayout()));
    // Leading zeros are not restored: a country code of 7 shows as "7", which Number reads the
    // same as "007".
    edtCountry->setText(QString::number(maxi.CarrierCountryCode()));
    edtPostCode->setText(maxi.CarrierPostalCode());
    edtService->setText(QString::number(maxi.CarrierServiceClass()));
    cmbMode->setCurrentIndex(int(maxi.Mode()));

    // Comes last, with the memo already filled: if the page changes, PageChanged sets the length
    // limit and may cut the text. If it does not change, no signal fires, and showEvent makes up
    // for it.
    PageControl1->setCurrentIndex(view->BarCodeType() == rmbtMAXI ? 1 : 0);
}

// Writes the memo and the component of the page in front only; the settings of the other kind stay
// in the view as they were, whatever its controls show.
void TRM2DBarCodeForm::Store()
{
    // The edit separates lines with LF alone, while the view's memo and the barcode components are
    // given CR LF.
    view_->Memo()->SetText(memCode->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    if (!IsMaxiPage()) {
        view_->SetBarCodeType(rmbtPDF417);
        platform::TStPDF417Barcode& pdf = *view_->PDF417Barcode();
        // With the box unchecked an empty caption is stored, so text still standing in the hidden
        // edit is dropped.
        pdf.SetCaption(chkPDFShowText->isChecked() ? edtPDFCaption->text() : QString());
        pdf.SetCaptionLayout(LayoutOf(*cmbPDFPosition));
        pdf.SetBarWidth(spnBarWidth->AsInteger());
        pdf.SetNumColumns(spnColumns->AsInteger());
        pdf.SetNumRows(spnRows->AsInteger());
        pdf.SetTruncated(chkTruncated->isChecked());
        pdf.SetAlignment(rdbLeft->isChecked()    ? platform::taLeftJustify
                         : rdbRight->isChecked() ? platform::taRightJustify
                                                 : platform::taCenter);
        pdf.SetRelativeBarHeight(chkRelativeHeight->isChecked());
        const int level = cmbECCLevel->currentIndex();
        // Rows 1 to 9 are cast as they are; row 0 and an empty selection (-1) both become
        // automatic.
        pdf.SetECCLevel(level >= 1 && level <= 9 ? platform::TStPDF417ECCLevels(level) : platform::ecAuto);
        return;
    }
    view_->SetBarCodeType(rmbtMAXI);
    platform::TStMaxiCodeBarcode& maxi = *view_->MaxiCodeBarcode();
    maxi.SetCaption(chkMaxiShowText->isChecked() ? edtMaxiCaption->text() : QString());
    maxi.SetCaptionLayout(LayoutOf(*cmbMaxiPosition));
    maxi.SetCarrierCountryCode(Number(*edtCountry));
    maxi.SetCarrierPostalCode(edtPostCode->text());
    maxi.SetCarrierServiceClass(Number(*edtService));
    // Without a selection the view keeps the mode it had.
    if (cmbMode->currentIndex() >= 0)
        maxi.SetMode(platform::TStMaxiCodeMode(cmbMode->currentIndex()));
}

bool TRM2DBarCodeForm::IsMaxiPage() const
{
    // Compares the page itself, not its index, so this test does not depend on the order of the
    // tabs.
    return PageControl1->currentWidget() == TabSheet2;
}

platform::TStCustom2DBarcode& TRM2DBarCodeForm::ActiveBarcode() const
{
    if (IsMaxiPage())
        return *maxi_;
    return *pdf417_;
}

// Tells whether no run of digits is longer than MaxDigitRun, and shows one message box for each
// run that is. Callers must therefore expect it to block on the user, and should not ask twice
// about the same text.
bool TRM2DBarCodeForm::CheckDigitRuns(const QString& text)
{
    bool passed = true;
    // The appended sign ends a run that reaches the end of the text and keeps trimmed from
    // removing blanks there; only leading blanks go.
    const QString checked = (text + QLatin1Char('#')).trimmed();
    qsizetype start = -1;
    // start is the first digit of the open run, or -1 between runs. For 18 digits it is 0, the
    // sign is met at i = 18, and 18 - 0 > 17 reports the run. A text of "12 34" has two runs of
    // two digits and passes.
    for (qsizetype i = 0; i <= checked.size(); ++i) {
        const bool digit = i < checked.size() && checked[i] >= QLatin1Char('0') && checked[i] <= QLatin1Char('9');
        if (digit && start < 0)
            start = i;
        if (digit || start < 0)
            continue;
        if (i - start > MaxDigitRun) {
            passed = false;
            platform::MessageBox(QStringLiteral("整形溢出错误,连续的数字不可以大于17位.\r请效验数字类型字符\"") +
                                     checked.mid(start, i - start) + QLatin1Char('"'),
                                 QStringLiteral("错误"), platform::MB_OK | platform::MB_ICONERROR);
        }
        // The scan goes on after a failure, so one call reports all the runs that are too long.
        start = -1;
    }
    return passed;
}

// Takes a component whose settings are already in place, gives it the memo's text and the pane's
// size, and draws it. A platform exception from the drawing ends up as the pane's message instead
// of leaving the dialog.
void TRM2DBarCodeForm::PaintPreview(TPreviewPane& pane, platform::TStCustom2DBarcode& bar)
{
    bar.SetCode(memCode->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    bar.SetBounds(0, 0, pane.width(), pane.height());
    // Cleared before the attempt, as paintEvent shows no image while a message stands.
    pane.message.clear();
    try {
        bar.PaintToBitmap();
        pane.image = bar.Bitmap().ToImage();
    } catch (const platform::Exception& failure) {
        pane.message = failure.Message();
    }
    pane.update();
    // Read after the drawing, successful or not, so the labels follow the component's state at
    // that point.
    lblWidth->setText(QStringLiteral("Width:") + QString::number(bar.BarCodeWidth()));
    lblHeight->setText(QStringLiteral("Height:") + QString::number(bar.BarCodeHeight()));
}

// The one way to a new preview. It does nothing while busy_ is set, and a text with too long a run
// of digits leaves the last preview standing.
void TRM2DBarCodeForm::UpdatePreview()
{
    if (busy_ || !CheckDigitRuns(memCode->toPlainText()))
        return;
    // Also keeps a handler fired during the painting from starting a second one inside the first.
    busy_ = true;
    // Whatever happens below, later changes update the preview again.
    const platform::TScopeExit done([this] { busy_ = false; });
    // The component holds no text while its settings change one by one; PaintPreview puts the
    // memo's text in once they are complete.
    pdf417_->SetCode(QString());
    if (!IsMaxiPage()) {
        pdf417_->SetBarWidth(spnBarWidth->AsInteger());
        pdf417_->SetNumColumns(spnColumns->AsInteger());
        pdf417_->SetNumRows(spnRows->AsInteger());
        const int level = cmbECCLevel->currentIndex();
        pdf417_->SetECCLevel(level >= 1 && level <= 9 ? platform::TStPDF417ECCLevels(level) : platform::ecAuto);
        pdf417_->SetTruncated(chkTruncated->isChecked());
        pdf417_->SetRelativeBarHeight(chkRelativeHeight->isChecked());
        pdf417_->SetAlignment(rdbCenter->isChecked() ? platform::taCenter
                              : rdbLeft->isChecked() ? platform::taLeftJustify
                                                     : platform::taRightJustify);
        pdf417_->SetCaption(chkPDFShowText->isChecked() ? edtPDFCaption->text() : QString());
        pdf417_->SetCaptionLayout(LayoutOf(*cmbPDFPosition));
        PaintPreview(*pdfPane_, *pdf417_);
        return;
    }
    // Row 0 is the only mode drawn with the carrier fields. The others get neutral values, so what
    // was typed for row 0 does not reach their symbol.
    const int mode = cmbMode->currentIndex();
    if (mode == 0) {
        maxi_->SetCarrierCountryCode(Number(*edtCountry));
        maxi_->SetCarrierPostalCode(edtPostCode->text());
        maxi_->SetCarrierServiceClass(Number(*edtService));
    } else {
        maxi_->SetCarrierCountryCode(0);
        maxi_->SetCarrierPostalCode(QStringLiteral("000000000"));
        maxi_->SetCarrierServiceClass(0);
    }
    maxi_->SetCaption(chkMaxiShowText->isChecked() ? edtMaxiCaption->text() : QString());
    maxi_->SetCaptionLayout(LayoutOf(*cmbMaxiPosition));
    // An empty selection (-1) falls back to a fixed mode here, while Store leaves the view's mode
    // alone.
    maxi_->SetMode(mode >= 0 && mode <= platform::cmMode6 ? platform::TStMaxiCodeMode(mode) : platform::cmMode4);
    PaintPreview(*maxiPane_, *maxi_);
}

// Brings the panes, the length limit and the memo in line with the page in front. It is also
// called from showEvent, so it must be harmless to repeat.
void TRM2DBarCodeForm::PageChanged()
{
    const bool maxi = IsMaxiPage();
    pdfPane_->setVisible(!maxi);
    // Set before the memo is touched, because setPlainText runs CodeChanged at once and that reads
    // the limit; 0 means no limit. A text of 100 characters is cut to 80, passes the limit of 85
    // and becomes the accepted text, while one of 85 is left whole.
    codeLimit_ = maxi ? MaxiCodeLimit : 0;
    if (maxi && memCode->toPlainText().size() > MaxiCodeLimit)
        memCode->setPlainText(memCode->toPlainText().left(MaxiCodeCut));
    maxiPane_->setVisible(maxi);
    UpdatePreview();
}

// Enables the carrier fields for row 0 only. Disabled fields keep their contents, so going back to
// row 0 brings the old values back.
void TRM2DBarCodeForm::ModeChanged()
{
    UpdatePreview();
    const bool carrier = cmbMode->currentIndex() == 0;
    for (QWidget* control : std::initializer_list<QWidget*>{lblCountry, edtCountry, lblPostCode, edtPostCode,
                                                            lblService, edtService})
        control->setEnabled(carrier);
}

// Changes visibility only. The caption stays in its hidden edit and is there again when the box is
// checked once more.
void TRM2DBarCodeForm::ShowTextChanged(QCheckBox* box)
{
    const bool shown = box->isChecked();
    if (box == chkPDFShowText) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{lblPDFPosition, cmbPDFPosition, lblPDFCaption, edtPDFCaption})
            control->setVisible(shown);
        return;
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblMaxiPosition, cmbMaxiPosition, lblMaxiCaption, edtMaxiCaption})
        control->setVisible(shown);
}

// Accepts or takes back an edit of the memo as a whole: a paste that goes over the limit is not
// shortened but undone.
void TRM2DBarCodeForm::CodeChanged()
{
    // Putting the old text back fires textChanged again; without this the handler would run inside
    // itself.
    if (restoring_)
        return;
    const QString text = memCode->toPlainText();
    const bool tooLong = codeLimit_ > 0 && text.size() > codeLimit_;
    if (tooLong || !CheckDigitRuns(text)) {
        // The edit is taken back, the caret where it stood before it.
        const int added = std::max(1, int(text.size() - acceptedCode_.size()));
        const int caret = std::clamp(memCode->textCursor().position() - added, 0, int(acceptedCode_.size()));
        restoring_ = true;
        memCode->setPlainText(acceptedCode_);
        restoring_ = false;
        // setPlainText has moved the caret to the start, so it is placed only after the text is
        // back.
        QTextCursor cursor = memCode->textCursor();
        cursor.setPosition(caret);
        memCode->setTextCursor(cursor);
        return;
    }
    acceptedCode_ = text;
    UpdatePreview();
}

// Needs a current designer and does nothing without one; an empty answer leaves the memo
// unchanged.
void TRM2DBarCodeForm::InsertExpression()
{
    TRMKelvoraer* designer = RMCurrentDesigner();
    if (designer == nullptr)
        return;
    const QString expression = designer->InsertExpression(view_, QString());
    // Goes in at the caret, in place of any selection, and passes through CodeChanged like typing:
    // on the Maxi page an expression that takes the text beyond 85 characters is removed again.
    if (!expression.isEmpty())
        memCode->insertPlainText(expression);
}

void TRM2DBarCodeForm::SavePicture()
{
    platform::TSaveDialog dialog(nullptr);
    dialog.SetDefaultExt(QStringLiteral("BMP"));
    dialog.SetFilter(QStringLiteral("BMP图形文件(*.BMP)|*.BMP"));
    platform::PrepareSaveDialog(dialog, {}, {});
    if (!dialog.Execute())
        return;
    // A failed write is reported in a message box and the form stays open, with its contents
    // untouched.
    try {
        pdf417_->SaveToFile(dialog.FileName());
    } catch (const platform::Exception& failure) {
        platform::MessageBox(failure.Message(), QStringLiteral("错误"), platform::MB_OK | platform::MB_ICONERROR);
    }
}

void TRM2DBarCodeForm::Accept()
{
    // The spins are committed before accept(), which hides the dialog and ends its modal loop.
    for (TRMSpinEdit* spin : {spnBarWidth, spnColumns, spnRows})
        spin->Commit();
    accept();
}

// Finishes what Load began. The handlers are called directly because a control that already had
// the loaded value sent no signal, and its page, fields or captions would otherwise be left in
// their earlier state.
void TRM2DBarCodeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    PageChanged();
    ModeChanged();
    for (QCheckBox* box : {chkPDFShowText, chkMaxiShowText})
        ShowTextChanged(box);
    // Taken after PageChanged, which may have cut the text.
    acceptedCode_ = memCode->toPlainText();
    // Cleared only when all the controls agree, so that one preview is painted for the whole load.
    busy_ = false;
    UpdatePreview();
}

// Between Load and showEvent busy_ is still set, so a resize in that time paints nothing.
void TRM2DBarCodeForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    UpdatePreview();
}

// Returning true swallows the event, and false passes it on to the control. Double clicks are
// handled first, then key presses by group: lists, caption edits, and last the carrier edits with
// the two buttons.
bool TRM2DBarCodeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == edtPDFCaption || watched == edtMaxiCaption)) {
        // The cast holds because watched was just compared with the two line edits. Swallowing the
        // event keeps the edit from selecting a word, and clear() refreshes the preview through
        // textChanged.
        static_cast<QLineEdit*>(watched)->clear();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == cmbECCLevel || watched == cmbPDFPosition || watched == cmbMaxiPosition) {
        // Up and Down must reach the list, where they change the selection; Enter alone moves the
        // focus on.
        if (!enter)
            return false;
        focusNextChild();
        return true;
    }
    if (watched == edtPDFCaption || watched == edtMaxiCaption)
        return false;
    // Only the carrier edits and the two buttons get this far, so the arrows can serve as steps
    // through the focus order.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (key == Qt::Key_Up)
            focusPreviousChild();
        else
            focusNextChild();
        return true;
    }
    // Enter in the carrier edits does nothing (it would close the dialog).
    return enter && watched != btnOK && watched != btnCancel;
}

} // namespace zivurozuzidev
