/*
 * Builds and runs the modal frame editor, which changes a working TfrxFrame through side buttons,
 * a clickable sample, and line and shadow controls. The line controls act like a brush: their
 * style, width and colour reach the frame only when a side or the All button is clicked, while
 * shadow edits are applied at once. Handlers change frame_ first and then call Refresh, which
 * copies it back into the controls. The flag refreshing_ keeps the shadow handlers from taking
 * that copying for user input. Closing with OK passes through done, which can refuse while a
 * number is unreadable.
 */
#include "vizadivive/designer/appearance_dialogs.h"

#include "platform/exceptions.h"
#include "platform/formatting.h"
#include "vizadivive/designer/designer_prompts.h"
#include "vizadivive/designer/pickers.h"
#include "vizadivive/model/resources.h"
#include "vizadivive/model/utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vizadivive {

QString frxDesignerText(const QString& key, const QString& fallback)
{
    // The table answers an unknown key with the key itself, so getting the key back counts as
    // having no text.
    const QString text = frxResources().Get(key);
    return text == key ? fallback : text;
}

namespace {

QIcon ButtonGlyph(int index)
{
    // Without an image list, or with one too short for the index, the button gets an empty icon
    // and still works. The index must not be negative; the callers here use 32 to 37.
    platform::TImageList* images = frxResources().MainButtonImages();
    if (images == nullptr || index >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->Image(index)));
}

QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QComboBox* WidthBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The listed widths are only suggestions: the user can type another text, so each reader of
    // the box has to cope with one that is not a number.
    box->setEditable(true);
    box->addItems({QStringLiteral("0,1"), QStringLiteral("0,5"), QStringLiteral("1"), QStringLiteral("1,5"),
                   QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    return box;
}

// OK and Cancel at the bottom right, with the table's texts.
void AddButtons(QDialog& dialog, QBoxLayout& layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(frxDesignerText(QStringLiteral("1"), QStringLiteral("OK")), &dialog);
    ok->setObjectName(QStringLiteral("OKB"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(frxDesignerText(QStringLiteral("2"), QStringLiteral("Cancel")), &dialog);
    cancel->setObjectName(QStringLiteral("CancelB"));
    // QDialog's accept and reject both end in the virtual done, so the form's own done checks the
    // fields before OK may close the dialog.
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
}

// The number in box, or false after showing the conversion message with the
// box focused and its text selected.
bool ReadNumber(QComboBox& box, double& value)
{
    try {
        // The value is written only when the conversion succeeds; after a failure the caller's
        // variable is unchanged.
        value = frxTextToFloat(box.currentText());
        return true;
    } catch (const platform::EConvertError& e) {
        box.setFocus();
        // A combo box has a line edit only while it is editable.
        if (box.lineEdit() != nullptr)
            box.lineEdit()->selectAll();
        frxDesignerPrompts().ErrorMessage(e.Message());
        return false;
    }
}

} // namespace

TfrxFrameEditorForm::TfrxFrameEditorForm(QWidget* owner) : QDialog(owner), frame_(std::make_unique<TfrxFrame>())
{
    setObjectName(QStringLiteral("FrameEditorForm"));
    setWindowTitle(frxDesignerText(QStringLiteral("5200"), QStringLiteral("Frame Editor")));

    auto* frameGB = new QGroupBox(frxDesignerText(QStringLiteral("5201"), QStringLiteral("Frame")), this);
    frameGB->setObjectName(QStringLiteral("FrameGB"));
    auto* sides = new QHBoxLayout;
    // Adds the buttons to the row in the order of the calls, so the order below is the order on
    // screen.
    auto sideButton = [&](const char* name, int glyph) {
        auto* button = new QToolButton(frameGB);
        button->setObjectName(QLatin1String(name));
        button->setIcon(ButtonGlyph(glyph));
        sides->addWidget(button);
        return button;
    };
    top_ = sideButton("FrameTopB", 32);
    bottom_ = sideButton("FrameBottomB", 33);
    left_ = sideButton("FrameLeftB", 34);
    right_ = sideButton("FrameRightB", 35);
    QToolButton* all = sideButton("FrameAllB", 36);
    QToolButton* none = sideButton("FrameNoB", 37);
    sides->addStretch();
    // Only these four show a state and stay down; All and None are plain push actions.
    const std::pair<QToolButton*, quint8> sideOf[] = {{top_, ftTop},
                                                      {bottom_, ftBottom},
                                                      {left_, ftLeft},
                                                      {right_, ftRight}};
    for (const auto& [button, side] : sideOf) {
        button->setCheckable(true);
        const quint8 s = side;
        // The clicked signal comes from the user alone, not from the setChecked calls in Refresh,
        // so this handler needs no refreshing_ test. Qt has already flipped the button by then,
        // and down is its new state.
        connect(button, &QToolButton::clicked, this, [this, s](bool down) { SideClicked(s, down); });
    }
    connect(all, &QToolButton::clicked, this, [this] { AllClicked(); });
    connect(none, &QToolButton::clicked, this, [this] { NoneClicked(); });

    sample_ = new TfrxFrameSampleControl(frameGB);
    sample_->setObjectName(QStringLiteral("FrameSample"));
    sample_->setFixedSize(180, 110);
    // The sample is given the working frame once and later only told to repaint. For that reason
    // SetFrame assigns into frame_ and does not replace the object.
    sample_->SetFrame(frame_.get());
    // A click on a line in the sample takes the same path as the side's button.
    sample_->OnFrameLineClicked = [this](quint8 side, bool state) { SideClicked(side, state); };

    shadow_ = new QCheckBox(frxDesignerText(QStringLiteral("5203"), QStringLiteral("Shadow")), frameGB);
    shadow_->setObjectName(QStringLiteral("ShadowCB"));
    // Unlike clicked, toggled also fires when Refresh sets the box, so without the test the
    // handler would call Refresh again from inside itself.
    connect(shadow_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_)
            return;
        frame_->SetDropShadow(on);
        Refresh();
    });
    shadowWidthL_ =
        NamedLabel("ShadowWidthL", frxDesignerText(QStringLiteral("5215"), QStringLiteral("Width:")), frameGB);
    shadowWidth_ = WidthBox("ShadowWidthCB", frameGB);
    connect(shadowWidth_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { ShadowWidthEdited(text); });
    shadowColorL_ =
        NamedLabel("ShadowColorL", frxDesignerText(QStringLiteral("5214"), QStringLiteral("Color:")), frameGB);
    shadowColor_ = new TfrxColorComboBox(frameGB);
    shadowColor_->setObjectName(QStringLiteral("ShadowColorCB"));
    shadowColor_->OnColorChanged = [this](TfrxColorComboBox* combo) {
        if (refreshing_)
            return;
        frame_->SetShadowColor(combo->Color());
        Refresh();
    };

    auto* frameGrid = new QGridLayout(frameGB);
    frameGrid->addLayout(sides, 0, 0, 1, 2);
    frameGrid->addWidget(sample_, 1, 0, 1, 2);
    frameGrid->addWidget(shadow_, 2, 0, 1, 2);
    frameGrid->addWidget(shadowWidthL_, 3, 0);
    frameGrid->addWidget(shadowWidth_, 3, 1);
    frameGrid->addWidget(shadowColorL_, 4, 0);
    frameGrid->addWidget(shadowColor_, 4, 1);

    auto* lineGB = new QGroupBox(frxDesignerText(QStringLiteral("5202"), QStringLiteral("Line")), this);
    lineGB->setObjectName(QStringLiteral("LineGB"));
    lineStyle_ = new TfrxLineStyleControl(lineGB);
    lineStyle_->setObjectName(QStringLiteral("LineStyle"));
    lineStyle_->setFixedSize(80, 105);
    lineWidth_ = WidthBox("LineWidthCB", lineGB);
    lineColor_ = new TfrxColorComboBox(lineGB);
    lineColor_->setObjectName(QStringLiteral("LineColorCB"));
    auto* hint =
        NamedLabel("HintL",
                   frxDesignerText(QStringLiteral("5216"),
                                   QStringLiteral("Choose the line style, then choose the line to apply the style.")),
                   lineGB);
    hint->setWordWrap(true);
    auto* lineGrid = new QGridLayout(lineGB);
    lineGrid->addWidget(NamedLabel("LineStyleL", frxDesignerText(QStringLiteral("5211"), QStringLiteral("Style:")),
                                   lineGB),
                        0, 0);
    lineGrid->addWidget(lineStyle_, 1, 0, 1, 2);
    lineGrid->addWidget(NamedLabel("LineWidthL", frxDesignerText(QStringLiteral("5215"), QStringLiteral("Width:")),
                                   lineGB),
                        2, 0);
    lineGrid->addWidget(lineWidth_, 2, 1);
    lineGrid->addWidget(NamedLabel("LineColorL", frxDesignerText(QStringLiteral("5214"), QStringLiteral("Color:")),
                                   lineGB),
                        3, 0);
    lineGrid->addWidget(lineColor_, 3, 1);
    lineGrid->addWidget(hint, 4, 0, 1, 2);

    auto* groups = new QHBoxLayout;
    groups->addWidget(frameGB);
    groups->addWidget(lineGB);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    AddButtons(*this, *layout);

    // Fills the controls from the new working frame, so the dialog shows valid numbers even when
    // no caller sets a frame.
    SetFrame(frame_.get());
}

TfrxFrameEditorForm::~TfrxFrameEditorForm() = default;

void TfrxFrameEditorForm::SetFrame(const TfrxFrame* value)
{
    // The constructor passes the working frame itself, which needs no copying.
    if (value != frame_.get())
        frame_->Assign(value);
    refreshing_ = true;
    // The line controls are loaded from the frame only here. Refresh leaves them alone, so the
    // user's chosen line settings survive each click on a side.
    lineWidth_->setCurrentText(platform::FloatToStr(frame_->Width()));
    lineColor_->SetColor(frame_->Color());
    lineStyle_->SetStyle(frame_->Style());
    // Cleared before the call because Refresh sets and clears the same flag itself; it is a plain
    // bool and does not count nested use.
    refreshing_ = false;
    Refresh();
}

bool TfrxFrameEditorForm::ReadLineWidth(double& width)
{
    return ReadNumber(*lineWidth_, width);
}

// Switches a side on with the current line settings, or off if it already has them. If the top
// line has width 1 and the box says 2, clicking its pressed button gives state false but unequal
// widths, so the side stays and becomes 2 wide. A second click finds everything equal and removes
// it.
void TfrxFrameEditorForm::SideClicked(quint8 side, bool state)
{
    double width = 0;
    if (!ReadLineWidth(width)) {
        // The click has already flipped the button although the frame did not change, so the
        // button is set back to match the frame.
        Refresh();
        return;
    }
    // Expects exactly one side bit; a value other than left, right or top is taken as bottom.
    TfrxFrameLine* line = side == ftLeft ? frame_->LeftLine()
        : side == ftRight                ? frame_->RightLine()
        : side == ftTop                  ? frame_->TopLine()
                                         : frame_->BottomLine();
    const bool sameAsCurrent =
        line->Style() == lineStyle_->Style() && line->Width() == width && line->Color() == lineColor_->Color();
    if (!state && sameAsCurrent)
        frame_->SetTyp(frame_->Typ() & ~side);
    else {
        frame_->SetTyp(frame_->Typ() | side);
        line->SetStyle(lineStyle_->Style());
        line->SetWidth(width);
        line->SetColor(lineColor_->Color());
    }
    // Also presses the button again when a click restyled the side instead of removing it.
    Refresh();
}

void TfrxFrameEditorForm::AllClicked()
{
    double width = 0;
    // Nothing to undo here: the All button holds no pressed state, and the frame has not been
    // touched yet.
    if (!ReadLineWidth(width))
        return;
    frame_->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
    frame_->SetStyle(lineStyle_->Style());
    frame_->SetWidth(width);
    frame_->SetColor(lineColor_->Color());
    Refresh();
}

void TfrxFrameEditorForm::NoneClicked()
{
    // Needs no line width, so the sides can be cleared even while the width box holds an
    // unreadable text.
    frame_->SetTyp(0);
    Refresh();
}

// Converted as the user types; an empty or unfinished text keeps the
// previous width without a message, OK insists on a number.
void TfrxFrameEditorForm::ShadowWidthEdited(const QString& text)
{
    if (refreshing_ || !frxIsValidFloat(text))
        return;
    frame_->SetShadowWidth(frxTextToFloat(text));
    // The typed text already stands in its box and no other control depends on this width, so
    // repainting the sample is enough.
    sample_->update();
}

void TfrxFrameEditorForm::Refresh()
{
    // Setting the shadow controls below can fire their change handlers; the flag makes those
    // return at once.
    refreshing_ = true;
    top_->setChecked(frame_->Typ() & ftTop);
    bottom_->setChecked(frame_->Typ() & ftBottom);
    left_->setChecked(frame_->Typ() & ftLeft);
    right_->setChecked(frame_->Typ() & ftRight);
    shadow_->setChecked(frame_->DropShadow());
    // The text is replaced only if it is no number or means another width, so what the user typed
    // is not rewritten needlessly. With a shadow width of 2, a "2" stays and an empty box becomes
    // "2" again. Validity is tested first because frxTextToFloat throws on a bad text.
    if (!frxIsValidFloat(shadowWidth_->currentText())
        || frxTextToFloat(shadowWidth_->currentText()) != frame_->ShadowWidth())
        shadowWidth_->setCurrentText(platform::FloatToStr(frame_->ShadowWidth()));
    shadowColor_->SetColor(frame_->ShadowColor());
    // The list type is spelled out because the four pointers have different classes.
    for (QWidget* w : std::initializer_list<QWidget*>{shadowWidthL_, shadowWidth_, shadowColorL_, shadowColor_})
        w->setEnabled(frame_->DropShadow());
    refreshing_ = false;
    sample_->update();
}

// Runs for each way the dialog closes. Cancel skips the number checks, so a bad text cannot hold
// the user in the dialog.
void TfrxFrameEditorForm::done(int result)
{
    if (result == QDialog::Accepted) {
        double lineWidth = 0;
        double shadowWidth = 0;
        // Returning without QDialog::done keeps the dialog open. The second field is not read once
        // the first has failed, so only one message appears. The line width is merely checked
        // here; it enters the frame through a click on a side or on All.
        if (!ReadLineWidth(lineWidth) || !ReadNumber(*shadowWidth_, shadowWidth))
            return;
        frame_->SetShadowWidth(shadowWidth);
    }
    QDialog::done(result);
}

void TfrxFrameEditorForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxFrameEditorForm"));
        return;
    }
    // Other keys must go on to QDialog, which handles Enter for the default button and Esc for
    // cancelling.
    QDialog::keyPressEvent(event);
}

} // namespace vizadivive
