/*
 * Lets the user choose printer, pages, copies, scale and offsets for a print run, and turns a
 * spooler's printer status into text. Execute fills the controls from the dialog's public values,
 * and done writes them back once OK has passed its checks. The choice of printer is different: it
 * goes to the shared printer object at once, so that its papers and status can be shown, and
 * cancelling puts the old index back. The printer list leaves out entry 1, so list items and
 * printer entries are numbered differently and must be converted.
 */
#include "zivurozuzidev/preview/dialogs/print_dialog.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/export_filter.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zivurozuzidev {

namespace {

// Print offsets are kept within half a metre either way.
constexpr double MaxPrintOffsetCentimetres = 50;

// The spooler's reasons as the status flags a printer reports; the flag
// texts are user texts 46332 on, in flag order.
struct TStatusFlag {
    quint32 flag;
    int textId;
};
// Each text id is 46332 plus the bit number of its flag: 0x8 is bit 3 and has text 46335.
constexpr TStatusFlag StatusFlags[] = {
    {0x1, 46332},      {0x2, 46333},      {0x4, 46334},      {0x8, 46335},      {0x10, 46336},
    {0x20, 46337},     {0x40, 46338},     {0x80, 46339},     {0x100, 46340},    {0x200, 46341},
    {0x400, 46342},    {0x800, 46343},    {0x1000, 46344},   {0x2000, 46345},   {0x4000, 46346},
    {0x8000, 46347},   {0x10000, 46348},  {0x20000, 46349},  {0x40000, 46350},  {0x80000, 46351},
    {0x100000, 46352}, {0x200000, 46353}, {0x400000, 46354},
};

struct TReasonFlag {
    const char* reason;
    quint32 flag;
};
// Reasons that mean the same to the user share a flag, so a low toner reported under both names
// still gives the single value 0x20000.
constexpr TReasonFlag ReasonFlags[] = {
    {"paused", 0x1},
    {"media-jam", 0x8},
    {"media-empty", 0x10},
    {"media-needed", 0x20},
    {"input-tray-missing", 0x40},
    {"output-tray-missing", 0x40},
    {"offline", 0x80},
    {"output-area-full", 0x800},
    {"shutdown", 0x1000},
    {"cups-waiting-for-job-completed", 0x2000},
    {"toner-low", 0x20000},
    {"marker-supply-low", 0x20000},
    {"toner-empty", 0x40000},
    {"marker-supply-empty", 0x40000},
    {"interpreter-resource-unavailable", 0x200000},
    {"door-open", 0x400000},
    {"cover-open", 0x400000},
    {"interlock-open", 0x400000},
};

// Joins the flags of the reported reasons with OR. Reasons are compared whole, and one that is not
// in the table adds nothing.
quint32 StatusValue(const platform::PrinterStatus& status)
{
    quint32 value = 0;
    for (const QString& reason : status.reasons)
        for (const TReasonFlag& known : ReasonFlags)
            if (reason == QLatin1String(known.reason))
                value |= known.flag;
    // A printer at work without a known reason gets the flag of text 46342. A known reason takes
    // precedence over this.
    if (value == 0 && status.state == platform::PrinterStatus::State::Processing)
        value = 0x400;
    return value;
}

// Three sheets as they leave the printer: 1 2 3 1 2 3 collated, 1 1 2 2 3 3
// otherwise.
QPixmap CollatePicture(bool collated)
{
    QPixmap picture(100, 60);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const int order[2][6] = {{1, 2, 3, 1, 2, 3}, {1, 1, 2, 2, 3, 3}};
    for (int i = 0; i < 6; ++i) {
        // The sheets overlap in two groups of three, each sheet 12 pixels right of and 5 below the
        // last, with 8 more pixels between the groups. The fourth starts at 2 + 36 + 8 = 46, back
        // at the top; the sixth ends at 70 + 22 = 92, within the 100 of the picture.
        const QRect sheet(2 + i * 12 + (i / 3) * 8, 4 + (i % 3) * 5, 22, 30);
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(sheet);
        painter.drawText(sheet, Qt::AlignCenter, QString::number(order[collated ? 0 : 1][i]));
    }
    return picture;
}

// The printer beside each name of the printer list.
QIcon PrinterPicture()
{
    // The size equals the icon size set on the printer list, so the drawing is shown unscaled.
    QPixmap picture(18, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(5, 1, 8, 5);
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(1, 6, 16, 6);
    painter.setBrush(Qt::white);
    painter.drawRect(4, 11, 10, 4);
    painter.setPen(QColor(0, 128, 0));
    painter.drawPoint(14, 8);
    return QIcon(picture);
}

TRMSpinEdit* OffsetSpin(QWidget* parent, const char* name, int y)
{
    auto* spin = RMMakeControl<TRMSpinEdit>(parent, name, QRect(120, y, 141, 21));
    spin->SetValueType(rmvtFloat);
    spin->SetIncrement(0.1);
    spin->SetMinValue(-MaxPrintOffsetCentimetres);
    spin->SetMaxValue(MaxPrintOffsetCentimetres);
    return spin;
}

// Centimetres as thousandths of a millimetre.
qint32 Thousandths(double centimetres)
{
    // One centimetre is 10000 thousandths of a millimetre, so -1.25 becomes -12500. The first
    // clamp keeps the product within 64 bits, since llround has no defined result beyond that; the
    // second brings it into the 32 bits returned.
    const qint64 value = std::llround(std::clamp(centimetres, -1e9, 1e9) * 10000);
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

// Starts from a general text for a printer with or without jobs, replaces it when a flag matches,
// and adds the number of waiting jobs, if there are some, after a colon.
QString RMPrinterStatusText(const platform::PrinterStatus& status)
{
    QString text = RMLoadStr(status.jobs > 0 ? 46329 : 46330);
    const quint32 value = StatusValue(status);
    // The value has to equal a single flag. Paused alone is 0x1 and shows text 46332; paused with
    // an open door is 0x400001, equals no row and keeps the general text.
    for (const TStatusFlag& flag : StatusFlags)
        if (value == flag.flag)
            text = RMLoadStr(flag.textId);
    if (status.jobs > 0) {
        if (!text.isEmpty())
            text += QLatin1Char(':');
        text += platform::Format(RMLoadStr(46331), {status.jobs});
    }
    return text;
}

TRMPrintDialog::TRMPrintDialog(TRMPrinter* printer, QWidget* parent) : QDialog(parent), printer_(printer)
{
    setObjectName(QStringLiteral("RMPrintDialogForm"));
    setWindowTitle(RMLoadStr(46300));
    setFixedSize(570, 448);
    RMApplyDialogFont(*this);

    GroupBox1 = RMMakeControl<QGroupBox>(this, "GroupBox1", QRect(8, 4, 554, 130), 46301);
    Label4 = RMMakeLabel(GroupBox1, "Label4", 12, 24, 46302);
    cmbPrinters = RMMakeControl<QComboBox>(GroupBox1, "cmbPrinters", QRect(70, 20, 330, 22));
    cmbPrinters->setIconSize(QSize(18, 16));
    btnPrinterProp = RMMakeControl<QPushButton>(GroupBox1, "btnPrinterProp", QRect(410, 19, 85, 25), 46303);
    Label6 = RMMakeLabel(GroupBox1, "Label6", 12, 50, 46304);
    lblStatus = RMMakeControl<QLabel>(GroupBox1, "lblStatus", QRect(70, 50, 330, 16));
    Label7 = RMMakeLabel(GroupBox1, "Label7", 12, 68, 46305);
    lblType = RMMakeControl<QLabel>(GroupBox1, "lblType", QRect(70, 68, 330, 16));
    Label8 = RMMakeLabel(GroupBox1, "Label8", 12, 86, 46306);
    lblPosition = RMMakeControl<QLabel>(GroupBox1, "lblPosition", QRect(70, 86, 330, 16));
    Label9 = RMMakeLabel(GroupBox1, "Label9", 12, 104, 46307);
    lblCommon = RMMakeControl<QLabel>(GroupBox1, "lblCommon", QRect(70, 104, 330, 16));
    chkTaoda = RMMakeControl<QCheckBox>(GroupBox1, "chkTaoda", QRect(410, 50, 140, 19), 46308);
    chkColorPrint = RMMakeControl<QCheckBox>(GroupBox1, "chkColorPrint", QRect(410, 72, 140, 19), 46309);
    chkPrintToFile = RMMakeControl<QCheckBox>(GroupBox1, "chkPrintToFile", QRect(410, 94, 140, 19));
    chkPrintToFile->setText(QStringLiteral("Print to File"));
    chkPrintToFile->hide();

    GroupBox2 = RMMakeControl<QGroupBox>(this, "GroupBox2", QRect(8, 140, 265, 120), 45044);
    rdbPrintAll = RMMakeControl<QRadioButton>(GroupBox2, "rdbPrintAll", QRect(12, 20, 150, 19), 45045);
    rdbPrintAll->setChecked(true);
    rbdPrintCurPage = RMMakeControl<QRadioButton>(GroupBox2, "rbdPrintCurPage", QRect(12, 40, 150, 19), 45046);
    rbdPrintPapges = RMMakeControl<QRadioButton>(GroupBox2, "rbdPrintPapges", QRect(12, 62, 66, 19), 45047);
    edtPages = RMMakeControl<QLineEdit>(GroupBox2, "edtPages", QRect(80, 61, 175, 21));
    Label2 = RMMakeControl<QLabel>(GroupBox2, "Label2", QRect(12, 86, 245, 30), 45048);
    Label2->setWordWrap(true);

    GroupBox3 = RMMakeControl<QGroupBox>(this, "GroupBox3", QRect(281, 140, 281, 120), 46310);
    lblCopies = RMMakeLabel(GroupBox3, "lblCopies", 12, 24, 46311);
    // Made before the copies field, which takes its left edge from this box. FScale takes position
    // and width from cmbScalePapers in the same way.
    chkCollate = RMMakeControl<QCheckBox>(GroupBox3, "chkCollate", QRect(130, 56, 140, 19), 46312);
    FSpinCopies = RMMakeControl<TRMSpinEdit>(GroupBox3, "FSpinCopies", QRect(chkCollate->x(), 20, 64, 21));
    FSpinCopies->SetMinValue(1);
    FSpinCopies->SetValue(1);
    imgCollate = RMMakeControl<QLabel>(GroupBox3, "imgCollate", QRect(12, 50, 100, 60));

    GroupBox4 = RMMakeControl<QGroupBox>(this, "GroupBox4", QRect(8, 266, 265, 84), 46313);
    Label3 = RMMakeLabel(GroupBox4, "Label3", 12, 22, 46314);
    cmbScalePapers = RMMakeControl<QComboBox>(GroupBox4, "cmbScalePapers", QRect(100, 18, 155, 22));
    lblScale = RMMakeLabel(GroupBox4, "lblScale", 12, 52, 46806);
    FScale = RMMakeControl<TRMSpinEdit>(GroupBox4, "FScale",
                                        QRect(cmbScalePapers->x(), 48, cmbScalePapers->width(), 21));
    FScale->SetMinValue(1);
    FScale->SetValue(100);

    GroupBox5 = RMMakeControl<QGroupBox>(this, "GroupBox5", QRect(281, 266, 281, 84), 46316);
    lblPrnOffsetTop = RMMakeLabel(GroupBox5, "lblPrnOffsetTop", 12, 22, 46317);
    FSpinOffsetTop = OffsetSpin(GroupBox5, "FSpinOffsetTop", 18);
    lbllblPrnOffsetLeft = RMMakeLabel(GroupBox5, "lbllblPrnOffsetLeft", 12, 52, 46318);
    FSpinOffsetLeft = OffsetSpin(GroupBox5, "FSpinOffsetLeft", 48);

    GroupBox6 = RMMakeControl<QGroupBox>(this, "GroupBox6", QRect(8, 356, 554, 50), 46319);
    Label5 = RMMakeLabel(GroupBox6, "Label5", 12, 22, 46320);
    cmbPrintAll = RMMakeControl<QComboBox>(GroupBox6, "cmbPrintAll", QRect(60, 18, 120, 22));
    cmbPrintAll->addItems({RMLoadStr(46321), RMLoadStr(46322), RMLoadStr(46323)});
    Label1 = RMMakeLabel(GroupBox6, "Label1", 200, 22, 46324);
    cmbDuplex = RMMakeDuplexList(GroupBox6, "cmbDuplex", QRect(270, 18, 120, 22));
    RMMakeOkCancel(this, 400, 414, btnOK, btnCancel);

    connect(cmbPrinters, &QComboBox::currentIndexChanged, this, [this] { PrinterChanged(); });
    connect(btnPrinterProp, &QPushButton::clicked, this, [this] { PropertiesClicked(); });
    // toggled also fires when code changes the box, so the picture follows both the user and
    // Execute.
    connect(chkCollate, &QCheckBox::toggled, this,
            [this](bool collated) { imgCollate->setPixmap(CollatePicture(collated)); });
    // Choosing the page range moves the cursor to its field. The reverse, entering the field and
    // so choosing the range, is done by eventFilter; it uses setChecked, which sends no clicked,
    // so the two do not call each other in a circle.
    connect(rbdPrintPapges, &QRadioButton::clicked, this, [this] { edtPages->setFocus(Qt::OtherFocusReason); });
    edtPages->installEventFilter(this);
}

TRMPrintDialog::~TRMPrintDialog() = default;

bool TRMPrintDialog::Execute()
{
    TRMPrinterList& list = printer_->List();
    const QStringList names = list.Printers();
    {
        // Signals are held back while the list is filled, because each passing selection would
        // switch the shared printer. PrinterChanged is called once by hand further down.
        const QSignalBlocker quiet(cmbPrinters);
        cmbPrinters->clear();
        const QIcon picture = PrinterPicture();
        for (int entry = 0; entry < names.size(); ++entry)
            if (entry != 1)
                cmbPrinters->addItem(picture, names[entry]);
    }
    // Has to be read before PrinterChanged below, which sets the printer's index from the list;
    // done needs the old one when the dialog is cancelled.
    FOldIndex = printer_->PrinterIndex();
    {
        const QSignalBlocker quiet(cmbPrinters);
        // With entry 1 left out, entry 0 is item 0, entry 2 is item 1 and entry 3 is item 2. A
        // current printer of 0 or 1 selects the first item.
        cmbPrinters->setCurrentIndex(CurrentPrinter > 1 ? CurrentPrinter - 1 : 0);
    }
    chkCollate->setChecked(Collate);
    // Setting the box sends toggled only if its state changes, so the picture is also set
    // directly; otherwise it could stay empty on the first showing.
    imgCollate->setPixmap(CollatePicture(Collate));
    chkTaoda->setChecked(Overprint);
    chkColorPrint->setChecked(ColorPrint);
    rbdPrintCurPage->setEnabled(CurrentPageEnabled);
    // Only all pages or a page list can be preselected. The current-page button is enabled or
    // disabled here, but picking it is left to the user.
    if (AllPages) {
        rdbPrintAll->setChecked(true);
    } else {
        rbdPrintPapges->setChecked(true);
        edtPages->setText(PageNumbers);
    }
    cmbPrintAll->setCurrentIndex(0);
    cmbDuplex->setCurrentIndex(std::clamp(Duplex, 0, 3));
    PrinterChanged();
    // The offsets are stored in thousandths of a millimetre and shown in centimetres: 12500
    // appears as 1.25. Thousandths makes the way back in done.
    FSpinOffsetTop->SetValue(PrintOffsetTop / 10000.0);
    FSpinOffsetLeft->SetValue(PrintOffsetLeft / 10000.0);
    return exec() == QDialog::Accepted;
}

// Switches the shared printer to the chosen one and rebuilds what depends on it. The scaling list
// starts with a fixed entry that names no paper, so item n stands for the printer's paper n - 1,
// which GetPageInfo relies on.
void TRMPrintDialog::PrinterChanged()
{
    printer_->SetPrinterIndex(EntryOfItem(cmbPrinters->currentIndex()));
    UpdatePrinterInfo();
    cmbScalePapers->clear();
    cmbScalePapers->addItem(RMLoadStr(46315));
    if (TRMPrinterInfo* info = printer_->PrinterInfo()) {
        // The last paper is the custom size, which scaling cannot aim at.
        const QStringList papers = info->PaperNames();
        for (int i = 0; i + 1 < papers.size(); ++i)
            cmbScalePapers->addItem(papers[i]);
    }
    cmbScalePapers->setCurrentIndex(0);
}

void TRMPrintDialog::UpdatePrinterInfo()
{
    // Cleared first, so that a virtual printer, or one without a device name, shows empty lines
    // instead of the details of the printer chosen before.
    for (QLabel* label : {lblStatus, lblType, lblPosition, lblCommon})
        label->clear();
    TRMPrinterInfo* info = printer_->PrinterInfo();
    if (info == nullptr || printer_->IsVirtual() || info->Device().isEmpty())
        return;
    const platform::PrinterStatus status = printer_->List().System().PrinterInfo(info->Device());
    lblType->setText(status.makeAndModel);
    lblPosition->setText(status.location);
    lblCommon->setText(status.info);
    lblStatus->setText(RMPrinterStatusText(status));
}

void TRMPrintDialog::ChangeVirtualPrinter()
{
    UpdatePrinterInfo();
}

// A confirmed properties dialog only raises NeedRebuild and never lowers it, so one change is
// remembered however often the button is used again.
void TRMPrintDialog::PropertiesClicked()
{
    if (printer_->PropertiesDlg())
        NeedRebuild = true;
    UpdatePrinterInfo();
}

// Reports the paper to scale to. When none is chosen only paperSize is set, to -1, and width and
// height keep what the caller had in them, so paperSize must be checked first.
void TRMPrintDialog::GetPageInfo(int& paperWidth, int& paperHeight, int& paperSize)
{
    const int item = cmbScalePapers->currentIndex();
    TRMPrinterInfo* info = printer_->PrinterInfo();
    if (item <= 0 || info == nullptr) {
        paperSize = -1;
        return;
    }
    paperSize = info->GetPaperSize(item - 1);
    paperWidth = info->GetPaperWidth(item - 1);
    paperHeight = info->GetPaperHeight(item - 1);
}

// Reads the text of the field instead of its value, so it also sees what has been typed but not
// committed. Text that is not a whole number, such as an empty field, gives 100; zero and negative
// numbers give 1.
int TRMPrintDialog::GetScaleFactor()
{
    bool ok = false;
    const int value = FScale->text().trimmed().toInt(&ok);
    if (!ok)
        return 100;
    return std::max(value, 1);
}

int TRMPrintDialog::GetCopies()
{
    return FSpinCopies->AsInteger();
}

void TRMPrintDialog::SetCopies(int value)
{
    FSpinCopies->SetAsInteger(value);
}

// Whether the field is entered by mouse, by Tab or from the radio button, entering it chooses the
// page range.
bool TRMPrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtPages && event->type() == QEvent::FocusIn)
        rbdPrintPapges->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

// Checks the page field and returns false, with the cursor back in it, when the text cannot be
// used. An empty field passes. "1-3,7" goes on to the parser, while "0,2" and ",2" fail on their
// first character, without a message.
bool TRMPrintDialog::CheckPageText()
{
    const QString text = edtPages->text().trimmed();
    edtPages->setText(text);
    if (text.isEmpty())
        return true;
    if (text[0] < QLatin1Char('1') || text[0] > QLatin1Char('9')) {
        edtPages->setFocus(Qt::OtherFocusReason);
        return false;
    }
    bool readable = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-');
    });
    if (readable) {
        // Printing reads the text as page ranges: what it cannot read is
        // refused here rather than when the pages are sent.
        try {
            // The selection is a temporary that is thrown away; only the exception matters. The
            // highest int stands in for the page count because the length of the report is not
            // known here, so only the form of the text is judged.
            TRMPageSelection().AddText(text, std::numeric_limits<int>::max());
        } catch (const platform::Exception&) {
            readable = false;
        }
    }
    if (!readable) {
        platform::MessageBox(RMLoadStr(46360), RMLoadStr(46361), platform::MB_OK | platform::MB_ICONERROR);
        edtPages->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Works in two stages, since the file question can turn an OK into a cancel. Only a result that is
// still accepted afterwards goes through the page check and into the public values; the other
// branch undoes the change of printer.
void TRMPrintDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        // Typed text becomes the value of a spin edit only when committed, so this comes before
        // the offsets are read.
        for (TRMSpinEdit* spin : {FSpinCopies, FScale, FSpinOffsetTop, FSpinOffsetLeft})
            spin->Commit();
        Duplex = cmbDuplex->currentIndex();
        // Clears the file name of an earlier run, so that output goes to a file only if one is
        // chosen now.
        printer_->SetFileName(QString());
        if (chkPrintToFile->isChecked()) {
            platform::TSaveDialog fileDialog(nullptr);
            fileDialog.SetTitle(QStringLiteral("Print To File"));
            fileDialog.SetFilter(QStringLiteral("Printer files (*.prn)|*.prn"));
            // The suffix is added before the overwrite question, so the
            // question is about the file that will be written.
            fileDialog.SetDefaultExt(QStringLiteral("prn"));
            // The option is a bit number, so it is shifted into place and added to the options
            // already set.
            fileDialog.SetOptions(fileDialog.Options() | (1u << platform::ofOverwritePrompt));
            if (fileDialog.Execute())
                printer_->SetFileName(fileDialog.FileName());
            else
                result = QDialog::Rejected;
        }
    }
    if (result == QDialog::Accepted) {
        // Returning here leaves the dialog open, with none of the values below changed yet.
        if (!CheckPageText())
            return;
        // Taken from the printer and not from the list, because the list's item numbers skip entry
        // 1.
        CurrentPrinter = printer_->PrinterIndex();
        Collate = chkCollate->isChecked();
        Overprint = chkTaoda->isChecked();
        ColorPrint = chkColorPrint->isChecked();
        PrintOffsetTop = Thousandths(FSpinOffsetTop->Value());
        PrintOffsetLeft = Thousandths(FSpinOffsetLeft->Value());
        AllPages = rdbPrintAll->isChecked();
        // The current page is handed on as a list of one page number, so the caller sees a page
        // text for both partial choices and an empty one for all pages.
        PageNumbers = rbdPrintCurPage->isChecked() ? QString::number(CurrentPageNo)
                      : rbdPrintPapges->isChecked() ? edtPages->text()
                                                    : QString();
        OddEven = cmbPrintAll->currentIndex();
    } else {
        // PrinterChanged has already switched the shared printer while the user was looking
        // around, so the index saved by Execute is put back.
        printer_->SetPrinterIndex(FOldIndex);
    }
    QDialog::done(result);
}

} // namespace zivurozuzidev
