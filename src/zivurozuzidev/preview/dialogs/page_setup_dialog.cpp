/*
 * Edits one page setting in a tabbed dialog beside a small drawn preview of the page. The setting
 * counts paper in tenths of a millimetre and margins in millimetres, while the spin edits show
 * centimetres, so values are converted on the way. Paper, orientation and tray choices reach the
 * setting at once and RefreshControls then brings controls and preview in line; check boxes,
 * margins and columns wait for StoreOptions. FUpdating is raised while code fills the lists, so
 * their signals do not run the user handlers. On OK, done stores the options, applies the paper to
 * the printer and only then compares margins with gutters.
 */
#include "zivurozuzidev/preview/dialogs/page_setup_dialog.h"

#include "platform/print/print_jobs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

// The longest paper side the dialog takes, in centimetres.
constexpr double MaxPaperCentimetres = platform::MaxPaperSideMillimetres / 10;

// A spin edit for centimetres that steps by one millimetre. Its lower limit is wide open, so
// margins and gaps may go below zero; a caller that needs a tighter range, as the paper sizes do,
// sets it afterwards.
TRMSpinEdit* DecimalSpin(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* spin = RMMakeControl<TRMSpinEdit>(parent, name, geometry);
    spin->SetValueType(rmvtFloat);
    spin->SetIncrement(0.1);
    spin->SetMinValue(-2147483647);
    return spin;
}

// A sheet with an "A" on it, upright or lying.
QPixmap OrientationPicture(bool landscape)
{
    QPixmap picture(40, 40);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect sheet = landscape ? QRect(2, 8, 36, 26) : QRect(7, 2, 26, 36);
    painter.fillRect(sheet, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(sheet);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(sheet, Qt::AlignCenter, QStringLiteral("A"));
    return picture;
}

// A gutter in printer pixels as millimetres, to one decimal.
double GutterMillimetres(int pixels, int pixelsPerInch)
{
    // Without a resolution there is nothing to convert by, so the gutter counts as zero and the
    // division below is never by zero.
    if (pixelsPerInch <= 0)
        return 0;
    // 0.03937 is the number of inches in a millimetre. A gutter of 100 pixels at 600 per inch is
    // 100 / 0.03937 / 600 = 4.23 mm; times ten that rounds to 42, giving 4.2.
    return std::round(pixels / 0.03937 / pixelsPerInch * 10) / 10;
}

} // namespace

// --- TRMPageImage -----------------------------------------------------------------

TRMPageImage::TRMPageImage(TRMPageSetupForm& form, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("FPreviewPage"));
}

void TRMPageImage::SetLayout(int columns, int)
{
    FColumns = columns;
    Redraw();
}

// Paints into FPageImage, which paintEvent merely copies to the screen, so a change of paper or
// margins shows only after a call here. The paper size comes from the setting, but the margins
// come straight from the spin edits, because the setting receives them only on OK.
void TRMPageImage::Redraw()
{
    const TRMPageSetting& setting = form_.PageSetting();
    // An image without area is null in Qt and cannot be painted on, so the old picture is kept
    // until the widget has a size.
    if (width() <= 0 || height() <= 0)
        return;
    FPageImage = QImage(size(), QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, so the background must cover it first. When the
    // paper has no size, this plain background is the whole picture.
    FPageImage.fill(platform::WidgetColor(platform::clBtnFace));
    if (setting.PageHeight() > 0 && setting.PageWidth() > 0) {
        const double ratio = double(setting.PageWidth()) / setting.PageHeight();
        int h = height();
        int w = int(std::lround(ratio * h));
        // The sheet starts at full height and shrinks in steps of 20 until it is narrower than the
        // control. In a control of 180 by 170, upright A4 (2100 by 2970) fits at once as 120 by
        // 170; lying A4 goes through widths 240, 212 and 184 and ends as 156 by 110. The test on h
        // ends the loop for very wide paper.
        while (w >= width() && h > 20) {
            h -= 20;
            w = int(std::lround(ratio * h));
        }
        // Centimetres times 100 are tenths of a millimetre, the unit of the page height, so the
        // result is the margin's share of the drawn height. With A4 drawn 170 pixels high, 1 cm
        // gives 100 * 170 / 2970 = 5.7, cut to 5.
        const auto vertical = [&](const TRMSpinEdit* spin) {
            return int(std::trunc(spin->Value() * 100 * h / setting.PageHeight()));
        };
        const auto horizontal = [&](const TRMSpinEdit* spin) {
            return int(std::trunc(spin->Value() * 100 * w / setting.PageWidth()));
        };
        const int top = vertical(form_.FSpinMarginTop);
        const int bottom = vertical(form_.FSpinMarginBottom);
        const int left = horizontal(form_.FSpinMarginLeft);
        const int right = horizontal(form_.FSpinMarginRight);
        const int x0 = (width() - w) / 2;
        const int y0 = (height() - h) / 2;
        // Rectangles as the platform draws them: right and bottom edges out.
        QPainter painter(&FPageImage);
        painter.setPen(platform::WidgetColor(platform::clWindowText));
        painter.setBrush(platform::WidgetColor(platform::clWindow));
        // The outline covers w - 5 by h - 5 pixels; drawRect strokes one pixel beyond the width it
        // is given, hence the further 1. The 5 pixels left over at the right and bottom hold the
        // two shadow strips, which start 6 pixels in so that the shadow looks offset.
        painter.drawRect(x0, y0, w - 5 - 1, h - 5 - 1);
        const QColor shadow(0x80, 0x80, 0x80);
        painter.fillRect(QRect(QPoint(x0 + 6, y0 + h - 5), QPoint(x0 + w - 1, y0 + h - 1)), shadow);
        painter.fillRect(QRect(QPoint(x0 + w - 5, y0 + 6), QPoint(x0 + w - 1, y0 + h - 1)), shadow);
        QPen dotted(platform::WidgetColor(platform::clWindowText));
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        const QPoint from(x0 + left + 1, y0 + top + 1);
        const QPoint to(x0 + w - right - 6, y0 + h - bottom - 6);
        // Margins that meet or cross leave no area between them, and then no dotted rectangle is
        // drawn. The point is moved back by one because drawRect strokes one pixel past the
        // rectangle, which puts the line on the point itself.
        if (to.x() > from.x() && to.y() > from.y())
            painter.drawRect(QRect(from, to - QPoint(1, 1)));
    }
    update();
}

void TRMPageImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, FPageImage);
}

// The image is made at the widget's own size, so a new size needs a new drawing and not just a
// repaint.
void TRMPageImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Redraw();
}

// --- TRMPageSetupForm --------------------------------------------------------------

TRMPageSetupForm::TRMPageSetupForm(TRMReport* report, TRMPrinter* printer, QWidget* parent)
    : QDialog(parent), FPageSetting(std::make_unique<TRMPageSetting>()), FCurReport(report), FCurPrinter(printer)
{
    setObjectName(QStringLiteral("RMPageSetupForm"));
    setWindowTitle(RMLoadStr(46370));
    setFixedSize(420, 422);
    RMApplyDialogFont(*this);

    PageControl1 = RMMakeControl<QTabWidget>(this, "PageControl1", QRect(8, 8, 404, 372));
    // The pages are made without a parent because addTab hands them over to the tab control. They
    // stand in the order 1, 4, 2, 3, so PreviewPageSetup finds its page with indexOf; only
    // TabSheet1 is reached by number, as tab 0 in ShowSetting.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet1, RMLoadStr(46371));
    PageControl1->addTab(TabSheet4, RMLoadStr(46382));
    PageControl1->addTab(TabSheet2, RMLoadStr(46384));
    PageControl1->addTab(TabSheet3, RMLoadStr(46319));

    lblPrinterName = RMMakeLabel(TabSheet1, "lblPrinterName", 8, 12, 46372);
    cmbPrinterNames = RMMakeControl<QComboBox>(TabSheet1, "cmbPrinterNames", QRect(90, 8, 296, 22));
    Label9 = RMMakeLabel(TabSheet1, "Label9", 8, 40, 46373);
    edtTitle = RMMakeControl<QLineEdit>(TabSheet1, "edtTitle", QRect(90, 36, 296, 21));
    lblPaperSize = RMMakeLabel(TabSheet1, "lblPaperSize", 8, 68, 46374);
    cmbPaperNames = RMMakeControl<QComboBox>(TabSheet1, "cmbPaperNames", QRect(90, 64, 296, 22));
    cmbPaperNames->setMaxVisibleItems(16);
    lblPaperWidth = RMMakeLabel(TabSheet1, "lblPaperWidth", 8, 96, 46375);
    FSpinPaperWidth = DecimalSpin(TabSheet1, "FSpinPaperWidth", QRect(90, 92, 86, 21));
    lblPaperHeight = RMMakeLabel(TabSheet1, "lblPaperHeight", 200, 96, 46376);
    FSpinPaperHeight = DecimalSpin(TabSheet1, "FSpinPaperHeight", QRect(300, 92, 86, 21));
    for (TRMSpinEdit* paper : {FSpinPaperWidth, FSpinPaperHeight}) {
        // A paper has a size: a centimetre at least, no longer than the
        // longest roll the layout takes.
        paper->SetMinValue(1);
        paper->SetMaxValue(MaxPaperCentimetres);
    }
    GroupBox2 = RMMakeControl<QGroupBox>(TabSheet1, "GroupBox2", QRect(8, 124, 180, 96), 46377);
    // Both pictures lie on the same spot; RefreshControls shows the one that fits the orientation
    // and hides the other.
    imgPortrait = RMMakeControl<QLabel>(GroupBox2, "imgPortrait", QRect(10, 30, 40, 40));
    imgPortrait->setPixmap(OrientationPicture(false));
    imgLandScape = RMMakeControl<QLabel>(GroupBox2, "imgLandScape", QRect(10, 30, 40, 40));
    imgLandScape->setPixmap(OrientationPicture(true));
    rdbPortrait = RMMakeControl<QRadioButton>(GroupBox2, "rdbPortrait", QRect(64, 28, 100, 19), 46378);
    rdbLandscape = RMMakeControl<QRadioButton>(GroupBox2, "rdbLandscape", QRect(64, 56, 100, 19), 46379);
    chkUnlimitedHeight = RMMakeControl<QCheckBox>(TabSheet1, "chkUnlimitedHeight", QRect(8, 230, 180, 19), 46380);
    grbPreview = RMMakeControl<QGroupBox>(TabSheet1, "grbPreview", QRect(196, 124, 190, 200), 46381);
    // Redraw reads the margin spin edits, which are made further down. This is in order because Qt
    // holds back the resize event of a hidden widget until it is shown, so setting the geometry
    // here does not draw yet. Calling Redraw directly at this point would use pointers that are
    // not set.
    FPreviewPage = new TRMPageImage(*this, grbPreview);
    FPreviewPage->setGeometry(5, 20, grbPreview->width() - 10, grbPreview->height() - 30);

    lblPaperTray = RMMakeLabel(TabSheet4, "lblPaperTray", 8, 12, 46383);
    lstBinNames = RMMakeControl<QListWidget>(TabSheet4, "lstBinNames", QRect(8, 32, 378, 300));

    GroupBox5 = RMMakeControl<QGroupBox>(TabSheet2, "GroupBox5", QRect(8, 8, 378, 84), 46385);
    lblColCount = RMMakeLabel(GroupBox5, "lblColCount", 12, 24, 46386);
    FSpinColCount = RMMakeControl<TRMSpinEdit>(GroupBox5, "FSpinColCount", QRect(130, 20, 86, 21));
    FSpinColCount->SetMinValue(1);
    lblColGap = RMMakeLabel(GroupBox5, "lblColGap", 12, 54, 46387);
    FSpinColGap = DecimalSpin(GroupBox5, "FSpinColGap", QRect(130, 50, 86, 21));
    GroupBox3 = RMMakeControl<QGroupBox>(TabSheet2, "GroupBox3", QRect(8, 100, 378, 96), 46384);
    lblMarginTop = RMMakeLabel(GroupBox3, "lblMarginTop", 12, 26, 46388);
    FSpinMarginTop = DecimalSpin(GroupBox3, "FSpinMarginTop", QRect(90, 22, 86, 21));
    lblMarginBottom = RMMakeLabel(GroupBox3, "lblMarginBottom", 196, 26, 46389);
    FSpinMarginBottom = DecimalSpin(GroupBox3, "FSpinMarginBottom", QRect(276, 22, 86, 21));
    lblMarginLeft = RMMakeLabel(GroupBox3, "lblMarginLeft", 12, 62, 46390);
    FSpinMarginLeft = DecimalSpin(GroupBox3, "FSpinMarginLeft", QRect(90, 58, 86, 21));
    lblMarginRight = RMMakeLabel(GroupBox3, "lblMarginRight", 196, 62, 46391);
    FSpinMarginRight = DecimalSpin(GroupBox3, "FSpinMarginRight", QRect(276, 58, 86, 21));

    GroupBox1 = RMMakeControl<QGroupBox>(TabSheet3, "GroupBox1", QRect(8, 8, 378, 176), 46392);
    chkPrintToPrevPage = RMMakeControl<QCheckBox>(GroupBox1, "chkPrintToPrevPage", QRect(12, 22, 356, 19), 46393);
    chkDoublePass = RMMakeControl<QCheckBox>(GroupBox1, "chkDoublePass", QRect(12, 46, 356, 19), 46394);
    chkTaoda = RMMakeControl<QCheckBox>(GroupBox1, "chkTaoda", QRect(12, 70, 356, 19), 46308);
    chkColorPrint = RMMakeControl<QCheckBox>(GroupBox1, "chkColorPrint", QRect(12, 94, 356, 19), 46309);
    chkNewPage = RMMakeControl<QCheckBox>(GroupBox1, "chkNewPage", QRect(12, 118, 356, 19), 46395);
    chkConvertNulls = RMMakeControl<QCheckBox>(GroupBox1, "chkConvertNulls", QRect(12, 142, 356, 19), 46396);
    Label1 = RMMakeLabel(TabSheet3, "Label1", 8, 200, 46324);
    cmbDuplex = RMMakeDuplexList(TabSheet3, "cmbDuplex", QRect(90, 196, 120, 22));
    RMMakeOkCancel(this, 252, 390, btnOK, btnCancel);

    // currentIndexChanged and currentRowChanged also fire when code fills or clears a list, so
    // these three handlers look at FUpdating before they treat a change as the user's.
    connect(cmbPrinterNames, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            PrinterChanged();
    });
    connect(cmbPaperNames, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            PaperChosen();
    });
    connect(lstBinNames, &QListWidget::currentRowChanged, this, [this] {
        if (!FUpdating)
            SourceClicked();
    });
    // clicked, unlike toggled, is not sent for setChecked, so RefreshControls can set the radio
    // buttons without coming back here.
    for (QRadioButton* orientation : {rdbPortrait, rdbLandscape})
        connect(orientation, &QRadioButton::clicked, this, [this] { OrientationClicked(); });
    // Clicks on the arrows are reported through the two callbacks, while typed sizes are picked up
    // by eventFilter when the field loses focus. Both ways end in PaperSizeEdited.
    for (TRMSpinEdit* paper : {FSpinPaperWidth, FSpinPaperHeight}) {
        paper->OnTopClick = [this] { PaperSizeEdited(); };
        paper->OnBottomClick = [this] { PaperSizeEdited(); };
        paper->installEventFilter(this);
    }
    // The margin arrows only refresh the preview; the values stay in the spin edits until
    // StoreOptions.
    for (TRMSpinEdit* margin : {FSpinMarginTop, FSpinMarginBottom, FSpinMarginLeft, FSpinMarginRight}) {
        margin->OnTopClick = [this] { RedrawPicture(); };
        margin->OnBottomClick = [this] { RedrawPicture(); };
    }
    for (TRMSpinEdit* column : {FSpinColCount, FSpinColGap})
        column->installEventFilter(this);
    edtTitle->installEventFilter(this);
}

// Defined here, where TRMPageSetting is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
TRMPageSetupForm::~TRMPageSetupForm() = default;

// Qt sets the new focus widget before it sends FocusOut to the old one, so during that event this
// tells whether the user is on the way to Cancel.
bool TRMPageSetupForm::CancelFocused() const
{
    return QApplication::focusWidget() == btnCancel;
}

// Takes over typed values when a watched field loses focus, unless focus goes to Cancel, where an
// entry about to be dropped should have no effect. The event is passed on in every case, so the
// field still does its own focus handling.
bool TRMPageSetupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !CancelFocused()) {
        if (watched == FSpinPaperWidth || watched == FSpinPaperHeight) {
            // The filter runs before the spin edit sees the event itself, so typed text has to be
            // committed here for PaperSizeEdited to read the new value.
            static_cast<TRMSpinEdit*>(watched)->Commit();
            PaperSizeEdited();
        } else if (watched == FSpinColCount || watched == FSpinColGap) {
            RedrawPicture();
        } else if (watched == edtTitle) {
            FPageSetting->SetTitle(edtTitle->text());
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Fills only the controls that do not depend on the printer. Title, duplex, paper, orientation and
// tray follow in ShowSetting and the methods it leads to.
void TRMPageSetupForm::LoadSetting()
{
    const TRMPageSetting& setting = *FPageSetting;
    chkPrintToPrevPage->setChecked(setting.PrintToPrevPage());
    chkDoublePass->setChecked(setting.DoublePass());
    chkUnlimitedHeight->setChecked(setting.UnlimitedHeight());
    chkTaoda->setChecked(setting.PrintBackGroundPicture());
    chkColorPrint->setChecked(setting.ColorPrint());
    chkNewPage->setChecked(setting.NewPageAfterPrint());
    chkConvertNulls->setChecked(setting.ConvertNulls());
    FSpinColCount->SetValue(setting.ColCount());
    // Gap and margins are kept in millimetres and shown in centimetres, so 20 mm appears as 2;
    // StoreOptions multiplies by 10 on the way back.
    FSpinColGap->SetValue(setting.ColGap() / 10);
    FSpinMarginLeft->SetValue(setting.MarginLeft() / 10);
    FSpinMarginTop->SetValue(setting.MarginTop() / 10);
    FSpinMarginRight->SetValue(setting.MarginRight() / 10);
    FSpinMarginBottom->SetValue(setting.MarginBottom() / 10);
}

void TRMPageSetupForm::ShowSetting()
{
    if (FPageSetting->ColCount() < 1)
        FPageSetting->SetColCount(1);
    PageControl1->setCurrentIndex(0);
    {
        // Filling the list would otherwise run PrinterChanged for passing selections. It is called
        // once at the end instead, which also covers the case where the index does not change and
        // no signal would come. The guard restores the old value when the block is left.
        const QScopedValueRollback updating(FUpdating, true);
        cmbPrinterNames->clear();
        cmbPrinterNames->addItems(FCurPrinter->List().Printers());
        cmbPrinterNames->setCurrentIndex(FCurPrinter->PrinterIndex());
    }
    edtTitle->setText(FPageSetting->Title());
    // The list has four entries, so a stored mode outside 0 to 3 is brought to the nearest one
    // instead of leaving the list without a selection.
    cmbDuplex->setCurrentIndex(std::clamp(int(FPageSetting->Duplex()), 0, 3));
    PrinterChanged();
}

bool TRMPageSetupForm::Execute()
{
    // LoadSetting has to come first: ShowSetting ends in a redraw of the preview, which reads the
    // margins from the spin edits.
    LoadSetting();
    ShowSetting();
    return exec() == QDialog::Accepted;
}

bool TRMPageSetupForm::PreviewPageSetup()
{
    // Disabled spin edits still hold the values LoadSetting gives them, and StoreOptions still
    // writes those back.
    FSpinColCount->setEnabled(false);
    FSpinColGap->setEnabled(false);
    chkUnlimitedHeight->setText(RMLoadStr(46397));
    LoadSetting();
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3),
                                FCurReport != nullptr && FCurReport->CanRebuild);
    ShowSetting();
    return exec() == QDialog::Accepted;
}

// Rebuilds the paper and tray lists for the chosen printer and then finds the page's paper among
// its papers. FPrinterInfo stays set for the other handlers; when it is null the lists remain
// empty and those handlers do nothing with them.
void TRMPageSetupForm::PrinterChanged()
{
    FPrinterInfo = FCurPrinter->List().GetPrinterInfo(cmbPrinterNames->currentIndex());
    {
        const QScopedValueRollback updating(FUpdating, true);
        cmbPaperNames->clear();
        lstBinNames->clear();
        if (FPrinterInfo != nullptr) {
            cmbPaperNames->addItems(FPrinterInfo->PaperNames());
            lstBinNames->addItems(FPrinterInfo->BinNames());
        }
    }
    if (FPrinterInfo == nullptr)
        return;
    // The page's paper is the printer's paper of its portrait size, within
    // a tenth of a millimetre, or else the custom size.
    int width = FPageSetting->PageWidth();
    int height = FPageSetting->PageHeight();
    // A lying page is stored with its sides exchanged, while the printer lists papers upright:
    // 2970 by 2100 is looked up as 2100 by 2970.
    if (FPageSetting->PageOr() == rmpoLandscape)
        std::swap(width, height);
    // The last entry is the custom size and serves as the answer when nothing matches. With no
    // papers at all this is -1, and the page size is left alone below.
    const int last = FPrinterInfo->PaperSizesCount() - 1;
    int match = last;
    for (int i = 0; i < FPrinterInfo->PaperSizesCount(); ++i) {
        // A page of 2101 by 2969 still matches a paper of 2100 by 2970, but 2102 does not. The
        // first match wins. The differences are taken in 64 bits so that extreme sizes cannot
        // overflow.
        if (std::abs(qint64(FPrinterInfo->GetPaperWidth(i)) - width) <= 1 &&
            std::abs(qint64(FPrinterInfo->GetPaperHeight(i)) - height) <= 1) {
            match = i;
            break;
        }
    }
    if (match >= 0)
        FPageSetting->SetPageSize(FPrinterInfo->GetPaperSize(match));
    RefreshControls();
}

// Shows paper, orientation and tray from the setting, then redraws the preview. The handlers that
// change one of the first two call this last, so the controls follow the setting and not the other
// way round.
void TRMPageSetupForm::RefreshControls()
{
    if (FUpdating || FPrinterInfo == nullptr)
        return;
    {
        const QScopedValueRollback updating(FUpdating, true);
        const bool landscape = FPageSetting->PageOr() == rmpoLandscape;
        rdbPortrait->setChecked(!landscape);
        rdbLandscape->setChecked(landscape);
        imgPortrait->setVisible(!landscape);
        imgLandScape->setVisible(landscape);
        FSpinPaperWidth->SetValue(FPageSetting->PageWidth() / 100.0);
        FSpinPaperHeight->SetValue(FPageSetting->PageHeight() / 100.0);
        lstBinNames->setCurrentRow(FPrinterInfo->GetBinIndex(FPageSetting->PageBin()));
        cmbPaperNames->setCurrentIndex(FPrinterInfo->GetPaperSizeIndex(FPageSetting->PageSize()));
        // Only the last entry, the custom size, lets the user type width and height; for a named
        // paper the fields just display its size. With an empty list both sides are -1 and the
        // size counts as custom.
        const bool custom = cmbPaperNames->currentIndex() == FPrinterInfo->PaperSizesCount() - 1;
        FSpinPaperWidth->setEnabled(custom);
        FSpinPaperHeight->setEnabled(custom);
        if (custom) {
            // The custom size is read back from the spin edits so that the setting holds exactly
            // what they now hold. It is rounded, not cut, because a decimal such as 8.2 has no
            // exact binary form and could otherwise lose a tenth of a millimetre.
            FPageSetting->SetPageWidth(int(std::lround(FSpinPaperWidth->Value() * 100)));
            FPageSetting->SetPageHeight(int(std::lround(FSpinPaperHeight->Value() * 100)));
        }
    }
    FPreviewPage->Redraw();
}

void TRMPageSetupForm::PaperChosen()
{
    if (FPrinterInfo == nullptr || cmbPaperNames->currentIndex() < 0)
        return;
    const int index = cmbPaperNames->currentIndex();
    FPageSetting->SetPageSize(FPrinterInfo->GetPaperSize(index));
    // A named paper brings its own size, turned when the page lies. The custom entry keeps the
    // present width and height, which gives the user a starting point to edit.
    if (index != FPrinterInfo->PaperSizesCount() - 1) {
        int width = FPrinterInfo->GetPaperWidth(index);
        int height = FPrinterInfo->GetPaperHeight(index);
        if (FPageSetting->PageOr() == rmpoLandscape)
            std::swap(width, height);
        FPageSetting->SetPageWidth(width);
        FPageSetting->SetPageHeight(height);
    }
    RefreshControls();
}

// Both sides are stored even if one was edited, as centimetres times 100: 21 cm becomes 2100.
void TRMPageSetupForm::PaperSizeEdited()
{
    if (CancelFocused() || FUpdating)
        return;
    FPageSetting->SetPageWidth(int(std::lround(FSpinPaperWidth->Value() * 100)));
    FPageSetting->SetPageHeight(int(std::lround(FSpinPaperHeight->Value() * 100)));
    RefreshControls();
}

// Passes on only the orientation; RefreshControls then reads width and height from the setting
// again.
void TRMPageSetupForm::OrientationClicked()
{
    if (FUpdating)
        return;
    FPageSetting->SetPageOr(rdbPortrait->isChecked() ? rmpoPortrait : rmpoLandscape);
    RefreshControls();
}

void TRMPageSetupForm::SourceClicked()
{
    // A list without a selection reports row -1, which names no tray.
    if (FPrinterInfo != nullptr && lstBinNames->currentRow() >= 0)
        FPageSetting->SetPageBin(FPrinterInfo->GetBin(lstBinNames->currentRow()));
}

void TRMPageSetupForm::RedrawPicture()
{
    if (CancelFocused() || FUpdating)
        return;
    FPreviewPage->Redraw();
}

void TRMPageSetupForm::StoreOptions()
{
    // A field may still hold typed text that has not become its value, for instance when OK is
    // triggered by the Enter key. All are committed before any value is read.
    for (TRMSpinEdit* spin : {FSpinPaperWidth, FSpinPaperHeight, FSpinColCount, FSpinColGap, FSpinMarginTop,
                              FSpinMarginBottom, FSpinMarginLeft, FSpinMarginRight})
        spin->Commit();
    TRMPageSetting& setting = *FPageSetting;
    setting.SetPrintToPrevPage(chkPrintToPrevPage->isChecked());
    setting.SetDoublePass(chkDoublePass->isChecked());
    setting.SetPrintBackGroundPicture(chkTaoda->isChecked());
    setting.SetColorPrint(chkColorPrint->isChecked());
    setting.SetNewPageAfterPrint(chkNewPage->isChecked());
    setting.SetConvertNulls(chkConvertNulls->isChecked());
    setting.SetUnlimitedHeight(chkUnlimitedHeight->isChecked());
    setting.SetMarginLeft(FSpinMarginLeft->Value() * 10);
    setting.SetMarginTop(FSpinMarginTop->Value() * 10);
    setting.SetMarginRight(FSpinMarginRight->Value() * 10);
    setting.SetMarginBottom(FSpinMarginBottom->Value() * 10);
    setting.SetColCount(FSpinColCount->AsInteger());
    setting.SetColGap(FSpinColGap->Value() * 10);
    setting.SetTitle(edtTitle->text());
}

// Selects the printer, then gives it the paper of the setting. Problems inside the block are
// thrown and turned into one message here, since an exception must not travel out through Qt's
// event handling.
bool TRMPageSetupForm::ApplyToPrinter()
{
    TRMPrinter& printer = *FCurPrinter;
    TRMPageSetting& setting = *FPageSetting;
    QString failure;
    try {
        // Without a selected printer the index is -1, and the first entry is used.
        printer.SetPrinterIndex(std::max(cmbPrinterNames->currentIndex(), 0));
        setting.SetDuplex(TRMDuplex(std::clamp(cmbDuplex->currentIndex(), 0, 3)));
        // A printer in the middle of a job is refused, with its name as the reason shown to the
        // user.
        if (printer.Printing())
            throw platform::Exception(printer.PrinterName());
        printer.SetPrinterInfo(setting.PageSize(), setting.PageWidth(), setting.PageHeight(), setting.PageBin(),
                               setting.PageOr(), false);
        TRMPageInfo info;
        printer.FillPrinterInfo(info);
        // A printer of the spooler that cannot be asked took no paper.
        platform::TDeviceMode mode;
        if (!printer.IsVirtual() && printer.List().Count() > 2 && !printer.GetDevMode(mode))
            throw platform::Exception(printer.PrinterName());
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure.isEmpty())
        return true;
    platform::MessageBox(RMLoadStr(47210) + QStringLiteral("：") + failure, RMLoadStr(47206),
                         platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

// Each way of closing the dialog ends here. Returning without calling QDialog::done keeps it open,
// which is how a refusal by the printer leaves the user's entries in place.
void TRMPageSetupForm::done(int result)
{
    // On cancel nothing more is stored, but the paper handlers may already have changed the
    // setting. A caller must therefore use it only when Execute or PreviewPageSetup returned true.
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    StoreOptions();
    if (!ApplyToPrinter())
        return;
    TRMPageSetting& setting = *FPageSetting;
    // The gutters belong to the paper just applied, so they can be asked for only after
    // ApplyToPrinter. Left and right use the horizontal resolution, top and bottom the vertical
    // one.
    const platform::TRect gutters = FCurPrinter->PageGutters();
    const QPoint resolution = FCurPrinter->PixelsPerInch();
    const double left = GutterMillimetres(gutters.Left, resolution.x());
    const double right = GutterMillimetres(gutters.Right, resolution.x());
    const double top = GutterMillimetres(gutters.Top, resolution.y());
    const double bottom = GutterMillimetres(gutters.Bottom, resolution.y());
    if (setting.MarginLeft() < left || setting.MarginTop() < top || setting.MarginRight() < right ||
        setting.MarginBottom() < bottom) {
        // Yes moves just the margins that are too small, to 2.5 mm beyond the gutter: with a
        // gutter of 4.2 mm, a margin of 3 mm becomes 6.7 mm. No keeps them as they are. The dialog
        // closes with OK either way.
        if (platform::MessageBox(RMLoadStr(46398), RMLoadStr(46361),
                                 platform::MB_YESNO | platform::MB_ICONEXCLAMATION) == platform::IDYES) {
            if (setting.MarginLeft() < left)
                setting.SetMarginLeft(left + 2.5);
            if (setting.MarginTop() < top)
                setting.SetMarginTop(top + 2.5);
            if (setting.MarginRight() < right)
                setting.SetMarginRight(right + 2.5);
            if (setting.MarginBottom() < bottom)
                setting.SetMarginBottom(bottom + 2.5);
        }
    }
    QDialog::done(result);
}

} // namespace zivurozuzidev
