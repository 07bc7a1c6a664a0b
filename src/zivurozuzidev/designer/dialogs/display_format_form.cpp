/*
 * Lets the user pick a display format as a kind plus an entry of that kind, and turns the choice
 * into a TRMFormat and, for the custom entry, a pattern text. ShowEditor and Execute load
 * FDisplayFormat and FDisplayFormatStr and then call Run, which puts them into the widgets and
 * waits for the dialog to close. TryAccept alone writes the widgets back into these two fields, so
 * a cancel leaves them as loaded. The rows of the two lists are stored as FormatIndex1 and
 * FormatIndex2, and RMFormatTextOf uses the same numbers to find the pattern, so list order and
 * pattern order must stay in step.
 */
#include "zivurozuzidev/designer/dialogs/display_format_form.h"

#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/memo_view.h"

#include <QEvent>
#include <algorithm>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace zivurozuzidev {

namespace {

// TypeChosen knows the custom entry by this text and not by its row, so no ordinary entry may read
// the same.
const QString kCustom = QStringLiteral("自定义");

// The entries of each kind as the lists show them.
const QStringList& TypeEntries(int kind)
{
    // The custom entry stands last so that its row falls just past the patterns below: row 7 for
    // dates, row 4 for times and Booleans. A new entry needs its pattern at the same position.
    static const QStringList kinds[] = {
        {QStringLiteral("[无]")},
        {QStringLiteral("1234.5"), QStringLiteral("1234.50"), QStringLiteral("1,234.5"), QStringLiteral("1,234.50"),
         kCustom},
        {QStringLiteral("98.11.15"), QStringLiteral("1998.11.15"), QStringLiteral("1998年11月15日"),
         QStringLiteral("1998 11 15"), QStringLiteral("1998/11/15"), QStringLiteral("星期六 1998 11 15"),
         QStringLiteral("星期六 1998年11月15日"), kCustom},
        {QStringLiteral("02:43:35"), QStringLiteral("2:43:35"), QStringLiteral("02:43"), QStringLiteral("2:43"), kCustom},
        {QStringLiteral("0;1"), QStringLiteral("No;Yes"), QStringLiteral("_;x"), QStringLiteral("False;True"), kCustom},
    };
    // A list with no current row reports -1, which the clamp turns into the text kind.
    return kinds[std::clamp(kind, 0, 4)];
}

// The patterns behind the entries; the custom entry has none.
const QStringList kDatePatterns = {QStringLiteral("yy.mm.dd"),         QStringLiteral("yyyy.mm.dd"),
                                   QStringLiteral("yyyy'年'mm'月'dd'日'"), QStringLiteral("yyyy MM dd"),
                                   QStringLiteral("yyyy/mm/dd"),       QStringLiteral("dddd yyyy MM dd"),
                                   QStringLiteral("dddd yyyy'年'M'月'd'日'")};
const QStringList kTimePatterns = {QStringLiteral("hh:nn:ss"), QStringLiteral("h:nn:ss"), QStringLiteral("hh:nn"),
                                   QStringLiteral("h:nn")};
const QStringList kBooleanPatterns = {QStringLiteral("0;1"), QStringLiteral("No;Yes"), QStringLiteral("_;x"),
                                      QStringLiteral("False;True")};
constexpr int kMaxDecimals = 15;

} // namespace

QString RMFormatTextOf(const TRMFormat& format, const QString& customText)
{
    const int type = format.FormatIndex2;
    // One # for each decimal: with 2 decimals and a full stop as separator, type 2 gives
    // "N#,##0.##". With 0 decimals the text ends in the separator.
    const QString digits = QString(format.FormatPercent, QLatin1Char('#'));
    const auto pick = [&](const QStringList& patterns) {
        // A type past the end of the table is the custom entry. Date type 4 gives "yyyy/mm/dd",
        // date type 7 gives customText.
        return type < patterns.size() ? patterns[type] : customText;
    };
    switch (format.FormatIndex1) {
    case 1:
        switch (type) {
        case 0:
            return QStringLiteral("N##0") + format.FormatdelimiterChar + digits;
        case 1:
            // Types 1 and 3 carry the decimals as a number, as in "NF2", and leave the separator
            // out.
            return QStringLiteral("NF") + QString::number(format.FormatPercent);
        case 2:
            return QStringLiteral("N#,##0") + format.FormatdelimiterChar + digits;
        case 3:
            return QStringLiteral("NN") + QString::number(format.FormatPercent);
        default:
            // The kind letter is put in front here, so the custom text is kept without it.
            return QStringLiteral("N") + customText;
        }
    case 2:
        return QStringLiteral("D") + pick(kDatePatterns);
    case 3:
        return QStringLiteral("T") + pick(kTimePatterns);
    case 4:
        return QStringLiteral("B") + pick(kBooleanPatterns);
    default:
        return {};
    }
}

TRMDisplayFormatForm::TRMDisplayFormatForm(QWidget* parent) : QDialog(parent), TRMObjEditorForm(nullptr)
{
    setObjectName(QStringLiteral("RMDisplayFormatForm"));
    setWindowTitle(QStringLiteral("显示格式"));
    resize(317, 213);
    auto* grid = new QGridLayout(this);
    lstFolder = new QListWidget(this);
    lstFolder->setObjectName(QStringLiteral("lstFolder"));
    lstType = new QListWidget(this);
    lstType->setObjectName(QStringLiteral("lstType"));
    Label1 = new QLabel(QStringLiteral("小数位(&D)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtDec = new QLineEdit(QStringLiteral("0"), this);
    edtDec->setObjectName(QStringLiteral("edtDec"));
    Label1->setBuddy(edtDec);
    Label2 = new QLabel(QStringLiteral("小数位分隔符(&s)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtSpl = new QLineEdit(this);
    edtSpl->setObjectName(QStringLiteral("edtSpl"));
    // FormatdelimiterChar holds a single character, and TryAccept reads just the first one.
    edtSpl->setMaxLength(1);
    edtSpl->installEventFilter(this);
    Label2->setBuddy(edtSpl);
    Label3 = new QLabel(QStringLiteral("自定义格式(&f)"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    edtForamt = new QLineEdit(this);
    edtForamt->setObjectName(QStringLiteral("edtForamt"));
    Label3->setBuddy(edtForamt);
    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    grid->addWidget(lstFolder, 0, 0, 1, 2);
    grid->addWidget(lstType, 0, 2, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(edtDec, 1, 1);
    grid->addWidget(Label2, 1, 2);
    grid->addWidget(edtSpl, 1, 3);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(edtForamt, 2, 1, 1, 3);
    grid->addWidget(btnOK, 3, 2);
    grid->addWidget(btnCancel, 3, 3);
    // The row is the kind number that TypeChosen and RMFormatTextOf test, so number must stay at
    // 1, date at 2, time at 3 and Boolean at 4.
    lstFolder->addItems({QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期"), QStringLiteral("时间"),
                         QStringLiteral("布尔")});
    // FillTypes leaves the type list without a current row, so choosing row 0 counts as a change
    // and runs TypeChosen for the new kind.
    connect(lstFolder, &QListWidget::currentRowChanged, this, [this] {
        FillTypes();
        lstType->setCurrentRow(0);
    });
    connect(lstType, &QListWidget::currentRowChanged, this, [this] { TypeChosen(); });
    connect(lstType, &QListWidget::itemDoubleClicked, this, [this] { TryAccept(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { TryAccept(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TRMDisplayFormatForm::eventFilter(QObject* watched, QEvent* event)
{
    // The edit handles the focus event itself after this filter returns, so the selection waits
    // for the next turn of the event loop. With edtSpl as context, the call is dropped if the edit
    // is gone by then.
    if (watched == edtSpl && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, edtSpl, [edit = edtSpl] { edit->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

void TRMDisplayFormatForm::FillTypes()
{
    // Keeps TypeChosen from running on a half-filled list. The caller has to choose a row
    // afterwards.
    const QSignalBlocker hold(lstType);
    lstType->clear();
    lstType->addItems(TypeEntries(lstFolder->currentRow()));
}

void TRMDisplayFormatForm::TypeChosen()
{
    // Decimals and separator matter for numbers alone. Both edits are reloaded from FDisplayFormat
    // on each choice of a number entry, so digits typed for one entry do not carry over to the
    // next.
    const bool number = lstFolder->currentRow() == 1;
    edtDec->setEnabled(number);
    edtSpl->setEnabled(number);
    Label1->setEnabled(number);
    Label2->setEnabled(number);
    if (number) {
        edtDec->setText(QString::number(FDisplayFormat.FormatPercent));
        edtSpl->setText(FDisplayFormat.FormatdelimiterChar);
    }
    const QListWidgetItem* type = lstType->currentItem();
    const bool custom = type != nullptr && type->text() == kCustom;
    edtForamt->setEnabled(custom);
    Label3->setEnabled(custom);
    // The stored custom text comes back whenever the custom entry is chosen; other entries show an
    // empty, disabled edit.
    edtForamt->setText(custom ? FDisplayFormatStr : QString());
}

void TRMDisplayFormatForm::TryAccept()
{
    bool isNumber = false;
    // Text that is no whole number, an empty field included, leaves isNumber false and is stored
    // as 0 below instead of being refused.
    const int digits = edtDec->text().trimmed().toInt(&isNumber);
    // The decimals are kept in one byte and no format shows more than 15.
    if (edtDec->isEnabled() && isNumber && (digits < 0 || digits > kMaxDecimals)) {
        platform::MessageBox(QStringLiteral("小数位必须在 0 到 %1 之间").arg(kMaxDecimals), windowTitle(),
                             platform::MB_OK | platform::MB_ICONWARNING);
        edtDec->setFocus();
        return;
    }
    // Without a current row the list reports -1, which would become 255 in a byte.
    FDisplayFormat.FormatIndex1 = quint8(std::max(0, lstFolder->currentRow()));
    FDisplayFormat.FormatIndex2 = quint8(std::max(0, lstType->currentRow()));
    FDisplayFormat.FormatPercent = quint8(isNumber ? digits : 0);
    // An empty separator field means a full stop.
    FDisplayFormat.FormatdelimiterChar = edtSpl->text().isEmpty() ? QLatin1Char('.') : edtSpl->text()[0];
    // For entries other than the custom one the loaded text stays in FDisplayFormatStr, so
    // ShowEditor writes it back unchanged beside the new indices.
    if (edtForamt->isEnabled())
        FDisplayFormatStr = edtForamt->text();
    accept();
}

bool TRMDisplayFormatForm::Run()
{
    {
        // The row handler would choose the first type, while Run has to show the stored one. The
        // steps it would do follow by hand: fill the types, choose one, set the edits.
        const QSignalBlocker hold(lstFolder);
        const int kind = FDisplayFormat.FormatIndex1 < lstFolder->count() ? FDisplayFormat.FormatIndex1 : 0;
        lstFolder->setCurrentRow(kind);
    }
    FillTypes();
    // A stored index beyond the list falls back to the first entry, as the kind does above.
    const int type = FDisplayFormat.FormatIndex2 < lstType->count() ? FDisplayFormat.FormatIndex2 : 0;
    lstType->setCurrentRow(type);
    TypeChosen();
    return platform::Prompts().ExecDialog(*this) == QDialog::Accepted;
}

int TRMDisplayFormatForm::ShowEditor(TRMView* view)
{
    auto* memo = dynamic_cast<TRMCustomMemoView*>(view);
    // A view that holds no memo text has no format to edit, so it counts as cancelled without the
    // dialog being shown.
    if (memo == nullptr)
        return platform::mrCancel;
    FDisplayFormat = memo->FormatFlag();
    FDisplayFormatStr = memo->DisplayFormat();
    if (!Run())
        return platform::mrCancel;
    TRMKelvoraer* designer = RMCurrentDesigner();
    // With no designer there is no selection to go through, so just the view passed in gets the
    // format.
    if (designer == nullptr) {
        memo->SetDisplayFormat(FDisplayFormatStr);
        memo->SetFormatFlag(FDisplayFormat);
        return platform::mrOk;
    }
    // The changes lie between BeforeChange and AfterChange so that they count as one step. The
    // view passed in supplies the starting format, and is changed here only if it is selected and
    // may be modified.
    designer->BeforeChange();
    for (TRMView* object : designer->PageObjects())
        if (auto* text = dynamic_cast<TRMCustomMemoView*>(object);
            text != nullptr && object->Selected && !object->ModifyForbidden()) {
            text->SetDisplayFormat(FDisplayFormatStr);
            text->SetFormatFlag(FDisplayFormat);
        }
    designer->AfterChange();
    return platform::mrOk;
}

bool TRMDisplayFormatForm::Execute(QString& formatText)
{
    FDisplayFormat = TRMFormat{};
    FDisplayFormatStr.clear();
    // Cleared before the dialog runs, so a cancel hands back an empty text. The text kind gives an
    // empty text too, so callers must tell the two apart by the result.
    formatText.clear();
    if (!Run())
        return false;
    formatText = RMFormatTextOf(FDisplayFormat, FDisplayFormatStr);
    return true;
}

} // namespace zivurozuzidev
