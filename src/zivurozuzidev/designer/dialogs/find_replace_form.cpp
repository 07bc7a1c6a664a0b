/*
 * Searches the texts of the objects on the designer's current page, lists those that match and
 * replaces the text in selected or in all found objects. ListFound does the scan for both Search
 * and ReplaceAll, and Changed writes the new texts for both Replace and ReplaceAll. A row holds
 * copies of an object's name and text, not a pointer, so acting on a row goes back through
 * FindView by name. Changed records its work in FModified, which Replace or Stop then resets while
 * redrawing the page once.
 */
#include "zivurozuzidev/designer/dialogs/find_replace_form.h"

#include "platform/runtime/string_list.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/views.h"
#include "zivurozuzidev/designer/dialogs/dialog_parts.h"
#include "zivurozuzidev/designer/window/designer_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zivurozuzidev {

namespace {

// A search text in its case mode, looked for in texts of lines.
class TLinesSearch {
public:
    // The check for a line break is made once here, so FoundIn can pick its way of searching for
    // each object without scanning the search text again.
    TLinesSearch(const QString& text, Qt::CaseSensitivity sensitivity)
        : text_(text), sensitivity_(sensitivity), acrossLines_(text.contains(u'\r') || text.contains(u'\n'))
    {
    }
    // Whether the lines joined by line breaks hold the text. A text without
    // a line break can only lie inside one line, so then the lines are
    // searched as they are instead of being joined first.
    bool FoundIn(const platform::TStrings& lines) const
    {
        if (acrossLines_)
            return lines.Text().contains(text_, sensitivity_);
        for (int i = 0; i < lines.Count(); ++i)
            if (lines.Strings(i).contains(text_, sensitivity_))
                return true;
        return false;
    }

private:
    QString text_;
    Qt::CaseSensitivity sensitivity_;
    bool acrossLines_;
};

// Whether shown is the text of the lines (every line followed by CR LF),
// read line by line instead of joining them.
bool ShowsText(QStringView shown, const platform::TStrings& lines)
{
    // For the lines "ab" and "c" the shown text must be "ab", CR LF, "c", CR LF: at goes from 0 to
    // 4 to 7, which is its whole length.
    const QStringView lineBreak = u"\r\n";
    qsizetype at = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines.Strings(i);
        // The length test comes first because sliced requires its range to lie inside the view.
        if (shown.size() - at < line.size() + lineBreak.size() || shown.sliced(at, line.size()) != line
            || shown.sliced(at + line.size(), lineBreak.size()) != lineBreak)
            return false;
        at += line.size() + lineBreak.size();
    }
    // Text left over after the last line means the row shows more than the object holds now;
    // without lines only an empty text matches.
    return at == shown.size();
}

// A result row: the object's name and its text. The row keeps both as
// strings of its own, so a repeated search compares them without going
// through variants.
class TFoundRow : public QTreeWidgetItem {
public:
    // The object must have a memo; ListFound lists only objects that do.
    explicit TFoundRow(const TRMCustomView& object) : shown_{object.Name(), object.Memo()->Text()} {}

    QVariant data(int column, int role) const override
    {
        // Display and edit role share one string, as they do in a plain QTreeWidgetItem; other
        // roles and columns stay with the base class.
        if (Kept(column, role))
            return shown_[column];
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override
    {
        if (!Kept(column, role)) {
            // Alignment, icons and the like still go to the base class, which sends its own change
            // notice.
            QTreeWidgetItem::setData(column, role, value);
        } else if (const QString text = value.toString(); text != shown_[column]) {
            shown_[column] = text;
            // The base class does not know about shown_, so the view has to be told of the change
            // here, and only when the text really differs.
            emitDataChanged();
        }
    }

    // Whether the row shows the object as it is now.
    bool Shows(const TRMCustomView& object) const
    {
        // Compares against the live object, so a rename or an edited memo since the last search
        // makes the row count as outdated.
        return QStringView(shown_[0]) == object.Name() && ShowsText(shown_[1], *object.Memo());
    }

private:
    static bool Kept(int column, int role)
    {
        return (column == 0 || column == 1) && (role == Qt::DisplayRole || role == Qt::EditRole);
    }

    QString shown_[2];
};

} // namespace

QString RMSearchText(const TRMView& view)
{
    return view.Memo()->Text();
}

TRMFindReplaceForm::TRMFindReplaceForm(TRMDesignerForm& designer) : QDialog(&designer), FDesigner(designer)
{
    setObjectName(QStringLiteral("RMFindReplaceForm"));
    setWindowTitle(QStringLiteral("查找和替换"));
    // The designer stays usable while the window is open, so objects may be renamed or deleted
    // behind the listed rows; that is why rows are resolved by name when used.
    setModal(false);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);

    auto* grid = new QGridLayout;
    Label1 = RMNamed(new QLabel(QStringLiteral("查找:"), this), QStringLiteral("Label1"));
    cmbSearch = RMNamed(new QComboBox(this), QStringLiteral("cmbSearch"));
    Label2 = RMNamed(new QLabel(QStringLiteral("替换:"), this), QStringLiteral("Label2"));
    cmbReplace = RMNamed(new QComboBox(this), QStringLiteral("cmbReplace"));
    for (QComboBox* box : {cmbSearch, cmbReplace}) {
        box->setEditable(true);
        // Enter in a box adds nothing to its list; RememberTexts adds the texts when a search or
        // replacement runs.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(240);
    }
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cmbSearch, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cmbReplace, 1, 1);
    // Checked matches case: the box says what it does, and starts off, so
    // a search ignores case until the user asks otherwise.
    chkCase = RMNamed(new QCheckBox(QStringLiteral("区分大小写"), this), QStringLiteral("chkCase"));
    chkMemo = RMNamed(new QCheckBox(QStringLiteral("在Memo中查找"), this), QStringLiteral("chkMemo"));
    chkMemo->setChecked(true);
    grid->addWidget(chkCase, 2, 1);
    grid->addWidget(chkMemo, 3, 1);

    auto* buttons = new QVBoxLayout;
    const auto button = [this, buttons](const QString& name, const QString& caption) {
        auto* b = RMNamed(new QPushButton(caption, this), name);
        // In a QDialog an auto-default button can be pressed by Enter; with this off, Enter in a
        // text box does not set off a search or a replacement.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnSearch = button(QStringLiteral("btnSearch"), QStringLiteral("查找"));
    btnStop = button(QStringLiteral("btnStop"), QStringLiteral("停止"));
    btnReplace = button(QStringLiteral("btnReplace"), QStringLiteral("替换"));
    btnReplaceAll = button(QStringLiteral("btnReplaceAll"), QStringLiteral("替换所有的"));
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("关闭"));
    buttons->addStretch(1);
    // Stop and both replace entries for single rows start disabled; Stop() enables the latter once
    // the list has rows. Replace all stays available because it searches for itself.
    btnStop->setEnabled(false);
    btnReplace->setEnabled(false);

    ListView1 = RMNamed(new QTreeWidget(this), QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("对象"), QStringLiteral("Memo")});
    ListView1->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ListView1->setColumnWidth(0, 100);
    ListView1->setColumnWidth(1, 300);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Makes the list emit customContextMenuRequested, which opens PopupMenu1 below.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = RMNamed(new QMenu(this), QStringLiteral("PopupMenu1"));
    const auto item = [this](const QString& name, const QString& caption) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    Search1 = item(QStringLiteral("Search1"), QStringLiteral("Search"));
    Stop1 = item(QStringLiteral("Stop1"), QStringLiteral("Stop"));
    PopupMenu1->addSeparator();
    Replace1 = item(QStringLiteral("Replace1"), QStringLiteral("Replace"));
    ReplaceAll1 = item(QStringLiteral("ReplaceAll1"), QStringLiteral("Replace all"));
    PopupMenu1->addSeparator();
    ClearResults1 = item(QStringLiteral("ClearResults1"), QStringLiteral("Clear results"));
    Stop1->setEnabled(false);
    Replace1->setEnabled(false);
    ClearResults1->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(ListView1, 1);
    resize(520, 360);

    connect(btnSearch, &QPushButton::clicked, this, [this] { Search(); });
    connect(Search1, &QAction::triggered, this, [this] { Search(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(Stop1, &QAction::triggered, this, [this] { Stop(); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { Replace(); });
    connect(Replace1, &QAction::triggered, this, [this] { Replace(); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(ReplaceAll1, &QAction::triggered, this, [this] { ReplaceAll(); });
    connect(ClearResults1, &QAction::triggered, this, [this] { ListView1->clear(); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        FStopFlag = true;
        ListView1->clear();
        close();
    });
    // The position arrives in viewport coordinates, so it is mapped from the viewport rather than
    // from the list with its header.
    connect(ListView1, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { OpenRow(); });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // The current item becomes null when the list is cleared.
        if (current == nullptr || current->text(1).isNull())
            return;
        if (TRMView* view = FindView(current->text(0)); view != nullptr && OnModifyView)
            OnModifyView(view);
    });
}

bool TRMFindReplaceForm::Comparator(const TRMView& view) const
{
    const QString search = cmbSearch->currentText();
    // Only the memo is searched, so with its box off nothing matches. The empty text is ruled out
    // because contains would find it in every line.
    if (!chkMemo->isChecked() || search.isEmpty())
        return false;
    return TLinesSearch(search, chkCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive).FoundIn(*view.Memo());
}

QString TRMFindReplaceForm::Replaced(const QString& text, const QString& from, const QString& to) const
{
    // QString::replace matches an empty text at every position and would put the replacement in
    // around each character.
    if (from.isEmpty())
        return text;
    // replace changes the string in place, hence the copy. Inserted text is not searched again:
    // replacing "a" by "ab" turns "aXa" into "abXab" and ends.
    QString result = text;
    return result.replace(from, to, chkCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TRMFindReplaceForm::RememberTexts()
{
    for (QComboBox* box : {cmbSearch, cmbReplace}) {
        const QString text = box->currentText();
        // Blank texts are not remembered. The comparison is exact, so "Total" and "total" are kept
        // as two entries, which matters when searching with case.
        if (!text.trimmed().isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            box->insertItem(0, text);
            // Inserting at the top shifts the other entries; selecting index 0 keeps the box on
            // the text just entered.
            box->setCurrentIndex(0);
        }
    }
}

void TRMFindReplaceForm::SetScanning(bool scanning)
{
    btnSearch->setEnabled(!scanning);
    Search1->setEnabled(!scanning);
    btnStop->setEnabled(scanning);
    Stop1->setEnabled(scanning);
}

TRMView* TRMFindReplaceForm::FindView(const QString& name) const
{
    // Names are compared without case and the first match wins; null means the object behind a row
    // is gone or renamed, and callers skip it.
    for (TRMView* view : FDesigner.Objects())
        if (view->Name().compare(name, Qt::CaseInsensitive) == 0)
            return view;
    return nullptr;
}

// Brings the list in line with the current search and, if found is given, collects the objects
// whose text may be replaced. While scanning, each match is compared with the row at the same
// position; the list is rebuilt only if some row differs or the number of rows does.
void TRMFindReplaceForm::ListFound(std::vector<TRMView*>* found)
{
    QTreeWidgetItem* rows = ListView1->invisibleRootItem();
    const int shown = rows->childCount();
    std::vector<const TRMCustomView*> listed;
    listed.reserve(size_t(shown));
    bool same = true;
    const QString text = cmbSearch->currentText();
    TRMCustomPage* page = FDesigner.Page;
    // If the memo box is off, the search text is empty or there is no page, nothing is listed, and
    // the code below empties a filled list.
    if (chkMemo->isChecked() && !text.isEmpty() && page != nullptr) {
        // The boxes are read once. The page's objects are taken as they
        // are: only the objects with text matter, which they tell without
        // a cast.
        const TLinesSearch search(text, chkCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
        for (int i = 0; i < page->Count(); ++i) {
            const TRMCustomView& object = *page->Objects(i);
            if (object.Memo() == nullptr || !search.FoundIn(*object.Memo()))
                continue;
            // Every row of the list was made here.
            const int row = int(listed.size());
            // row < shown guards child(), which returns null past the end. Once one row differs,
            // same stays false and the remaining comparisons are skipped.
            same = same && row < shown && static_cast<const TFoundRow*>(rows->child(row))->Shows(object);
            listed.push_back(&object);
            if (found != nullptr)
                if (auto* view = dynamic_cast<TRMView*>(page->Objects(i)))
                    found->push_back(view);
        }
    }
    // The count is needed as well: if 3 rows are shown and only the first 2 objects still match,
    // same is true but the list must shrink.
    if (same && int(listed.size()) == shown) {
        // The list would come out as it is: only what clearing it does to
        // the rows it keeps.
        ListView1->selectionModel()->clear();
        ListView1->scrollToTop();
        return;
    }
    ListView1->clear();
    // The rows go into the list at once: one insertion instead of one per
    // object found.
    QList<QTreeWidgetItem*> added;
    added.reserve(qsizetype(listed.size()));
    for (const TRMCustomView* object : listed)
        added << new TFoundRow(*object);
    ListView1->addTopLevelItems(added);
}

void TRMFindReplaceForm::Changed(const std::vector<TRMView*>& found)
{
    // A protected object keeps its text; it is still found.
    std::vector<TRMView*> views;
    for (TRMView* view : found)
        if (!view->ModifyForbidden())
            views.push_back(view);
    // With nothing to change, the hook is not called and the report is not marked as modified.
    if (views.empty())
        return;
    // The hook gets the whole group in one call, while the objects still hold their old texts.
    if (OnBeforeChange)
        OnBeforeChange(views);
    const QString search = cmbSearch->currentText();
    const QString replacement = cmbReplace->currentText();
    for (TRMView* view : views)
        view->Memo()->SetText(Replaced(RMSearchText(*view), search, replacement));
    FDesigner.SetModified(true);
    // Tells the caller that a redraw is due; Changed itself does not repaint.
    FModified = true;
}

void TRMFindReplaceForm::Search()
{
    RememberTexts();
    FStopFlag = false;
    SetScanning(true);
    ListFound(nullptr);
    // The scan has finished by now; Stop switches the buttons back and enables those that need
    // rows.
    Stop();
}

void TRMFindReplaceForm::Stop()
{
    // Ends a search or Replace all as well as answering the Stop button. It must run after
    // ListFound, because the replace and clear entries depend on the row count, and after Changed,
    // because FModified decides on the redraw.
    FStopFlag = true;
    SetScanning(false);
    const bool rows = ListView1->topLevelItemCount() > 0;
    btnReplace->setEnabled(rows);
    Replace1->setEnabled(rows);
    ClearResults1->setEnabled(rows);
    if (FModified) {
        FModified = false;
        FDesigner.SetModified(true);
        FDesigner.RedrawPage();
    }
}

void TRMFindReplaceForm::Replace()
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        platform::MessageBox(QStringLiteral("没有选择对象"), windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // Cleared first so that the test at the end reflects this run alone.
    FModified = false;
    RememberTexts();
    // The question's texts are put in at once, so a search text holding
    // "%1" shows as typed.
    const QString question = QStringLiteral("将所选对象中的%1\"%2\"%3替换成%4\"%5\"?")
                                 .arg(QStringLiteral("\n"), cmbSearch->currentText(), QStringLiteral("\n"),
                                      QStringLiteral("\n"), cmbReplace->currentText());
    std::vector<TRMView*> chosen;
    bool all = false;
    // Walks the rows from top to bottom, so the questions come in list order, not in the order of
    // selection.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView1->topLevelItem(i);
        if (!row->isSelected())
            continue;
        TRMView* view = FindView(row->text(0));
        if (view == nullptr)
            continue;
        if (!all) {
            const int answer = platform::MessageDlg(
                question, platform::mtConfirmation,
                platform::MsgDlgSet({platform::mbYes, platform::mbNo, platform::mbCancel, platform::mbAll}));
            // Cancel ends the asking, but objects confirmed before it stay in chosen and are still
            // changed below.
            if (answer == platform::mrCancel)
                break;
            if (answer == platform::mrNo)
                continue;
            // All confirms this object and the rest without asking. With four selected rows
            // answered Yes, No, All, the first, third and fourth are changed.
            all = answer == platform::mrAll;
            if (answer != platform::mrYes && !all)
                break;
        }
        if (chkMemo->isChecked())
            chosen.push_back(view);
    }
    // Texts are written after the last answer, so the hook in Changed sees all confirmed objects
    // as one group.
    Changed(chosen);
    if (FModified) {
        FModified = false;
        FDesigner.RedrawPage();
    }
}

// Asks once, then searches afresh with the current boxes instead of using the listed rows, so no
// earlier search is needed. Protected objects appear in the list but keep their text.
void TRMFindReplaceForm::ReplaceAll()
{
    const QString question = QStringLiteral("将报表中所有的%1\"%2\"%3替换成%4\"%5\"?")
                                 .arg(QStringLiteral("\n"), cmbSearch->currentText(), QStringLiteral("\n"),
                                      QStringLiteral("\n"), cmbReplace->currentText());
    if (platform::MessageBox(question, RMLoadStr(47006), platform::MB_YESNO | platform::MB_ICONQUESTION)
        != platform::IDYES)
        return;
    RememberTexts();
    FStopFlag = false;
    SetScanning(true);
    std::vector<TRMView*> found;
    ListFound(&found);
    // The rows were made before this call and keep the old texts; a later search notices the
    // difference through Shows and rebuilds them.
    Changed(found);
    Stop();
}

void TRMFindReplaceForm::OpenRow()
{
    QTreeWidgetItem* row = ListView1->currentItem();
    if (row == nullptr)
        return;
    // Opens the object's memo editor; a row whose object can no longer be found does nothing.
    if (TRMView* view = FindView(row->text(0)))
        FDesigner.RMMemoViewEditor(view);
}

} // namespace zivurozuzidev
