/*
 * Supplies three property editors of the report designer, for a report page, a data band and a
 * group, plus the length conversions the first of them needs. They follow one path: the
 * constructor builds empty controls, the first show calls Prepare to fill them from the edited
 * object, and done writes them back only on OK. The page editor holds lengths in millimetres on
 * the page and in the designer's unit on screen, converting at each crossing, and asks the current
 * printer for the dimensions of a chosen paper.
 */
#include "vizadivive/designer/dialogs/page_dialogs.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/text_boxes.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_units.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/engine/shared_controls.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

namespace vizadivive {

// The axis matters only for character units, where a cell is fr1CharX wide and fr1CharY high. A
// length of 210 mm gives 21 cm, about 8.27 in, or about 793.7 pixels at 96 to the inch.
double frxMmToUnits(TfrxDesignerUnits units, bool horizontal, double mm)
{
    switch (units) {
    case TfrxDesignerUnits::duCM: return mm / 10;
    case TfrxDesignerUnits::duInches: return mm / 25.4;
    case TfrxDesignerUnits::duPixels: return mm * 96 / 25.4;
    // 3.77953 is the number of pixels in a millimetre at 96 to the inch (96 / 25.4), so the length
    // becomes pixels first and then whole cells. The rounding drops the fraction, so a length
    // shown in characters and read back can differ from the stored one.
    case TfrxDesignerUnits::duChars: return frxRound(mm * 3.77953 / (horizontal ? fr1CharX : fr1CharY));
    }
    return mm;
}

// The inverse of frxMmToUnits, so the two must change together: 8.5 in gives 215.9 mm, and 96
// pixels give 25.4 mm. A typed fraction of a character is rounded before the conversion, so such
// lengths land on whole cells.
double frxUnitsToMm(TfrxDesignerUnits units, bool horizontal, double value)
{
    switch (units) {
    case TfrxDesignerUnits::duCM: return value * 10;
    case TfrxDesignerUnits::duInches: return value * 25.4;
    case TfrxDesignerUnits::duPixels: return value / 96 * 25.4;
    case TfrxDesignerUnits::duChars: return frxRound(value) * (horizontal ? fr1CharX : fr1CharY) / 3.77953;
    }
    return value;
}

namespace {

QLineEdit* NamedEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QCheckBox* NamedCheck(const char* name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QComboBox* NamedList(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QGroupBox* NamedGroup(const char* name, const QString& title, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

QString UnitText(TfrxDesignerUnits units)
{
    switch (units) {
    case TfrxDesignerUnits::duInches: return frxDesignerText(QStringLiteral("uInch"), QStringLiteral("in"));
    case TfrxDesignerUnits::duPixels: return frxDesignerText(QStringLiteral("uPix"), QStringLiteral("px"));
    case TfrxDesignerUnits::duChars: return frxDesignerText(QStringLiteral("uChar"), QStringLiteral("chr"));
    case TfrxDesignerUnits::duCM: break;
    }
    return frxDesignerText(QStringLiteral("uCm"), QStringLiteral("cm"));
}

// Lists a printer's papers or trays, each entry holding its number: names
// need not tell entries apart, so the number is what a choice stands for.
void ListNumbered(QComboBox& box, const QList<TfrxPrinterItem>& items)
{
    for (const TfrxPrinterItem& item : items)
        box.addItem(item.name, item.number);
}

// Selects the entry of number, or of fallback when the list lacks it.
void SelectNumber(QComboBox& box, int number, int fallback)
{
    // findData gives -1 for a number that is not listed. If the fallback is missing too, nothing
    // is selected, and ChosenNumber later answers with its none value. Callers pass the same
    // number in both places, 256 for paper and 7 for trays, so the two functions agree.
    const int index = box.findData(number);
    box.setCurrentIndex(index >= 0 ? index : box.findData(fallback));
}

// The number of the chosen entry, or none when nothing is chosen.
int ChosenNumber(const QComboBox& box, int none)
{
    return box.currentIndex() >= 0 ? box.currentData().toInt() : none;
}

} // namespace

// --- page ----------------------------------------------------------------

TfrxPageEditorForm::TfrxPageEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxPageEditorForm", frxKeyText(2700, "Page Options"))
{
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* paperTab = new QWidget;
    paperTab->setObjectName(QStringLiteral("TabSheet1"));
    pages->addTab(paperTab, frxKeyText(2701, "Paper"));
    auto* otherTab = new QWidget;
    otherTab->setObjectName(QStringLiteral("TabSheet3"));
    pages->addTab(otherTab, frxKeyText(2716, "Other"));

    // The index ties each unit label to its row: 0 and 1 for the paper size, 2 to 5 for the
    // margins, 6 for the column width. Prepare sets their text once the unit is known. They start
    // as children of the dialog, and the group box's layout takes them over when they are added.
    for (int i = 0; i < 7; ++i) {
        unitL_[i] = new QLabel(this);
        unitL_[i]->setObjectName(QStringLiteral("UnitL%1").arg(i + 1));
    }
    auto lengthRow = [this](QGridLayout& grid, QLabel* label, QLineEdit* edit, int unit) {
        // rowCount is the first row after those in use, so rows stack in call order. In the size
        // group the paper list takes row 0, the width then gets row 1 and the height row 2.
        const int row = grid.rowCount();
        grid.addWidget(label, row, 0);
        grid.addWidget(edit, row, 1);
        grid.addWidget(unitL_[unit], row, 2);
    };

    QGroupBox* sizeGB = NamedGroup("Label11", frxKeyText(2704, "Size"), paperTab);
    auto* sizeGrid = new QGridLayout(sizeGB);
    sizeCB_ = NamedList("SizeCB", sizeGB);
    sizeGrid->addWidget(sizeCB_, 0, 0, 1, 3);
    widthE_ = NamedEdit("WidthE", sizeGB);
    heightE_ = NamedEdit("HeightE", sizeGB);
    lengthRow(*sizeGrid, frxNamedLabel("Label1", frxKeyText(2702, "Width"), sizeGB), widthE_, 0);
    lengthRow(*sizeGrid, frxNamedLabel("Label2", frxKeyText(2703, "Height"), sizeGB), heightE_, 1);

    QGroupBox* orientationGB = NamedGroup("Label12", frxKeyText(2705, "Orientation"), paperTab);
    auto* orientationGrid = new QGridLayout(orientationGB);
    portraitRB_ = new QRadioButton(frxKeyText(2714, "Portrait"), orientationGB);
    portraitRB_->setObjectName(QStringLiteral("PortraitRB"));
    landscapeRB_ = new QRadioButton(frxKeyText(2715, "Landscape"), orientationGB);
    landscapeRB_->setObjectName(QStringLiteral("LandscapeRB"));
    portraitImg_ = frxNamedLabel("PortraitImg", QString(), orientationGB);
    landscapeImg_ = frxNamedLabel("LandscapeImg", QString(), orientationGB);
    for (auto [label, size] : {std::pair{portraitImg_, QSize(20, 28)}, std::pair{landscapeImg_, QSize(28, 20)}}) {
        QPixmap sheet(size);
        sheet.fill(Qt::white);
        label->setPixmap(sheet);
        label->setFrameShape(QFrame::Box);
    }
    orientationGrid->addWidget(portraitRB_, 0, 0);
    orientationGrid->addWidget(landscapeRB_, 1, 0);
    // Both pictures share one cell on purpose. OrientationClicked shows one and hides the other,
    // so they never overlap.
    orientationGrid->addWidget(portraitImg_, 0, 1, 2, 1);
    orientationGrid->addWidget(landscapeImg_, 0, 1, 2, 1);

    QGroupBox* marginsGB = NamedGroup("Label13", frxKeyText(2710, "Margins"), paperTab);
    auto* marginsGrid = new QGridLayout(marginsGB);
    marginLeftE_ = NamedEdit("MarginLeftE", marginsGB);
    marginTopE_ = NamedEdit("MarginTopE", marginsGB);
    marginRightE_ = NamedEdit("MarginRightE", marginsGB);
    marginBottomE_ = NamedEdit("MarginBottomE", marginsGB);
    lengthRow(*marginsGrid, frxNamedLabel("Label3", frxKeyText(2706, "Left"), marginsGB), marginLeftE_, 2);
    lengthRow(*marginsGrid, frxNamedLabel("Label4", frxKeyText(2707, "Top"), marginsGB), marginTopE_, 3);
    lengthRow(*marginsGrid, frxNamedLabel("Label5", frxKeyText(2708, "Right"), marginsGB), marginRightE_, 4);
    lengthRow(*marginsGrid, frxNamedLabel("Label6", frxKeyText(2709, "Bottom"), marginsGB), marginBottomE_, 5);

    QGroupBox* traysGB = NamedGroup("Label14", frxKeyText(2711, "Paper source"), paperTab);
    auto* traysGrid = new QGridLayout(traysGB);
    tray1CB_ = NamedList("Tray1CB", traysGB);
    tray2CB_ = NamedList("Tray2CB", traysGB);
    traysGrid->addWidget(frxNamedLabel("Label9", frxKeyText(2712, "First page"), traysGB), 0, 0);
    traysGrid->addWidget(tray1CB_, 0, 1);
    traysGrid->addWidget(frxNamedLabel("Label10", frxKeyText(2713, "Other pages"), traysGB), 1, 0);
    traysGrid->addWidget(tray2CB_, 1, 1);

    auto* paperGrid = new QGridLayout(paperTab);
    paperGrid->addWidget(sizeGB, 0, 0);
    paperGrid->addWidget(orientationGB, 0, 1);
    paperGrid->addWidget(marginsGB, 1, 0);
    paperGrid->addWidget(traysGB, 1, 1);

    QGroupBox* columnsGB = NamedGroup("Label7", frxKeyText(2717, "Columns"), otherTab);
    auto* columnsGrid = new QGridLayout(columnsGB);
    upDown1_ = new QSpinBox(columnsGB);
    upDown1_->setObjectName(QStringLiteral("UpDown1"));
    // Zero is a permitted value and is stored as zero. ColumnsChanged counts it as one column for
    // its arithmetic.
    upDown1_->setRange(0, 100);
    // The number changes through the arrows only.
    upDown1_->findChild<QLineEdit*>()->setObjectName(QStringLiteral("ColumnsNumberE"));
    upDown1_->findChild<QLineEdit*>()->setReadOnly(true);
    columnWidthE_ = NamedEdit("ColumnWidthE", columnsGB);
    columnPositionsM_ = new platform::TPlainTextBox(columnsGB);
    columnPositionsM_->setObjectName(QStringLiteral("ColumnPositionsM"));
    columnsGrid->addWidget(frxNamedLabel("Label8", frxKeyText(2718, "Number"), columnsGB), 0, 0);
    columnsGrid->addWidget(upDown1_, 0, 1);
    lengthRow(*columnsGrid, frxNamedLabel("Label15", frxKeyText(2719, "Width"), columnsGB), columnWidthE_, 6);
    const int positionsRow = columnsGrid->rowCount();
    columnsGrid->addWidget(frxNamedLabel("Label16", frxKeyText(2720, "Positions"), columnsGB), positionsRow, 0);
    columnsGrid->addWidget(columnPositionsM_, positionsRow, 1, 1, 2);

    QGroupBox* otherGB = NamedGroup("Label17", frxKeyText(2721, "Other"), otherTab);
    auto* otherGrid = new QGridLayout(otherGB);
    // The position in this list is the stored value: Prepare and Apply cast between the index and
    // TfrxDuplexMode. Entries must stay in the order of that enumeration, and a new one must be
    // added to both.
    duplexCB_ = NamedList("DuplexCB", otherGB);
    for (auto [key, text] : {std::pair{"dupDefault", "Default"}, std::pair{"dupVert", "Vertical"},
                             std::pair{"dupHorz", "Horizontal"}, std::pair{"dupSimpl", "Simplex"}})
        duplexCB_->addItem(frxDesignerText(QLatin1String(key), QLatin1String(text)));
    otherGrid->addWidget(frxNamedLabel("Label18", frxKeyText(2722, "Duplex"), otherGB), 0, 0);
    otherGrid->addWidget(duplexCB_, 0, 1);
    printOnPrevCB_ = NamedCheck("PrintOnPrevCB", frxKeyText(2723, "Print to previous page"), otherGB);
    mirrorMarginsCB_ = NamedCheck("MirrorMarginsCB", frxKeyText(2724, "Mirror margins"), otherGB);
    largeHeightCB_ = NamedCheck("LargeHeightCB", frxKeyText(2725, "Large height in design mode"), otherGB);
    endlessWidthCB_ = NamedCheck("EndlessWidthCB", frxKeyText(2726, "Endless page width"), otherGB);
    endlessHeightCB_ = NamedCheck("EndlessHeightCB", frxKeyText(2727, "Endless page height"), otherGB);
    int row = 1;
    for (QCheckBox* box : {printOnPrevCB_, mirrorMarginsCB_, largeHeightCB_, endlessWidthCB_, endlessHeightCB_})
        otherGrid->addWidget(box, row++, 0, 1, 2);

    auto* otherLayout = new QVBoxLayout(otherTab);
    otherLayout->addWidget(columnsGB);
    otherLayout->addWidget(otherGB);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    AddButtons(*layout);

    // clicked and activated are sent for the user's actions only, not for setChecked or
    // setCurrentIndex. Filling the controls in Prepare therefore does not set off these handlers.
    connect(portraitRB_, &QRadioButton::clicked, this, [this] { OrientationClicked(); });
    connect(landscapeRB_, &QRadioButton::clicked, this, [this] { OrientationClicked(); });
    connect(sizeCB_, &QComboBox::activated, this, [this] { PaperChanged(); });
    // A typed size is a custom size, the first entry of every paper list.
    for (QLineEdit* edit : {widthE_, heightE_})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            // Changing the index from code does not emit activated, so PaperChanged does not run
            // and the text being typed is not replaced by the printer's dimensions.
            if (!updating_)
                sizeCB_->setCurrentIndex(0);
        });
    // Unlike the signals above, valueChanged is also sent when code sets the value. That is why
    // ColumnsChanged has to test updating_ itself.
    connect(upDown1_, &QSpinBox::valueChanged, this, [this](int value) { ColumnsChanged(value); });
}

QString TfrxPageEditorForm::ToUnits(bool horizontal, double mm) const
{
    return frxFloatToText(frxMmToUnits(units_, horizontal, mm));
}

// Callers must be ready for text that is no number: PaperChanged tests it with frxIsValidFloat
// first, and ColumnsChanged catches EConvertError.
double TfrxPageEditorForm::FromUnits(bool horizontal, const QLineEdit& edit) const
{
    return frxUnitsToMm(units_, horizontal, frxTextToFloat(edit.text()));
}

// Filling waits for the first show so that the page can be assigned after construction. A later
// show of the same dialog keeps what the controls hold.
void TfrxPageEditorForm::showEvent(QShowEvent* event)
{
    if (!prepared_)
        Prepare();
    TfrxEditorDialog::showEvent(event);
}

// Takes the designer's current page if none was assigned. With no report page at all the controls
// stay empty, and done then closes without writing. Since prepared_ is set first, the search is
// not repeated on another show.
void TfrxPageEditorForm::Prepare()
{
    prepared_ = true;
    if (page_ == nullptr && Designer() != nullptr)
        page_ = dynamic_cast<TfrxReportPage*>(Designer()->Page());
    if (page_ == nullptr)
        return;
    if (auto* form = dynamic_cast<TfrxDesignerForm*>(Designer()))
        units_ = form->Units();
    for (QLabel* unit : unitL_)
        unit->setText(UnitText(units_));
    // Holds off ColumnsChanged and PaperChanged until this method returns. Without it, setting the
    // column count would replace the stored column width and positions with computed ones, and the
    // last call below would replace the stored paper size with the printer's.
    QScopedValueRollback<bool> updating(updating_, true);
    if (TfrxReport* report = frxReportOf(Designer()))
        report->SelectPrinter();
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    sizeCB_->clear();
    tray1CB_->clear();
    tray2CB_->clear();
    // With no printer the three lists stay empty. Apply allows for this by keeping the page's own
    // paper number and leaving its trays alone.
    if (printer != nullptr) {
        ListNumbered(*sizeCB_, printer->Papers());
        ListNumbered(*tray1CB_, printer->Bins());
        ListNumbered(*tray2CB_, printer->Bins());
        SelectNumber(*sizeCB_, page_->PaperSize(), 256);
        SelectNumber(*tray1CB_, page_->Bin(), 7);
        SelectNumber(*tray2CB_, page_->BinOtherPages(), 7);
    }
    widthE_->setText(ToUnits(true, page_->PaperWidth()));
    heightE_->setText(ToUnits(false, page_->PaperHeight()));
    (page_->Orientation() == poLandscape ? landscapeRB_ : portraitRB_)->setChecked(true);
    marginLeftE_->setText(ToUnits(true, page_->LeftMargin()));
    marginTopE_->setText(ToUnits(false, page_->TopMargin()));
    marginRightE_->setText(ToUnits(true, page_->RightMargin()));
    marginBottomE_->setText(ToUnits(false, page_->BottomMargin()));
    upDown1_->setValue(page_->Columns());
    columnWidthE_->setText(ToUnits(true, page_->ColumnWidth()));
    QStringList positions;
    // Positions are stored as text in millimetres. With centimetres as the unit, a stored 95 is
    // shown as 9.5. An entry that is no number is shown as it stands rather than lost or raised as
    // an error while the dialog opens.
    for (int i = 0; i < page_->ColumnPositions()->Count(); ++i) {
        const QString stored = page_->ColumnPositions()->Strings(i);
        positions << (frxIsValidFloat(stored) ? ToUnits(true, frxTextToFloat(stored)) : stored);
    }
    columnPositionsM_->setPlainText(positions.join(u'\n'));
    printOnPrevCB_->setChecked(page_->PrintOnPreviousPage());
    mirrorMarginsCB_->setChecked(page_->MirrorMargins());
    largeHeightCB_->setChecked(page_->LargeDesignHeight());
    endlessWidthCB_->setChecked(page_->EndlessWidth());
    endlessHeightCB_->setChecked(page_->EndlessHeight());
    duplexCB_->setCurrentIndex(static_cast<int>(page_->Duplex()));
    // Called for the picture alone: updating_ is still set, so the PaperChanged call inside it
    // returns at once.
    OrientationClicked();
}

void TfrxPageEditorForm::OrientationClicked()
{
    portraitImg_->setVisible(portraitRB_->isChecked());
    landscapeImg_->setVisible(!portraitRB_->isChecked());
    PaperChanged();
}

// Passes the chosen paper, the typed size and the orientation to the current printer, then shows
// the dimensions the printer reports. Without a printer the typed size simply stays. Nothing is
// written to the page here; that waits for OK.
void TfrxPageEditorForm::PaperChanged()
{
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    if (updating_ || printer == nullptr)
        return;
    // The fields are read as they stand; a half-typed size counts as none
    // until OK insists on a number.
    const double w = frxIsValidFloat(widthE_->text()) ? FromUnits(true, *widthE_) : 0;
    const double h = frxIsValidFloat(heightE_->text()) ? FromUnits(false, *heightE_) : 0;
    QScopedValueRollback<bool> updating(updating_, true);
    const int paper = ChosenNumber(*sizeCB_, 256);
    const TPrinterOrientation orientation = portraitRB_->isChecked() ? poPortrait : poLandscape;
    // A custom size is handed over turned, so that each change of
    // orientation turns it.
    if (paper == 256)
        printer->SetViewParams(paper, h, w, orientation);
    else
        printer->SetViewParams(paper, w, h, orientation);
    widthE_->setText(ToUnits(true, printer->PaperWidth()));
    heightE_->setText(ToUnits(false, printer->PaperHeight()));
}

// Recomputes equal columns over the width between the side margins, replacing any width and
// positions typed by hand. A 210 mm page with 10 mm margins and two columns gives 95 mm each, at
// positions 0 and 95.
void TfrxPageEditorForm::ColumnsChanged(int columns)
{
    if (updating_)
        return;
    // Keeps the division below defined when the count is 0: the result is one column of full width
    // at position 0.
    const int n = std::max(columns, 1);
    double width = 0;
    try {
        // The whole computation runs in millimetres and only the results are converted for
        // display. If one of the three fields does not convert, the message is shown and the
        // column width and positions keep their text.
        width = (FromUnits(true, *widthE_) - FromUnits(true, *marginLeftE_) - FromUnits(true, *marginRightE_)) / n;
    } catch (const platform::EConvertError& e) {
        frxDesignerPrompts().ErrorMessage(e.Message());
        return;
    }
    columnWidthE_->setText(ToUnits(true, width));
    QStringList positions;
    for (int i = 0; i < n; ++i)
        positions << ToUnits(true, i * width);
    columnPositionsM_->setPlainText(positions.join(u'\n'));
}

// Parses every length into millimetres before anything reaches the page, so a bad field cannot
// leave the page half changed. On false the structure may be partly filled and must be thrown
// away, as done does.
bool TfrxPageEditorForm::ReadLengths(Lengths& lengths)
{
    // Pairs each edit with its target and its axis, true meaning horizontal. The axis has to match
    // the one Prepare used for the same field, or character units would be read with the wrong
    // cell size.
    const std::pair<QLineEdit*, std::pair<double*, bool>> fields[] = {
        {widthE_, {&lengths.width, true}},
        {heightE_, {&lengths.height, false}},
        {marginLeftE_, {&lengths.left, true}},
        {marginTopE_, {&lengths.top, false}},
        {marginRightE_, {&lengths.right, true}},
        {marginBottomE_, {&lengths.bottom, false}},
        {columnWidthE_, {&lengths.columnWidth, true}},
    };
    for (const auto& [edit, target] : fields) {
        double value = 0;
        if (!frxReadFloat(*edit, value))
            return false;
        *target.first = frxUnitsToMm(units_, target.second, value);
    }
    lengths.positions.clear();
    // Each line of the box is one text block and holds one position. Blank lines are skipped, so a
    // trailing line break adds no column position.
    for (QTextBlock line = columnPositionsM_->document()->begin(); line.isValid(); line = line.next()) {
        if (line.text().trimmed().isEmpty())
            continue;
        try {
            lengths.positions << frxFloatToText(frxUnitsToMm(units_, true, frxTextToFloat(line.text())));
        } catch (const platform::EConvertError& e) {
            // A cursor made from a block starts at its beginning; moving to the end with the
            // anchor kept selects the whole line, so the user sees which position was refused and
            // can type over it.
            QTextCursor marked(line);
            marked.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            columnPositionsM_->setTextCursor(marked);
            columnPositionsM_->setFocus();
            frxDesignerPrompts().ErrorMessage(e.Message());
            return false;
        }
    }
    return true;
}

// Takes the page as a parameter because done calls it for the edited page and again for its
// sub-report pages. It expects lengths that ReadLengths has accepted, in millimetres.
void TfrxPageEditorForm::Apply(TfrxReportPage& page, const Lengths& lengths) const
{
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    // Orientation goes first and the size after it, so the typed width and height are set over
    // anything the change of orientation may do to them.
    page.SetOrientation(portraitRB_->isChecked() ? poPortrait : poLandscape);
    // Without a printer the list is empty and would answer 256 for every page, so the page's
    // present number is kept instead. The typed dimensions are written either way.
    const int paper = printer == nullptr ? page.PaperSize() : ChosenNumber(*sizeCB_, 256);
    page.SetSizeAndDimensions(paper, lengths.width, lengths.height);
    page.SetLeftMargin(lengths.left);
    page.SetTopMargin(lengths.top);
    page.SetRightMargin(lengths.right);
    page.SetBottomMargin(lengths.bottom);
    if (printer != nullptr) {
        page.SetBin(ChosenNumber(*tray1CB_, 7));
        page.SetBinOtherPages(ChosenNumber(*tray2CB_, 7));
    }
    page.SetColumns(upDown1_->value());
    page.SetColumnWidth(lengths.columnWidth);
    platform::TStringList positions;
    for (const QString& p : lengths.positions)
        positions.Add(p);
    page.SetColumnPositions(&positions);
    page.SetPrintOnPreviousPage(printOnPrevCB_->isChecked());
    page.SetMirrorMargins(mirrorMarginsCB_->isChecked());
    page.SetEndlessWidth(endlessWidthCB_->isChecked());
    page.SetEndlessHeight(endlessHeightCB_->isChecked());
    page.SetLargeDesignHeight(largeHeightCB_->isChecked());
    // An empty selection has index -1, which max turns into 0, the first entry, so that the cast
    // never gets a negative number.
    page.SetDuplex(static_cast<TfrxDuplexMode>(std::max(duplexCB_->currentIndex(), 0)));
}

void TfrxPageEditorForm::done(int result)
{
    if (result == QDialog::Accepted && page_ != nullptr) {
        // All fields are read once and the same result serves every page below. Returning on a bad
        // field skips the base class, so the dialog stays open with the field ready to correct.
        Lengths lengths{};
        if (!ReadLengths(lengths))
            return;
        Apply(*page_, lengths);
        // Sub-report pages follow the page that holds them.
        for (TfrxComponent* c : page_->AllObjects())
            if (auto* sub = dynamic_cast<TfrxSubreport*>(c))
                if (auto* subPage = dynamic_cast<TfrxReportPage*>(sub->SubPage()))
                    Apply(*subPage, lengths);
    }
    TfrxEditorDialog::done(result);
}

// --- data band -----------------------------------------------------------

TfrxDataBandEditorForm::TfrxDataBandEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxDataBandEditorForm", frxKeyText(3100, "Data Band"))
{
    QGroupBox* datasetGB = NamedGroup("DatasetGB", frxKeyText(3102, "DataSet"), this);
    datasetsLB_ = new QListWidget(datasetGB);
    datasetsLB_->setObjectName(QStringLiteral("DatasetsLB"));
    recordsUD_ = new QSpinBox(datasetGB);
    recordsUD_->setObjectName(QStringLiteral("RecordsUD"));
    recordsUD_->setRange(0, 32767);
    recordsUD_->findChild<QLineEdit*>()->setObjectName(QStringLiteral("RecordsE"));
    auto* datasetGrid = new QGridLayout(datasetGB);
    datasetGrid->addWidget(datasetsLB_, 0, 0, 1, 2);
    datasetGrid->addWidget(frxNamedLabel("RecordsL", frxKeyText(3101, "Number of records:"), datasetGB), 1, 0);
    datasetGrid->addWidget(recordsUD_, 1, 1);

    QGroupBox* filterGB = NamedGroup("FilterGB", frxKeyText(3103, "Filter"), this);
    filterE_ = new TfrxComboEdit(filterGB);
    filterE_->setObjectName(QStringLiteral("FilterE"));
    // An empty answer leaves the filter as it was. To remove a filter the user clears the edit
    // itself.
    filterE_->OnButtonClick = [this](QObject*) {
        const QString answer = AskExpression(filterE_->text());
        if (!answer.isEmpty())
            filterE_->setText(answer);
    };
    auto* filterLayout = new QVBoxLayout(filterGB);
    filterLayout->addWidget(filterE_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(datasetGB);
    layout->addWidget(filterGB);
    AddButtons(*layout);

    // Choosing a real data set clears the fixed record count; row 0, the unassigned entry, leaves
    // it alone. The prepared_ test keeps the first selection, made while the dialog is being
    // filled, from counting as the user's choice.
    connect(datasetsLB_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (prepared_ && row > 0)
            recordsUD_->setValue(0);
    });
    connect(datasetsLB_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TfrxDataBandEditorForm::showEvent(QShowEvent* event)
{
    if (!prepared_)
        Prepare();
    TfrxEditorDialog::showEvent(event);
}

// Lists the report's data sets below a first row that stands for none. With no band it returns
// before setting prepared_, so a later show tries again and done writes nothing.
void TfrxDataBandEditorForm::Prepare()
{
    if (band_ == nullptr)
        return;
    datasetsLB_->clear();
    datasetsLB_->addItem(frxDesignerText(QStringLiteral("dbNotAssigned"), QStringLiteral("[未指定]")));
    std::vector<std::pair<QString, TfrxDataSet*>> entries;
    if (auto* report = dynamic_cast<TfrxReport*>(band_->Report())) {
        platform::TStringList list;
        report->GetDataSetList(list);
        for (int i = 0; i < list.Count(); ++i)
            entries.emplace_back(list.Strings(i), static_cast<TfrxDataSet*>(list.Objects(i)));
    }
    // Sorted by name for display. The stable sort keeps entries of equal name in the order the
    // report gave them, so the list does not shuffle between openings.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    platform::TImageList* images = frxResources().MainButtonImages();
    // The picture is only decoration: if the image list is absent or has no index 53, the items
    // get an empty icon and the list still works.
    const QIcon picture =
        images != nullptr && images->Count() > 53 ? QIcon(QPixmap::fromImage(images->Image(53))) : QIcon();
    int selected = 0;
    for (const auto& [name, dataSet] : entries) {
        auto* item = new QListWidgetItem(picture, name, datasetsLB_);
        // The item carries the data set's address, so done finds the right one even if two entries
        // have the same name. The list does not own the data sets; they must outlive the dialog.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(dataSet)));
        if (dataSet == band_->DataSet())
            selected = datasetsLB_->count() - 1;
    }
    // selected is still 0 if no entry matched the band's data set, which picks the unassigned row.
    // The record count is set after the row, and prepared_ comes last so that the row handler
    // above stays quiet until then.
    datasetsLB_->setCurrentRow(selected);
    recordsUD_->setValue(band_->RowCount());
    filterE_->setText(band_->Filter());
    prepared_ = true;
}

void TfrxDataBandEditorForm::done(int result)
{
    if (result == QDialog::Accepted && band_ != nullptr && prepared_) {
        QListWidgetItem* item = datasetsLB_->currentItem();
        // The first row was added without user data, so its pointer reads as null, and the band's
        // data set is cleared. No current item gives the same result.
        auto* dataSet = item == nullptr ? nullptr : static_cast<TfrxDataSet*>(item->data(Qt::UserRole).value<void*>());
        band_->SetDataSet(dataSet);
        band_->SetRowCount(recordsUD_->value());
        band_->SetFilter(filterE_->text());
    }
    TfrxEditorDialog::done(result);
}

// --- group ---------------------------------------------------------------

TfrxGroupEditorForm::TfrxGroupEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxGroupEditorForm", frxKeyText(3200, "Group"))
{
    QGroupBox* breakGB = NamedGroup("BreakOnL", frxKeyText(3201, "Break on"), this);
    dataFieldRB_ = new QRadioButton(frxKeyText(3203, "Data field"), breakGB);
    dataFieldRB_->setObjectName(QStringLiteral("DataFieldRB"));
    expressionRB_ = new QRadioButton(frxKeyText(3204, "Expression"), breakGB);
    expressionRB_->setObjectName(QStringLiteral("ExpressionRB"));
    dataSetCB_ = NamedList("DataSetCB", breakGB);
    dataFieldCB_ = NamedList("DataFieldCB", breakGB);
    expressionE_ = new TfrxComboEdit(breakGB);
    expressionE_->setObjectName(QStringLiteral("ExpressionE"));
    // As with the band's filter, an empty answer from the expression editor leaves the present
    // text in place.
    expressionE_->OnButtonClick = [this](QObject*) {
        const QString answer = AskExpression(expressionE_->text());
        if (!answer.isEmpty())
            expressionE_->setText(answer);
    };
    auto* breakGrid = new QGridLayout(breakGB);
    breakGrid->addWidget(dataFieldRB_, 0, 0, 1, 2);
    breakGrid->addWidget(dataSetCB_, 1, 0);
    breakGrid->addWidget(dataFieldCB_, 1, 1);
    breakGrid->addWidget(expressionRB_, 2, 0, 1, 2);
    breakGrid->addWidget(expressionE_, 3, 0, 1, 2);

    QGroupBox* optionsGB = NamedGroup("OptionsL", frxKeyText(3202, "Options"), this);
    keepGroupTogetherCB_ = NamedCheck("KeepGroupTogetherCB", frxKeyText(3205, "Keep group together"), optionsGB);
    startNewPageCB_ = NamedCheck("StartNewPageCB", frxKeyText(3206, "Start new page"), optionsGB);
    outlineCB_ = NamedCheck("OutlineCB", frxKeyText(3207, "Show in outline"), optionsGB);
    drillCB_ = NamedCheck("DrillCB", frxDesignerText(QStringLiteral("bvDrillDown"), QStringLiteral("钻取")), optionsGB);
    resetCB_ =
        NamedCheck("ResetCB", frxDesignerText(QStringLiteral("bvResetPageNo"), QStringLiteral("重置页号")), optionsGB);
    auto* optionsLayout = new QVBoxLayout(optionsGB);
    for (QCheckBox* box : {keepGroupTogetherCB_, startNewPageCB_, outlineCB_, drillCB_, resetCB_})
        optionsLayout->addWidget(box);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(breakGB);
    layout->addWidget(optionsGB);
    AddButtons(*layout);

    // Both buttons sit in one group box and exclude each other, so this button's toggled signal
    // reports a switch in either direction and the expression button needs no connection.
    connect(dataFieldRB_, &QRadioButton::toggled, this, [this] { ModeClicked(); });
    connect(dataSetCB_, &QComboBox::activated, this, [this] { ListFields(); });
}

void TfrxGroupEditorForm::showEvent(QShowEvent* event)
{
    if (!prepared_)
        Prepare();
    TfrxEditorDialog::showEvent(event);
}

// Rebuilds the field list for the data set now named in the box. A name the report does not know
// leaves the list empty. The first field added to the empty box becomes current by itself, so
// callers that want another must select it afterwards.
void TfrxGroupEditorForm::ListFields()
{
    dataFieldCB_->clear();
    auto* report = group_ == nullptr ? nullptr : dynamic_cast<TfrxReport*>(group_->Report());
    if (TfrxDataSet* dataSet = report == nullptr ? nullptr : report->GetDataset(dataSetCB_->currentText())) {
        platform::TStringList fields;
        dataSet->GetFieldList(fields);
        for (int i = 0; i < fields.Count(); ++i)
            dataFieldCB_->addItem(fields.Strings(i));
    }
}

void TfrxGroupEditorForm::ModeClicked()
{
    const bool field = dataFieldRB_->isChecked();
    dataSetCB_->setEnabled(field);
    dataFieldCB_->setEnabled(field);
    expressionE_->setEnabled(!field);
}

// Decides between the two modes from the stored condition. An empty one starts in field mode with
// the first data set, one that resolves to a data set and field selects both, and anything else is
// shown as an expression.
void TfrxGroupEditorForm::Prepare()
{
    if (group_ == nullptr)
        return;
    // Set only once group_ is known to exist. That lets done test prepared_ alone before it uses
    // group_.
    prepared_ = true;
    auto* report = dynamic_cast<TfrxReport*>(group_->Report());
    if (report != nullptr) {
        platform::TStringList list;
        report->GetDataSetList(list);
        for (int i = 0; i < list.Count(); ++i)
            dataSetCB_->addItem(list.Strings(i));
    }
    // Filling the box made its first entry current. Clearing that choice means a group with a free
    // expression does not appear to belong to the first data set.
    dataSetCB_->setCurrentIndex(-1);
    TfrxDataSet* dataSet = nullptr;
    QString field;
    if (report != nullptr)
        report->GetDatasetAndField(group_->Condition(), dataSet, field);
    if (group_->Condition().isEmpty()) {
        dataFieldRB_->setChecked(true);
        dataSetCB_->setCurrentIndex(0);
        ListFields();
        dataFieldCB_->setFocus();
    } else if (dataSet != nullptr && !field.isEmpty()) {
        dataFieldRB_->setChecked(true);
        // report cannot be null here, because dataSet is only ever set through it. The alias is
        // what the box lists are searched for; setCurrentIndex sends no activated signal, so
        // ListFields has to be called by hand before a field can be selected.
        dataSetCB_->setCurrentIndex(dataSetCB_->findText(report->GetAlias(dataSet)));
        ListFields();
        dataFieldCB_->setCurrentIndex(dataFieldCB_->findText(field));
        dataFieldCB_->setFocus();
    } else {
        expressionRB_->setChecked(true);
        expressionE_->setText(group_->Condition());
        expressionE_->setFocus();
    }
    // Needed for expression mode: dataFieldRB_ was never checked there, so its toggled signal did
    // not fire and the field boxes would still be enabled.
    ModeClicked();
    keepGroupTogetherCB_->setChecked(group_->KeepTogether());
    startNewPageCB_->setChecked(group_->StartNewPage());
    // Any outline text other than blanks counts as shown in the outline; the text itself does not
    // appear in this dialog.
    outlineCB_->setChecked(!group_->OutlineText().trimmed().isEmpty());
    drillCB_->setChecked(group_->DrillDown());
    resetCB_->setChecked(group_->ResetPageNumbers());
}

// Writes the condition first, then the options. In field mode the condition is put together from
// the two boxes as name, dot and quoted field, for example Customers."City".
void TfrxGroupEditorForm::done(int result)
{
    if (result == QDialog::Accepted && prepared_) {
        if (dataFieldRB_->isChecked())
            group_->SetCondition(dataSetCB_->currentText() + QStringLiteral(".\"") + dataFieldCB_->currentText()
                                 + u'"');
        else
            group_->SetCondition(expressionE_->text());
        group_->SetKeepTogether(keepGroupTogetherCB_->isChecked());
        group_->SetStartNewPage(startNewPageCB_->isChecked());
        // Reads the condition back from the group, so it must come after SetCondition above;
        // placed earlier, it would put the old condition in the outline. Unchecking the box clears
        // the outline text.
        group_->SetOutlineText(outlineCB_->isChecked() ? group_->Condition() : QString());
        group_->SetDrillDown(drillCB_->isChecked());
        group_->SetResetPageNumbers(resetCB_->isChecked());
    }
    TfrxEditorDialog::done(result);
}

} // namespace vizadivive
