/*
 * Four dialogs edit a frame, a fill, display formats and highlights, working on private copies so
 * that Cancel leaves the caller's object as it was. The frame and fill dialogs are loaded by a
 * setter and read by the caller after OK. The format and highlight dialogs are tied to a memo:
 * they load their copy on first showing, write it back on OK, and can lend their controls to
 * another window through HostControls and UnhostControls. The highlight dialog opens the frame and
 * fill dialogs for its selected entry. Flags keep the frame and fill handlers quiet while code
 * sets the controls.
 */
#include "vizadivive/designer/dialogs/appearance_dialogs.h"

#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vizadivive {

// The table answers a missing key with the key itself, so a result equal to the key means there is
// no text. If "5200" is missing, Get returns "5200" and the caller's fallback "Frame Editor" is
// shown instead.
QString frxDesignerText(const QString& key, const QString& fallback)
{
    const QString text = frxResources().Get(key);
    return text == key ? fallback : text;
}

namespace {

// A missing image list or one that is too short gives an empty icon, so the button is still
// created, just without a picture. The index counts from 0 and must not be negative.
QIcon ButtonGlyph(int index)
{
    platform::TImageList* images = frxResources().MainButtonImages();
    if (images == nullptr || index >= images->Count())
        return {};
    return QIcon(QPixmap::fromImage(images->Image(index)));
}

// The parent may be null, as in the fill editor, where FormTab gives the label its parent later.
QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The box is editable so that widths outside the list can be typed. The entries are plain text
// with a decimal comma and become numbers only through frxTextToFloat, in ReadNumber or in the
// handler of the shadow width.
QComboBox* WidthBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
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
    // accept() and reject() both end in done(), which the forms override to check or store their
    // values before the window closes.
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
    // The value is written only when the conversion succeeds; after an exception it keeps what the
    // caller put there, so the result must be tested before the number is used.
    try {
        value = frxTextToFloat(box.currentText());
        return true;
    } catch (const platform::EConvertError& e) {
        // Focus and selection are set before the message, so the user can type over the bad text
        // as soon as the message is closed.
        box.setFocus();
        if (box.lineEdit() != nullptr)
            box.lineEdit()->selectAll();
        frxDesignerPrompts().ErrorMessage(e.Message());
        return false;
    }
}

} // namespace

// The frame is created before the controls because the sample takes a pointer to it. SetFrame
// copies into this one object and never replaces it, so the sample's pointer stays valid for as
// long as the dialog lives.
TfrxFrameEditorForm::TfrxFrameEditorForm(QWidget* owner) : QDialog(owner), frame_(std::make_unique<TfrxFrame>())
{
    setObjectName(QStringLiteral("FrameEditorForm"));
    setWindowTitle(frxDesignerText(QStringLiteral("5200"), QStringLiteral("Frame Editor")));

    auto* frameGB = new QGroupBox(frxDesignerText(QStringLiteral("5201"), QStringLiteral("Frame")), this);
    frameGB->setObjectName(QStringLiteral("FrameGB"));
    auto* sides = new QHBoxLayout;
    // The buttons appear in the order of the calls below, since the lambda adds each new one to
    // the end of the row.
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
    const std::pair<QToolButton*, quint8> sideOf[] = {{top_, ftTop},
                                                      {bottom_, ftBottom},
                                                      {left_, ftLeft},
                                                      {right_, ftRight}};
    for (const auto& [button, side] : sideOf) {
        button->setCheckable(true);
        // The handler runs long after the local table is gone, so it keeps its own copy of the
        // side bit.
        const quint8 s = side;
        // clicked is raised by the user and not by setChecked, so Refresh can set the buttons
        // without coming back here. By the time it arrives, the button has already flipped.
        connect(button, &QToolButton::clicked, this, [this, s](bool down) { SideClicked(s, down); });
    }
    connect(all, &QToolButton::clicked, this, [this] { AllClicked(); });
    connect(none, &QToolButton::clicked, this, [this] { NoneClicked(); });

    sample_ = new TfrxFrameSampleControl(frameGB);
    sample_->setObjectName(QStringLiteral("FrameSample"));
    sample_->setFixedSize(180, 110);
    sample_->SetFrame(frame_.get());
    // A click on a line in the sample takes the same path as a side button, so both follow the
    // rules in SideClicked.
    sample_->OnFrameLineClicked = [this](quint8 side, bool state) { SideClicked(side, state); };

    shadow_ = new QCheckBox(frxDesignerText(QStringLiteral("5203"), QStringLiteral("Shadow")), frameGB);
    shadow_->setObjectName(QStringLiteral("ShadowCB"));
    connect(shadow_, &QCheckBox::toggled, this, [this](bool on) {
        // Unlike clicked, toggled is also raised by setChecked. Without this test Refresh would
        // write to the frame and call itself again through this handler.
        if (refreshing_)
            return;
        frame_->SetDropShadow(on);
        Refresh();
    });
    shadowWidthL_ =
        NamedLabel("ShadowWidthL", frxDesignerText(QStringLiteral("5215"), QStringLiteral("Width:")), frameGB);
    shadowWidth_ = WidthBox("ShadowWidthCB", frameGB);
    // This signal comes for typed characters, for a choice from the list and for text set by
    // Refresh; ShadowWidthEdited sorts out which of them to use.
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

    // Passing the dialog's own frame skips the copy and just loads the controls, so the dialog is
    // usable even when the caller sets no frame.
    SetFrame(frame_.get());
}

TfrxFrameEditorForm::~TfrxFrameEditorForm() = default;

// Copies the value into the dialog's frame and shows it. The caller's object is not kept, so it is
// not changed by the dialog; the result has to be fetched after OK.
void TfrxFrameEditorForm::SetFrame(const TfrxFrame* value)
{
    if (value != frame_.get())
        frame_->Assign(value);
    // The line controls are loaded here and nowhere else. Refresh leaves them alone because they
    // hold the settings to apply with the next click, not the state of a particular side. The flag
    // is lowered again before Refresh, which raises it for its own work.
    refreshing_ = true;
    lineWidth_->setCurrentText(platform::FloatToStr(frame_->Width()));
    lineColor_->SetColor(frame_->Color());
    lineStyle_->SetStyle(frame_->Style());
    refreshing_ = false;
    Refresh();
}

bool TfrxFrameEditorForm::ReadLineWidth(double& width)
{
    return ReadNumber(*lineWidth_, width);
}

// Applies the chosen line settings to one side or takes the side away. It is removed only when the
// click turns it off and its line already has those settings; otherwise it is switched on and
// restyled. Say the top line is on with width 1 and the box says 2: the first click on the top
// button keeps the side and makes it 2 wide, the second click removes it.
void TfrxFrameEditorForm::SideClicked(quint8 side, bool state)
{
    double width = 0;
    if (!ReadLineWidth(width)) {
        // The click has already flipped the button, so after a bad width it is set back to what
        // the frame holds.
        Refresh();
        return;
    }
    // The side must be exactly one bit. A value other than left, right or top ends up at the
    // bottom line.
    TfrxFrameLine* line = side == ftLeft ? frame_->LeftLine()
        : side == ftRight                ? frame_->RightLine()
        : side == ftTop                  ? frame_->TopLine()
                                         : frame_->BottomLine();
    // The three settings are compared exactly, so a difference in just one of them makes the click
    // restyle the side instead of removing it.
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
    Refresh();
}

void TfrxFrameEditorForm::AllClicked()
{
    // The width is read before anything is changed, so a bad number leaves the frame untouched. No
    // Refresh is needed on that way out, as this button is not checkable and nothing on the screen
    // has moved.
    double width = 0;
    if (!ReadLineWidth(width))
        return;
    frame_->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
    // Here the settings go to the frame as a whole, not to a single line as in SideClicked.
    frame_->SetStyle(lineStyle_->Style());
    frame_->SetWidth(width);
    frame_->SetColor(lineColor_->Color());
    Refresh();
}

void TfrxFrameEditorForm::NoneClicked()
{
    // Clearing the side bits removes the four lines. The drop shadow has a setting of its own and
    // is not touched here.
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
    // The sample is repainted directly and Refresh is left out, so the controls are not rewritten
    // while the user is typing.
    sample_->update();
}

// Brings the side buttons and the shadow controls in line with the frame. The flag is up meanwhile
// because setChecked and setCurrentText raise signals whose handlers would otherwise treat them as
// edits by the user.
void TfrxFrameEditorForm::Refresh()
{
    refreshing_ = true;
    top_->setChecked(frame_->Typ() & ftTop);
    bottom_->setChecked(frame_->Typ() & ftBottom);
    left_->setChecked(frame_->Typ() & ftLeft);
    right_->setChecked(frame_->Typ() & ftRight);
    shadow_->setChecked(frame_->DropShadow());
    // The text is replaced only when it is not a number or has another value than the frame, so
    // "02" stays as typed while the width is 2. The validity test has to come first, because
    // frxTextToFloat throws on text it cannot convert.
    if (!frxIsValidFloat(shadowWidth_->currentText())
        || frxTextToFloat(shadowWidth_->currentText()) != frame_->ShadowWidth())
        shadowWidth_->setCurrentText(platform::FloatToStr(frame_->ShadowWidth()));
    shadowColor_->SetColor(frame_->ShadowColor());
    // Without a shadow its width and colour are greyed out, but they keep their values for when it
    // is switched on again.
    for (QWidget* w : std::initializer_list<QWidget*>{shadowWidthL_, shadowWidth_, shadowColorL_, shadowColor_})
        w->setEnabled(frame_->DropShadow());
    refreshing_ = false;
    sample_->update();
}

void TfrxFrameEditorForm::done(int result)
{
    // Both widths must be numbers before the dialog may close. Returning without QDialog::done
    // keeps it open after the message, with the bad box focused. Cancel skips these checks, so
    // unfinished text does not stop it.
    if (result == QDialog::Accepted) {
        // The line width is read for the check alone. It reaches the frame when a side or the
        // button for all sides is clicked, not through OK.
        double lineWidth = 0;
        double shadowWidth = 0;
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
    QDialog::keyPressEvent(event);
}

namespace {

// The sample box: white, the fill over the whole box, a button-shadow outline.
class FillSample : public QWidget {
public:
    // The function is asked again at each paint, so the sample follows the current tab without
    // being told about it. It must not return null, since the result is used unchecked.
    FillSample(std::function<const TfrxCustomFill*()> fill, QWidget* parent) : QWidget(parent), fill_(std::move(fill))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        frxPaintThroughCanvas(*this, [this](platform::TCanvas& canvas) {
            // White goes down first, so whatever the fill leaves unpainted shows white and not the
            // dialog's background.
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
            canvas.Brush()->SetColor(platform::clWhite);
            canvas.FillRect(platform::TRect{0, 0, width(), height()});
            fill_()->Draw(canvas, 0, 0, width(), height(), 1, 1);
            canvas.Pen()->SetColor(platform::clBtnShadow);
            // The brush must be clear before the outline is drawn, or Rectangle would paint over
            // the fill.
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsClear);
            canvas.Rectangle(0, 0, width(), height());
        });
    }

private:
    std::function<const TfrxCustomFill*()> fill_;
};

// A swatch of the brush style: black hatching on white, white for the clear brush.
QIcon BrushSwatch(platform::TBrushStyle style)
{
    QImage image(20, 12, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The canvas lives in an inner block and lets go of the image before the image is turned
        // into a pixmap, so the drawing is finished by then.
        platform::TCanvas canvas;
        canvas.SetImageDevice(&image);
        canvas.Brush()->SetStyle(style);
        canvas.Brush()->SetColor(style == platform::TBrushStyle::bsClear ? platform::clWhite : platform::clBlack);
        canvas.Pen()->SetColor(platform::clBtnShadow);
        canvas.Rectangle(0, 0, 20, 12);
        canvas.ReleaseDevice();
    }
    return QIcon(QPixmap::fromImage(image));
}

// A key of the text table with the text to show when the table lacks it.
struct KeyText {
    const char* key;
    const char* fallback;
};

// The entries keep the order given. The fill editor casts the box's index straight to an enum
// value and back, so the items must be listed in the order of that enum, starting with the value
// 0.
QComboBox* KeyList(const char* name, std::initializer_list<KeyText> items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const KeyText& item : items)
        box->addItem(frxDesignerText(QLatin1String(item.key), QLatin1String(item.fallback)));
    return box;
}

TfrxColorComboBox* NamedColorBox(const char* name, QWidget* parent)
{
    auto* box = new TfrxColorComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->SetShowColorName(true);
    return box;
}

// Lays out label and field pairs in two columns, with an optional widget across both columns below
// them. The widgets were made elsewhere and are reparented to the tab, which then owns them. Three
// pairs and an extra take rows 0 to 3, and the empty row 4 gets the stretch, so the fields stay
// together at the top.
QWidget* FormTab(const char* name, std::initializer_list<std::pair<QLabel*, QWidget*>> rows, QWidget* extra)
{
    // The page has no parent yet; QTabWidget::addTab takes it over.
    auto* tab = new QWidget;
    tab->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(tab);
    int row = 0;
    for (const auto& [label, field] : rows) {
        label->setParent(tab);
        field->setParent(tab);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    if (extra != nullptr) {
        extra->setParent(tab);
        grid->addWidget(extra, row++, 0, 1, 2);
    }
    grid->setRowStretch(row, 1);
    return tab;
}

} // namespace

TfrxFillEditorForm::TfrxFillEditorForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FillEditorForm"));
    setWindowTitle(frxDesignerText(QStringLiteral("6100"), QStringLiteral("Fill Editor")));
    auto label = [](const char* name, int key, const char* fallback) {
        return NamedLabel(name, frxDesignerText(QString::number(key), QLatin1String(fallback)), nullptr);
    };

    brushStyle_ = KeyList("BrushStyleCB",
                          {{"bsSolid", "Solid"},
                           {"bsClear", "Clear"},
                           {"bsHorizontal", "Horizontal"},
                           {"bsVertical", "Vertical"},
                           {"bsFDiagonal", "Forward Diagonal"},
                           {"bsBDiagonal", "Backward Diagonal"},
                           {"bsCross", "Cross"},
                           {"bsDiagCross", "Diagonal cross"}},
                          this);
    for (int i = 0; i < brushStyle_->count(); ++i)
        brushStyle_->setItemIcon(i, BrushSwatch(static_cast<platform::TBrushStyle>(i)));
    brushBackColor_ = NamedColorBox("BrushBackColorCB", this);
    brushForeColor_ = NamedColorBox("BrushForeColorCB", this);
    gradientStyle_ = KeyList("GradientStyleCB",
                             {{"gsHorizontal", "Horizontal"},
                              {"gsVertical", "Vertical"},
                              {"gsElliptic", "Elliptic"},
                              {"gsRectangle", "Rectangle"},
                              {"gsVertCenter", "Vertical Center"},
                              {"gsHorizCenter", "Horizontal Center"}},
                             this);
    gradientStartColor_ = NamedColorBox("GradientStartColorCB", this);
    gradientEndColor_ = NamedColorBox("GradientEndColorCB", this);
    glassOrientation_ = KeyList("GlassOrientationCB",
                                {{"foVertical", "Vertical"},
                                 {"foHorizontal", "Horizontal"},
                                 {"foVerticalMirror", "Vertical Mirror"},
                                 {"foHorizontalMirror", "Horizontal Mirror"}},
                                this);
    glassColor_ = NamedColorBox("GlassColorCB", this);
    glassBlend_ = new QLineEdit(this);
    glassBlend_->setObjectName(QStringLiteral("GlassBlendE"));
    glassHatch_ = new QCheckBox(frxDesignerText(QStringLiteral("6113"), QStringLiteral("Show hatch")), this);
    glassHatch_->setObjectName(QStringLiteral("GlassHatchCB"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    // The order of the tabs is fixed by the code that uses their numbers: 0 is the brush, 1 the
    // gradient and 2 the glass. Fill, SetFill, SetIsSimpleFill, ReadBlend and done depend on it.
    tabs_->addTab(FormTab("BrushTS",
                          {{label("BrushStyleL", 6104, "Brush style:"), brushStyle_},
                           {label("BrushBackColorL", 6105, "Background color:"), brushBackColor_},
                           {label("BrushForeColorL", 6106, "Foreground color:"), brushForeColor_}},
                          nullptr),
                  frxDesignerText(QStringLiteral("6101"), QStringLiteral("Brush")));
    tabs_->addTab(FormTab("GradientTS",
                          {{label("GradientStyleL", 6107, "Gradient style:"), gradientStyle_},
                           {label("GradientStartColorL", 6108, "Start color:"), gradientStartColor_},
                           {label("GradientEndColorL", 6109, "End color:"), gradientEndColor_}},
                          nullptr),
                  frxDesignerText(QStringLiteral("6102"), QStringLiteral("Gradient")));
    tabs_->addTab(FormTab("GlassTS",
                          {{label("GlassOrientationL", 6110, "Orientation:"), glassOrientation_},
                           {label("GlassColorL", 6111, "Color:"), glassColor_},
                           {label("GlassBlendL", 6112, "Blend:"), glassBlend_}},
                          glassHatch_),
                  frxDesignerText(QStringLiteral("6103"), QStringLiteral("Glass")));

    sample_ = new FillSample([this] { return Fill(); }, this);
    sample_->setObjectName(QStringLiteral("PaintBox1"));
    sample_->setFixedHeight(60);

    // Each control writes its working fill at once.
    auto changed = [this](const std::function<void()>& write) {
        // Signals raised while LoadControls sets the controls are dropped here, so loading does
        // not write back into the fills it is reading from.
        if (loading_)
            return;
        write();
        sample_->update();
    };
    // The handlers hold a copy of the helper, because they run after the constructor has returned
    // and its local variables are gone.
    connect(brushStyle_, &QComboBox::currentIndexChanged, this,
            [this, changed](int i) { changed([this, i] { brush_.SetStyle(static_cast<platform::TBrushStyle>(i)); }); });
    connect(gradientStyle_, &QComboBox::currentIndexChanged, this, [this, changed](int i) {
        changed([this, i] { gradient_.SetGradientStyle(static_cast<TfrxGradientStyle>(i)); });
    });
    connect(glassOrientation_, &QComboBox::currentIndexChanged, this, [this, changed](int i) {
        changed([this, i] { glass_.SetOrientation(static_cast<TfrxGlassFillOrientation>(i)); });
    });
    connect(glassHatch_, &QCheckBox::toggled, this,
            [this, changed](bool on) { changed([this, on] { glass_.SetHatch(on); }); });
    // A blend that is not a number keeps the previous one; OK insists on a number.
    connect(glassBlend_, &QLineEdit::editingFinished, this, [this, changed] {
        // editingFinished comes on Enter or when the field loses the focus, so the sample follows
        // the blend then and not with each character.
        changed([this] {
            if (frxIsValidFloat(glassBlend_->text()))
                glass_.SetBlend(frxTextToFloat(glassBlend_->text()));
        });
    });
    const std::pair<TfrxColorComboBox*, std::function<void(platform::TColor)>> colors[] = {
        {brushBackColor_, [this](platform::TColor c) { brush_.SetBackColor(c); }},
        {brushForeColor_, [this](platform::TColor c) { brush_.SetForeColor(c); }},
        {gradientStartColor_, [this](platform::TColor c) { gradient_.SetStartColor(c); }},
        {gradientEndColor_, [this](platform::TColor c) { gradient_.SetEndColor(c); }},
        {glassColor_, [this](platform::TColor c) { glass_.SetColor(c); }},
    };
    // The callback stores copies of the helper and the setter because it outlives the table. The
    // inner lambda is run at once, so references are enough there.
    for (const auto& [box, write] : colors)
        box->OnColorChanged = [changed, write](TfrxColorComboBox* b) { changed([&] { write(b->Color()); }); };
    // Another tab means another result from Fill, so the sample has to be repainted even though no
    // fill has changed.
    connect(tabs_, &QTabWidget::currentChanged, sample_, qOverload<>(&QWidget::update));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(sample_);
    AddButtons(*this, *layout);
    // Shows the initial state of the three fills, so the dialog also works when SetFill is not
    // called.
    LoadControls();
}

TfrxFillEditorForm::~TfrxFillEditorForm() = default;

// Returns the working fill that belongs to the current tab. The pointer leads to a member of the
// dialog, so it must not be used after the dialog is gone, and the object behind it goes on
// changing while the user edits.
const TfrxCustomFill* TfrxFillEditorForm::Fill() const
{
    switch (tabs_->currentIndex()) {
    case 1: return &gradient_;
    case 2: return &glass_;
    default: return &brush_;
    }
}

void TfrxFillEditorForm::SetFill(const TfrxCustomFill* value)
{
    // The kind picks the working fill to load and also serves as the tab number below, so the
    // values of TfrxFillType must match the order of the tabs. The two fills of other kinds keep
    // what they held.
    const TfrxFillType kind = frxFillKindOf(value);
    if (kind == TfrxFillType::ftGradient)
        gradient_.Assign(value);
    else if (kind == TfrxFillType::ftGlass)
        glass_.Assign(value);
    else if (value != nullptr)
        brush_.Assign(value);
    tabs_->setCurrentIndex(static_cast<int>(kind));
    // Switching tabs loads nothing by itself, and no signal comes at all when the right tab is
    // already open, so the controls are filled explicitly.
    LoadControls();
}

void TfrxFillEditorForm::SetIsSimpleFill(bool value)
{
    // Leaves just the brush tab on view when the value is true. The other tabs are hidden and not
    // removed, so the tab numbers used elsewhere still hold.
    isSimpleFill_ = value;
    tabs_->setTabVisible(1, !value);
    tabs_->setTabVisible(2, !value);
}

void TfrxFillEditorForm::LoadControls()
{
    // Fills the controls of all three tabs, not just the visible one, so changing tabs later needs
    // no further loading.
    loading_ = true;
    brushStyle_->setCurrentIndex(static_cast<int>(brush_.Style()));
    brushBackColor_->SetColor(brush_.BackColor());
    brushForeColor_->SetColor(brush_.ForeColor());
    gradientStyle_->setCurrentIndex(static_cast<int>(gradient_.GradientStyle()));
    gradientStartColor_->SetColor(gradient_.StartColor());
    gradientEndColor_->SetColor(gradient_.EndColor());
    glassOrientation_->setCurrentIndex(static_cast<int>(glass_.Orientation()));
    glassColor_->SetColor(glass_.Color());
    glassBlend_->setText(platform::FloatToStr(glass_.Blend()));
    glassHatch_->setChecked(glass_.Hatch());
    loading_ = false;
    sample_->update();
}

bool TfrxFillEditorForm::ReadBlend(double& blend)
{
    try {
        blend = frxTextToFloat(glassBlend_->text());
        return true;
    } catch (const platform::EConvertError& e) {
        // The glass tab is brought to the front first, so the field that gets the focus is one the
        // user can see.
        tabs_->setCurrentIndex(2);
        glassBlend_->setFocus();
        glassBlend_->selectAll();
        frxDesignerPrompts().ErrorMessage(e.Message());
        return false;
    }
}

void TfrxFillEditorForm::done(int result)
{
    // The blend is checked only when the glass fill is the result. A bad number left behind on
    // that tab does not stop OK for a brush or a gradient.
    if (result == QDialog::Accepted && tabs_->currentIndex() == 2) {
        double blend = 0;
        if (!ReadBlend(blend))
            return;
        // Storing the checked number here covers text that editingFinished has not yet delivered.
        glass_.SetBlend(blend);
    }
    QDialog::done(result);
}

namespace {

// The index is the row in the category list and also the value of TfrxFormatKind. CategoryClicked
// appends 1 to 10 to a name to form the keys of the built-in formats, for example "fkNumber3".
const char* const kCategoryKeys[] = {"fkText", "fkNumber", "fkDateTime", "fkBoolean"};

} // namespace

TfrxFormatEditorForm::TfrxFormatEditorForm(QWidget* owner)
    : QDialog(owner), formats_(std::make_unique<TfrxFormatCollection>())
{
    setObjectName(QStringLiteral("FormatEditorForm"));
    setWindowTitle(frxDesignerText(QStringLiteral("4500"), QStringLiteral("Display Format")));
    // The controls sit in a widget of their own so that HostControls can move them in one step,
    // while OK and Cancel stay behind in the dialog.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("FormatControls"));

    categories_ = new QListWidget(content_);
    categories_->setObjectName(QStringLiteral("CategoryLB"));
    // These fallbacks are not Latin-1 text, so they go through fromUtf8, unlike the keys.
    const char* const categoryNames[] = {"文本 (未格式化)", "数字", "日期/时间", "布林"};
    for (int i = 0; i < 4; ++i)
        categories_->addItem(frxDesignerText(QLatin1String(kCategoryKeys[i]), QString::fromUtf8(categoryNames[i])));
    formatList_ = new QListWidget(content_);
    formatList_->setObjectName(QStringLiteral("FormatLB"));
    auto* group = new QGroupBox(content_);
    group->setObjectName(QStringLiteral("GroupBox1"));
    formatStrL_ =
        NamedLabel("FormatStrL", frxDesignerText(QStringLiteral("4503"), QStringLiteral("Format string:")), group);
    formatStr_ = new QLineEdit(group);
    formatStr_->setObjectName(QStringLiteral("FormatE"));
    separatorL_ =
        NamedLabel("SeparatorL", frxDesignerText(QStringLiteral("4504"), QStringLiteral("Decimal separator:")), group);
    separator_ = new QLineEdit(group);
    separator_->setObjectName(QStringLiteral("SeparatorE"));
    auto* groupGrid = new QGridLayout(group);
    groupGrid->addWidget(formatStrL_, 0, 0);
    groupGrid->addWidget(formatStr_, 0, 1);
    groupGrid->addWidget(separatorL_, 1, 0);
    groupGrid->addWidget(separator_, 1, 1);
    expressionL_ =
        NamedLabel("ExpressionL", frxDesignerText(QStringLiteral("4401"), QStringLiteral("Expression:")), content_);
    expressions_ = new QComboBox(content_);
    expressions_->setObjectName(QStringLiteral("ComboBox1"));

    auto* grid = new QGridLayout(content_);
    grid->addWidget(expressionL_, 0, 0, 1, 2);
    grid->addWidget(expressions_, 1, 0, 1, 2);
    grid->addWidget(NamedLabel("CategoryL", frxDesignerText(QStringLiteral("4501"), QStringLiteral("Category")),
                               content_),
                    2, 0);
    grid->addWidget(NamedLabel("FormatL", frxDesignerText(QStringLiteral("4502"), QStringLiteral("Format")), content_),
                    2, 1);
    grid->addWidget(categories_, 3, 0);
    grid->addWidget(formatList_, 3, 1);
    grid->addWidget(group, 4, 0, 1, 2);

    // itemClicked comes from the mouse and not from setCurrentRow, so ShowCurrent can select a row
    // without setting this off, and calls CategoryClicked itself.
    connect(categories_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { CategoryClicked(categories_->row(item)); });
    // Entries show their sample; a click takes the format after the first ";".
    connect(formatList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // An entry such as "1234.5;%g" gives "%g". Without a ";" indexOf returns -1, so mid starts
        // at 0 and the whole entry is taken. The result is cut at 255 characters.
        const QString entry = item->data(Qt::UserRole).toString();
        formatStr_->setText(entry.mid(entry.indexOf(u';') + 1).left(255));
    });
    // activated is raised only by the user's choice, so filling the box in Prepare does not store
    // or switch anything.
    connect(expressions_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= formats_->Count())
            return;
        // The expression being left must be stored first, because ShowCurrent overwrites the
        // controls with the values of the new one.
        StoreCurrent();
        current_ = formats_->Items(index);
        ShowCurrent();
    });

    layout_ = new QVBoxLayout(this);
    layout_->addWidget(content_);
    AddButtons(*this, *layout_);
}

TfrxFormatEditorForm::~TfrxFormatEditorForm() = default;

// Remembers the memo and its text; the formats are not read until Prepare. The memo is not owned
// and must live until the result has been written back. A memo set after the dialog was first
// shown needs a call of Reload, since showEvent prepares just once.
void TfrxFormatEditorForm::SetMemo(TfrxCustomMemoView* value)
{
    memo_ = value;
    memoText_ = value == nullptr ? QString() : value->Text();
}

// Pairs the memo's formats with the expressions in its text by order of appearance: format 0
// belongs to the first expression, and so on. Missing formats are added, surplus ones dropped, and
// a text without expressions leaves a single entry with the memo's display format. The memo must
// be set, which the callers check.
void TfrxFormatEditorForm::Prepare()
{
    prepared_ = true;
    formats_->Assign(memo_->Formats());
    expressions_->clear();
    // Both marks come in one string separated by a comma: "[,]" gives "[" and "]". Without a comma
    // the whole string is the opening mark and the closing one is empty.
    const QString delimiters = memo_->ExpressionDelimiters();
    const qsizetype comma = delimiters.indexOf(u',');
    const QString open = comma < 0 ? delimiters : delimiters.left(comma);
    const QString close = comma < 0 ? QString() : delimiters.mid(comma + 1);
    int found = 0;
    if (!open.isEmpty() && memoText_.contains(open)) {
        // The search cuts out what it finds, so it works on a copy of the text.
        QString s = memoText_;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = s.indexOf(open, from);
            if (at < 0)
                break;
            QString inner;
            int endPos = 0;
            // QString counts from 0 but the positions passed to and from frxExtractBracketedText
            // count from 1, hence the + 1 here and the - 1 further down.
            int startPos = static_cast<int>(at) + 1;
            frxExtractBracketedText(s, open, close, inner, endPos, startPos);
            // Equal positions are taken to mean that no complete expression starts here. The loop
            // must end then, or it would find the same opening mark again and again.
            if (startPos == endPos)
                break;
            // In "Sum [a] and [b]" the first mark is at 4, so startPos is 5 and endPos 7. Three
            // characters are removed from index 4, and the search goes on at 4, where the rest of
            // the text has moved up.
            s.remove(startPos - 1, endPos - startPos + 1);
            from = startPos - 1;
            if (formats_->Count() <= found)
                formats_->Add();
            expressions_->addItem(open + inner + close);
            ++found;
        }
    }
    // Deleting from the end keeps the remaining formats at the index of their expression.
    while (formats_->Count() > found)
        formats_->Delete(formats_->Count() - 1);
    expressions_->setEnabled(found > 0);
    expressionL_->setEnabled(found > 0);
    // The loop above has emptied the collection in this case, and Items(0) below needs an entry to
    // point to.
    if (found == 0)
        formats_->Add()->Assign(memo_->DisplayFormat());
    expressions_->setCurrentIndex(0);
    current_ = formats_->Items(0);
    ShowCurrent();
}

void TfrxFormatEditorForm::ShowCurrent()
{
    const int category = static_cast<int>(current_->Kind());
    // Selecting the row in code raises no itemClicked, so the format list is rebuilt by a direct
    // call. That has to happen before the search below, which looks through the new entries.
    categories_->setCurrentRow(category);
    CategoryClicked(category);
    // Looks for the entry whose part after the first ";" is the current format, going from the
    // end, so the last of several equal ones is selected. A format that is not in the list leaves
    // no row selected and is shown in the edit field alone.
    for (int i = formatList_->count() - 1; i >= 0; --i) {
        const QString entry = formatList_->item(i)->data(Qt::UserRole).toString();
        if (entry.mid(entry.indexOf(u';') + 1) == current_->FormatStr()) {
            formatList_->setCurrentRow(i);
            break;
        }
    }
    formatStr_->setText(current_->FormatStr());
    separator_->setText(current_->DecimalSeparator());
}

// Rebuilds the format list for a category row and enables what applies to it: the format string
// for 1 to 3, the decimal separator for numbers only, which is row 1.
void TfrxFormatEditorForm::CategoryClicked(int category)
{
    formatList_->clear();
    formatStr_->setEnabled(category > 0);
    formatStrL_->setEnabled(category > 0);
    separator_->setEnabled(category == 1);
    separatorL_->setEnabled(category == 1);
    // Plain text, row 0, has no formats to offer. The test also keeps the index into the key table
    // within its four entries when no row is selected and the value is -1.
    if (category < 1 || category > 3)
        return;
    for (int i = 1; i <= 10; ++i) {
        // The designer's text table holds the built-in entries as "sample;format";
        // a key it lacks comes back as itself.
        const QString key = QLatin1String(kCategoryKeys[category]) + QString::number(i);
        const QString entry = frxResources().Get(key);
        if (entry.isEmpty() || entry == key)
            continue;
        // The part before the ";" is shown as the sample, while the full entry is kept with the
        // item for the click handler and ShowCurrent. An entry without a ";" is shown whole, since
        // left(-1) returns the entire string.
        auto* item = new QListWidgetItem(entry.left(entry.indexOf(u';')), formatList_);
        item->setData(Qt::UserRole, entry);
    }
}

void TfrxFormatEditorForm::StoreCurrent()
{
    if (current_ == nullptr)
        return;
    // With no row selected currentRow is -1, which is treated as plain text.
    const int category = std::max(categories_->currentRow(), 0);
    current_->SetKind(static_cast<TfrxFormatKind>(category));
    current_->SetFormatStr(category == 0 ? QString() : formatStr_->text());
    // The separator is a single character, so further typed ones are dropped.
    current_->SetDecimalSeparator(separator_->text().left(1));
    // Plain text takes no separators, so both are cleared along with the format string.
    if (category == 0) {
        current_->SetDecimalSeparator(QString());
        current_->SetThousandSeparator(QString());
    }
}

void TfrxFormatEditorForm::WriteBack()
{
    // Formats are otherwise stored only when the user switches to another expression, so the one
    // on view must be stored before the copy.
    StoreCurrent();
    memo_->Formats()->Assign(formats_.get());
}

void TfrxFormatEditorForm::showEvent(QShowEvent* event)
{
    // Loading waits until the dialog is shown, and the flag keeps a second showing from replacing
    // the user's edits with the memo's values.
    if (!prepared_ && memo_ != nullptr)
        Prepare();
    QDialog::showEvent(event);
}

// Moves the controls into another window, which then shows them in place of this dialog. As
// showEvent may not run in that case, the memo is loaded here.
void TfrxFormatEditorForm::HostControls(QWidget* host)
{
    content_->setParent(host);
    if (host->layout() != nullptr)
        host->layout()->addWidget(content_);
    // setParent hides a widget, so it has to be shown again.
    content_->show();
    if (memo_ != nullptr)
        Prepare();
}

// Ends the hosting with the other window's result. The controls are taken back, above the buttons,
// so they do not go down with the host, and an accepted result is written to the memo as done()
// would do.
void TfrxFormatEditorForm::UnhostControls(int modalResult)
{
    setResult(modalResult);
    content_->setParent(this);
    layout_->insertWidget(0, content_);
    if (modalResult == QDialog::Accepted && memo_ != nullptr && prepared_)
        WriteBack();
}

void TfrxFormatEditorForm::Reload()
{
    // Loads the memo again whether or not that has happened before, so edits not yet written back
    // are lost.
    if (memo_ != nullptr)
        Prepare();
}

void TfrxFormatEditorForm::done(int result)
{
    // If Prepare has not run, the collection holds nothing from the memo, and writing it back
    // would wipe out the memo's formats.
    if (result == QDialog::Accepted && memo_ != nullptr && prepared_)
        WriteBack();
    QDialog::done(result);
}

void TfrxFormatEditorForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxFormatEditorForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The sample: "Sample" in a text object as the highlight would change it.
class HighlightSample : public QWidget {
public:
    HighlightSample(std::function<const TfrxHighlight*()> highlight, QWidget* parent)
        : QWidget(parent), highlight_(std::move(highlight))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        frxPaintThroughCanvas(*this, [this](platform::TCanvas& canvas) {
            // Nothing is selected in an empty list, and then the sample stays blank.
            const TfrxHighlight* highlight = highlight_();
            if (highlight == nullptr)
                return;
            // A temporary text object without an owner draws itself, so the sample uses the same
            // drawing code as a real one. Bounds of 2, 2 and four less in each direction leave a
            // margin of 2: a box of 120 by 40 gives an object of 116 by 36.
            TfrxMemoView sample(nullptr);
            sample.SetText(QStringLiteral("Sample"));
            sample.SetHAlign(TfrxHAlign::haCenter);
            sample.SetVAlign(TfrxVAlign::vaCenter);
            sample.ApplyHighlight(highlight);
            sample.SetBounds(2, 2, width() - 4, height() - 4);
            sample.Draw(&canvas, 1, 1, 0, 0);
        });
    }

private:
    std::function<const TfrxHighlight*()> highlight_;
};

QPushButton* NamedButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QToolButton* GlyphButton(const char* name, int glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(ButtonGlyph(glyph));
    return button;
}

} // namespace

TfrxHighlightEditorForm::TfrxHighlightEditorForm(QWidget* owner)
    : QDialog(owner), highlights_(std::make_unique<TfrxHighlightCollection>())
{
    setObjectName(QStringLiteral("HighlightEditorForm"));
    setWindowTitle(frxDesignerText(QStringLiteral("4600"), QStringLiteral("Highlight Editor")));

    auto* conditions = new QGroupBox(frxDesignerText(QStringLiteral("4601"), QStringLiteral("Conditions")), this);
    conditions->setObjectName(QStringLiteral("ConditionsGB"));
    conditionsGB_ = conditions;
    list_ = new QListWidget(conditions);
    list_->setObjectName(QStringLiteral("HighlightsLB"));
    QPushButton* addB = NamedButton("AddB", frxDesignerText(QStringLiteral("4602"), QStringLiteral("Add")), conditions);
    deleteB_ = NamedButton("DeleteB", frxDesignerText(QStringLiteral("4603"), QStringLiteral("Delete")), conditions);
    editB_ = NamedButton("EditB", frxDesignerText(QStringLiteral("4604"), QStringLiteral("Edit")), conditions);
    upB_ = GlyphButton("UpB", 100, conditions);
    downB_ = GlyphButton("DownB", 101, conditions);
    auto* conditionButtons = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{addB, deleteB_, editB_, upB_, downB_})
        conditionButtons->addWidget(w);
    conditionButtons->addStretch();
    auto* conditionsLayout = new QHBoxLayout(conditions);
    conditionsLayout->addWidget(list_);
    conditionsLayout->addLayout(conditionButtons);

    auto* style = new QGroupBox(frxDesignerText(QStringLiteral("4605"), QStringLiteral("Style")), this);
    style->setObjectName(QStringLiteral("StyleGB"));
    styleGB_ = style;
    // Makes one row of the style group: a check box that says whether the highlight changes this
    // part, and a button that opens the editor for it. The two members are passed by reference and
    // set here.
    auto applyRow = [style](const char* check, const char* button, int glyph, int key, const char* fallback,
                            QCheckBox*& checkBox, QToolButton*& toolButton) {
        checkBox = new QCheckBox(style);
        checkBox->setObjectName(QLatin1String(check));
        toolButton = GlyphButton(button, glyph, style);
        toolButton->setText(frxDesignerText(QString::number(key), QLatin1String(fallback)));
        toolButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };
    applyRow("FrameCB", "FrameB", 36, 4606, "Frame", frameCB_, frameB_);
    applyRow("FillCB", "FillB", 38, 4607, "Fill", fillCB_, fillB_);
    applyRow("FontCB", "FontB", 59, 4608, "Font", fontCB_, fontB_);
    visibleCB_ = new QCheckBox(frxDesignerText(QStringLiteral("4609"), QStringLiteral("Visible")), style);
    visibleCB_->setObjectName(QStringLiteral("VisibleCB"));
    sample_ = new HighlightSample([this] { return Selected(); }, style);
    sample_->setObjectName(QStringLiteral("PaintBox1"));
    sample_->setFixedSize(120, 40);
    auto* styleGrid = new QGridLayout(style);
    styleGrid->addWidget(frameCB_, 0, 0);
    styleGrid->addWidget(frameB_, 0, 1);
    styleGrid->addWidget(fillCB_, 1, 0);
    styleGrid->addWidget(fillB_, 1, 1);
    styleGrid->addWidget(fontCB_, 2, 0);
    styleGrid->addWidget(fontB_, 2, 1);
    styleGrid->addWidget(visibleCB_, 3, 0, 1, 2);
    styleGrid->addWidget(sample_, 0, 2, 4, 1);

    // This also comes when code changes the row, but not when the row number stays the same, so
    // Add, Delete and Move call UpdateControls themselves as well.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    connect(addB, &QPushButton::clicked, this, [this] { Add(); });
    connect(deleteB_, &QPushButton::clicked, this, [this] { Delete(); });
    connect(editB_, &QPushButton::clicked, this, [this] { Edit(); });
    connect(upB_, &QToolButton::clicked, this, [this] { Move(-1); });
    connect(downB_, &QToolButton::clicked, this, [this] { Move(1); });
    // Ties each check box to the property it sets, so one handler serves the four of them.
    const std::pair<QCheckBox*, void (TfrxHighlight::*)(bool)> flags[] = {
        {frameCB_, &TfrxHighlight::SetApplyFrame},
        {fillCB_, &TfrxHighlight::SetApplyFill},
        {fontCB_, &TfrxHighlight::SetApplyFont},
        {visibleCB_, &TfrxHighlight::SetVisible},
    };
    for (const auto& [box, setter] : flags) {
        const auto setFlag = setter;
        // clicked is not raised by setChecked, so UpdateControls can show the flags of another
        // entry without writing them. The call of UpdateControls below is what enables or greys
        // the button beside the box.
        connect(box, &QCheckBox::clicked, this, [this, setFlag](bool on) {
            if (TfrxHighlight* h = Selected()) {
                (h->*setFlag)(on);
                UpdateControls();
            }
        });
    }
    connect(frameB_, &QToolButton::clicked, this, [this] {
        TfrxHighlight* h = Selected();
        TfrxFrameEditorForm dialog;
        // The frame dialog edits its own copy, so the highlight's frame changes only when OK is
        // pressed.
        dialog.SetFrame(h->Frame());
        if (dialog.exec() == QDialog::Accepted)
            h->Frame()->Assign(dialog.Frame());
        sample_->update();
    });
    connect(fillB_, &QToolButton::clicked, this, [this] {
        TfrxHighlight* h = Selected();
        TfrxFillEditorForm dialog;
        dialog.SetFill(h->Fill());
        if (dialog.exec() == QDialog::Accepted)
            h->SetFill(dialog.Fill());
        sample_->update();
    });
    connect(fontB_, &QToolButton::clicked, this, [this] {
        TfrxHighlight* h = Selected();
        platform::TFontDialog dialog(nullptr);
        dialog.SetFont(h->Font());
        // The option is a bit number, so it is shifted into a mask and added to the options
        // already set.
        dialog.SetOptions(dialog.Options() | (1u << platform::fdForceFontExist));
        if (dialog.Execute())
            h->SetFont(dialog.Font());
        sample_->update();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditionsGB_);
    layout->addWidget(styleGB_);
    AddButtons(*this, *layout);
}

TfrxHighlightEditorForm::~TfrxHighlightEditorForm()
{
    // After HostControls the groups belong to another window and UnhostControls does not fetch
    // them back, so they are deleted by hand. Their handlers and the sample refer to this dialog
    // and must not outlive it. If the host has already destroyed a group, data() gives null and
    // delete does nothing.
    delete conditionsGB_.data();
    delete styleGB_.data();
}

// Asks for a condition, first through the callback if one is set, else through the designer of the
// memo's report. An empty answer means that nobody could be asked or nothing was entered, and Add
// and Edit then change nothing.
QString TfrxHighlightEditorForm::AskExpression(const QString& text) const
{
    if (InsertExpression)
        return InsertExpression(text);
    auto* report = memo_ == nullptr ? nullptr : dynamic_cast<TfrxReport*>(memo_->Report());
    if (report == nullptr || report->Designer() == nullptr)
        return {};
    return report->Designer()->InsertExpression(text);
}

TfrxHighlight* TfrxHighlightEditorForm::Selected() const
{
    // Row i of the list stands for entry i of the collection, so a method that changes one must
    // change the other in the same way. Null is returned when no row is selected or the row lies
    // past the end.
    const int row = list_->currentRow();
    return row < 0 || row >= highlights_->Count() ? nullptr : highlights_->Items(row);
}

void TfrxHighlightEditorForm::Prepare()
{
    prepared_ = true;
    highlights_->Assign(memo_->Highlights());
    // The default entry every text object keeps is not shown.
    if (highlights_->Count() == 1 && highlights_->Items(0)->Condition().isEmpty())
        highlights_->Clear();
    list_->clear();
    for (int i = 0; i < highlights_->Count(); ++i)
        list_->addItem(highlights_->Items(i)->Condition());
    // Selects the first entry, or none with -1. For an empty list this may raise no signal, so the
    // controls are updated explicitly below.
    list_->setCurrentRow(highlights_->Count() > 0 ? 0 : -1);
    UpdateControls();
}

// Shows the selected entry and enables what can be used with it. With three entries, row 0 can
// only move down and row 2 only up. Without a selection the boxes are cleared and greyed.
void TfrxHighlightEditorForm::UpdateControls()
{
    const TfrxHighlight* h = Selected();
    const int row = list_->currentRow();
    for (QWidget* w : std::initializer_list<QWidget*>{deleteB_, editB_, frameCB_, fillCB_, fontCB_, visibleCB_})
        w->setEnabled(h != nullptr);
    upB_->setEnabled(h != nullptr && row > 0);
    downB_->setEnabled(h != nullptr && row < list_->count() - 1);
    frameCB_->setChecked(h != nullptr && h->ApplyFrame());
    fillCB_->setChecked(h != nullptr && h->ApplyFill());
    fontCB_->setChecked(h != nullptr && h->ApplyFont());
    visibleCB_->setChecked(h != nullptr && h->Visible());
    frameB_->setEnabled(h != nullptr && h->ApplyFrame());
    fillB_->setEnabled(h != nullptr && h->ApplyFill());
    fontB_->setEnabled(h != nullptr && h->ApplyFont());
    sample_->update();
}

void TfrxHighlightEditorForm::Add()
{
    const QString condition = AskExpression(QStringLiteral("Value = 0"));
    if (condition.isEmpty())
        return;
    // The entry is added before the list row, so the signal raised by selecting the row already
    // finds its highlight.
    highlights_->Add()->SetCondition(condition);
    list_->addItem(condition);
    list_->setCurrentRow(list_->count() - 1);
    UpdateControls();
}

void TfrxHighlightEditorForm::Delete()
{
    const int row = list_->currentRow();
    if (Selected() == nullptr)
        return;
    // The entry goes first, so signals raised by takeItem see the shorter collection, and Selected
    // returns null for a row past its end.
    highlights_->Delete(row);
    delete list_->takeItem(row);
    // The entry that moved up into the gap is selected, or else the new last one. Deleting row 2
    // of three selects min(2, 1) = 1, and deleting the only entry gives -1, no selection.
    list_->setCurrentRow(std::min(row, list_->count() - 1));
    UpdateControls();
}

void TfrxHighlightEditorForm::Edit()
{
    TfrxHighlight* h = Selected();
    if (h == nullptr)
        return;
    const QString condition = AskExpression(h->Condition());
    if (condition.isEmpty())
        return;
    h->SetCondition(condition);
    // The list shows the condition as text, so it is changed together with the entry.
    list_->currentItem()->setText(condition);
}

// Swaps the contents of two entries and moves the list row to match. The step must be -1 or 1,
// because a swap and a move agree only for neighbours: taking a from 0 to 2 in a, b, c gives c, b,
// a by swapping but b, c, a by moving.
void TfrxHighlightEditorForm::Move(int by)
{
    const int row = list_->currentRow();
    const int to = row + by;
    if (Selected() == nullptr || to < 0 || to >= highlights_->Count())
        return;
    TfrxHighlight held;
    held.Assign(highlights_->Items(row));
    highlights_->Items(row)->Assign(highlights_->Items(to));
    highlights_->Items(to)->Assign(&held);
    // The row is taken out before it is put back, so the target counts in the shortened list. For
    // a, b with row 0 and target 1, b is left and a goes in at 1, behind it.
    list_->insertItem(to, list_->takeItem(row));
    list_->setCurrentRow(to);
    UpdateControls();
}

void TfrxHighlightEditorForm::WriteBack()
{
    // Gives an emptied collection one fresh entry, the counterpart of the default entry that
    // Prepare leaves out of the list.
    if (highlights_->Count() == 0)
        highlights_->Add();
    memo_->Highlights()->Assign(highlights_.get());
}

void TfrxHighlightEditorForm::showEvent(QShowEvent* event)
{
    if (!prepared_ && memo_ != nullptr)
        Prepare();
    QDialog::showEvent(event);
}

// Moves both groups into another window and loads the memo, since showEvent may not run for this
// dialog. OK and Cancel stay behind.
void TfrxHighlightEditorForm::HostControls(QWidget* host)
{
    for (QWidget* group : {conditionsGB_, styleGB_}) {
        group->setParent(host);
        if (host->layout() != nullptr)
            host->layout()->addWidget(group);
        group->show();
    }
    if (memo_ != nullptr)
        Prepare();
}

// Takes over the host's result and writes to the memo if it was accepted. The groups stay where
// they are, which does no harm to the writing: the edits are already in the collection and nothing
// has to be read from the controls.
void TfrxHighlightEditorForm::UnhostControls(int modalResult)
{
    setResult(modalResult);
    if (modalResult == QDialog::Accepted && memo_ != nullptr && prepared_)
        WriteBack();
}

void TfrxHighlightEditorForm::done(int result)
{
    // Before Prepare the collection is empty, and writing it back would replace the memo's
    // highlights with a single default entry.
    if (result == QDialog::Accepted && memo_ != nullptr && prepared_)
        WriteBack();
    QDialog::done(result);
}

void TfrxHighlightEditorForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxHighlightEditorForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vizadivive
