/*
 * Shows a page's paper size, orientation and margins in centimetres or inches and writes them back
 * when the user accepts. The constructor lays out the controls and wires their signals; showEvent
 * fills in texts and values, so FPage and FReport must be set before showing. Choosing a paper or
 * orientation asks the current printer for the resulting size, while typing a width or height
 * switches the paper to the custom entry, 256. FUpdating keeps these two reactions from setting
 * each other off. The page is written in done, once all six fields have parsed.
 */
#include "vizadivive/engine/page_settings_dialog.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/ini_files.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace vizadivive {

namespace {

QString Text(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// The object name matters beyond lookup: the right-to-left pass at the end of the constructor
// moves named widgets and leaves unnamed ones alone.
template <class W>
W* Make(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// A sheet standing or lying, with a line of text on it.
QPixmap SheetPicture(bool landscape)
{
    const QSize size = landscape ? QSize(40, 28) : QSize(28, 40);
    // One pixel more each way, because drawRect with a one-pixel pen puts its right and bottom
    // edges at width and height: a 28 by 40 sheet needs a 29 by 41 picture.
    QPixmap picture(size + QSize(1, 1));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(QRect(QPoint(0, 0), size));
    // Upright this gives eight lines, at y = 6, 10 and so on to 34; lying it gives five, the last
    // at 22.
    for (int y = 6; y < size.height() - 4; y += 4)
        painter.drawLine(5, y, size.width() - 6, y);
    return picture;
}

} // namespace

TfrxPageSettingsForm::TfrxPageSettingsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frxPageSettingsForm"));
    setFixedSize(286, 359);

    SizeL = Make<QGroupBox>(this, "SizeL", QRect(8, 4, 270, 100));
    SizeCB = Make<QComboBox>(SizeL, "SizeCB", QRect(12, 20, 246, 21));
    WidthL = Make<QLabel>(SizeL, "WidthL", QRect(12, 50, 60, 17));
    WidthE = Make<QLineEdit>(SizeL, "WidthE", QRect(76, 48, 60, 21));
    HeightL = Make<QLabel>(SizeL, "HeightL", QRect(12, 74, 60, 17));
    HeightE = Make<QLineEdit>(SizeL, "HeightE", QRect(76, 72, 60, 21));

    OrientationL = Make<QGroupBox>(this, "OrientationL", QRect(8, 108, 270, 64));
    PortraitRB = Make<QRadioButton>(OrientationL, "PortraitRB", QRect(12, 18, 120, 19));
    // Checked before the toggled handlers are connected, so setting the default runs none of them.
    PortraitRB->setChecked(true);
    LandscapeRB = Make<QRadioButton>(OrientationL, "LandscapeRB", QRect(12, 40, 120, 19));
    PortraitImg = Make<QLabel>(OrientationL, "PortraitImg", QRect(200, 14, 41, 41));
    PortraitImg->setPixmap(SheetPicture(false));
    // Both pictures take the same place, and PortraitRBClick shows one of them at a time.
    LandscapeImg = Make<QLabel>(OrientationL, "LandscapeImg", QRect(200, 14, 41, 41));
    LandscapeImg->setPixmap(SheetPicture(true));
    LandscapeImg->hide();

    MarginsL = Make<QGroupBox>(this, "MarginsL", QRect(8, 176, 270, 76));
    LeftL = Make<QLabel>(MarginsL, "LeftL", QRect(12, 22, 40, 17));
    MarginLeftE = Make<QLineEdit>(MarginsL, "MarginLeftE", QRect(52, 20, 50, 21));
    TopL = Make<QLabel>(MarginsL, "TopL", QRect(12, 48, 40, 17));
    MarginTopE = Make<QLineEdit>(MarginsL, "MarginTopE", QRect(52, 46, 50, 21));
    RightL = Make<QLabel>(MarginsL, "RightL", QRect(140, 22, 40, 17));
    MarginRightE = Make<QLineEdit>(MarginsL, "MarginRightE", QRect(180, 20, 50, 21));
    BottomL = Make<QLabel>(MarginsL, "BottomL", QRect(140, 48, 40, 17));
    MarginBottomE = Make<QLineEdit>(MarginsL, "MarginBottomE", QRect(180, 46, 50, 21));

    const struct {
        QWidget* parent;
        QLineEdit* beside;
    } units[6] = {{SizeL, WidthE},         {SizeL, HeightE},         {MarginsL, MarginLeftE},
                  {MarginsL, MarginTopE}, {MarginsL, MarginRightE}, {MarginsL, MarginBottomE}};
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "UnitL" + QByteArray::number(i + 1);
        // QRect::right() is x + width - 1, so adding 4 leaves a gap of three pixels: WidthE covers
        // 76 to 135 and its label starts at 139.
        UnitL[i] = Make<QLabel>(units[i].parent, name.constData(),
                                QRect(units[i].beside->geometry().right() + 4, units[i].beside->y() + 2, 30, 17));
    }

    OtherL = Make<QGroupBox>(this, "OtherL", QRect(8, 256, 270, 64));
    ApplyToCurRB = Make<QRadioButton>(OtherL, "ApplyToCurRB", QRect(12, 18, 240, 19));
    ApplyToCurRB->setChecked(true);
    ApplyToAllRB = Make<QRadioButton>(OtherL, "ApplyToAllRB", QRect(12, 40, 240, 19));

    OKB = Make<QPushButton>(this, "OKB", QRect(122, 328, 75, 25));
    OKB->setDefault(true);
    CancelB = Make<QPushButton>(this, "CancelB", QRect(203, 328, 75, 25));

    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so the
    // selections made in showEvent and WidthEChange do not come back through SizeCBClick.
    connect(SizeCB, &QComboBox::activated, this, &TfrxPageSettingsForm::SizeCBClick);
    for (QRadioButton* radio : {PortraitRB, LandscapeRB}) {
        // One change of orientation toggles both buttons. Reacting to the one switched on runs the
        // handler once, which matters because a custom size is turned on each run.
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                PortraitRBClick();
        });
    }
    connect(WidthE, &QLineEdit::textChanged, this, &TfrxPageSettingsForm::WidthEChange);
    connect(HeightE, &QLineEdit::textChanged, this, &TfrxPageSettingsForm::WidthEChange);
    connect(OKB, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);

    if (QApplication::isRightToLeft()) {
        // The search goes down into the group boxes, and a control is mirrored within its own
        // parent: OKB at x 122, 75 wide in a dialog of 286, moves to 286 - 122 - 75 = 89.
        for (QWidget* child : findChildren<QWidget*>()) {
            // Only the named controls: the inner parts of a control stay put.
            if (!child->objectName().isEmpty() && child->parentWidget())
                child->move(child->parentWidget()->width() - child->x() - child->width(), child->y());
        }
    }
}

bool TfrxPageSettingsForm::NeedRebuild() const
{
    return ApplyToAllRB->isChecked();
}

// Units other than inches show as centimetres: 210 mm becomes 21, or about 8.27 in inches.
QString TfrxPageSettingsForm::ToUnits(double millimetres) const
{
    return frxFloatToText(FUnits == duInches ? millimetres / 25.4 : millimetres / 10);
}

double TfrxPageSettingsForm::FromUnits(const QLineEdit* edit) const
{
    const double value = frxTextToFloat(edit->text());
    return FUnits == duInches ? value * 25.4 : value * 10;
}

void TfrxPageSettingsForm::showEvent(QShowEvent* event)
{
    {
        // Held while the fields are filled: setText emits textChanged, and without the flag
        // WidthEChange would switch the paper just selected to the custom entry.
        QScopedValueRollback<bool> updating(FUpdating, true);
        setWindowTitle(Text("400"));
        SizeL->setTitle(Text("403"));
        WidthL->setText(Text("401"));
        HeightL->setText(Text("402"));
        OrientationL->setTitle(Text("404"));
        PortraitRB->setText(Text("410"));
        LandscapeRB->setText(Text("411"));
        MarginsL->setTitle(Text("409"));
        LeftL->setText(Text("405"));
        TopL->setText(Text("406"));
        RightL->setText(Text("407"));
        BottomL->setText(Text("408"));
        OtherL->setTitle(Text("412"));
        ApplyToCurRB->setText(Text("413"));
        ApplyToAllRB->setText(Text("414"));
        OKB->setText(Text("1"));
        CancelB->setText(Text("2"));

        // Set again on each showing, so a missing report or a stored value outside the enum's
        // range falls back to centimetres.
        FUnits = duCM;
        if (FReport) {
            const int units = FReport->GetIniFile()->ReadInteger(QStringLiteral("Form5.TfrxDesignerForm"),
                                                                 QStringLiteral("Units"), 0);
            if (units >= duCM && units <= duChars)
                FUnits = TfrxDesignerUnits(units);
        }
        const QString unitText = Text(FUnits == duInches ? "uInch" : "uCm");
        for (QLabel* label : UnitL)
            label->setText(unitText);

        // Emptied first, or a second showing would list the papers twice.
        SizeCB->clear();
        if (TfrxCustomPrinter* printer = frxPrinters().Printer()) {
            for (const TfrxPrinterItem& paper : printer->Papers())
                SizeCB->addItem(paper.name, paper.number);
        }
        if (FPage) {
            // findData gives -1 for a paper the printer does not list, and the custom entry is
            // tried instead. If that is missing too, nothing is selected, which SizeCBClick and
            // done both read as 256.
            const int index = SizeCB->findData(FPage->PaperSize());
            SizeCB->setCurrentIndex(index != -1 ? index : SizeCB->findData(256));
            WidthE->setText(ToUnits(FPage->PaperWidth()));
            HeightE->setText(ToUnits(FPage->PaperHeight()));
            (FPage->Orientation() == poLandscape ? LandscapeRB : PortraitRB)->setChecked(true);
            MarginLeftE->setText(ToUnits(FPage->LeftMargin()));
            MarginTopE->setText(ToUnits(FPage->TopMargin()));
            MarginRightE->setText(ToUnits(FPage->RightMargin()));
            MarginBottomE->setText(ToUnits(FPage->BottomMargin()));
        }
        // Called directly because setChecked on a button already checked emits no signal.
        // FUpdating is still set, so SizeCBClick returns at once: the pictures change and the
        // page's own sizes stay in the fields.
        PortraitRBClick();
    }
    QDialog::showEvent(event);
}

void TfrxPageSettingsForm::PortraitRBClick()
{
    PortraitImg->setVisible(PortraitRB->isChecked());
    LandscapeImg->setVisible(!PortraitRB->isChecked());
    SizeCBClick();
}

// Hands the chosen paper, the typed size and the orientation to the printer object and shows the
// size it answers with. Without a printer the fields stay as they are.
void TfrxPageSettingsForm::SizeCBClick()
{
    TfrxCustomPrinter* printer = frxPrinters().Printer();
    if (FUpdating || !printer)
        return;
    QScopedValueRollback<bool> updating(FUpdating, true);
    const int paper = SizeCB->currentIndex() >= 0 ? SizeCB->currentData().toInt() : 256;
    // Text that is not a number counts as 0 here, so that no EConvertError leaves a signal
    // handler; done is where such text is reported.
    const double w = frxIsValidFloat(WidthE->text()) ? FromUnits(WidthE) : 0;
    const double h = frxIsValidFloat(HeightE->text()) ? FromUnits(HeightE) : 0;
    const TPrinterOrientation orientation = PortraitRB->isChecked() ? poPortrait : poLandscape;
    // A custom size is handed over turned, so that each change of
    // orientation turns it.
    if (paper == 256)
        printer->SetViewParams(paper, h, w, orientation);
    else
        printer->SetViewParams(paper, w, h, orientation);
    WidthE->setText(ToUnits(printer->PaperWidth()));
    HeightE->setText(ToUnits(printer->PaperHeight()));
}

// A size typed by hand no longer belongs to a named paper. The selection made here does not emit
// activated, so the typed text is not replaced by the printer's size.
void TfrxPageSettingsForm::WidthEChange()
{
    if (!FUpdating)
        SizeCB->setCurrentIndex(SizeCB->findData(256));
}

void TfrxPageSettingsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxPageSettingsForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrxPageSettingsForm::done(int result)
{
    if (result == QDialog::Accepted && FPage) {
        // All six fields are converted before the first setter runs, so a bad value in the last
        // field leaves the page untouched. The order of edits fixes the indices used below: width,
        // height, left, top, right, bottom.
        double values[6] = {};
        QLineEdit* const edits[6] = {WidthE, HeightE, MarginLeftE, MarginTopE, MarginRightE, MarginBottomE};
        for (int i = 0; i < 6; ++i) {
            try {
                values[i] = FromUnits(edits[i]);
            } catch (const platform::EConvertError& error) {
                // A size that is not a number keeps the dialog open, so
                // nothing the user typed is lost.
                frxModelPrompts().ErrorMessage(error.Message());
                edits[i]->setFocus();
                // Returning without calling QDialog::done is what keeps the dialog open.
                return;
            }
        }
        FPage->SetOrientation(PortraitRB->isChecked() ? poPortrait : poLandscape);
        FPage->SetPaperWidth(values[0]);
        FPage->SetPaperHeight(values[1]);
        FPage->SetPaperSize(SizeCB->currentIndex() >= 0 ? SizeCB->currentData().toInt() : 256);
        FPage->SetLeftMargin(values[2]);
        FPage->SetTopMargin(values[3]);
        FPage->SetRightMargin(values[4]);
        FPage->SetBottomMargin(values[5]);
        // Only a page that is kept needs its children aligned to the new size; with the other
        // choice the caller builds the report again.
        if (ApplyToCurRB->isChecked())
            FPage->AlignChildren();
    }
    QDialog::done(result);
}

} // namespace vizadivive
