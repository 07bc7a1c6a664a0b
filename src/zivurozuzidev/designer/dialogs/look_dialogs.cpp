/*
 * Builds two modal property dialogs and the colour button they draw on. Both ShowEditor methods
 * take the same path: load the widgets from the object given, run the dialog, and on acceptance
 * write the widget values to the objects SelectedOf returns. Nothing is written to an object
 * before acceptance, so a cancelled dialog leaves them as they were. The object given supplies the
 * starting values, and every target then receives the full set, including settings the user did
 * not touch. The widgets are the only store between loading and writing.
 */
#include "zivurozuzidev/designer/dialogs/look_dialogs.h"

#include "platform/graphics/font.h"
#include "platform/graphics/pen_brush.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/designer/dialogs/dialog_parts.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

// The selected objects of the designer's page that are of class T and may
// be changed; the shown object alone when no designer is open.
template <class T>
std::vector<T*> SelectedOf(TRMView* shown)
{
    // With a designer open, the shown object gets no special place: it is returned only if it is
    // selected and may be changed, so the result can be empty. Without a designer the
    // ModifyForbidden test is not made. A null shown object fails the cast and yields an empty
    // list.
    std::vector<T*> found;
    if (TRMKelvoraer* designer = RMCurrentDesigner()) {
        for (TRMView* object : designer->PageObjects())
            if (auto* view = dynamic_cast<T*>(object);
                view != nullptr && object->Selected && !object->ModifyForbidden())
                found.push_back(view);
    } else if (auto* view = dynamic_cast<T*>(shown)) {
        found.push_back(view);
    }
    return found;
}

// Four lines of the pen style across a white entry.
QIcon PenStyleIcon(int style)
{
    QPixmap pixmap(80, 14);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // Indexed by the combo box row, so style must be 0 to 6. Row 5 has no pen and leaves the entry
    // blank; row 6 is drawn solid like row 0.
    static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    painter.setPen(QPen(Qt::black, 1, styles[style]));
    // Centres the four rows: (14 - 4) / 2 = 5, so they lie at y 5 to 8.
    const int top = (pixmap.height() - 4) / 2;
    for (int i = 0; i < 4; ++i)
        painter.drawLine(3, top + i, pixmap.width() - 3, top + i);
    return QIcon(pixmap);
}

// The angled line of kind 1 to 6 as the object draws it.
QIcon AngledLineIcon(int kind)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(1, 1, 17, 17);
    // Kinds 1 to 3 start in the top left corner, 4 to 6 mirror them from the top right. The value
    // 9 is about the middle of a side, so kind 2 runs to the middle of the right and bottom sides.
    // Kind 6 is drawn by the default branch.
    switch (kind) {
    case 1:
        painter.drawLine(1, 1, 18, 18);
        break;
    case 2:
        painter.drawLine(1, 1, 18, 9);
        painter.drawLine(1, 1, 9, 18);
        break;
    case 3:
        painter.drawLine(1, 1, 18, 9);
        painter.drawLine(1, 1, 18, 18);
        painter.drawLine(1, 1, 9, 18);
        break;
    case 4:
        painter.drawLine(18, 1, 1, 18);
        break;
    case 5:
        painter.drawLine(18, 1, 1, 9);
        painter.drawLine(18, 1, 9, 18);
        break;
    default:
        painter.drawLine(18, 1, 1, 9);
        painter.drawLine(18, 1, 1, 18);
        painter.drawLine(18, 1, 9, 18);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

TRMColorButton::TRMColorButton(QWidget* parent) : QPushButton(parent)
{
    // Goes through the setter so that the swatch icon exists from the start; the member's initial
    // value alone would leave the button blank.
    SetCurrentColor(platform::clBlack);
    connect(this, &QPushButton::clicked, this, [this] {
        platform::TColorDialog dialog(nullptr);
        dialog.SetColor(color_);
        // A cancelled colour dialog keeps both the colour and the swatch.
        if (dialog.Execute())
            SetCurrentColor(dialog.Color());
    });
}

void TRMColorButton::SetCurrentColor(platform::TColor value)
{
    // Colour and icon change together here, which keeps CurrentColor equal to what the button
    // shows.
    color_ = value;
    QPixmap swatch(32, 12);
    swatch.fill(platform::ColorToQColor(value));
    setIcon(QIcon(swatch));
}

// --- highlight -----------------------------------------------------------------

TRMHilightForm::TRMHilightForm(QWidget* parent) : QDialog(parent), TRMObjEditorForm(nullptr)
{
    setObjectName(QStringLiteral("RMHilightForm"));
    setWindowTitle(QStringLiteral("条件高亮度"));
    auto* column = new QVBoxLayout(this);
    auto* condition = RMNamed(new QGroupBox(QStringLiteral("条件(&C)"), this), QStringLiteral("GroupBox1"));
    auto* conditionRow = new QHBoxLayout(condition);
    Edit1 = RMNamed(new QLineEdit(condition), QStringLiteral("Edit1"));
    btnExpr = RMNamed(new QToolButton(condition), QStringLiteral("btnExpr"));
    btnExpr->setText(QStringLiteral("..."));
    btnExpr->setToolTip(QStringLiteral("插入表达式"));
    conditionRow->addWidget(Edit1, 1);
    conditionRow->addWidget(btnExpr);
    auto* font = RMNamed(new QGroupBox(QStringLiteral("字体"), this), QStringLiteral("GroupBox2"));
    auto* fontGrid = new QGridLayout(font);
    chkFontBold = RMNamed(new QCheckBox(QStringLiteral("粗体(&B)"), font), QStringLiteral("chkFontBold"));
    chkFontItalic = RMNamed(new QCheckBox(QStringLiteral("斜体(&I)"), font), QStringLiteral("chkFontItalic"));
    chkFontUnderline = RMNamed(new QCheckBox(QStringLiteral("下划线(&U)"), font), QStringLiteral("chkFontUnderline"));
    FBtnFontColor = RMNamed(new TRMColorButton(font), QStringLiteral("FBtnFontColor"));
    FBtnFontColor->setMinimumSize(110, 25);
    fontGrid->addWidget(chkFontBold, 0, 0);
    fontGrid->addWidget(chkFontItalic, 1, 0);
    fontGrid->addWidget(chkFontUnderline, 2, 0);
    fontGrid->addWidget(FBtnFontColor, 1, 1);
    auto* back = RMNamed(new QGroupBox(QStringLiteral("背景色"), this), QStringLiteral("GroupBox3"));
    auto* backGrid = new QGridLayout(back);
    RB1 = RMNamed(new QRadioButton(QStringLiteral("透明(&T)"), back), QStringLiteral("RB1"));
    RB2 = RMNamed(new QRadioButton(QStringLiteral("其它(&h)"), back), QStringLiteral("RB2"));
    FBtnBackColor = RMNamed(new TRMColorButton(back), QStringLiteral("FBtnBackColor"));
    FBtnBackColor->setMinimumSize(110, 25);
    backGrid->addWidget(RB1, 0, 0);
    backGrid->addWidget(RB2, 1, 0);
    backGrid->addWidget(FBtnBackColor, 1, 1);
    column->addWidget(condition);
    auto* looks = new QHBoxLayout;
    looks->addWidget(font);
    looks->addWidget(back);
    column->addLayout(looks);
    column->addLayout(RMOkCancelRow(*this, btnOK, btnCancel));
    // The two radio buttons exclude each other because they share a parent. Both handlers read
    // RB2, so the result does not depend on which of them signals first.
    connect(RB1, &QRadioButton::toggled, this, [this] { FBtnBackColor->setEnabled(RB2->isChecked()); });
    connect(RB2, &QRadioButton::toggled, this, [this] { FBtnBackColor->setEnabled(RB2->isChecked()); });
    connect(btnExpr, &QToolButton::clicked, this, [this] {
        // The builder edits a copy, and the line edit takes it over only when the call returns
        // true.
        QString expression = Edit1->text();
        if (RMGetExpression(QString(), expression, nullptr, false))
            Edit1->setText(expression);
    });
}

int TRMHilightForm::ShowEditor(TRMView* view)
{
    auto* memo = dynamic_cast<TRMCustomMemoView*>(view);
    // Covers a null view as well as an object that is not a text object, since the cast gives null
    // for both.
    if (memo == nullptr)
        return platform::mrCancel;
    FView = view;
    const TRMHighlight& highlight = *memo->Highlight();
    FBtnFontColor->SetCurrentColor(highlight.Font()->Color());
    // clNone means transparent and has no swatch of its own, so the button shows white while RB1
    // is checked. If the user then switches to RB2 without picking a colour, white is what gets
    // stored.
    FBtnBackColor->SetCurrentColor(highlight.Color() == platform::clNone ? platform::clWhite : highlight.Color());
    const quint8 style = highlight.Font()->Style();
    chkFontBold->setChecked(style & platform::fsBold);
    chkFontItalic->setChecked(style & platform::fsItalic);
    chkFontUnderline->setChecked(style & platform::fsUnderline);
    Edit1->setText(highlight.Condition());
    (highlight.Color() == platform::clNone ? RB1 : RB2)->setChecked(true);
    // Set outright because setChecked emits no toggled signal when the button is already in that
    // state, as can happen when the dialog is shown a second time.
    FBtnBackColor->setEnabled(RB2->isChecked());
    if (platform::Prompts().ExecDialog(*this) != QDialog::Accepted)
        return platform::mrCancel;
    RMAsOneUndoStep([&] {
        for (TRMCustomMemoView* target : SelectedOf<TRMCustomMemoView>(view)) {
            TRMHighlight& out = *target->Highlight();
            out.SetCondition(Edit1->text());
            out.Font()->SetColor(FBtnFontColor->CurrentColor());
            out.SetColor(RB1->isChecked() ? platform::clNone : FBtnBackColor->CurrentColor());
            // Starts from the target's own style and changes just the three bits that have a box;
            // any other bit stays as that object had it.
            quint8 fontStyle = out.Font()->Style();
            const struct {
                QCheckBox* Box;
                quint8 Bit;
            } styles[] = {{chkFontBold, platform::fsBold},
                          {chkFontItalic, platform::fsItalic},
                          {chkFontUnderline, platform::fsUnderline}};
            for (const auto& s : styles)
                fontStyle = s.Box->isChecked() ? quint8(fontStyle | s.Bit) : quint8(fontStyle & ~s.Bit);
            out.Font()->SetStyle(fontStyle);
        }
    });
    return platform::mrOk;
}

// --- frame ---------------------------------------------------------------------

TRMFormFrameProp::TRMFormFrameProp(QWidget* parent) : QDialog(parent), TRMObjEditorForm(nullptr)
{
    setObjectName(QStringLiteral("RMFormFrameProp"));
    setWindowTitle(QStringLiteral("边框属性"));
    resize(437, 216);
    auto* column = new QVBoxLayout(this);
    auto* frames = RMNamed(new QGroupBox(QStringLiteral("边框"), this), QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(frames);
    // The order left, top, right, bottom is shared by the widget arrays, the captions and the line
    // arrays in ShowEditor; changing it in one place would mix up the sides. The names also form
    // the object names, such as chkLeft, EDLeftStyle, FBtnLeft and chkDoubleLeft.
    static const char* const sides[] = {"Left", "Top", "Right", "Bottom"};
    const QStringList captions = {QStringLiteral("左边框"), QStringLiteral("上边框"), QStringLiteral("右边框"),
                                  QStringLiteral("下边框")};
    for (int i = 0; i < 4; ++i) {
        const QString side = QString::fromLatin1(sides[i]);
        chkVisible[size_t(i)] = RMNamed(new QCheckBox(captions[i], frames), QStringLiteral("chk") + side);
        auto* style = RMNamed(new QComboBox(frames), QStringLiteral("ED") + side + QStringLiteral("Style"));
        style->setIconSize(QSize(80, 14));
        // The row number is the pen style's value, which ShowEditor casts back, so entries must
        // stay in this order.
        for (int s = 0; s < 7; ++s)
            style->addItem(PenStyleIcon(s), QString());
        EDStyle[size_t(i)] = style;
        auto* width = RMNamed(new QDoubleSpinBox(frames), QStringLiteral("FBtn") + side);
        width->setDecimals(2);
        // The spin box pulls a loaded width into this range: 0 comes up as 0.01, and that is the
        // value acceptance writes.
        width->setRange(0.01, 100);
        width->setSingleStep(0.5);
        width->setMinimumSize(56, 21);
        FBtnWidth[size_t(i)] = width;
        chkDouble[size_t(i)] =
            RMNamed(new QCheckBox(QStringLiteral("双线"), frames), QStringLiteral("chkDouble") + side);
        grid->addWidget(chkVisible[size_t(i)], i, 0);
        grid->addWidget(style, i, 1);
        grid->addWidget(width, i, 2);
        grid->addWidget(chkDouble[size_t(i)], i, 3);
    }
    auto* angled = RMNamed(new QGroupBox(QStringLiteral("斜线"), this), QStringLiteral("GroupBox2"));
    auto* angledRow = new QHBoxLayout(angled);
    for (int i = 0; i < 6; ++i) {
        auto* button = RMNamed(new QToolButton(angled), QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setCheckable(true);
        button->setIcon(AngledLineIcon(i + 1));
        // One group that may be all up: pressing one lifts the others.
        connect(button, &QToolButton::toggled, this, [this, button](bool down) {
            // Lifting the other buttons fires this handler for each one that was down; returning
            // here ends the chain after one step.
            if (!down)
                return;
            for (QToolButton* other : SpeedButtons)
                if (other != button)
                    other->setChecked(false);
        });
        // The toggled handler walks all six slots, so no button may be checked before this loop
        // has filled them.
        SpeedButtons[size_t(i)] = button;
        angledRow->addWidget(button);
    }
    angledRow->addStretch(1);
    column->addWidget(frames);
    column->addWidget(angled);
    column->addLayout(RMOkCancelRow(*this, btnOK, btnCancel));
}

int TRMFormFrameProp::ShowEditor(TRMView* view)
{
    if (view == nullptr)
        return platform::mrCancel;
    const TRMFrameLine* lines[] = {view->LeftFrame(), view->TopFrame(), view->RightFrame(), view->BottomFrame()};
    for (size_t i = 0; i < 4; ++i) {
        chkVisible[i]->setChecked(lines[i]->Visible());
        // Keeps the row inside the seven entries, so a style outside 0 to 6 shows as the nearest
        // end.
        EDStyle[i]->setCurrentIndex(std::clamp(int(lines[i]->Style()), 0, 6));
        // Widths are stored in thousandths of a millimetre and edited in screen pixels; the write
        // below converts back.
        FBtnWidth[i]->setValue(RMConvertFromMMThousandths(lines[i]->nmWidth(), TRMUnitType::rmutScreenPixels));
        chkDouble[i]->setChecked(lines[i]->DoubleFrame());
    }
    // Button i stands for kind i + 1, so kind 3 presses the third button. Kind 0 matches none and
    // leaves all of them up.
    for (size_t i = 0; i < SpeedButtons.size(); ++i)
        SpeedButtons[i]->setChecked(view->LeftRightFrame() == i + 1);
    if (platform::Prompts().ExecDialog(*this) != QDialog::Accepted)
        return platform::mrCancel;
    // Stays 0, no angled line, when no button is down; the fifth button gives 5.
    quint16 angledKind = 0;
    for (size_t i = 0; i < SpeedButtons.size(); ++i)
        if (SpeedButtons[i]->isChecked())
            angledKind = quint16(i + 1);
    RMAsOneUndoStep([&] {
        for (TRMView* target : SelectedOf<TRMView>(view)) {
            // Bands keep their frames.
            if (dynamic_cast<TRMCustomBandView*>(target) != nullptr)
                continue;
            // Same side order as the widget arrays, so index i means one side throughout.
            TRMFrameLine* out[] = {target->LeftFrame(), target->TopFrame(), target->RightFrame(),
                                   target->BottomFrame()};
            for (size_t i = 0; i < 4; ++i) {
                out[i]->SetVisible(chkVisible[i]->isChecked());
                out[i]->SetStyle(platform::TPenStyle(EDStyle[i]->currentIndex()));
                out[i]->SetnmWidth(RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, FBtnWidth[i]->value()));
                out[i]->SetDoubleFrame(chkDouble[i]->isChecked());
            }
            target->SetLeftRightFrame(angledKind);
        }
    });
    // Reports acceptance of the dialog, even if no object qualified for the change.
    return platform::mrOk;
}

} // namespace zivurozuzidev
