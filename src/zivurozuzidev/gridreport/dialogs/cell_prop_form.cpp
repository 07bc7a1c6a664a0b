/*
 * Shows and changes the format, alignment, font and border lines of the selected grid cells.
 * Showing the dialog takes the grid's selection and fills the controls from the first memo found
 * in it. Choices then collect in pending fields (the display format, the preview font, the six
 * line records) or stay in the controls, and the grid is untouched until the dialog is accepted.
 * Accepting checks the typed numbers first and then writes to the cells of the range taken at show
 * time. FBusy mutes the list handlers while code, not the user, moves their rows.
 */
#include "zivurozuzidev/gridreport/dialogs/cell_prop_form.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font_resolver.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/engine/frame_pens.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/gridreport/grid_control.h"
#include "zivurozuzidev/preview/controls/pickers.h"
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <vector>

namespace zivurozuzidev {

namespace {

using platform::TCanvas;
using platform::TColor;
using platform::TRect;

// The border preview, painted from the dialog's pending records.
class TRMBorderPreview : public QWidget {
public:
    // Keeps a reference to the dialog's line records, not a copy. Code that changes a record
    // therefore only has to call update() to have it shown here.
    TRMBorderPreview(QWidget* parent, const TRMFrameMsgs& lines) : QWidget(parent), lines_(lines) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image(size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas;
        canvas.SetImageDevice(&image);
        RMDrawBorderPreview(canvas, width(), height(), lines_);
        // The canvas lets go of the image before the widget's own painter reads it.
        canvas.ReleaseDevice();
        QPainter(this).drawImage(0, 0, image);
    }

private:
    const TRMFrameMsgs& lines_;
};

QIcon PenStyleIcon(int style)
{
    QImage image(80, 14, QImage::Format_RGB32);
    TCanvas canvas;
    canvas.SetImageDevice(&image);
    RMDrawPenStyleEntry(canvas, TRect{0, 0, image.width(), image.height()}, style);
    canvas.ReleaseDevice();
    return QIcon(QPixmap::fromImage(image));
}

QIcon BitmapIcon(const platform::TBitmap* bitmap)
{
    // Without a picture the icon is empty, and the list item shows its text alone.
    if (bitmap == nullptr || bitmap->Empty())
        return {};
    return QIcon(QPixmap::fromImage(bitmap->ToImage()));
}

QString ColorStyleSheet(TColor color)
{
    // The colour goes in as #rrggbb, so clBlack gives "background-color: #000000".
    return QStringLiteral("background-color: %1; border: 1px solid gray;").arg(platform::ColorToQColor(color).name());
}

// The decimal-digits box: a whole number 0 to 255, an empty box 0.
bool ParseDigits(const QString& text, quint8& digits)
{
    // TypeChosen empties the box whenever digits don't apply, so an empty box has to pass. " 12 "
    // gives 12; "256", "-1" and "2.5" are refused and leave digits as it was.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        digits = 0;
        return true;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok || value < 0 || value > 255)
        return false;
    digits = quint8(value);
    return true;
}

// The style list: regular, italic, bold, bold italic.
int StyleEntry(quint8 style)
{
    // Compares the whole style value, so a style with any further bit, such as bold with
    // underline, shows row 0. That affects the list only: the preview font keeps the full style
    // until the user picks a row.
    switch (style) {
    case 0: return 0;
    case platform::fsItalic: return 1;
    case platform::fsBold: return 2;
    case platform::fsBold | platform::fsItalic: return 3;
    default: return 0;
    }
}

// The way back from a row to a style. Its order must match StyleEntry and the four captions that
// Localize puts in the list.
constexpr std::array<quint8, 4> kEntryStyles = {0, platform::fsItalic, platform::fsBold,
                                                platform::fsBold | platform::fsItalic};

// Copies a pending record into one frame line of a view. Records hold the width in screen pixels
// as the user typed it, while the line stores thousandths of a millimetre, so the width is
// converted on the way.
void TakeRecord(TRMFrameLine& line, const TRMFrameMsg& record)
{
    line.SetVisible(record.Visible);
    line.SetColor(record.Color);
    line.SetnmWidth(RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, record.Width));
    line.SetStyle(platform::TPenStyle(record.Style));
    line.SetDoubleFrame(record.DoubleFrame);
}

} // namespace

bool RMParseFrameWidth(const QString& text, double& width)
{
    // Parsed into a local so that width changes only on success. The isfinite test is needed
    // because NaN would pass both range comparisons. "0.1" is accepted, "0" is not.
    double value = 0;
    if (!platform::TryStrToFloat(text.trimmed(), value) || !std::isfinite(value) || value <= 0
        || value > MaxFrameLineWidthPixels)
        return false;
    width = value;
    return true;
}

void RMDrawBorderPreview(TCanvas& canvas, int width, int height, const TRMFrameMsgs& lines)
{
    const int w = width;
    const int h = height;
    const std::array<std::array<int, 4>, 7> ends = {{
        {0, 0, 0, 0},
        {5, 5, w - 5, 5},
        {5, h / 2, w - 5, h / 2},
        {5, h - 5, w - 5, h - 5},
        {5, 5, 5, h - 5},
        {w / 2, 5, w / 2, h - 5},
        {w - 5, 5, w - 5, h - 5},
    }};
    for (int k = 1; k <= 6; ++k) {
        const TRMFrameMsg& line = lines[size_t(k)];
        if (!line.Visible)
            continue;
        // Widths may be fractions, but the preview draws whole pixels and at least one: 0.1
        // becomes 1, and 1.5 rounds to 2.
        RMUseFramePen(canvas, platform::TPenStyle(line.Style), line.Color, std::max(1, int(std::lround(line.Width))));
        const auto& e = ends[size_t(k)];
        canvas.MoveTo(e[0], e[1]);
        canvas.LineTo(e[2], e[3]);
    }
}

void RMDrawPenStyleEntry(TCanvas& canvas, const TRect& rect, int style)
{
    // The fill must come first: PenStyleIcon passes a new image whose pixels are still undefined.
    canvas.Brush()->SetColor(platform::clWhite);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas.FillRect(rect);
    platform::TPen* pen = canvas.Pen();
    pen->SetCosmetic();
    pen->SetWidth(1);
    pen->SetColor(platform::clBlack);
    pen->SetStyle(platform::TPenStyle(style));
    const int middle = rect.Top + rect.Height() / 2;
    // Stacks four lines of one pixel, so the sample looks thick while the pen width stays 1. In an
    // icon of 80 by 14 the middle is 7, and the lines lie on rows 5 to 8, from x 3 to x 77.
    for (int y = middle - 2; y < middle + 2; ++y) {
        canvas.MoveTo(rect.Left + 3, y);
        canvas.LineTo(rect.Right - 3, y);
    }
}

// --- building ------------------------------------------------------------------

TRMCellPropForm::TRMCellPropForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMCellPropForm"));
    setModal(true);
    setFixedSize(420, 370);
    RMApplyDialogFont(*this);
    PageControl1 = RMMakeControl<QTabWidget>(this, "PageControl1", QRect(8, 8, 404, 316));
    // The page order matters beyond the looks: Apply turns to index 0 for bad decimals and to
    // index 3 for a bad line width.
    const char* pageNames[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"};
    const int pageTexts[] = {45675, 45676, 45522, 45677};
    QWidget* pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QString::fromLatin1(pageNames[i]));
        PageControl1->addTab(pages[i], RMLoadStr(pageTexts[i]));
    }
    FTrueTypeBMP = RMLoadBitmapResource(QStringLiteral("RM_TRUETYPE_FNT"));
    FDeviceBMP = RMLoadBitmapResource(QStringLiteral("RM_DEVICE_FNT"));
    BuildFormatPage(pages[0]);
    BuildLayoutPage(pages[1]);
    BuildFontPage(pages[2]);
    BuildBorderPage(pages[3]);
    RMMakeOkCancel(this, 252, 334, btnOK, btnCancel);
    PageControl1->setCurrentIndex(0);
}

TRMCellPropForm::~TRMCellPropForm() = default;

void TRMCellPropForm::BuildFormatPage(QWidget* page)
{
    RMMakeLabel(page, "lblCategory", 8, 8, 45675);
    lstCategory = RMMakeControl<QListWidget>(page, "lstCategory", QRect(8, 28, 110, 160));
    lstType = RMMakeControl<QListWidget>(page, "lstType", QRect(126, 28, 264, 160));
    lblDecimals = RMMakeLabel(page, "lblDecimals", 8, 200, 45422);
    edtDecimals = RMMakeControl<QLineEdit>(page, "edtDecimals", QRect(130, 196, 60, 22));
    lblSeparator = RMMakeLabel(page, "lblSeparator", 8, 228, 45423);
    edtSeparator = RMMakeControl<QLineEdit>(page, "edtSeparator", QRect(130, 224, 60, 22));
    edtSeparator->setMaxLength(1);
    lblFormat = RMMakeLabel(page, "lblFormat", 8, 256, 45424);
    edtFormat = RMMakeControl<QLineEdit>(page, "edtFormat", QRect(130, 252, 260, 22));
    // The captions' marked keys take the user to the fields.
    lblDecimals->setBuddy(edtDecimals);
    lblSeparator->setBuddy(edtSeparator);
    lblFormat->setBuddy(edtFormat);
    // Five categories, in the same order as the rows of the id table in FolderChosen. The row
    // number is also what FormatIndex1 stores.
    for (int id = 47130; id <= 47134; ++id)
        lstCategory->addItem(RMLoadStr(id));
    // Row -1 means that no item is current, so there is nothing to choose. While FBusy is set, the
    // code that moved the row calls the handler itself when it is needed.
    QObject::connect(lstCategory, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!FBusy && row >= 0)
            FolderChosen(row);
    });
    QObject::connect(lstType, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!FBusy && row >= 0)
            TypeChosen(row);
    });
    // The separator is one character, chosen by typing over it.
    edtSeparator->installEventFilter(this);
}

void TRMCellPropForm::BuildLayoutPage(QWidget* page)
{
    auto* align = RMMakeControl<QGroupBox>(page, "GroupBox1", QRect(8, 8, 384, 100), 45680);
    RMMakeLabel(align, "lblHAlign", 12, 28, 45678);
    cmbHAlign = RMMakeControl<QComboBox>(align, "cmbHAlign", QRect(100, 24, 160, 22));
    RMMakeLabel(align, "lblVAlign", 12, 62, 45679);
    cmbVAlign = RMMakeControl<QComboBox>(align, "cmbVAlign", QRect(100, 58, 160, 22));
    auto* other = RMMakeControl<QGroupBox>(page, "GroupBox2", QRect(8, 116, 384, 60), 45681);
    chkWordWrap = RMMakeControl<QCheckBox>(other, "chkWordWrap", QRect(12, 26, 200, 20), 45682);
    // Choosing one alignment gives the other one a value when it has none.
    QObject::connect(cmbHAlign, &QComboBox::activated, this, [this] {
        if (cmbVAlign->currentIndex() < 0 && cmbVAlign->count() > 0)
            cmbVAlign->setCurrentIndex(0);
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so the two
    // handlers can't set each other off.
    QObject::connect(cmbVAlign, &QComboBox::activated, this, [this] {
        if (cmbHAlign->currentIndex() < 0 && cmbHAlign->count() > 0)
            cmbHAlign->setCurrentIndex(0);
    });
}

void TRMCellPropForm::BuildFontPage(QWidget* page)
{
    RMMakeLabel(page, "lblFontName", 8, 8, 45522);
    lstFontName = RMMakeControl<QListWidget>(page, "lstFontName", QRect(8, 26, 170, 150));
    RMMakeLabel(page, "lblFontStyle", 186, 8, 45683);
    lstFontStyle = RMMakeControl<QListWidget>(page, "lstFontStyle", QRect(186, 26, 100, 150));
    RMMakeLabel(page, "lblFontSize", 294, 8, 45684);
    edtFontSize = RMMakeControl<QLineEdit>(page, "edtFontSize", QRect(294, 26, 96, 22));
    lstFontSize = RMMakeControl<QListWidget>(page, "lstFontSize", QRect(294, 50, 96, 126));
    RMMakeLabel(page, "lblColor", 8, 188, 45685);
    pnlColor = RMMakeControl<QLabel>(page, "pnlColor", QRect(60, 186, 60, 20));
    btnFontColor = RMMakeControl<QPushButton>(page, "btnFontColor", QRect(124, 184, 24, 24));
    btnFontColor->setText(QStringLiteral("…"));
    auto* preview = RMMakeControl<QGroupBox>(page, "GroupBox3", QRect(8, 214, 384, 70), 45196);
    pnlPreview = RMMakeControl<QLabel>(preview, "pnlPreview", QRect(8, 20, 368, 44));
    pnlPreview->setAlignment(Qt::AlignCenter);
    QObject::connect(lstFontName, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!FBusy && row >= 0)
            FontNameChosen();
    });
    QObject::connect(lstFontStyle, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!FBusy && row >= 0)
            FontStyleChosen();
    });
    QObject::connect(lstFontSize, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!FBusy && row >= 0)
            FontSizeChosen();
    });
    QObject::connect(btnFontColor, &QPushButton::clicked, this, [this] { ChooseFontColor(); });
}

void TRMCellPropForm::BuildBorderPage(QWidget* page)
{
    // Entry 0 is empty in all three tables, so that k is the same line number as in FFrameMsgs,
    // FFrameButtons and RMDrawBorderPreview.
    const char* lineNames[] = {"",
                               "btnBorderTop",
                               "btnBorderHInternal",
                               "btnBorderBottom",
                               "btnBorderLeft",
                               "btnBorderVInternal",
                               "btnBorderRight"};
    // Top, middle and bottom beside the preview; left, middle and right under it.
    const QRect lineRects[] = {QRect(),
                               QRect(8, 16, 28, 28),
                               QRect(8, 60, 28, 28),
                               QRect(8, 104, 28, 28),
                               QRect(48, 140, 28, 28),
                               QRect(96, 140, 28, 28),
                               QRect(144, 140, 28, 28)};
    const QString lineTexts[] = {QString(),           QStringLiteral("▔"), QStringLiteral("─"), QStringLiteral("▁"),
                                 QStringLiteral("▏"), QStringLiteral("│"), QStringLiteral("▕")};
    for (int k = 1; k <= 6; ++k) {
        QToolButton* button = RMMakeControl<QToolButton>(page, lineNames[k], lineRects[k]);
        button->setCheckable(true);
        button->setText(lineTexts[k]);
        button->setProperty("Tag", k);
        FFrameButtons[size_t(k)] = button;
        QObject::connect(button, &QToolButton::clicked, this, [this, k] { LineButtonClicked(k); });
    }
    pbBorder = new TRMBorderPreview(page, FFrameMsgs);
    pbBorder->setObjectName(QStringLiteral("pbBorder"));
    pbBorder->setGeometry(48, 16, 124, 116);
    const char* presetNames[] = {"btnBorderAll", "btnBorderInside", "btnBorderFrame", "btnBorderNoFrame"};
    const QString presetTexts[] = {QStringLiteral("╋"), QStringLiteral("┼"), QStringLiteral("□"), QStringLiteral("　")};
    // Addresses of the members, so that the loop stores each button where PresetClicked later
    // compares against it.
    QToolButton** presets[] = {&btnBorderAll, &btnBorderInside, &btnBorderFrame, &btnBorderNoFrame};
    for (int i = 0; i < 4; ++i) {
        QToolButton* button = RMMakeControl<QToolButton>(page, presetNames[i], QRect(190 + i * 48, 16, 40, 28));
        button->setText(presetTexts[i]);
        *presets[i] = button;
        QObject::connect(button, &QToolButton::clicked, this, [this, button] { PresetClicked(button); });
    }
    RMMakeLabel(page, "lblLineStyle", 190, 60, 45865);
    EDLeftStyle = RMMakeControl<QComboBox>(page, "EDLeftStyle", QRect(190, 80, 120, 22));
    EDLeftStyle->setIconSize(QSize(80, 14));
    // The row number is stored as the record's style and cast to TPenStyle, so the entries must
    // stay in the order of that enum, starting from 0.
    for (int style = 0; style < 7; ++style)
        EDLeftStyle->addItem(PenStyleIcon(style), QString());
    FCmbFrameWidth = RMMakeControl<QComboBox>(page, "cmbFrameWidth", QRect(190, 110, 70, 22));
    // The user may type a width that isn't listed. Nothing is checked here; the text is parsed
    // when a line is recorded and again on accepting.
    FCmbFrameWidth->setEditable(true);
    FCmbFrameWidth->setMaxVisibleItems(14);
    FCmbFrameWidth->addItems(
        {QStringLiteral("0.1"), QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("1.5")});
    for (int i = 2; i <= 9; ++i)
        FCmbFrameWidth->addItem(QString::number(i));
    chkDouble = RMMakeControl<QCheckBox>(page, "chkDouble", QRect(190, 170, 120, 20), 45864);
    // The colour button is a control of the report's own widget set, so it
    // sits on a panel of that set laid on the page.
    FColorHost = std::make_unique<platform::TPanel>(nullptr);
    FColorHost->SetBevelOuter(platform::bvNone);
    QWidget* host = FColorHost->Widget();
    host->setParent(page);
    host->setObjectName(QStringLiteral("pnlFrameColor"));
    host->setGeometry(270, 106, 60, 30);
    // Changing the parent hides a widget, so it has to be shown again explicitly.
    host->show();
    FBtnFrameColor = new TRMColorPickerButton(FColorHost.get());
    FBtnFrameColor->SetName(QStringLiteral("btnFrameColor"));
    FBtnFrameColor->SetParent(FColorHost.get());
    FBtnFrameColor->SetFlat(false);
    FBtnFrameColor->SetColorType(rmptLine);
    FBtnFrameColor->SetLeft(0);
    FBtnFrameColor->SetTop(0);
    FBtnFrameColor->SetCurrentColor(platform::clBlack);
    if (QWidget* w = FBtnFrameColor->Widget())
        w->setObjectName(QStringLiteral("btnFrameColor"));
}

// Runs on each show, so every list is cleared before it is filled; otherwise a second show would
// double the entries.
void TRMCellPropForm::Localize()
{
    setWindowTitle(RMLoadStr(45929));
    cmbHAlign->clear();
    // The order is that of TRMHAlign, not of the ids: ReadCells uses the enum value as the row and
    // Apply casts the row back. The vertical list below is tied to TRMVAlign in the same way.
    for (int id : {45107, 45109, 45108, 45114})
        cmbHAlign->addItem(RMLoadStr(id));
    cmbVAlign->clear();
    for (int id : {45112, 45111, 45113})
        cmbVAlign->addItem(RMLoadStr(id));
    lstFontStyle->clear();
    for (int id = 45686; id <= 45689; ++id)
        lstFontStyle->addItem(RMLoadStr(id));
    lstFontSize->clear();
    // The number of leading size names left out of the list. Whatever maps between a row and
    // RMFontSizeNames must add or subtract it: with an offset of 13, row 2 is entry 15.
    sizeOffset_ = RMDefaultFontName() == QStringLiteral("宋体") ? 0 : 13;
    const QStringList& sizes = RMFontSizeNames();
    for (int i = sizeOffset_; i < sizes.size(); ++i)
        lstFontSize->addItem(sizes.at(i));
}

// --- reading -----------------------------------------------------------------

void TRMCellPropForm::showEvent(QShowEvent* event)
{
    FBusy = true;
    // The installed families, each once, all shown as TrueType faces.
    lstFontName->clear();
    const QIcon trueType = BitmapIcon(FTrueTypeBMP.get());
    for (const QString& family : QFontDatabase::families())
        lstFontName->addItem(new QListWidgetItem(trueType, family));
    // Must come before ReadCells, which selects rows in the lists filled here and relies on
    // sizeOffset_.
    Localize();
    // Taken once per show; reading and applying both work on this copy.
    FCellRange = ParentGrid != nullptr ? ParentGrid->Selection() : TRMGridRect{};
    FBusy = false;
    ReadCells();
    QDialog::showEvent(event);
}

void TRMCellPropForm::ReadCells()
{
    // The first memo met in the walk stands for the whole selection, even when the other cells
    // differ from it. It stays null without a grid or when no visited cell holds a memo.
    TRMCustomMemoView* sample = nullptr;
    if (ParentGrid != nullptr)
        RMWalkSelection(*ParentGrid, FCellRange, [&sample](TRMCellInfo& cell) {
            if (sample == nullptr)
                sample = dynamic_cast<TRMCustomMemoView*>(cell.View());
        });
    FDisplayFormat = TRMFormat{};
    FDisplayFormatStr.clear();
    if (sample != nullptr) {
        FDisplayFormat = sample->FormatFlag();
        FDisplayFormatStr = sample->DisplayFormat();
    }
    // The row is set with the handler muted and FolderChosen is then called directly, because Qt
    // sends no signal when the row doesn't change, as on a second show with the same category. An
    // index past the list falls back to row 0.
    FBusy = true;
    const int folder = FDisplayFormat.FormatIndex1 < lstCategory->count() ? FDisplayFormat.FormatIndex1 : 0;
    lstCategory->setCurrentRow(folder);
    FBusy = false;
    FolderChosen(folder);
    FBusy = true;
    // Valid only after FolderChosen, which has just filled lstType for this category. That call
    // also left row 0 current and showed its fields, so the stored type is selected and shown
    // afterwards.
    const int type = FDisplayFormat.FormatIndex2 < lstType->count() ? FDisplayFormat.FormatIndex2 : 0;
    lstType->setCurrentRow(type);
    FBusy = false;
    TypeChosen(type);

    FBusy = true;
    if (sample != nullptr) {
        cmbHAlign->setCurrentIndex(int(sample->HAlign()));
        cmbVAlign->setCurrentIndex(int(sample->VAlign()));
        chkWordWrap->setChecked(sample->WordWrap());
        const platform::TFont& font = *sample->Font();
        // The match ignores case. A font that isn't installed leaves no row selected, yet its name
        // stays in the preview font and is what Apply writes.
        const auto names = lstFontName->findItems(font.Name(), Qt::MatchFixedString);
        lstFontName->setCurrentItem(names.isEmpty() ? nullptr : names.first());
        lstFontStyle->setCurrentRow(StyleEntry(font.Style()));
        const int named = RMNamedFontSizeIndex(font.Size());
        // Turns an index into all size names into a list row. With an offset of 13, index 15 gives
        // row 2, while index 4 lies before the list and gives -1. The size box is then empty, but
        // the preview font keeps the real size.
        lstFontSize->setCurrentRow(named >= 0 && named >= sizeOffset_ ? named - sizeOffset_ : -1);
        FPreviewFont.Assign(&font);
    } else {
        cmbHAlign->setCurrentIndex(0);
        cmbVAlign->setCurrentIndex(0);
        chkWordWrap->setChecked(false);
        lstFontName->setCurrentRow(lstFontName->count() > 0 ? 0 : -1);
        lstFontStyle->setCurrentRow(0);
        lstFontSize->setCurrentRow(0);
        if (lstFontName->count() > 0)
            FPreviewFont.SetName(lstFontName->item(0)->text());
        FPreviewFont.SetColor(platform::clBlack);
        FPreviewFont.SetStyle(0);
        // The entry at the offset is the one shown in row 0, so the font agrees with the selected
        // row.
        FPreviewFont.SetSize(RMFontSizeFromText(sizeOffset_, RMFontSizeNames().at(sizeOffset_)));
    }
    edtFontSize->setText(lstFontSize->currentItem() != nullptr ? lstFontSize->currentItem()->text() : QString());
    pnlColor->setStyleSheet(ColorStyleSheet(FPreviewFont.Color()));
    ShowPreviewFont();

    // The border page starts blank rather than from the cells' present lines. That is why
    // FFrameChanged is reset below: until a line is recorded, Apply leaves the cells' frames
    // alone.
    for (int k = 1; k <= 6; ++k) {
        FFrameMsgs[size_t(k)] = TRMFrameMsg{};
        FFrameButtons[size_t(k)]->setChecked(false);
    }
    FCmbFrameWidth->setCurrentText(QStringLiteral("1"));
    EDLeftStyle->setCurrentIndex(0);
    FFrameChanged = false;
    FBusy = false;
    pbBorder->update();
}

// --- format page ---------------------------------------------------------------

void TRMCellPropForm::FolderChosen(int folder)
{
    // First and last string id of each category's types, both included. Category 0 has the single
    // type 47150; category 1 has five, 47151 to 47155.
    static const std::array<std::pair<int, int>, 5> kTypes = {
        {{47150, 47150}, {47151, 47155}, {47156, 47163}, {47164, 47168}, {47169, 47173}}};
    FBusy = true;
    lstType->clear();
    if (folder >= 0 && folder < int(kTypes.size()))
        for (int id = kTypes[size_t(folder)].first; id <= kTypes[size_t(folder)].second; ++id)
            lstType->addItem(RMLoadStr(id));
    lstType->setCurrentRow(0);
    // Clears the flag even if the caller had set it, so ReadCells sets it again after calling
    // this.
    FBusy = false;
    TypeChosen(0);
}

void TRMCellPropForm::TypeChosen(int type)
{
    // The last type of a category is the one with a free format text. With five types in category
    // 1, rows 0 to 3 enable decimals and separator and row 4 enables the format box. Category 0
    // has one type, so its row 0 is already the last.
    const bool last = type == lstType->count() - 1;
    const bool digits = lstCategory->currentRow() == 1 && !last;
    lblDecimals->setEnabled(digits);
    edtDecimals->setEnabled(digits);
    lblSeparator->setEnabled(digits);
    edtSeparator->setEnabled(digits);
    // The boxes are refilled from the stored format, so text typed but not yet applied is lost
    // when another type is chosen. Boxes that don't apply are emptied, which Apply has to allow
    // for.
    edtDecimals->setText(digits ? QString::number(FDisplayFormat.FormatPercent) : QString());
    edtSeparator->setText(digits ? QString(FDisplayFormat.FormatdelimiterChar) : QString());
    lblFormat->setEnabled(last);
    edtFormat->setEnabled(last);
    edtFormat->setText(last ? FDisplayFormatStr : QString());
}

// --- font page -----------------------------------------------------------------

void TRMCellPropForm::FontNameChosen()
{
    const QString name = lstFontName->currentItem()->text();
    FPreviewFont.SetName(name);
    // A face whose name starts outside ASCII is a double-byte face.
    FPreviewFont.SetCharset(!name.isEmpty() && name.at(0).unicode() >= 0x80 ? RMLoadStr(47337).toInt() : 0);
    ShowPreviewFont();
}

void TRMCellPropForm::FontStyleChosen()
{
    const int row = lstFontStyle->currentRow();
    // The clamp keeps the index inside the table whatever row the list reports.
    FPreviewFont.SetStyle(kEntryStyles[size_t(std::clamp(row, 0, 3))]);
    ShowPreviewFont();
}

void TRMCellPropForm::FontSizeChosen()
{
    const int row = lstFontSize->currentRow();
    const QString text = lstFontSize->item(row)->text();
    edtFontSize->setText(text);
    // The row alone isn't enough: the size lookup counts from the start of all size names, so the
    // offset is added back.
    FPreviewFont.SetSize(RMFontSizeFromText(row + sizeOffset_, text));
    ShowPreviewFont();
}

void TRMCellPropForm::ChooseFontColor()
{
    platform::TColorDialog dialog(nullptr);
    dialog.SetColor(FPreviewFont.Color());
    if (!platform::Prompts().ExecuteColorDialog(dialog))
        return;
    FPreviewFont.SetColor(dialog.Color());
    pnlColor->setStyleSheet(ColorStyleSheet(FPreviewFont.Color()));
    ShowPreviewFont();
}

void TRMCellPropForm::ShowPreviewFont()
{
    // A font carries no colour in Qt, so the text colour goes through the label's palette.
    pnlPreview->setFont(RMGridWidgetFont(FPreviewFont));
    QPalette palette = pnlPreview->palette();
    palette.setColor(QPalette::WindowText, platform::ColorToQColor(FPreviewFont.Color()));
    pnlPreview->setPalette(palette);
    pnlPreview->setText(FPreviewFont.Name());
}

// --- border page ---------------------------------------------------------------

void TRMCellPropForm::Refuse(const QString& message)
{
    platform::MessageBox(message, RMLoadStr(45929), platform::MB_OK | platform::MB_ICONWARNING);
}

// Stores the current style, width, colour and double setting in the given lines. Visibility comes
// from each line's button, so callers must set the buttons first. The width is parsed before
// anything is stored, so a refusal changes no record and returns false.
bool TRMCellPropForm::RecordLines(std::initializer_list<int> lines)
{
    double width = 0;
    if (!RMParseFrameWidth(FCmbFrameWidth->currentText(), width)) {
        Refuse(QStringLiteral("线宽必须是大于 0、不超过 %1 象素的数。").arg(MaxFrameLineWidthPixels));
        return false;
    }
    for (int k : lines) {
        TRMFrameMsg& record = FFrameMsgs[size_t(k)];
        record.Visible = FFrameButtons[size_t(k)]->isChecked();
        // With no style selected the index is -1, which would wrap to 255 in a quint8.
        record.Style = quint8(std::max(0, EDLeftStyle->currentIndex()));
        record.Width = width;
        record.Color = FBtnFrameColor->CurrentColor();
        record.DoubleFrame = chkDouble->isChecked();
    }
    FFrameChanged = true;
    pbBorder->update();
    return true;
}

// A checkable button has already switched when clicked arrives, so RecordLines reads its new
// state. After a refusal the record still holds the old state, and the button is set back from it.
void TRMCellPropForm::LineButtonClicked(int index)
{
    // A refused width leaves the line as it was, the button too.
    if (!RecordLines({index}))
        FFrameButtons[size_t(index)]->setChecked(FFrameMsgs[size_t(index)].Visible);
}

void TRMCellPropForm::PresetClicked(QToolButton* preset)
{
    double width = 0;
    if (!RMParseFrameWidth(FCmbFrameWidth->currentText(), width)) {
        // Called with no lines just for its refusal message. Testing the width before any button
        // is pressed keeps buttons and records in step.
        RecordLines({});
        return;
    }
    auto press = [this](std::initializer_list<int> lines, bool down) {
        for (int k : lines)
            FFrameButtons[size_t(k)]->setChecked(down);
    };
    if (preset == btnBorderAll) {
        press({1, 2, 3, 4, 5, 6}, true);
        RecordLines({1, 2, 3, 4, 5, 6});
    } else if (preset == btnBorderInside) {
        // Lines outside the preset keep their buttons and records, so the inside and frame presets
        // can be combined.
        press({2, 5}, true);
        RecordLines({2, 5});
    } else if (preset == btnBorderFrame) {
        press({1, 3, 4, 6}, true);
        RecordLines({1, 3, 4, 6});
    } else {
        // The hidden lines are recorded too. This is what makes Apply remove existing borders
        // instead of skipping them.
        press({1, 2, 3, 4, 5, 6}, false);
        RecordLines({1, 2, 3, 4, 5, 6});
    }
}

bool TRMCellPropForm::eventFilter(QObject* watched, QEvent* event)
{
    // Selecting waits for the next turn of the event loop, because a mouse click that brings the
    // focus would otherwise place the cursor afterwards and drop the selection. The edit is the
    // timer's context, so the call is cancelled if the edit is destroyed first.
    if (watched == edtSeparator && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, edtSeparator, [edit = edtSeparator] { edit->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

// --- applying ------------------------------------------------------------------

void TRMCellPropForm::done(int result)
{
    // Accepting ends here whichever way it was triggered. When Apply refuses, the dialog stays
    // open with the input as typed; cancelling skips Apply.
    if (result == QDialog::Accepted && !Apply())
        return;
    QDialog::done(result);
}

// Checks both typed numbers before changing anything, so a refusal leaves the pending format and
// the cells as they were. Only then are the pending fields replaced and the cells written.
bool TRMCellPropForm::Apply()
{
    TRMFormat format = FDisplayFormat;
    format.FormatIndex1 = quint8(std::max(0, lstCategory->currentRow()));
    format.FormatIndex2 = quint8(std::max(0, lstType->currentRow()));
    if (!ParseDigits(edtDecimals->text(), format.FormatPercent)) {
        Refuse(QStringLiteral("小数位必须是 0 到 255 之间的整数。"));
        PageControl1->setCurrentIndex(0);
        edtDecimals->setFocus();
        return false;
    }
    double width = 0;
    // A bad width blocks accepting even when no line was changed. The value itself isn't used
    // further: the cells get the widths held in the line records.
    if (!RMParseFrameWidth(FCmbFrameWidth->currentText(), width)) {
        Refuse(QStringLiteral("线宽必须是大于 0、不超过 %1 象素的数。").arg(MaxFrameLineWidthPixels));
        PageControl1->setCurrentIndex(3);
        FCmbFrameWidth->setFocus();
        return false;
    }
    const QString separator = edtSeparator->text();
    // The box is empty when the type takes no separator, and a comma is stored then.
    format.FormatdelimiterChar = separator.isEmpty() ? QLatin1Char(',') : separator.at(0);
    // A disabled format box has been emptied by TypeChosen, so the stored text is kept instead of
    // being overwritten with nothing.
    const QString formatText = edtFormat->isEnabled() ? edtFormat->text() : FDisplayFormatStr;
    FDisplayFormat = format;
    FDisplayFormatStr = formatText;
    if (ParentGrid == nullptr)
        return true;

    // The rows become enum values; a box without a selection counts as its first entry.
    const auto hAlign = TRMHAlign(std::max(0, cmbHAlign->currentIndex()));
    const auto vAlign = TRMVAlign(std::max(0, cmbVAlign->currentIndex()));
    const TRMGridRect range = FCellRange;
    RMWalkSelection(*ParentGrid, range, [&](TRMCellInfo& cell) {
        auto* memo = dynamic_cast<TRMCustomMemoView*>(cell.View());
        // The text first: writing it reads a kind out of it, which the
        // chosen format then replaces.
        if (memo != nullptr) {
            memo->SetDisplayFormat(formatText);
            memo->SetFormatFlag(format);
        }
        // Alignment and font go to every visited cell; the format and word wrap only to cells that
        // hold a memo.
        cell.SetHAlign(hAlign);
        cell.SetVAlign(vAlign);
        if (memo != nullptr)
            memo->SetWordWrap(chkWordWrap->isChecked());
        cell.SetFont(&FPreviewFont);
        if (FFrameChanged && cell.View() != nullptr) {
            TRMView& view = *cell.View();
            // A side on the edge of the range takes the outer record, any other side the inner
            // one. With rows 2 to 4 selected, a cell covering rows 2 and 3 takes record 1 on top
            // and record 2 at the bottom; a cell spanning all three takes 1 and 3. Neighbours
            // inside the range get the same inner record on their shared side, so their lines
            // agree.
            TakeRecord(*view.TopFrame(), FFrameMsgs[cell.StartRow() == range.Top ? 1 : 2]);
            TakeRecord(*view.BottomFrame(), FFrameMsgs[cell.EndRow() == range.Bottom ? 3 : 2]);
            TakeRecord(*view.LeftFrame(), FFrameMsgs[cell.StartCol() == range.Left ? 4 : 5]);
            TakeRecord(*view.RightFrame(), FFrameMsgs[cell.EndCol() == range.Right ? 6 : 5]);
        }
    });
    ParentGrid->InvalidateGrid();
    return true;
}

} // namespace zivurozuzidev
