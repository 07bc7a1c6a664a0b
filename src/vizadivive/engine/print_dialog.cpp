/*
 * Builds and runs a print dialog: the constructor lays out the controls at fixed positions,
 * showEvent copies the report's print options into them, and done() checks the input and writes it
 * back when the dialog is accepted. The printer selection is shared state in frxPrinters(),
 * changed as soon as a printer is picked, so the index found at construction is kept and restored
 * on rejection. AReport and ADuplexMode have to be set before the dialog is shown to be reflected
 * in the controls, and without a report the print options are neither read nor written.
 */
#include "vizadivive/engine/print_dialog.h"

#include "platform/widgets/dialogs.h"
#include "platform/widgets/save_dialogs.h"
#include "platform/runtime/file_utils.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/engine/save_folder.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <algorithm>

namespace vizadivive {

namespace {

// The arrows beside the copies edit: they step the number in the edit
// between 1 and 1000 and show no text of their own.
class TfrxUpDown : public QAbstractSpinBox {
public:
    TfrxUpDown(QLineEdit* associate, QWidget* parent) : QAbstractSpinBox(parent), associate_(associate)
    {
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // The number lives in the associated edit, so the spin box's own line edit must not accept
        // typing.
        lineEdit()->setReadOnly(true);
    }
    // Text that does not parse, such as an empty edit, reads as 0 and is raised to 1. A step up
    // from an empty edit therefore writes 2, and a typed 5000 counts as 1000.
    int Position() const { return std::clamp(associate_->text().toInt(), Min, Max); }
    void stepBy(int steps) override { associate_->setText(QString::number(std::clamp(Position() + steps, Min, Max))); }

    static constexpr int Min = 1;
    static constexpr int Max = 1000;

protected:
    // The arrows grey out at the ends of the range: at 1 just the up arrow works, at 1000 just the
    // down arrow.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (Position() < Max)
            enabled |= StepUpEnabled;
        if (Position() > Min)
            enabled |= StepDownEnabled;
        return enabled;
    }

private:
    QLineEdit* associate_;
};

// The literals passed here, such as "201", are resource keys, not captions; the text on screen is
// what the resources return for them.
QString Text(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Creates a child owned by its Qt parent, with the geometry relative to that parent. The object
// name matters beyond lookup: the right-to-left pass at the end of the constructor moves just the
// widgets that have one.
template <class W>
W* Make(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = Make<QLabel>(parent, name, QRect(x, y, 60, 17));
    label->setText(text);
    // The 60 by 17 start size is a placeholder. A label whose text changes later, like WhereL1,
    // needs adjustSize() again or the new text may be cut off.
    label->adjustSize();
    return label;
}

// Three sheets, numbered as they leave the printer: 1 2 3 1 2 3 collated,
// 1 1 2 2 3 3 otherwise.
QPixmap CopiesPicture(bool collated)
{
    QPixmap picture(100, 60);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const int order[2][6] = {{1, 2, 3, 1, 2, 3}, {1, 1, 2, 2, 3, 3}};
    for (int i = 0; i < 6; ++i) {
        // Within a group each sheet sits 14 right and 4 down from the one before, and the second
        // group of three starts 6 further right and back at the top. Sheet 2 lands at (30, 12) and
        // sheet 3 at (50, 4). The white fill lets a later sheet cover the one beneath.
        const QRect sheet(2 + i * 14 + (i / 3) * 6, 4 + (i % 3) * 4, 24, 32);
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(sheet);
        painter.drawText(sheet, Qt::AlignCenter, QString::number(order[collated ? 0 : 1][i]));
    }
    return picture;
}

// The collation picture of the collate box's state.
class CopiesPaintBox : public QWidget {
public:
    // The check box and the two labels are borrowed, not owned. The labels stay hidden and serve
    // as holders of the pixmaps.
    CopiesPaintBox(QCheckBox* collate, QLabel* collated, QLabel* separate, QWidget* parent)
        : QWidget(parent), collate_(collate), collated_(collated), separate_(separate)
    {
    }

protected:
    // The check box is read at paint time, so a change of its state shows after the next repaint.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.drawPixmap(0, 0, (collate_->isChecked() ? collated_ : separate_)->pixmap());
    }

private:
    QCheckBox* collate_;
    QLabel* collated_;
    QLabel* separate_;
};

// The order of the keys is part of the contract: showEvent and done() convert between list index
// and option value directly, so reordering or inserting an entry changes what gets stored.
QComboBox* MakeList(QWidget* parent, const char* name, const QRect& geometry, const QStringList& keys)
{
    auto* list = Make<QComboBox>(parent, name, geometry);
    for (const QString& key : keys)
        list->addItem(frxResources().Get(key));
    return list;
}

} // namespace

TfrxPrintDialog::TfrxPrintDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frxPrintDialog"));
    setWindowTitle(Text("200"));
    setFixedSize(557, 333);

    Label12 = Make<QGroupBox>(this, "Label12", QRect(8, 4, 541, 96));
    Label12->setTitle(Text("201"));
    NameL = MakeLabel(Label12, "NameL", Text("212"), 12, 24);
    PrintersCB = Make<QComboBox>(Label12, "PrintersCB", QRect(72, 20, 305, 22));
    PropButton = Make<QPushButton>(Label12, "PropButton", QRect(385, 19, 90, 25));
    PropButton->setText(Text("209"));
    WhereL = MakeLabel(Label12, "WhereL", Text("208"), 12, 52);
    WhereL1 = MakeLabel(Label12, "WhereL1", QString(), 72, 52);
    FileCB = Make<QCheckBox>(Label12, "FileCB", QRect(385, 68, 150, 19));
    FileCB->setText(Text("210"));

    Label1 = Make<QGroupBox>(this, "Label1", QRect(8, 104, 265, 130));
    Label1->setTitle(Text("202"));
    AllRB = Make<QRadioButton>(Label1, "AllRB", QRect(12, 20, 150, 19));
    AllRB->setText(Text("3"));
    AllRB->setChecked(true);
    CurPageRB = Make<QRadioButton>(Label1, "CurPageRB", QRect(12, 40, 150, 19));
    CurPageRB->setText(Text("4"));
    PageNumbersRB = Make<QRadioButton>(Label1, "PageNumbersRB", QRect(12, 60, 66, 19));
    PageNumbersRB->setText(Text("5"));
    PageNumbersE = Make<QLineEdit>(Label1, "PageNumbersE", QRect(80, 59, 175, 21));
    DescrL = Make<QLabel>(Label1, "DescrL", QRect(12, 84, 245, 40));
    DescrL->setText(Text("9"));
    DescrL->setWordWrap(true);

    Label2 = Make<QGroupBox>(this, "Label2", QRect(281, 104, 268, 130));
    Label2->setTitle(Text("205"));
    CopiesL = MakeLabel(Label2, "CopiesL", Text("203"), 12, 24);
    CopiesE = Make<QLineEdit>(Label2, "CopiesE", QRect(80, 20, 50, 21));
    CopiesE->setText(QStringLiteral("1"));
    // The pattern admits digits and also an empty field, which done() takes as one copy. The edit
    // owns the validator as its parent.
    CopiesE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), CopiesE));
    auto* upDown = new TfrxUpDown(CopiesE, Label2);
    UpDown1 = upDown;
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(130, 20, 17, 21);
    // Must exist before CopiesPB is built below, which keeps the pointer and reads it when
    // painting.
    CollateCB = Make<QCheckBox>(Label2, "CollateCB", QRect(12, 56, 130, 19));
    CollateCB->setText(Text("204"));
    CollateCB->setChecked(true);
    CollateImg = Make<QLabel>(Label2, "CollateImg", QRect(0, 0, 100, 60));
    CollateImg->setPixmap(CopiesPicture(true));
    CollateImg->hide();
    NonCollateImg = Make<QLabel>(Label2, "NonCollateImg", QRect(0, 0, 100, 60));
    NonCollateImg->setPixmap(CopiesPicture(false));
    NonCollateImg->hide();
    CopiesPB = new CopiesPaintBox(CollateCB, CollateImg, NonCollateImg, Label2);
    CopiesPB->setObjectName(QStringLiteral("CopiesPB"));
    CopiesPB->setGeometry(150, 50, 100, 60);

    ScaleGB = Make<QGroupBox>(this, "ScaleGB", QRect(8, 238, 265, 90));
    ScaleGB->setTitle(Text("213"));
    PrintModeCB = MakeList(ScaleGB, "PrintModeCB", QRect(8, 20, 120, 38),
                           {"pmDefault", "pmSplit", "pmJoin", "pmScale"});
    for (int i = 0; i < PrintModeCB->count(); ++i)
        PrintModeCB->setItemData(i, QSize(120, 34), Qt::SizeHintRole);
    PagSizeL = MakeLabel(ScaleGB, "PagSizeL", Text("214"), 136, 20);
    PagPageSizeCB = Make<QComboBox>(ScaleGB, "PagPageSizeCB", QRect(136, 38, 121, 21));

    OtherGB = Make<QGroupBox>(this, "OtherGB", QRect(281, 238, 268, 60));
    OtherGB->setTitle(Text("207"));
    PrintL = MakeLabel(OtherGB, "PrintL", Text("206"), 8, 16);
    PrintPagesCB = MakeList(OtherGB, "PrintPagesCB", QRect(8, 32, 84, 21), {"ppAll", "ppOdd", "ppEven"});
    OrderL = MakeLabel(OtherGB, "OrderL", Text("211"), 96, 16);
    OrderCB = MakeList(OtherGB, "OrderCB", QRect(96, 32, 84, 21), {"poDirect", "poReverse"});
    DuplexL = MakeLabel(OtherGB, "DuplexL", Text("216"), 184, 16);
    DuplexCB = MakeList(OtherGB, "DuplexCB", QRect(184, 32, 76, 21), {"dupDefault", "dupVert", "dupHorz", "dupSimpl"});

    OkB = Make<QPushButton>(this, "OkB", QRect(393, 304, 75, 25));
    OkB->setText(Text("1"));
    OkB->setDefault(true);
    CancelB = Make<QPushButton>(this, "CancelB", QRect(474, 304, 75, 25));
    CancelB->setText(Text("2"));

    const QIcon printerIcon = [] {
        // Image 2 is taken only when the list holds at least three images; otherwise the printers
        // are listed with an empty icon.
        platform::TImageList* images = frxResources().PreviewButtonImages();
        return images->Count() > 2 ? QIcon(QPixmap::fromImage(images->Image(2))) : QIcon();
    }();
    const QScreen* screen = QApplication::primaryScreen();
    const int itemHeight = screen && screen->logicalDotsPerInch() > 96 ? 19 : 16;
    for (const QString& name : frxPrinters().Printers()) {
        PrintersCB->addItem(printerIcon, name);
        PrintersCB->setItemData(PrintersCB->count() - 1, QSize(0, itemHeight), Qt::SizeHintRole);
    }
    PrintersCB->setCurrentIndex(frxPrinters().PrinterIndex());
    // Setting the index in code does not emit activated, so the handler is called by hand to fill
    // the port label and the sheet list.
    PrintersCBClick();
    // PrintersCBClick changes the shared printer selection at once; this is the index done() goes
    // back to when the dialog is rejected.
    OldIndex = frxPrinters().PrinterIndex();
    // With no printer installed the one way to print is into a file, which
    // the platform's printer writes as a PDF: the dialog says why and keeps
    // the file choice.
    if (!frxPrinters().HasPhysicalPrinters()) {
        FileCB->setChecked(true);
        FileCB->setEnabled(false);
        PropButton->setEnabled(false);
        WhereL1->setText(Text("clNoPrinters"));
        WhereL1->adjustSize();
    }

    connect(PrintersCB, &QComboBox::activated, this, &TfrxPrintDialog::PrintersCBClick);
    connect(PrintModeCB, &QComboBox::activated, this, &TfrxPrintDialog::PrintModeCBClick);
    connect(PropButton, &QPushButton::clicked, this, &TfrxPrintDialog::PropButtonClick);
    connect(PageNumbersRB, &QRadioButton::clicked, this, &TfrxPrintDialog::PageNumbersRBClick);
    // The paint box does not watch the check box itself, so a click has to trigger its repaint.
    connect(CollateCB, &QCheckBox::clicked, CopiesPB, qOverload<>(&QWidget::update));
    connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
    PageNumbersE->installEventFilter(this);

    if (QApplication::isRightToLeft()) {
        // Mirrors each control inside its own parent, so nested controls need no particular order.
        // OkB, at x 393 and 75 wide in the 557 wide dialog, moves to 557 - 393 - 75 = 89.
        for (QWidget* child : findChildren<QWidget*>()) {
            // Only the named controls: the inner parts of a control stay put.
            if (!child->objectName().isEmpty() && child->parentWidget())
                child->move(child->parentWidget()->width() - child->x() - child->width(), child->y());
        }
    }
}

// Makes the picked printer current and rebuilds the sheet list from its papers, keeping the chosen
// sheet where the new printer has it too.
void TfrxPrintDialog::PrintersCBClick()
{
    // The sheet is remembered by paper number, since its place in the list may differ between
    // printers. -1 means the default entry, or nothing, was selected.
    int remembered = -1;
    if (PagPageSizeCB->currentIndex() > 0)
        remembered = PagPageSizeCB->currentData().toInt();
    frxPrinters().SetPrinterIndex(PrintersCB->currentIndex());
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    WhereL1->setText(printer ? printer->Port() : QString());
    WhereL1->adjustSize();

    PagPageSizeCB->clear();
    PagPageSizeCB->addItem(Text("pgDefault"), 256);
    if (printer) {
        for (const TfrxPrinterItem& paper : printer->Papers()) {
            // Number 256 is already represented by the default entry added first, so the printer's
            // own entry with it is left out.
            if (paper.number != 256)
                PagPageSizeCB->addItem(paper.name, paper.number);
        }
    }
    const int index = remembered != -1 ? PagPageSizeCB->findData(remembered) : -1;
    // A paper the new printer lacks gives -1 from findData, which max turns into 0, the default
    // entry.
    PagPageSizeCB->setCurrentIndex(std::max(index, 0));
}

// Default mode forces the sheet list to its first entry and locks it. Other modes unlock it and
// keep a sheet already chosen, replacing just the default entry. showEvent also calls this by
// hand, as setting the mode in code does not emit activated.
void TfrxPrintDialog::PrintModeCBClick()
{
    if (PrintModeCB->currentIndex() == pmDefault) {
        PagPageSizeCB->setCurrentIndex(0);
        PagPageSizeCB->setEnabled(false);
        return;
    }
    PagPageSizeCB->setEnabled(true);
    if (PagPageSizeCB->currentIndex() == 0)
        PagPageSizeCB->setCurrentIndex(PagPageSizeCB->findData(9));
}

void TfrxPrintDialog::PropButtonClick()
{
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    if (!printer)
        return;
    printer->PropertiesDlg();
    // Carries the duplex setting chosen in the printer's own dialog over to the list here. A value
    // other than 1, 2 or 3 leaves both the mode and the list as they were.
    switch (printer->Duplex()) {
    case 1:
        ADuplexMode = dmSimplex;
        break;
    case 2:
        ADuplexMode = dmVertical;
        break;
    case 3:
        ADuplexMode = dmHorizontal;
        break;
    default:
        return;
    }
    DuplexCB->setCurrentIndex(ADuplexMode);
}

void TfrxPrintDialog::PageNumbersRBClick()
{
    // Focus is moved just while the dialog is on screen.
    if (isVisible())
        PageNumbersE->setFocus();
}

// Entering the range edit by mouse, Tab or setFocus selects the page range option with it. The
// event is passed on, so the edit still handles its focus normally.
bool TfrxPrintDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PageNumbersE && event->type() == QEvent::FocusIn)
        PageNumbersRB->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void TfrxPrintDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxPrintDialog"));
        return;
    }
    // QDialog needs the remaining keys, since it handles Enter and Escape.
    QDialog::keyPressEvent(event);
}

void TfrxPrintDialog::showEvent(QShowEvent* event)
{
    if (AReport) {
        const TfrxPrintOptions& options = *AReport->PrintOptions();
        CopiesE->setText(QString::number(options.Copies));
        CollateCB->setChecked(options.Collate);
        PageNumbersE->setText(options.PageNumbers);
        // An empty range leaves the radio buttons as they are, which on first show is the
        // constructor's choice of all pages.
        if (!options.PageNumbers.isEmpty())
            PageNumbersRB->setChecked(true);
        PrintPagesCB->setCurrentIndex(options.PrintPages);
        OrderCB->setCurrentIndex(options.Reverse ? 1 : 0);
        PrintModeCB->setCurrentIndex(options.PrintMode);
        DuplexCB->setCurrentIndex(ADuplexMode);
        // Has to run before the stored sheet is selected below, because it may itself change the
        // sheet list's selection.
        PrintModeCBClick();
        if (options.PrintMode != pmDefault) {
            TfrxCustomPrinter* printer = frxPrinters().Printer();
            // The sheet list holds the printer's papers at their own places,
            // its default entry where the printer's custom entry was.
            const int index = options.PrintOnSheet == 256 ? 1 : printer ? printer->PaperIndex(options.PrintOnSheet) : -1;
            PagPageSizeCB->setCurrentIndex(index < PagPageSizeCB->count() ? index : -1);
        }
    }
    QDialog::showEvent(event);
}

// Both the first entry and an empty selection (index -1) yield 256; later entries yield their
// paper number.
int TfrxPrintDialog::SelectedSheetPaper() const
{
    return PagPageSizeCB->currentIndex() > 0 ? PagPageSizeCB->currentData().toInt() : 256;
}

// OK, Cancel and Escape all end here, as accept() and reject() call done(). Returning before
// QDialog::done keeps the dialog open, and an accepted result can still turn into a rejection
// along the way.
void TfrxPrintDialog::done(int result)
{
    // A page range that cannot be read is said at once; the dialog stays.
    if (result == QDialog::Accepted && PageNumbersRB->isChecked()) {
        if (const QString error = frxPageNumbersError(PageNumbersE->text()); !error.isEmpty()) {
            frxModelPrompts().ErrorMessage(error);
            PageNumbersE->setFocus();
            return;
        }
    }
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    if (result == QDialog::Accepted && printer) {
        // Clears a file name left from an earlier print, so it cannot carry over when the file box
        // is now unchecked.
        printer->SetFileName(QString());
        if (FileCB->isChecked()) {
            // Follows the constructor's check: without a physical printer the output is a PDF,
            // otherwise a .prn file.
            const bool pdf = !frxPrinters().HasPhysicalPrinters();
            const QString ext = pdf ? QStringLiteral(".pdf") : QStringLiteral(".prn");
            platform::TSaveDialog fileDialog(nullptr);
            fileDialog.SetTitle(Text("507"));
            fileDialog.SetFilter(Text(pdf ? "prVirtualFile" : "510"));
            // The extension is added before the dialog's question, so it asks
            // about the file that is written.
            fileDialog.SetDefaultExt(ext.mid(1));
            platform::PrepareSaveDialog(fileDialog, frxSaveFolder(), frxReportFileNameAs(AReport, ext));
            const QString chosen = fileDialog.Execute() ? platform::ChosenFileAs(fileDialog, ext) : QString();
            if (!chosen.isEmpty())
                printer->SetFileName(chosen);
            else
                result = QDialog::Rejected;
        }
    }
    if (result != QDialog::Accepted) {
        frxPrinters().SetPrinterIndex(OldIndex);
    } else if (AReport) {
        TfrxPrintOptions& options = *AReport->PrintOptions();
        options.Copies = CopiesE->text().isEmpty() ? 1 : CopiesE->text().toInt();
        options.Collate = CollateCB->isChecked();
        if (AllRB->isChecked()) {
            options.PageNumbers.clear();
        } else if (CurPageRB->isChecked()) {
            TfrxCustomPreviewPages* pages = AReport->PreviewPages();
            // The current page is stored as a plain number, with 1 used when there are no preview
            // pages. A choice made on page 4 stores "4", so showEvent would later present it as a
            // typed range.
            options.PageNumbers = QString::number(pages ? pages->CurPreviewPage() : 1);
        } else {
            options.PageNumbers = PageNumbersE->text();
        }
        // A list without a selection has index -1; max maps that to the first entry before the
        // cast, here and for the duplex and print modes.
        options.PrintPages = TfrxPrintPages(std::max(PrintPagesCB->currentIndex(), 0));
        ADuplexMode = TfrxDuplexMode(std::max(DuplexCB->currentIndex(), 0));
        options.Reverse = OrderCB->currentIndex() == 1;
        options.PrintMode = TfrxPrintMode(std::max(PrintModeCB->currentIndex(), 0));
        options.PrintOnSheet = SelectedSheetPaper();
    }
    QDialog::done(result);
}

} // namespace vizadivive
