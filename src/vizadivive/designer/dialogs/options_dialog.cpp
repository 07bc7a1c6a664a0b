/*
 * Builds and runs the dialog where a user edits the designer window's preferences on a copy. The
 * owner calls Load to fill the controls, shows the dialog, and calls Apply after it closes with
 * OK. Before an accepted close the typed text passes through ReadNumbers into numbers_, and Apply
 * takes its numbers from there and not from the edits, so it has good values only after such a
 * close. The enabled state of cm_ tells ReadNumbers and Apply whether the paper grid is being
 * edited.
 */
#include "vizadivive/designer/dialogs/options_dialog.h"

#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

// Texts are looked up by string, so a numeric key is turned into its decimal digits: 3001 becomes
// "3001". The fallback is read as Latin-1, one byte per character, so it must not hold UTF-8 text.
QString Text(int key, const char* fallback)
{
    return frxDesignerText(QString::number(key), QString::fromLatin1(fallback));
}

QLabel* NamedLabel(const char* name, int key, const char* fallback, QWidget* parent)
{
    auto* label = new QLabel(Text(key, fallback), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLabel* GroupLabel(const char* name, int key, const char* fallback, QWidget* parent)
{
    QLabel* label = NamedLabel(name, key, fallback, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QCheckBox* NamedCheck(const char* name, int key, const char* fallback, QWidget* parent)
{
    auto* box = new QCheckBox(Text(key, fallback), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* NamedEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedWidth(60);
    return edit;
}

// The list stays empty here; the constructor fills it with the installed families. Being editable
// matters to Load: setCurrentText on an editable box accepts text that is not in the list, so a
// stored font missing on this machine is still shown and Apply writes it back.
QComboBox* FontBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    return box;
}

// The entries are only suggestions. A stored size of 13 is not among them, yet Load can show it as
// text, and ReadNumbers parses the current text rather than using the chosen index.
QComboBox* SizeBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                   QStringLiteral("12"), QStringLiteral("14")});
    return box;
}

// A colour sample: a grey-framed rectangle filled with the held colour.
class ColorSample : public QWidget {
public:
    // Keeps a pointer to the colour, not a copy, so the variable must live as long as the sample
    // can be painted. A new value shows only after update() is called on the sample, as Load and
    // ChooseColor do.
    ColorSample(const char* name, const platform::TColor* color, QWidget* parent) : QWidget(parent), color_(color)
    {
        setObjectName(QLatin1String(name));
        setFixedSize(162, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.setBrush(platform::ColorToQColor(*color_));
        // A one-pixel pen draws the outline one pixel beyond the given width and height, so 161 by
        // 21 covers columns 0 to 161 and rows 0 to 21, exactly the 162 by 22 widget. Passing the
        // full size would push the right and bottom edges out of view.
        painter.drawRect(0, 0, 161, 21);
    }

private:
    const platform::TColor* color_;
};

// Shows the conversion message for a bad entry, with the entry focused and
// selected so the user can type over it.
void RejectEntry(QWidget* entry, const platform::Exception& e)
{
    entry->setFocus();
    // A plain edit is selected directly. A combo box is selected through its inner line edit,
    // which exists only while the box is editable.
    if (auto* edit = qobject_cast<QLineEdit*>(entry))
        edit->selectAll();
    else if (auto* box = qobject_cast<QComboBox*>(entry); box != nullptr && box->lineEdit() != nullptr)
        box->lineEdit()->selectAll();
    frxDesignerPrompts().ErrorMessage(e.Message());
}

} // namespace

// Creates controls and connections only; the option values arrive with Load. Each control ends up
// with the dialog as its parent, so Qt deletes them and the raw member pointers own nothing.
TfrxOptionsEditor::TfrxOptionsEditor(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("OptionsEditor"));
    setWindowTitle(Text(3000, "Designer options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    // Grid: the units with their steps, the dialog page's step, display and snapping.
    auto* grid = new QGridLayout;
    grid->addWidget(GroupLabel("Label1", 3001, "Grid", this), 0, 0, 1, 4);
    grid->addWidget(NamedLabel("Label2", 3002, "Type", this), 1, 0);
    grid->addWidget(NamedLabel("Label3", 3003, "Size", this), 1, 1);
    cm_ = new QRadioButton(Text(3018, "Centimeters:"), this);
    cm_->setObjectName(QStringLiteral("CMRB"));
    inches_ = new QRadioButton(Text(3019, "Inches:"), this);
    inches_->setObjectName(QStringLiteral("InchesRB"));
    pixels_ = new QRadioButton(Text(3020, "Pixels:"), this);
    pixels_->setObjectName(QStringLiteral("PixelsRB"));
    cmE_ = NamedEdit("CME", this);
    inchesE_ = NamedEdit("InchesE", this);
    pixelsE_ = NamedEdit("PixelsE", this);
    dialogE_ = NamedEdit("DialogFormE", this);
    grid->addWidget(cm_, 2, 0);
    grid->addWidget(cmE_, 2, 1);
    grid->addWidget(NamedLabel("Label13", 3013, "cm", this), 2, 2);
    grid->addWidget(inches_, 3, 0);
    grid->addWidget(inchesE_, 3, 1);
    grid->addWidget(NamedLabel("Label14", 3014, "in", this), 3, 2);
    grid->addWidget(pixels_, 4, 0);
    grid->addWidget(pixelsE_, 4, 1);
    grid->addWidget(NamedLabel("Label15", 3015, "pt", this), 4, 2);
    grid->addWidget(NamedLabel("Label4", 3004, "Dialog form:", this), 5, 0);
    grid->addWidget(dialogE_, 5, 1);
    grid->addWidget(NamedLabel("Label16", 3016, "pt", this), 5, 2);
    showGrid_ = NamedCheck("ShowGridCB", 3021, "Show grid", this);
    alignGrid_ = NamedCheck("AlignGridCB", 3022, "Align to grid", this);
    grid->addWidget(showGrid_, 6, 0, 1, 3);
    grid->addWidget(alignGrid_, 7, 0, 1, 3);

    auto* fonts = new QGridLayout;
    fonts->addWidget(GroupLabel("Label6", 3006, "Fonts", this), 0, 0, 1, 2);
    codeFont_ = FontBox("CodeWindowFontCB", this);
    codeSize_ = SizeBox("CodeWindowSizeCB", this);
    memoFont_ = FontBox("MemoEditorFontCB", this);
    memoSize_ = SizeBox("MemoEditorSizeCB", this);
    fonts->addWidget(NamedLabel("Label7", 3007, "Code window", this), 1, 0);
    fonts->addWidget(NamedLabel("Label9", 3009, "Size", this), 1, 1);
    fonts->addWidget(codeFont_, 2, 0);
    fonts->addWidget(codeSize_, 2, 1);
    fonts->addWidget(NamedLabel("Label8", 3008, "Memo editor", this), 3, 0);
    fonts->addWidget(NamedLabel("Label10", 3010, "Size", this), 3, 1);
    fonts->addWidget(memoFont_, 4, 0);
    fonts->addWidget(memoSize_, 4, 1);
    objectFont_ = NamedCheck("ObjectFontCB", 3024, "Use object's font settings", this);
    fonts->addWidget(objectFont_, 5, 0, 1, 2);

    auto* colors = new QGridLayout;
    colors->addWidget(GroupLabel("Label11", 3011, "Colors", this), 0, 0, 1, 2);
    auto* workspaceB = new QPushButton(Text(3025, "Workspace"), this);
    workspaceB->setObjectName(QStringLiteral("WorkspaceB"));
    auto* toolB = new QPushButton(Text(3026, "Tool windows"), this);
    toolB->setObjectName(QStringLiteral("ToolB"));
    // Each colour member is shared by three users: the sample paints it through this pointer, the
    // button's handler changes it by reference in ChooseColor, and Apply copies it to the
    // settings.
    workspaceSample_ = new ColorSample("WorkspacePB", &workspaceColor_, this);
    toolSample_ = new ColorSample("ToolPB", &toolsColor_, this);
    lcd_ = NamedCheck("LCDCB", 3027, "LCD grid color", this);
    colors->addWidget(workspaceB, 1, 0);
    colors->addWidget(workspaceSample_, 1, 1);
    colors->addWidget(toolB, 2, 0);
    colors->addWidget(toolSample_, 2, 1);
    colors->addWidget(lcd_, 3, 0, 1, 2);
    connect(workspaceB, &QPushButton::clicked, this, [this] { ChooseColor(workspaceColor_, workspaceSample_); });
    connect(toolB, &QPushButton::clicked, this, [this] { ChooseColor(toolsColor_, toolSample_); });

    auto* other = new QGridLayout;
    other->addWidget(GroupLabel("Label5", 3005, "Other", this), 0, 0, 1, 3);
    editAfterIns_ = NamedCheck("EditAfterInsCB", 3023, "Show editor after insert", this);
    freeBands_ = NamedCheck("FreeBandsCB", 3028, "Free bands placement", this);
    gap_ = NamedEdit("GapE", this);
    bandCaptions_ = NamedCheck("BandsCaptionsCB", 3032, "Show band captions", this);
    dropFields_ = NamedCheck("DropFieldsCB", 3029, "Show drop-down fields list", this);
    startup_ = NamedCheck("StartupCB", 3030, "Show startup screen", this);
    other->addWidget(editAfterIns_, 1, 0, 1, 3);
    other->addWidget(freeBands_, 2, 0, 1, 3);
    other->addWidget(NamedLabel("Label12", 3012, "Gap between bands:", this), 3, 0);
    other->addWidget(gap_, 3, 1);
    other->addWidget(NamedLabel("Label17", 3017, "pt", this), 3, 2);
    other->addWidget(bandCaptions_, 4, 0, 1, 3);
    other->addWidget(dropFields_, 5, 0, 1, 3);
    other->addWidget(startup_, 6, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    auto* restore = new QPushButton(Text(3031, "Restore defaults"), this);
    restore->setObjectName(QStringLiteral("RestoreDefaultsB"));
    auto* ok = new QPushButton(Text(1, "OK"), this);
    ok->setObjectName(QStringLiteral("OKB"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(Text(2, "Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelB"));
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(restore, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    // accept and reject both end in the virtual done, which is where the numbers are checked. The
    // restore button does not take this route; RestoreDefaults makes its own check and closes the
    // dialog itself.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(other);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(fonts);
    right->addLayout(colors);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* main = new QVBoxLayout(this);
    main->addLayout(columns);
    main->addLayout(buttons);
    // The dialog is held at the layout's size hint, so it cannot be resized by hand but does
    // shrink when Load hides the start-up check box.
    main->setSizeConstraint(QLayout::SetFixedSize);

    const QStringList families = QFontDatabase::families();
    codeFont_->addItems(families);
    memoFont_->addItems(families);
}

TfrxOptionsEditor::~TfrxOptionsEditor() = default;

// The paper controls are disabled as one set on dialog and character grids. Their values are still
// filled in for display, but ReadNumbers and Apply then pass over them, so the stored steps and
// units survive an OK.
void TfrxOptionsEditor::Load(const TfrxDesignerSettings& settings, TfrxGridType gridType, bool startupOffered)
{
    const bool paperGrid = gridType != TfrxGridType::gtDialog && gridType != TfrxGridType::gtChar;
    for (QWidget* w : std::initializer_list<QWidget*>{cm_, inches_, pixels_, cmE_, inchesE_, pixelsE_})
        w->setEnabled(paperGrid);
    // Character units select none of the three.
    for (QRadioButton* b : {cm_, inches_, pixels_})
        b->setAutoExclusive(false);
    // Qt refuses to uncheck the checked button of an auto-exclusive group. With exclusivity left
    // on, a second Load whose Units is outside 0 to 2 would keep the earlier button checked. It is
    // therefore off while the three states are set, and on again for the user's clicks.
    cm_->setChecked(settings.Units == 0);
    inches_->setChecked(settings.Units == 1);
    pixels_->setChecked(settings.Units == 2);
    for (QRadioButton* b : {cm_, inches_, pixels_})
        b->setAutoExclusive(true);

    cmE_->setText(platform::FloatToStr(settings.GridSize1));
    inchesE_->setText(platform::FloatToStr(settings.GridSize2));
    pixelsE_->setText(platform::FloatToStr(settings.GridSize3));
    dialogE_->setText(platform::FloatToStr(settings.GridSize4));
    showGrid_->setChecked(settings.ShowGrid);
    alignGrid_->setChecked(settings.GridAlign);
    editAfterIns_->setChecked(settings.EditAfterInsert);
    bandCaptions_->setChecked(settings.ShowBandCaptions);
    dropFields_->setChecked(settings.DropFields);
    startup_->setChecked(settings.ShowStartup);
    // Hiding the box does not stop Apply from reading it. It still holds the value loaded on the
    // line above, so ShowStartup comes back unchanged when the option is not offered.
    startup_->setVisible(startupOffered);
    freeBands_->setChecked(settings.FreeBands);
    gap_->setText(QString::number(settings.BandsGap));
    codeFont_->setCurrentText(settings.ScriptFontName);
    codeSize_->setCurrentText(QString::number(settings.ScriptFontSize));
    memoFont_->setCurrentText(settings.MemoFontName);
    memoSize_->setCurrentText(QString::number(settings.MemoFontSize));
    objectFont_->setChecked(settings.UseObjectFont);
    workspaceColor_ = settings.WorkspaceColor;
    toolsColor_ = settings.ToolsColor;
    lcd_->setChecked(settings.GridLCD);
    workspaceSample_->update();
    toolSample_->update();
}

// Reads the entries in a fixed order and stops at the first bad one, so numbers may be partly
// overwritten when the result is false. Callers must not use it then; here they keep the dialog
// open and read everything again on the next try.
bool TfrxOptionsEditor::ReadNumbers(Numbers& numbers) const
{
    // Follows the reading: it is set to each widget just before that widget is parsed, so the
    // catch block knows which one to focus. A new number needs its own assignment here, or an
    // error would point at the previous field.
    QWidget* entry = dialogE_;
    try {
        // A value out of bounds raises the same exception type as text that is no number, so both
        // end in the one catch block. The message names the lowest and highest step allowed.
        const auto step = [](QLineEdit* edit, TfrxGridBounds bounds) {
            const double value = frxTextToFloat(edit->text());
            if (!bounds.Holds(value))
                throw platform::EConvertError(frxDesignerText(QStringLiteral("dsGridOutOfRange"), QString())
                                                  .arg(platform::FloatToStr(bounds.min), platform::FloatToStr(bounds.max)));
            return value;
        };
        // Index 3 is the dialog form's step, which is checked against the same bounds as the pixel
        // step, index 2. It is read on any kind of grid, since its edit is never disabled.
        numbers.grid[3] = step(dialogE_, kGridBounds[2]);
        if (cm_->isEnabled()) {
            // The order must match both kGridBounds and the indexes Apply uses: 0 for centimetres,
            // 1 for inches, 2 for pixels. All three are checked, including those whose unit is not
            // selected.
            QLineEdit* steps[] = {cmE_, inchesE_, pixelsE_};
            for (int i = 0; i < 3; ++i) {
                entry = steps[i];
                numbers.grid[i] = step(steps[i], kGridBounds[i]);
            }
        }
        entry = gap_;
        numbers.gap = platform::StrToInt(gap_->text());
        entry = codeSize_;
        numbers.codeSize = platform::StrToInt(codeSize_->currentText());
        entry = memoSize_;
        numbers.memoSize = platform::StrToInt(memoSize_->currentText());
        return true;
    } catch (const platform::EConvertError& e) {
        RejectEntry(entry, e);
        return false;
    }
}

// Numbers come from numbers_, and everything else straight from the controls. The paper steps and
// units are written only if they could be edited.
void TfrxOptionsEditor::Apply(TfrxDesignerSettings& settings) const
{
    settings.GridSize4 = numbers_.grid[3];
    if (cm_->isEnabled()) {
        settings.GridSize1 = numbers_.grid[0];
        settings.GridSize2 = numbers_.grid[1];
        settings.GridSize3 = numbers_.grid[2];
        settings.Units = cm_->isChecked() ? 0 : inches_->isChecked() ? 1 : 2;
    }
    settings.ShowGrid = showGrid_->isChecked();
    settings.GridAlign = alignGrid_->isChecked();
    settings.EditAfterInsert = editAfterIns_->isChecked();
    settings.ShowBandCaptions = bandCaptions_->isChecked();
    settings.DropFields = dropFields_->isChecked();
    settings.ShowStartup = startup_->isChecked();
    settings.FreeBands = freeBands_->isChecked();
    settings.BandsGap = numbers_.gap;
    settings.ScriptFontName = codeFont_->currentText();
    settings.ScriptFontSize = numbers_.codeSize;
    settings.MemoFontName = memoFont_->currentText();
    settings.MemoFontSize = numbers_.memoSize;
    settings.UseObjectFont = objectFont_->isChecked();
    settings.WorkspaceColor = workspaceColor_;
    settings.ToolsColor = toolsColor_;
    settings.GridLCD = lcd_->isChecked();
}

// Returning without calling the base class is what keeps the dialog open after a bad entry. Cancel
// and the close button skip the check, so a half-typed number never blocks leaving.
void TfrxOptionsEditor::done(int result)
{
    if (result == QDialog::Accepted && !ReadNumbers(numbers_))
        return;
    QDialog::done(result);
}

// color refers to one of the dialog's own members, so a choice stays inside the dialog until Apply
// runs. If the colour dialog is cancelled, the member and its sample stay as they were.
void TfrxOptionsEditor::ChooseColor(platform::TColor& color, QWidget* sample)
{
    platform::TColorDialog dialog(nullptr);
    // The first custom colour is the button face, as the platform's colour
    // value in hexadecimal (blue, green, red).
    const quint32 face = quint32(platform::ColorToRGB(platform::clBtnFace)) & 0xFFFFFFu;
    // The mask leaves 24 bits, so six digits are enough. A face of red 12, green 34 and blue 56,
    // in hexadecimal, is added as "ColorA=563412".
    dialog.CustomColors()->Add(QStringLiteral("ColorA=") + platform::IntToHex(face, 6));
    dialog.SetOptions(1u << platform::cdFullOpen);
    dialog.SetColor(color);
    if (dialog.Execute()) {
        color = platform::TColor(dialog.Color());
        sample->update();
    }
}

void TfrxOptionsEditor::RestoreDefaults()
{
    // Checked first, so a bad entry leaves the window's state alone.
    if (!ReadNumbers(numbers_))
        return;
    if (OnRestoreDefaults)
        OnRestoreDefaults();
    // The base version is called directly because numbers_ was already filled above; going through
    // this class's done would only parse the same text again.
    QDialog::done(QDialog::Accepted);
}

void TfrxOptionsEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxOptionsEditor"));
        return;
    }
    // Passing the other keys on keeps the standard behaviour of QDialog, such as Escape closing it
    // and Enter pressing the default button.
    QDialog::keyPressEvent(event);
}

} // namespace vizadivive
