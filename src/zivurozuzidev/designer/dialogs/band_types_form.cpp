/*
 * Builds a chooser of band kinds as radio buttons in two boxes and keeps the chosen kind in
 * SelectedTyp. The constructor makes the buttons in kind order, so buttons_ is indexed by the
 * kind's number. Prepare then decides from the page's bands which buttons are enabled and
 * preselects one; it reads IsSubreport, so that has to be set first. A click updates SelectedTyp,
 * and a double click also confirms.
 */
#include "zivurozuzidev/designer/dialogs/band_types_form.h"

#include "zivurozuzidev/core/model/resource_manager.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

constexpr int kShownKinds = 21;

bool IsCrossKind(int kind)
{
    return kind >= 13 && kind <= 19;
}

// The kinds left out, 0 to 3 and 8 to 10, depend on what hasBand reports.
bool AlwaysOffered(int kind)
{
    return (kind >= 4 && kind <= 7) || (kind >= 11 && kind <= 20);
}

} // namespace

TRMBandTypesForm::TRMBandTypesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RMBandTypesForm"));
    setWindowTitle(QStringLiteral("插入新栏目"));
    grbBands = new QGroupBox(QStringLiteral("栏目类型"), this);
    grbBands->setObjectName(QStringLiteral("grbBands"));
    GroupBox1 = new QGroupBox(QStringLiteral("交叉栏目类型"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    const QStringList& names = RMBandNames();
    const QFontMetrics metrics(font());
    int w = 0;
    for (int kind = 0; kind < RMBandTypeCount; ++kind)
        w = std::max(w, metrics.horizontalAdvance(names.value(kind)));
    // Three columns of w + 30 after a left margin of 12 make 3 * w + 102.
    grbBands->setMinimumWidth(3 * w + 102);
    GroupBox1->setMinimumWidth(3 * w + 102);
    // One exclusive group over both boxes: a kind is one choice.
    auto* group = new QButtonGroup(this);
    int placed[2] = {0, 0};
    for (int kind = 0; kind < kShownKinds; ++kind) {
        const bool cross = IsCrossKind(kind);
        QGroupBox* box = cross ? GroupBox1 : grbBands;
        const int n = placed[cross ? 1 : 0]++;
        auto* button = new QRadioButton(names.value(kind), box);
        button->setObjectName(QStringLiteral("Band%1").arg(kind));
        // Buttons fill columns of six from top to bottom: the eighth in a box, n = 7, goes to
        // column 1, row 1, at x = w + 42 and y = 40.
        button->move((n / 6) * (w + 30) + 12, (n % 6) * 20 + 20);
        button->resize(metrics.horizontalAdvance(names.value(kind)) + 20, 17);
        group->addButton(button, kind);
        buttons_.push_back(button);
        QObject::connect(button, &QRadioButton::clicked, this, [this, kind] { SelectedTyp = TRMBandType(kind); });
        button->installEventFilter(this);
    }
    for (QGroupBox* box : {grbBands, GroupBox1})
        box->setMinimumHeight(6 * 20 + 30);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grbBands);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
}

bool TRMBandTypesForm::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a kind chooses it and closes the chooser.
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* button = qobject_cast<QRadioButton*>(watched); button != nullptr && button->isEnabled()) {
            // The click runs the handler that sets SelectedTyp, so it must come before OK accepts
            // the dialog.
            button->click();
            btnOK->click();
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

void TRMBandTypesForm::Prepare(const std::function<bool(int)>& hasBand)
{
    for (int kind = 0; kind < kShownKinds; ++kind) {
        bool enabled = AlwaysOffered(kind) || !hasBand(kind);
        if (IsSubreport && (kind <= 3 || kind == 9 || kind == 10))
            enabled = false;
        QRadioButton* button = buttons_[size_t(kind)];
        button->setEnabled(enabled);
    }
    for (int kind = 0; kind < kShownKinds; ++kind)
        if (!IsCrossKind(kind) && buttons_[size_t(kind)]->isEnabled()) {
            // setChecked does not emit clicked, so SelectedTyp is set by hand. Kind 4 is enabled
            // in every case, so the loop always finds a button.
            buttons_[size_t(kind)]->setChecked(true);
            SelectedTyp = TRMBandType(kind);
            break;
        }
}

} // namespace zivurozuzidev
