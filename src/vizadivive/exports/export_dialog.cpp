/*
 * Runs the options window of an export filter, from the proposed file name to the choices written
 * back into the filter. The constructor places the page range, the settings group and the buttons
 * at fixed pixel positions. Execute fills the controls, shows the window modally and, once it is
 * confirmed, stores the page choice and the options before it asks for a file. LoadOptions,
 * StoreOptions and AsksForFile are the steps at which a particular export's dialog takes part.
 * Typed page numbers are filtered key by key and checked as a whole when the window closes.
 */
#include "vizadivive/exports/export_dialog.h"

#include "platform/widgets/dialogs.h"
#include "platform/runtime/file_utils.h"
#include "platform/graphics/font_resolver.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

namespace vizadivive {

namespace {

QString Text(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Reflects each child inside its parent's width, then does the same one level down: in a parent
// 300 wide, a child at x 12 with width 153 moves to x 135. Child windows are skipped because they
// are not placed within the parent. A second run would put everything back.
void Mirror(QWidget* parent)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow())
            continue;
        const QRect r = widget->geometry();
        widget->move(parent->width() - r.x() - r.width(), r.y());
        Mirror(widget);
    }
}

bool IsPageNumberCharacter(QChar c)
{
    return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-');
}

} // namespace

TfrxExportDialog::TfrxExportDialog(TfrxCustomExportFilter& filter, const char* className, const char* captionKey,
                                   int clientWidth, int clientHeight, const char* filterKey, const char* extKey)
    : QDialog(nullptr)
    , SaveDialog1(std::make_unique<platform::TSaveDialog>(nullptr))
    , Filter(filter)
    , className_(QString::fromLatin1(className))
{
    setObjectName(className_);
    setWindowTitle(Text(captionKey));
    setFont(QFont(platform::SubstituteFontFamily(QStringLiteral("Tahoma")), 8));
    setFixedSize(clientWidth, clientHeight);

    GroupPageRange = frxNamed(new QGroupBox(Text("7"), this), "GroupPageRange");
    GroupPageRange->setGeometry(4, 4, clientWidth - 8, 101);
    AllRB = frxNamed(new QRadioButton(Text("3"), GroupPageRange), "AllRB");
    AllRB->setGeometry(12, 20, 153, 17);
    AllRB->setChecked(true);
    CurPageRB = frxNamed(new QRadioButton(Text("4"), GroupPageRange), "CurPageRB");
    CurPageRB->setGeometry(12, 40, 153, 17);
    PageNumbersRB = frxNamed(new QRadioButton(Text("5"), GroupPageRange), "PageNumbersRB");
    PageNumbersRB->setGeometry(12, 60, 77, 17);
    PageNumbersE = frxNamed(new QLineEdit(GroupPageRange), "PageNumbersE");
    PageNumbersE->setGeometry(92, 58, clientWidth - 112, 21);
    PageNumbersE->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, which is why Execute checks
    // PageNumbersRB itself.
    connect(PageNumbersE, &QLineEdit::textEdited, this, [this] { PageNumbersRB->setChecked(true); });
    DescrL = frxNamed(new QLabel(Text("9"), GroupPageRange), "DescrL");
    DescrL->setGeometry(12, 80, clientWidth - 32, 18);
    DescrL->setWordWrap(true);

    GroupQuality = frxNamed(new QGroupBox(Text("8302"), this), "GroupQuality");
    // The group ends 40 pixels above the bottom edge, 6 above the buttons: with a client height of
    // 300 it spans 108 to 260 and the buttons start at 266.
    GroupQuality->setGeometry(4, 108, clientWidth - 8, clientHeight - 148);
    OpenCB = frxNamed(new QCheckBox(Text("8706"), this), "OpenCB");
    // It ends a few pixels short of the OK button, never under it.
    OpenCB->setGeometry(8, clientHeight - 32, clientWidth - 160 - 12, 17);

    OkB = frxNamed(new QPushButton(Text("1"), this), "OkB");
    OkB->setGeometry(clientWidth - 160, clientHeight - 34, 75, 25);
    OkB->setDefault(true);
    CancelB = frxNamed(new QPushButton(Text("2"), this), "CancelB");
    CancelB->setGeometry(clientWidth - 80, clientHeight - 34, 75, 25);
    connect(OkB, &QPushButton::clicked, this, [this] {
        if (CanClose())
            done(mrOk);
    });
    connect(CancelB, &QPushButton::clicked, this, [this] { done(mrCancel); });

    SaveDialog1->SetFilter(Text(filterKey));
    SaveDialog1->SetDefaultExt(Text(extKey));
    SaveDialog1->SetOptions((1u << platform::ofHideReadOnly) | (1u << platform::ofNoChangeDir)
                            | (1u << platform::ofEnableSizing));
}

TfrxExportDialog::~TfrxExportDialog() = default;

// The position is relative to GroupQuality, and the box runs to 8 pixels before the group's right
// edge. As a direct child of the group it counts as used space in FitPageRangeHint.
QCheckBox* TfrxExportDialog::AddCheckBox(const char* name, const char* key, int left, int top)
{
    auto* box = frxNamed(new QCheckBox(Text(key), GroupQuality), name);
    box->setGeometry(left, top, GroupQuality->width() - left - 8, 17);
    return box;
}

// Call it once, after the last control is placed: a control added later stays unmirrored, and a
// second call undoes the first.
void TfrxExportDialog::MirrorForRightToLeft()
{
    if (QGuiApplication::isRightToLeft()) {
        setLayoutDirection(Qt::RightToLeft);
        Mirror(this);
    }
}

void TfrxExportDialog::FitPageRangeHint()
{
    const int more = DescrL->heightForWidth(DescrL->width()) - DescrL->height();
    if (more <= 0)
        return;
    // The room comes from the unused bottom of the export settings below;
    // the dialog keeps its size.
    int used = 0;
    for (const QWidget* child : GroupQuality->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        used = std::max(used, child->geometry().bottom() + 1);
    // If the hint lacks 26 pixels and the group is 152 high with its lowest child ending at 130,
    // room is 152 - 130 - 4 = 18, so the hint grows by 18 only.
    const int room = std::min(more, GroupQuality->height() - used - 4);
    if (room <= 0)
        return;
    DescrL->resize(DescrL->width(), DescrL->height() + room);
    GroupPageRange->resize(GroupPageRange->width(), GroupPageRange->height() + room);
    // Only the top edge moves down. The bottom stays where it is, and the children move with the
    // group.
    GroupQuality->setGeometry(GroupQuality->geometry().adjusted(0, room, 0, 0));
}

// Returns mrOk only if the window was confirmed and, where a file is asked for, one was chosen.
// Cancelling the file dialog still leaves the new page choice and options in the filter.
int TfrxExportDialog::Execute()
{
    if (Filter.SlaveExport) {
        OpenCB->hide();
    }
    const auto* report = dynamic_cast<const TfrxReport*>(Filter.Report);
    const QString reportFile = report != nullptr ? report->FileName() : QString();
    // The file this dialog chose for another report is that report's: the
    // filters live as long as the program and export every report it shows.
    const bool anotherReports = Filter.FileName == Filter.ChosenFileName && Filter.ChosenForReport != reportFile;
    // A name set on the filter by other means differs from ChosenFileName and is kept. A slave
    // export keeps its name even when it is empty.
    const QString proposed = (!Filter.FileName.isEmpty() && !anotherReports) || Filter.SlaveExport
                                 ? Filter.FileName
                                 : frxReportFileNameAs(report, SaveDialog1->DefaultExt());
    SaveDialog1->SetFileName(proposed);
    if (Filter.OverwritePrompt)
        SaveDialog1->SetOptions(SaveDialog1->Options() | (1u << platform::ofOverwritePrompt));
    LoadOptions();
    if (!Filter.PageNumbers.isEmpty()) {
        PageNumbersE->setText(Filter.PageNumbers);
        PageNumbersRB->setChecked(true);
    }
    FitPageRangeHint();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    int result = exec();
    if (result != mrOk)
        return mrCancel;
    // Both fields are reset first, so "all pages" is the state with no page numbers and CurPage
    // false.
    Filter.PageNumbers.clear();
    Filter.CurPage = false;
    if (CurPageRB->isChecked())
        Filter.CurPage = true;
    else if (PageNumbersRB->isChecked())
        Filter.PageNumbers = PageNumbersE->text();
    // Must come before AsksForFile, so that an override answering from the stored options sees the
    // choices just made.
    StoreOptions();
    if (AsksForFile()) {
        if (!Filter.DefaultPath.isEmpty())
            SaveDialog1->SetInitialDir(Filter.DefaultPath);
        if (SaveDialog1->Execute()) {
            Filter.FileName = SaveDialog1->FileName();
            Filter.ChosenFileName = Filter.FileName;
            Filter.ChosenForReport = reportFile;
        } else {
            result = mrCancel;
        }
    }
    return result;
}

bool TfrxExportDialog::AsksForFile() const
{
    return !Filter.SlaveExport;
}

// A bad page list keeps the window open, because exec returns only after QDialog::done. Cancelling
// skips the check. OkB passes mrOk, so that value must equal QDialog::Accepted.
void TfrxExportDialog::done(int result)
{
    if (result == QDialog::Accepted && PageNumbersRB->isChecked()) {
        if (const QString error = frxPageNumbersError(PageNumbersE->text()); !error.isEmpty()) {
            frxModelPrompts().ErrorMessage(error);
            PageNumbersE->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

void TfrxExportDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        frxResources().Help(className_);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true swallows the key, so a letter or a space never reaches the field, while "1-3,7"
// can be typed. Keys without printable text, such as arrows and control shortcuts, pass through.
// Pasted text is not filtered here and is left to the check in done.
bool TfrxExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PageNumbersE && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() != Qt::Key_Backspace && !text.isEmpty() && text.at(0).isPrint()
            && !IsPageNumberCharacter(text.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vizadivive
