/*
 * Builds two modal number dialogs and checks their input in done(), which QDialog's accept and
 * reject both go through: a refused value shows a message, puts the focus back and returns without
 * closing. The boxes may correct their own text on losing the focus, so each carries a TTypedText
 * with the raw text for done() to judge. The second dialog keeps its size in thousandths of a
 * millimetre whatever unit is on display, and treats its number as a plain count when the unit
 * buttons are disabled.
 */
#include "zivurozuzidev/gridreport/dialogs/grid_value_forms.h"

#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/gridreport/model/grid.h"
#include "zivurozuzidev/preview/controls/spin_controls.h"
#include "zivurozuzidev/preview/dialogs/dialog_building.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <QEvent>
#include <QLineEdit>

#include <cmath>
#include <optional>

namespace zivurozuzidev {

namespace {

void Refuse(QWidget& dialog, const QString& message)
{
    platform::MessageBox(message, dialog.windowTitle(), platform::MB_OK | platform::MB_ICONWARNING);
}

// What was typed into a number box, kept as the box loses the focus: the
// box then brings its text into range or back to its last number, and OK
// (whose click takes the focus) must judge what the user typed. Typing or
// coming back to the box forgets it.
class TTypedText : public QObject {
public:
    // The edit is the parent, so it deletes this object, and TypedText can find it among the
    // edit's children.
    explicit TTypedText(QLineEdit* edit) : QObject(edit), edit_(edit)
    {
        edit->installEventFilter(this);
        // textEdited is emitted for typing but not for setText, so a box that corrects its own
        // text does not wipe what was remembered.
        QObject::connect(edit, &QLineEdit::textEdited, this, [this] { typed_.reset(); });
    }
    QString Text() const { return typed_ ? *typed_ : edit_->text(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A filter sees the event before the edit does, so at FocusOut the text is still
        // uncorrected. Returning false below lets the edit handle the event as usual.
        if (event->type() == QEvent::FocusOut)
            typed_ = edit_->text();
        else if (event->type() == QEvent::FocusIn)
            typed_.reset();
        return false;
    }

private:
    QLineEdit* edit_;
    std::optional<QString> typed_;
};

// Falls back to the current text for an edit without a TTypedText. The class has no Q_OBJECT
// macro, hence dynamic_cast and not qobject_cast.
QString TypedText(const QLineEdit& edit)
{
    for (const QObject* child : edit.children())
        if (const auto* typed = dynamic_cast<const TTypedText*>(child))
            return typed->Text();
    return edit.text();
}

// Pixels and thousandths are whole numbers; inches and centimetres keep two decimals.
bool WholeUnit(TRMUnitType unit)
{
    return unit == TRMUnitType::rmutScreenPixels || unit == TRMUnitType::rmutMMThousandths;
}

} // namespace

// --- grid size -----------------------------------------------------------------

TRMGetGridColumnsForm::TRMGetGridColumnsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMGetGridColumnsForm"));
    setModal(true);
    setFixedSize(220, 120);
    RMApplyDialogFont(*this);
    setWindowTitle(RMLoadStr(45693));
    RMMakeLabel(this, "Label1", 12, 16, 45690);
    RMMakeLabel(this, "Label2", 12, 48, 45691);
    RowCountButton = RMMakeControl<TRMSpinEdit>(this, "RowCountButton", QRect(80, 12, 120, 22));
    ColCountButton = RMMakeControl<TRMSpinEdit>(this, "ColCountButton", QRect(80, 44, 120, 22));
    for (TRMSpinEdit* edit : {RowCountButton, ColCountButton}) {
        edit->SetValueType(rmvtInteger);
        edit->SetMinValue(2);
        edit->SetValue(2);
        new TTypedText(edit);
    }
    RMMakeOkCancel(this, 40, 84, btnOK, btnCancel);
}

void TRMGetGridColumnsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RowCountButton->setFocus();
    RowCountButton->selectAll();
}

void TRMGetGridColumnsForm::done(int result)
{
    if (result == QDialog::Accepted) {
        // What was typed, before the box would bring it into range.
        const int rows = TypedText(*RowCountButton).trimmed().toInt();
        const int cols = TypedText(*ColCountButton).trimmed().toInt();
        // toInt gives 0 for empty, non-numeric or overflowing text, so all of these are refused
        // here too. When both counts are wrong the focus goes to the rows.
        if (rows < 2 || cols < 2) {
            Refuse(*this, QStringLiteral("行数和列数都不能小于 2。"));
            (rows < 2 ? RowCountButton : ColCountButton)->setFocus();
            return;
        }
        // The product is taken in 64 bits: 50000 rows by 50000 columns make 2500000000 cells, more
        // than a 32-bit int can hold.
        if (rows > platform::MaxGridLines || cols > platform::MaxGridLines
            || qint64(rows) * cols > platform::MaxGridCells) {
            Refuse(*this, QStringLiteral("表格最多 %1 个单元格，行数或列数太大。").arg(platform::MaxGridCells));
            RowCountButton->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

// Checks nothing itself; the limits hold because done() has let the dialog close with OK.
void TRMGetGridColumnsForm::ApplyTo(TRMGridEx& grid) const
{
    grid.SetColCount(ColCountButton->AsInteger());
    grid.SetRowCount(RowCountButton->AsInteger());
}

// --- one value -------------------------------------------------------------------

TRMEditCellWidthForm::TRMEditCellWidthForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMEditCellWidthForm"));
    setModal(true);
    setFixedSize(260, 190);
    RMApplyDialogFont(*this);
    Label2 = RMMakeControl<QLabel>(this, "Label2", QRect(12, 16, 100, 20));
    btnCount = RMMakeControl<TRMSpinEdit>(this, "btnCount", QRect(120, 14, 120, 22));
    new TTypedText(btnCount);
    btnCount->SetValueType(rmvtInteger);
    btnCount->SetMinValue(2);
    // Connected after the type and minimum are set: ValueChanged reads RB6, which is created
    // further down, so a change reported earlier would go through an unset pointer.
    btnCount->OnChange = [this] { ValueChanged(); };
    GroupBox3 = RMMakeControl<QGroupBox>(this, "GroupBox3", QRect(12, 46, 236, 96), 45284);
    RB6 = RMMakeControl<QRadioButton>(GroupBox3, "RB6", QRect(12, 24, 100, 20), 45294);
    RB7 = RMMakeControl<QRadioButton>(GroupBox3, "RB7", QRect(120, 24, 100, 20), 45296);
    RB8 = RMMakeControl<QRadioButton>(GroupBox3, "RB8", QRect(12, 60, 100, 20), 45295);
    RB9 = RMMakeControl<QRadioButton>(GroupBox3, "RB9", QRect(120, 60, 100, 20), 45315);
    for (QRadioButton* button : {RB6, RB7, RB8, RB9})
        QObject::connect(button, &QRadioButton::clicked, this, [this] { UnitClicked(); });
    RB6->setChecked(true);
    RMMakeOkCancel(this, 88, 154, btnOK, btnCancel);
}

TRMUnitType TRMEditCellWidthForm::UnitType() const
{
    if (RB6->isChecked())
        return TRMUnitType::rmutScreenPixels;
    if (RB7->isChecked())
        return TRMUnitType::rmutInches;
    if (RB8->isChecked())
        return TRMUnitType::rmutCentimeters;
    return TRMUnitType::rmutMMThousandths;
}

// The enum value is the index, so the buttons must stand in the order of the values 0 to 3; others
// are clamped. setChecked does not emit clicked, so the box keeps its number until UnitClicked
// runs.
void TRMEditCellWidthForm::SetUnitType(TRMUnitType value)
{
    FOldUnitType = value;
    QRadioButton* buttons[] = {RB6, RB7, RB8, RB9};
    buttons[std::clamp(int(value), 0, 3)]->setChecked(true);
}

// Converts from the kept value, not from the number on display, so switching units adds no
// rounding. 10 cm is kept as 100000 and shows as 3.94 inches; going back shows 10.00, not the
// 10.01 that 3.94 inches would make.
void TRMEditCellWidthForm::UnitClicked()
{
    // Held over both writes to the box, so that ValueChanged cannot store the rounded number as
    // the kept value.
    FBusy = true;
    const TRMUnitType unit = UnitType();
    btnCount->SetDecimal(WholeUnit(unit) ? 0 : 2);
    FOldUnitType = unit;
    btnCount->SetValue(RMConvertFromMMThousandths(FmmOldValue, unit));
    FBusy = false;
}

bool TRMEditCellWidthForm::CountMode() const
{
    // The caller disables the unit buttons to ask for a count.
    return !RB6->isEnabled();
}

void TRMEditCellWidthForm::ValueChanged()
{
    // A count has no unit, so in count mode the kept size stays as it was.
    if (FBusy || CountMode())
        return;
    const TRMUnitType unit = UnitType();
    const double value = WholeUnit(unit) ? double(btnCount->AsInteger()) : btnCount->Value();
    FmmOldValue = RMConvertToMMThousandths(unit, value);
}

void TRMEditCellWidthForm::showEvent(QShowEvent* event)
{
    // RB6 alone decides the mode, so the caller has to disable it before the dialog is shown.
    GroupBox3->setVisible(RB6->isEnabled());
    if (!GroupBox3->isVisible()) {
        setFixedHeight(90);
        btnOK->move(btnOK->x(), 54);
        btnCancel->move(btnCancel->x(), 54);
    }
    QDialog::showEvent(event);
    btnCount->setFocus();
    btnCount->selectAll();
}

void TRMEditCellWidthForm::done(int result)
{
    if (result == QDialog::Accepted) {
        double value = 0;
        // NaN must be stopped here: comparisons with it are false, so it would slip through the
        // size check below.
        const bool number = platform::TryStrToFloat(TypedText(*btnCount).trimmed(), value) && std::isfinite(value);
        if (CountMode()) {
            const double low = btnCount->MinValue();
            const double high = btnCount->MaxValue();
            // A fraction such as 2.5 differs from its floor and is refused. The maximum counts
            // only when it lies above the minimum; otherwise there is no upper limit.
            if (!number || value != std::floor(value) || value < low || (high > low && value > high)) {
                Refuse(*this, QStringLiteral("数目必须是 %1 到 %2 之间的整数。").arg(low).arg(high));
                btnCount->setFocus();
                return;
            }
        } else {
            const TRMUnitType unit = UnitType();
            // The limit is converted to the picked unit, so the check and the message use the same
            // unit as the typed number.
            const double longest = RMConvertFromMMThousandths(qint32(platform::MaxPaperSideMillimetres * 1000), unit);
            if (!number || value < 0 || value > longest) {
                Refuse(*this, QStringLiteral("大小必须是 0 到 %1 之间的数。").arg(longest));
                btnCount->setFocus();
                return;
            }
            // Stored from the typed text, not from the box. Whole units are rounded first, so 10.6
            // pixels is kept as 11.
            FmmOldValue = RMConvertToMMThousandths(unit, WholeUnit(unit) ? std::round(value) : value);
        }
    }
    QDialog::done(result);
}

} // namespace zivurozuzidev
