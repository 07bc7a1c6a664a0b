/*
 * Lets the user move the controls of one parent up and down a list, applying each move at once to
 * the parent's children and to the window controls' tab positions. Fill chooses the parent on the
 * first show, remembers its child order and lists the children that have a window control. From
 * then on list rows and listed_ run in parallel, and Move swaps entries in the parent, in listed_
 * and in the list together. OK keeps the result, while any other ending makes done put the
 * remembered child order back.
 */
#include "vizadivive/designer/dialogs/tab_order_editor.h"

#include "platform/widgets/controls.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/texts/resources.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace vizadivive {

namespace {

// The number is looked up as its decimal text, so 5400 becomes the key "5400".
QString Text(int key, const char* fallback)
{
    return frxDesignerText(QString::number(key), QString::fromLatin1(fallback));
}

// Puts the parent's children in the given order.
void Arrange(TfrxComponent& parent, const std::vector<TfrxComponent*>& order)
{
    // Goes backwards because each moved child lands in front of those moved before it. For A, B, C
    // it moves C, then B, then A, which leaves A, B, C.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        parent.MoveObjectToFront(*it);
}

// Gives null for a control without a focusable window; Fill leaves such controls out, so Move can
// use the result unchecked.
platform::TWinControl* WindowOf(const TfrxDialogControl* control)
{
    return dynamic_cast<platform::TWinControl*>(control->Control());
}

bool HoldsControls(const TfrxComponent& object)
{
    return std::any_of(object.Objects().begin(), object.Objects().end(),
                       [](TfrxComponent* child) { return dynamic_cast<TfrxDialogControl*>(child) != nullptr; });
}

} // namespace

TfrxTabOrderEditorForm::TfrxTabOrderEditorForm(TfrxCustomDesigner* designer, QWidget* parent)
    : QDialog(parent), designer_(designer)
{
    setObjectName(QStringLiteral("TabOrderEditorForm"));
    setWindowTitle(Text(5400, "Tab Order"));
    resize(303, 215);

    auto* label = new QLabel(Text(5401, "Controls listed in tab order:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    controls_ = new QListWidget(this);
    controls_->setObjectName(QStringLiteral("ControlsLB"));
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // An auto-default button becomes the default when it has the focus. Turning that off keeps
        // Enter on OK.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* ok = button("OkB", Text(1, "OK"));
    ok->setDefault(true);
    QPushButton* cancel = button("CancelB", Text(2, "Cancel"));
    QPushButton* up = button("UpB", Text(5402, "Move up"));
    QPushButton* down = button("DownB", Text(5403, "Move down"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(1); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(controls_, 1, 0, 5, 1);
    grid->addWidget(ok, 1, 1);
    grid->addWidget(cancel, 2, 1);
    grid->addWidget(up, 3, 1);
    grid->addWidget(down, 4, 1);
    // The list spans rows 1 to 5 and the buttons take 1 to 4, so row 5 absorbs spare height and
    // the buttons stay at the top.
    grid->setRowStretch(5, 1);
}

TfrxTabOrderEditorForm::~TfrxTabOrderEditorForm() = default;

void TfrxTabOrderEditorForm::showEvent(QShowEvent* event)
{
    // A second fill would list the controls twice and overwrite the remembered order.
    if (!filled_) {
        filled_ = true;
        Fill();
    }
    QDialog::showEvent(event);
}

void TfrxTabOrderEditorForm::Fill()
{
    if (designer_ == nullptr)
        return;
    FParent = !designer_->SelectedObjects().empty() ? designer_->SelectedObjects().front() : designer_->Page();
    // A right-click selects the control under the mouse; a control that holds
    // none has no order of its own, so the controls beside it are arranged.
    if (dynamic_cast<TfrxDialogControl*>(FParent) != nullptr && !HoldsControls(*FParent))
        FParent = FParent->Parent();
    if (FParent == nullptr)
        return;
    // Keeps the full child list, including children that are not listed, so that done can restore
    // every place.
    FOldOrder = FParent->Objects();
    for (TfrxComponent* child : FOldOrder) {
        auto* control = dynamic_cast<TfrxDialogControl*>(child);
        if (control == nullptr || WindowOf(control) == nullptr)
            continue;
        listed_.push_back(control);
        controls_->addItem(control->Name() + QStringLiteral(": ") + control->GetDescription());
    }
}

void TfrxTabOrderEditorForm::Move(int by)
{
    const int row = controls_->currentRow();
    const int other = row + by;
    // Ignores a move with no row selected and one past either end of the list.
    if (row < 0 || other < 0 || other >= int(listed_.size()))
        return;
    // Rows differ from child positions because some children are not listed, so both controls are
    // found by pointer. If A and B are listed in X, A, Y, B, moving A down gives X, B, Y, A, and
    // the unlisted children keep their places.
    std::vector<TfrxComponent*> order = FParent->Objects();
    auto a = std::find(order.begin(), order.end(), listed_[size_t(row)]);
    auto b = std::find(order.begin(), order.end(), listed_[size_t(other)]);
    if (a == order.end() || b == order.end())
        return;
    std::iter_swap(a, b);
    Arrange(*FParent, order);
    std::swap(listed_[size_t(row)], listed_[size_t(other)]);
    // takeItem passes ownership of the item to the caller and insertItem gives it back to the
    // list. Taking it also shifts the current row, so the moved item is selected again and can be
    // moved on.
    QListWidgetItem* moved = controls_->takeItem(row);
    controls_->insertItem(other, moved);
    controls_->setCurrentRow(other);
    // Past the end first, then into place, so no two controls ever claim
    // the same position on the way.
    for (size_t i = 0; i < listed_.size(); ++i)
        WindowOf(listed_[i])->SetTabOrder(1000 + int(i));
    for (size_t i = 0; i < listed_.size(); ++i)
        WindowOf(listed_[i])->SetTabOrder(int(i));
}

void TfrxTabOrderEditorForm::done(int result)
{
    // FParent is null when the dialog closes without having found a parent, and there is then
    // nothing to restore.
    if (result != QDialog::Accepted && FParent != nullptr)
        Arrange(*FParent, FOldOrder);
    QDialog::done(result);
}

void TfrxTabOrderEditorForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(QStringLiteral("TfrxTabOrderEditorForm"));
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vizadivive
