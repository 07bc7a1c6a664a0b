/*
 * Lets the designer edit barcode objects: a dialog with live preview and menu switches for linear
 * codes, and a plain text-lines dialog for 2D codes. The linear dialog is loaded by SetBarcode,
 * keeps the pending values in its controls, and writes them to the object only when done is called
 * with acceptance. ReadCode is the shared source for both the caption under the code box and the
 * preview, so the two agree on what the code evaluates to. The start-up function registers the
 * editors with the designer's registries.
 */
#include "vizadivive/object_editors/barcode_editors.h"

#include "platform/graphics/canvas.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/dialogs/text_dialogs.h"
#include "vizadivive/designer/inspector/report_property_editors.h"
#include "vizadivive/engine/shared_controls.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/objects/barcode_2d.h"
#include "vizadivive/objects/barcode_view.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vizadivive {

namespace {

// Degrees by radio button index: rotations_[i] stands for kRotations[i] when loading, saving and
// painting.
constexpr int kRotations[4] = {0, 90, 180, 270};

// The preview: a sunken box that the dialog paints.
class TExampleBox : public QFrame {
public:
    TExampleBox(QWidget* parent, std::function<void(QWidget&)> paint) : QFrame(parent), paint_(std::move(paint))
    {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        // Runs after the frame is drawn, so the callback must stay inside the border or it paints
        // over it.
        paint_(*this);
    }

private:
    std::function<void(QWidget&)> paint_;
};

QCheckBox* NamedCheck(const char* name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A code box that holds one quoted text, in either quote of the script
// languages, with the quote doubled inside.
bool IsQuotedText(const QString& typed)
{
    // 'it''s' and '' match. 'a' + 'b' does not, because the quote after a is neither doubled nor
    // the last character, so it counts as an expression. Static, so the pattern is built once.
    static const QRegularExpression quoted(QStringLiteral("^(?:'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\")$"));
    return quoted.match(typed).hasMatch();
}

} // namespace

// --- the dialog -------------------------------------------------------------------------

TfrxBarcodeEditorForm::TfrxBarcodeEditorForm(QWidget* owner)
    : TfrxEditorDialog(owner, "TfrxBarcodeEditorForm", frxKeyText(3500, "条码编辑器"))
{
    codeE_ = new TfrxComboEdit(this);
    codeE_->setObjectName(QStringLiteral("CodeE"));
    codeE_->OnButtonClick = [this](QObject*) {
        const QString answer = AskExpression(codeE_->text());
        // An empty answer leaves the typed code as it was.
        if (!answer.isEmpty())
            codeE_->setText(answer);
    };
    codeKindL_ = new QLabel(this);
    codeKindL_->setObjectName(QStringLiteral("CodeKindL"));
    codeKindL_->setWordWrap(true);
    typeCB_ = new QComboBox(this);
    typeCB_->setObjectName(QStringLiteral("TypeCB"));
    // Items are added in the order of the type values, so a combo index converts directly to a
    // TfrxBarcodeType and back. Sorting or filtering the list would break SetBarcode, done and
    // PaintExample.
    for (int i = 0; i < frxBarcodeTypeCount; ++i)
        typeCB_->addItem(frxResources().Get(frxBarcodeTypeName(TfrxBarcodeType(i))));

    QGroupBox* options = new QGroupBox(frxKeyText(3504, "选项"), this);
    options->setObjectName(QStringLiteral("OptionsGB"));
    calcCheckSumCB_ = NamedCheck("CalcCheckSumCB", frxKeyText(3506, "计算检查码 "), options);
    viewTextCB_ = NamedCheck("ViewTextCB", frxKeyText(3507, "文本"), options);
    zoomE_ = new QLineEdit(options);
    zoomE_->setObjectName(QStringLiteral("ZoomE"));
    auto* upDown = new QSpinBox(options);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    // The spin box only writes whole numbers into ZoomE; a fraction such as 1.5 is typed into the
    // field, which is what done reads.
    upDown->setRange(0, 1000);
    upDown->setSingleStep(1);
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    upDown->setFixedWidth(18);
    connect(upDown, &QSpinBox::valueChanged, this, [this](int value) { zoomE_->setText(QString::number(value)); });
    auto* optionsGrid = new QGridLayout(options);
    optionsGrid->addWidget(calcCheckSumCB_, 0, 0, 1, 3);
    optionsGrid->addWidget(viewTextCB_, 1, 0, 1, 3);
    optionsGrid->addWidget(frxNamedLabel("ZoomL", frxKeyText(3503, "比率:"), options), 2, 0);
    optionsGrid->addWidget(zoomE_, 2, 1);
    optionsGrid->addWidget(upDown, 2, 2);

    QGroupBox* rotation = new QGroupBox(frxKeyText(3505, "旋转"), this);
    rotation->setObjectName(QStringLiteral("RotationGB"));
    auto* rotationGrid = new QGridLayout(rotation);
    const char* const names[4] = {"Rotation0RB", "Rotation90RB", "Rotation180RB", "Rotation270RB"};
    const char* const captions[4] = {"0度", "90度", "180度", "270度"};
    for (int i = 0; i < 4; ++i) {
        // Captions use the consecutive resource ids 3508 to 3511. The buttons fill a 2 x 2 grid by
        // rows: i = 2, for 180 degrees, lands in row 1, column 0.
        rotations_[i] = new QRadioButton(frxKeyText(3508 + i, captions[i]), rotation);
        rotations_[i]->setObjectName(QLatin1String(names[i]));
        rotationGrid->addWidget(rotations_[i], i / 2, i % 2);
    }

    examplePB_ = new TExampleBox(this, [this](QWidget& box) { PaintExample(box); });
    examplePB_->setObjectName(QStringLiteral("ExamplePB"));

    auto* left = new QVBoxLayout;
    left->addWidget(frxNamedLabel("CodeL", frxKeyText(3501, "码"), this));
    left->addWidget(codeE_);
    left->addWidget(codeKindL_);
    left->addWidget(frxNamedLabel("TypeL", frxKeyText(3502, "条码类型"), this));
    left->addWidget(typeCB_);
    left->addWidget(options);
    left->addWidget(rotation);
    AddButtons(*left);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(examplePB_, 1);
    // The design size, grown where this platform's fonts and styles need more
    // room for the groups' boxes and buttons.
    setFixedSize(QSize(539, 255).expandedTo(layout->totalMinimumSize()));
    if (QGuiApplication::isRightToLeft())
        setLayoutDirection(Qt::RightToLeft);

    // Connected once all the controls exist, as the handlers touch the preview and the kind label.
    // The zoom field is not connected because the preview does not use it.
    const auto repaint = [this] { examplePB_->update(); };
    connect(typeCB_, &QComboBox::currentIndexChanged, this, repaint);
    connect(codeE_, &QLineEdit::textChanged, this, [this] {
        ShowCodeKind();
        examplePB_->update();
    });
    connect(calcCheckSumCB_, &QCheckBox::toggled, this, repaint);
    connect(viewTextCB_, &QCheckBox::toggled, this, repaint);
    for (QRadioButton* button : rotations_)
        connect(button, &QRadioButton::toggled, this, repaint);
}

// Loads the object into the controls. The pointer is stored first because setting the code text
// fires textChanged, whose handler reads barcode_ through ReadCode. The object must outlive the
// dialog's use of it.
void TfrxBarcodeEditorForm::SetBarcode(TfrxBarCodeView* view)
{
    barcode_ = view;
    codeE_->setText(view->Expression());
    typeCB_->setCurrentIndex(int(view->BarType()));
    calcCheckSumCB_->setChecked(view->CalcCheckSum());
    viewTextCB_->setChecked(view->ShowText());
    zoomE_->setText(platform::FloatToStr(view->Zoom()));
    // An angle outside the four choices, such as 45, selects the 0 degree button, and accepting
    // the dialog then stores 0.
    int checked = 0;
    for (int i = 1; i < 4; ++i)
        if (view->Rotation() == kRotations[i])
            checked = i;
    rotations_[checked]->setChecked(true);
    // Needed even though textChanged also calls it: an empty expression set into an empty field
    // changes nothing and emits no signal.
    ShowCodeKind();
    examplePB_->update();
}

// Works out what the code box yields at this moment. Either code holds the value and literal tells
// whether it is fixed text, or error holds the message of a failed calculation and code stays
// empty. It runs on each text change and again on each repaint, so the expression is evaluated
// often.
TfrxBarcodeEditorForm::TCodeReading TfrxBarcodeEditorForm::ReadCode() const
{
    TCodeReading reading;
    const QString typed = codeE_->text().trimmed();
    // Without an expression the build keeps the object's own text.
    if (typed.isEmpty()) {
        reading.literal = true;
        reading.code = barcode_ != nullptr ? barcode_->Text() : QStringLiteral("12345678");
        return reading;
    }
    reading.literal = IsQuotedText(typed);
    auto* report = barcode_ != nullptr ? dynamic_cast<TfrxReport*>(barcode_->Report()) : nullptr;
    // With no report there is nothing to evaluate with. Quoted text loses its outer quotes, so
    // '4006' gives 4006, and an expression is represented by sample digits.
    if (report == nullptr) {
        reading.code = reading.literal ? typed.mid(1, typed.size() - 2) : QStringLiteral("12345678");
        return reading;
    }
    // With a report, quoted text is calculated as well. The exception is caught here because
    // callers include a signal handler and a paint handler.
    try {
        reading.code = platform::VarToStr(report->Calc(codeE_->text(), true));
    } catch (const platform::Exception& e) {
        reading.error = e.Message();
    }
    return reading;
}

// Shows the calculation error if there is one, otherwise the value in a wording that tells fixed
// text from an expression.
void TfrxBarcodeEditorForm::ShowCodeKind()
{
    const TCodeReading reading = ReadCode();
    QString text;
    if (!reading.error.isEmpty())
        text = reading.error;
    else
        text = platform::Format(frxResources().Get(reading.literal ? QStringLiteral("bcCodeLiteral")
                                                                   : QStringLiteral("bcCodeExpression")),
                                {platform::FormatArg(reading.code)});
    codeKindL_->setText(text);
    // The empty style sheet removes the red left by an earlier error once the code can be
    // calculated again.
    codeKindL_->setStyleSheet(reading.error.isEmpty() ? QString() : QStringLiteral("color: red"));
}

// Every way of closing the dialog comes through here, and the object is changed only on
// acceptance. Cancelling goes straight to the base class.
void TfrxBarcodeEditorForm::done(int result)
{
    if (result == QDialog::Accepted && barcode_ != nullptr) {
        double zoom = 0;
        // An unreadable zoom returns without calling the base, so the dialog stays open. The check
        // precedes the first setter, so the object is never left half updated.
        if (!frxReadFloat(*zoomE_, zoom))
            return;
        barcode_->SetExpression(codeE_->text());
        // A combo box without a selection reports index -1, which is raised to the first type.
        barcode_->SetBarType(TfrxBarcodeType(std::max(0, typeCB_->currentIndex())));
        barcode_->SetCalcCheckSum(calcCheckSumCB_->isChecked());
        barcode_->SetShowText(viewTextCB_->isChecked());
        barcode_->SetZoom(zoom);
        int rotation = 0;
        for (int i = 0; i < 4; ++i)
            if (rotations_[i]->isChecked())
                rotation = kRotations[i];
        barcode_->SetRotation(rotation);
    }
    TfrxEditorDialog::done(result);
}

// Draws from the controls' current state with a temporary engine, so the edited object stays
// unchanged while the user tries out settings.
void TfrxBarcodeEditorForm::PaintExample(QWidget& box)
{
    QPainter painter(&box);
    platform::TCanvas canvas;
    canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
    canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(platform::clWhite);
    // Inset by one pixel on each side to spare the frame drawn just before.
    canvas.FillRect({1, 1, box.width() - 1, box.height() - 1});
    TfrxBarcode engine(nullptr);
    engine.SetTyp(TfrxBarcodeType(std::max(0, typeCB_->currentIndex())));
    const TCodeReading reading = ReadCode();
    int angle = 0;
    for (int i = 0; i < 4; ++i)
        if (rotations_[i]->isChecked())
            angle = kRotations[i];
    engine.SetAngle(angle);
    engine.SetChecksum(calcCheckSumCB_->isChecked());
    // Leaves 40 pixels free at the left and right: a box 300 wide gives an area from x = 40 to x =
    // 260.
    const platform::TRect area{40, 20, box.width() - 40, 200};
    // The sample shows the code as the build will: the expression's fault,
    // or the symbology's refusal of its value, in its place. A paint
    // handler must not raise.
    try {
        // Thrown only to reach the handler below, so a failed calculation and a refused value are
        // drawn the same way.
        if (!reading.error.isEmpty())
            throw platform::Exception(reading.error);
        // The engine takes bytes, so the text is first converted to the system's ANSI code page.
        engine.SetText(frxBarcodeBytes(reading.code, platform::CP_ACP));
        engine.DrawBarcode(canvas, area, viewTextCB_->isChecked());
    } catch (const platform::Exception& e) {
        frxDrawBarcodeError(canvas, area, 1, e.Message());
    }
    // Reached after success and after a caught error alike, detaching the canvas from the painter
    // before both go out of scope.
    canvas.ReleaseDevice();
}

// --- the component editor ---------------------------------------------------------------

bool TfrxBarcodeEditor::Edit()
{
    auto* view = dynamic_cast<TfrxBarCodeView*>(Component);
    if (view == nullptr)
        return false;
    // The designer becomes the owner if it is also a widget; with none, the cast gives null and
    // the dialog has no owner.
    TfrxBarcodeEditorForm dialog(dynamic_cast<QWidget*>(Designer));
    if (Designer != nullptr)
        dialog.SetDesigner(Designer);
    dialog.SetBarcode(view);
    // On acceptance done has already written the values, so only the outcome is left to report.
    return dialog.exec() == QDialog::Accepted;
}

// Edits the text as separate lines and returns true only if the stored text was replaced;
// cancelling or accepting the same text returns false.
bool TfrxBarcode2DEditor::Edit()
{
    auto* view = dynamic_cast<TfrxBarcode2DView*>(Component);
    if (view == nullptr)
        return false;
    TfrxStringsEditorForm dialog(dynamic_cast<QWidget*>(Designer));
    dialog.setWindowTitle(view->GetDescription());
    platform::TStringList lines;
    lines.SetText(view->Text());
    QStringList shown;
    for (int i = 0; i < lines.Count(); ++i)
        shown << lines.Strings(i);
    dialog.SetLines(shown);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Lines are joined with CR LF and no trailing break: A and B become A, CR LF, B.
    const QString text = dialog.Lines().join(QStringLiteral("\r\n"));
    if (text == view->Text())
        return false;
    view->SetText(text);
    return true;
}

// Tags 1 and 2 must match those tested in Execute. The check marks show the state of the edited
// component alone, and the base class's items follow.
void TfrxBarcodeEditor::GetMenuItems()
{
    auto* view = static_cast<TfrxBarCodeView*>(Component);
    frxAddMenuItem(Menu, frxDesignerText(QStringLiteral("bcCalcChecksum"), QStringLiteral("计算检查码")), 1,
                   view->CalcCheckSum());
    frxAddMenuItem(Menu, frxDesignerText(QStringLiteral("bcShowText"), QStringLiteral("显示文本")), 2, view->ShowText());
    TfrxViewEditor::GetMenuItems();
}

// Lets the base class handle the tag first, then applies the switch to every selected linear
// barcode, not just the one whose menu was opened.
bool TfrxBarcodeEditor::Execute(int tag, bool checked)
{
    bool result = TfrxViewEditor::Execute(tag, checked);
    for (TfrxBarCodeView* view : frxSelectedOfKind<TfrxBarCodeView>(Designer)) {
        if (tag == 1)
            view->SetCalcCheckSum(checked);
        else if (tag == 2)
            view->SetShowText(checked);
        result = true;
    }
    return result;
}

// --- start-up ---------------------------------------------------------------------------

void frxBarcodeEditorsStartup()
{
    // Registration ties each editor to its view class, which is what entitles GetMenuItems to cast
    // Component without a check.
    frxComponentEditors().Register(TfrxBarCodeView::StaticClassInfo(), &frxMakeComponentEditor<TfrxBarcodeEditor>);
    frxComponentEditors().Register(TfrxBarcode2DView::StaticClassInfo(),
                                   &frxMakeComponentEditor<TfrxBarcode2DEditor>);
    frxHideProperties(TfrxBarcode2DView::StaticClassInfo(), QStringLiteral("StretchMode"));
    // Bound to the type of the 2D settings object, so the inspector uses this editor for
    // properties of that type.
    frxPropertyEditors().Register(&TfrxBarcode2DProperties::StaticClassInfo().TypeInfo(), nullptr, QString(),
                                  &frxMakePropertyEditor<TfrxBarcode2DPropertiesProperty>);
}

} // namespace vizadivive
