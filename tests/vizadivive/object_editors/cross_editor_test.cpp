/*
 * Sends mouse and key events to the cross-tab dialog and checks the view behind it after each
 * gesture. The fixture builds two views, one bound to a dataset and one filled by script, and Open
 * puts a fresh dialog on either of them. List rows are turned into viewport points, and the
 * point's distance from the row's left edge decides which part of an entry is hit. Edits reach the
 * view at once, so most checks read it while the dialog is still open; Cancel is what takes them
 * back.
 */
#include "../designer/editor_dialog_fixture.h"
#include "../objects/cross_test_support.h"
#include "golden_image.h"
#include "platform/widgets/dialogs.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/object_editors/cross_editor.h"
#include "vizadivive/objects/cross_view.h"

#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

// The cross-tab dialog, driven by its controls' names with the mouse and
// keys: fields dragged between the lists, levels' menus and switches, the
// dimension edits of a script-filled cross-tab, styles, and Cancel putting
// everything back.
namespace {

using namespace editortest;

// The variable exists only so that the call runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new crosstest::Environment);

// Answers the save-style question with the queued names.
class NamePrompts : public platform::TPromptService {
public:
    // An empty queue acts as a cancelled question: it returns false and leaves value alone. The
    // question is recorded in either case, as caption and prompt joined by a bar.
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        asked << caption + u'|' + prompt;
        if (names.isEmpty())
            return false;
        value = names.takeFirst();
        return true;
    }
    QStringList names;
    QStringList asked;
};

// Delivers the event straight to the widget without any hit testing, so the point may lie outside
// it, which a drag to another list needs. Here button is the one that changed and buttons is the
// state afterwards, so a release passes the left button and then none.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, {});
    QCoreApplication::sendEvent(widget, &event);
}

// Gives a point in viewport coordinates at the row's middle height. x counts from the entry's left
// edge, and a negative x means 40 pixels in.
QPoint EntryPoint(QListWidget* list, int row, int x = -1)
{
    const QRect r = list->visualItemRect(list->item(row));
    return {x < 0 ? r.left() + 40 : r.left() + x, r.center().y()};
}

// Presses on an entry, moves over the target (an entry, or the list's empty
// end) and lets go there; the source keeps the mouse, as a grab does.
void DragEntry(QListWidget* from, int row, QListWidget* to, int toRow = -1)
{
    QWidget* source = from->viewport();
    const QPoint start = EntryPoint(from, row);
    Send(source, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The empty end is taken 4 pixels above the viewport's bottom, and never above pixel 1 even in
    // a very low list. It is empty only while the entries do not fill the list.
    const QPoint over = toRow >= 0 ? EntryPoint(to, toRow)
                                   : QPoint(20, std::max(to->viewport()->height() - 4, 1));
    // All events go to the source viewport, so the target point is converted through screen
    // coordinates into the source's own system and may come out negative or beyond its size.
    const QPoint local = source->mapFromGlobal(to->viewport()->mapToGlobal(over));
    // A first step of 12 pixels exceeds Qt's default drag distance of 10, so the press has become
    // a drag before the pointer jumps to the target. Qt expects NoButton as the changed button of
    // a move.
    Send(source, QEvent::MouseMove, start + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
    Send(source, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
    Send(source, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

// x chooses what the click means: the tests use 10 to select an entry, 125 for its subtotal switch
// and 190 to open its menu.
void ClickEntry(QListWidget* list, int row, int x)
{
    const QPoint at = EntryPoint(list, row, x);
    Send(list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(list->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Clicks the item of an open pop-up menu whose data is value.
void ChooseInMenu(QWidget& dialog, const char* menuName, int value)
{
    // The menu must be open already. ASSERT leaves only this helper, so a failure here is recorded
    // but the calling test goes on.
    auto* menu = Child<QMenu>(dialog, menuName);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible()) << menuName;
    for (QAction* item : menu->actions())
        if (item->data().toInt() == value) {
            // The click goes through the menu's own geometry rather than triggering the action, so
            // the menu also closes as it would for a user. The first item with matching data wins.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            return;
        }
    ADD_FAILURE() << menuName << " has no item " << value;
}

// Copies the list into a QStringList, so a failed comparison prints whole lists and the order of
// levels is checked along with the names.
QStringList Entries(const platform::TStrings& list)
{
    QStringList entries;
    for (int i = 0; i < list.Count(); ++i)
        entries << list.Strings(i);
    return entries;
}

QString Caption(const TfrxCustomMemoView* memo)
{
    // Trimming keeps outer white space, such as a closing line break in the memo text, out of the
    // comparison.
    return memo->Text().trimmed();
}

class CrossEditorDialog : public ReportFixture {
protected:
    CrossEditorDialog()
    {
        // The configuration directory is moved to the fixture's settings folder before any dialog
        // opens, so the styles file the tests write and damage is kept apart from the user's own.
        // The old value is put back in the destructor.
        previousConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
        db = new TfrxDBCrossView(master);
        db->SetName(QStringLiteral("DBCross1"));
        db->SetBounds(0, 0, 300, 100);
        db->SetDataSet(dataA);
        // One level of each kind is the starting point that the tests count from: rows by Name,
        // columns by Region, cells by Amount.
        db->RowFields()->SetText(QStringLiteral("Name"));
        db->ColumnFields()->SetText(QStringLiteral("Region"));
        db->CellFields()->SetText(QStringLiteral("Amount"));
        script = new TfrxCrossView(userBand);
        script->SetName(QStringLiteral("Cross1"));
    }
    ~CrossEditorDialog() override
    {
        // The dialog goes first, while the views and the designer it points to still exist and the
        // test's configuration directory is still in force.
        dialog.reset();
        qputenv("XDG_CONFIG_HOME", previousConfig_);
    }

    // Replaces any earlier dialog, so pointers to its lists, menus or buttons are dead after a
    // second call and must be looked up again. The view keeps its state between calls, and the new
    // dialog reads its levels from there.
    TfrxCrossEditorForm& Open(TfrxCustomCrossView* cross)
    {
        dialog = std::make_unique<TfrxCrossEditorForm>(nullptr);
        dialog->SetDesigner(&designer);
        dialog->SetCross(cross);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }
    QListWidget* List(const char* name) { return Child<QListWidget>(*dialog, name); }
    void TypeNumber(const char* name, const char* text)
    {
        auto* spin = Child<QSpinBox>(*dialog, name);
        spin->setFocus();
        // Selecting everything first makes the typed digits replace the old number instead of
        // being added to it. No Enter follows: the callers expect the view to change on the
        // keystroke itself.
        spin->selectAll();
        QTest::keyClicks(spin, QLatin1String(text));
    }

    TfrxDBCrossView* db = nullptr;
    TfrxCrossView* script = nullptr;
    std::unique_ptr<TfrxCrossEditorForm> dialog;

private:
    QByteArray previousConfig_;
};

// Visibility is only meaningful on a shown dialog, which Open guarantees. Dataset, dimension and
// swap controls are checked on both kinds of view because each kind hides what the other one uses.
TEST_F(CrossEditorDialog, ControlsFollowTheKindOfCrossTab)
{
    Open(db);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("CrossEditorForm"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("交叉报表编辑器"));
    EXPECT_TRUE(Child<QWidget>(*dialog, "DatasetL")->isVisible());
    EXPECT_FALSE(Child<QWidget>(*dialog, "DimensionsL")->isVisible());
    EXPECT_TRUE(Child<QWidget>(*dialog, "SwapB")->isVisible());
    EXPECT_EQ(Child<QComboBox>(*dialog, "DatasetCB")->currentText(), QStringLiteral("A"));
    EXPECT_EQ(List("FieldsLB")->count(), 3);
    EXPECT_EQ(List("RowsLB")->item(0)->text(), QStringLiteral("Name"));
    // These names are what tests look controls up by, so a renamed control is reported here by
    // name instead of as a null pointer elsewhere.
    for (const char* name : {"TitleCB", "CornerCB", "ColumnHeaderCB", "RowHeaderCB", "ColumnTotalCB", "RowTotalCB",
                             "AutoSizeCB", "BorderCB", "DownAcrossCB", "RepeatCB", "PlainCB", "JoinCB", "OkB",
                             "CancelB", "StyleB", "StructureL", "OptionsL", "ColumnsLB", "CellsLB"})
        EXPECT_NE(dialog->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;

    Open(script);
    EXPECT_FALSE(Child<QWidget>(*dialog, "DatasetL")->isVisible());
    EXPECT_TRUE(Child<QWidget>(*dialog, "DimensionsL")->isVisible());
    EXPECT_FALSE(Child<QWidget>(*dialog, "SwapB")->isVisible());
    // A cross-tab keeps at least one cell level, while rows and columns may go down to none. The
    // upper bound of 64 is the same limit that makes a full list refuse a drop.
    EXPECT_EQ(Child<QSpinBox>(*dialog, "CellsE")->minimum(), 1);
    EXPECT_EQ(Child<QSpinBox>(*dialog, "RowsE")->maximum(), 64);
}

TEST_F(CrossEditorDialog, CancelPutsTheTemplateBackByteForByteAndOkKeepsTheChanges)
{
    // A font colour on one memo and an object nested in another make the comparison cover
    // formatting and child objects, not just the level lists.
    db->CornerMemos()[1]->Font()->SetColor(platform::clGreen);
    auto* inside = new TfrxMemoView(db->CellMemos()[0]);
    inside->SetTag(1);
    const QByteArray before = Saved(report);
    TfrxStyleSheet sheet;
    frxLoadBuiltInCrossStyleSheet(sheet);
    // Cancel has to run first: it must bring the view back to its starting state, so that the OK
    // round repeats the same gestures from the same point.
    for (const char* button : {"CancelB", "OkB"}) {
        SCOPED_TRACE(button);
        Open(db);
        // Field 1 is Amount, so the cells become Amount, Amount. Moving Name then leaves no row
        // levels and makes the columns Region, Name.
        DragEntry(List("FieldsLB"), 1, List("CellsLB"));
        DragEntry(List("RowsLB"), 0, List("ColumnsLB"));
        // The first click selects the new cell entry and the second, further right, opens its
        // function menu; a cell's menu opens only on an entry that is already selected.
        ClickEntry(List("CellsLB"), 1, 10);
        ClickEntry(List("CellsLB"), 1, 190);
        ChooseInMenu(*dialog, "FuncPopup", int(cfCount));
        Click(*dialog, "JoinCB");
        ASSERT_EQ(db->CellLevels(), 2);
        ASSERT_EQ(db->RowLevels(), 0);
        ASSERT_EQ(db->GetCellFunctions(1), cfCount);
        ASSERT_TRUE(db->JoinEqualCells());
        // The style is applied to the view directly, behind the dialog's back, so Cancel must
        // restore the whole view and not merely reverse the dialog's own edits.
        db->ApplyStyle(*sheet.Find(QStringLiteral("Blue")));
        Click(*dialog, button);
        EXPECT_FALSE(dialog->isVisible());
        if (std::string(button) == "CancelB") {
            EXPECT_EQ(Saved(report), before);
        }
    }
    EXPECT_EQ(db->CellLevels(), 2);
    EXPECT_EQ(Entries(*db->CellFields()), QStringList({"Amount", "Amount"}));
    EXPECT_EQ(Entries(*db->ColumnFields()), QStringList({"Region", "Name"}));
    EXPECT_EQ(db->GetCellFunctions(1), cfCount);
    EXPECT_TRUE(db->JoinEqualCells());
    EXPECT_EQ(db->CornerMemos()[1]->Color(), platform::TColor(16629143));
    EXPECT_EQ(db->DataSet(), dataA);
    // The nested memo is still inside the first cell memo after a level was added, so growing the
    // cell levels keeps the existing memos' children.
    EXPECT_EQ(db->CellMemos()[0]->Objects().size(), 1u);
}

TEST_F(CrossEditorDialog, MovingARowEntryReordersTheLevelsAndTheirCornerCaptions)
{
    db->RowFields()->SetText(QStringLiteral("Name\r\nRegion\r\nAmount"));
    // The level count is set to match the number of field names; the two are separate properties
    // of the view.
    db->SetRowLevels(3);
    Open(db);
    // The entry is taken out and ends at the index of the row it was dropped on: Name goes from 0
    // to 2, and Region and Amount move up by one.
    DragEntry(List("RowsLB"), 0, List("RowsLB"), 2);
    EXPECT_EQ(Entries(*db->RowFields()), QStringList({"Region", "Amount", "Name"}));
    // The caption of row level i is corner memo 3 + i, so three levels use memos 3, 4 and 5.
    EXPECT_EQ(Caption(db->CornerMemos()[3]), QStringLiteral("Region"));
    EXPECT_EQ(Caption(db->CornerMemos()[4]), QStringLiteral("Amount"));
    EXPECT_EQ(Caption(db->CornerMemos()[5]), QStringLiteral("Name"));
    // Let go below the last entry: the entry goes to the end.
    DragEntry(List("RowsLB"), 0, List("RowsLB"));
    // Region was at 0 and is now last, after Amount and Name; its caption moves to memo 5 with it.
    EXPECT_EQ(Entries(*db->RowFields()), QStringList({"Amount", "Name", "Region"}));
    EXPECT_EQ(Caption(db->CornerMemos()[5]), QStringLiteral("Region"));
}

TEST_F(CrossEditorDialog, DraggingBetweenListsMovesAndAFullListTakesNothing)
{
    Open(db);
    // The field list is a source that never empties: dragging from it adds a level and its count
    // stays at 3.
    DragEntry(List("FieldsLB"), 1, List("ColumnsLB"));
    EXPECT_EQ(Entries(*db->ColumnFields()), QStringList({"Region", "Amount"}));
    // All column levels share corner memo 1, with their names joined by a comma and a space.
    EXPECT_EQ(Caption(db->CornerMemos()[1]), QStringLiteral("Region, Amount"));
    EXPECT_EQ(List("FieldsLB")->count(), 3);
    // Between structure lists the entry is moved: Region leaves the columns, is appended to the
    // cells and gets cell header memo 1.
    DragEntry(List("ColumnsLB"), 0, List("CellsLB"));
    EXPECT_EQ(Entries(*db->ColumnFields()), QStringList({"Amount"}));
    EXPECT_EQ(Entries(*db->CellFields()), QStringList({"Amount", "Region"}));
    EXPECT_EQ(Caption(db->CellHeaderMemos()[1]), QStringLiteral("Region"));
    // Back to the field list: it only leaves its structure list.
    DragEntry(List("CellsLB"), 1, List("FieldsLB"));
    EXPECT_EQ(Entries(*db->CellFields()), QStringList({"Amount"}));
    EXPECT_EQ(List("FieldsLB")->count(), 3);

    QStringList many;
    // Sixty-four names fill the row list to its limit, so one more drop must be refused.
    for (int i = 0; i < 64; ++i)
        many << QStringLiteral("F%1").arg(i);
    db->RowFields()->SetText(many.join(QStringLiteral("\r\n")));
    db->SetRowLevels(64);
    Open(db);
    ASSERT_EQ(List("RowsLB")->count(), 64);
    // The columns hold only Amount at this point. The full row list does not take it, yet it still
    // leaves its source, so the columns end with no levels.
    DragEntry(List("ColumnsLB"), 0, List("RowsLB"));
    EXPECT_EQ(db->RowLevels(), 64);
    EXPECT_EQ(Entries(*db->RowFields()), many);
    EXPECT_EQ(db->ColumnLevels(), 0);
}

TEST_F(CrossEditorDialog, TheSwapButtonExchangesRowsAndColumns)
{
    db->ColumnFields()->SetText(QStringLiteral("Region\r\nAmount"));
    db->SetColumnLevels(2);
    Open(db);
    // Both the names and the level counts change sides: one row and two columns become two rows
    // and one column. The captions follow, so memo 1 now names the single column and memos 3 and 4
    // the rows.
    Click(*dialog, "SwapB");
    EXPECT_EQ(Entries(*db->RowFields()), QStringList({"Region", "Amount"}));
    EXPECT_EQ(Entries(*db->ColumnFields()), QStringList({"Name"}));
    EXPECT_EQ(Caption(db->CornerMemos()[1]), QStringLiteral("Name"));
    EXPECT_EQ(Caption(db->CornerMemos()[3]), QStringLiteral("Region"));
    EXPECT_EQ(Caption(db->CornerMemos()[4]), QStringLiteral("Amount"));
}

TEST_F(CrossEditorDialog, TypingLevelCountsNamesTheLevelsOfAScriptCrossTab)
{
    Open(script);
    // Typing 3 takes the view from its present count to three cell levels, named by kind and a
    // number starting at 1. Each new level's header memo gets the same name.
    TypeNumber("CellsE", "3");
    EXPECT_EQ(script->CellLevels(), 3);
    EXPECT_EQ(Entries(*script->CellFields()), QStringList({"Cell1", "Cell2", "Cell3"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Caption(script->CellHeaderMemos()[size_t(i)]), QStringLiteral("Cell%1").arg(i + 1));
    EXPECT_EQ(List("CellsLB")->count(), 3);
    TypeNumber("RowsE", "2");
    EXPECT_EQ(Entries(*script->RowFields()), QStringList({"Row1", "Row2"}));
    EXPECT_EQ(Caption(script->CornerMemos()[4]), QStringLiteral("Row2"));
    // Zero is accepted for columns, and with no level left to name, their shared corner caption
    // becomes empty.
    TypeNumber("ColumnsE", "0");
    EXPECT_EQ(script->ColumnLevels(), 0);
    EXPECT_EQ(Caption(script->CornerMemos()[1]), QString());
    // A script cross-tab's levels are counts: its entries do not drag.
    DragEntry(List("RowsLB"), 0, List("CellsLB"));
    EXPECT_EQ(script->RowLevels(), 2);
    EXPECT_EQ(script->CellLevels(), 3);
}

TEST_F(CrossEditorDialog, ATypedCaptionSurvivesWhileItsLevelStaysTheSame)
{
    db->CellFields()->SetText(QStringLiteral("Amount\r\nName"));
    db->SetCellLevels(2);
    // This caption differs from its field name, so it shows whether an edit rewrites only the
    // level it touched.
    db->CellHeaderMemos()[0]->SetText(QStringLiteral("Mine"));
    // One answer is queued for the designer's expression question, so the second double click
    // below finds none and counts as cancelled.
    designer.answers << QStringLiteral("<A.\"Region\">");
    Open(db);
    QListWidget* cells = List("CellsLB");
    const QPoint at = EntryPoint(cells, 1);
    QTest::mouseDClick(cells->viewport(), Qt::LeftButton, {}, at);
    // The question starts from the entry's present text, here the field name Name.
    EXPECT_EQ(designer.asked, QStringList({"Name"}));
    EXPECT_EQ(Entries(*db->CellFields()), QStringList({"Amount", "<A.\"Region\">"}));
    // The number of levels stayed at two, so only the header of the edited level was renewed and
    // the typed caption next to it was kept.
    EXPECT_EQ(Caption(db->CellHeaderMemos()[0]), QStringLiteral("Mine"));
    EXPECT_EQ(Caption(db->CellHeaderMemos()[1]), QStringLiteral("<A.\"Region\">"));
    // A cancelled expression changes nothing; a new level count renames all.
    QTest::mouseDClick(cells->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(cells->item(1)->text(), QStringLiteral("<A.\"Region\">"));
    DragEntry(List("FieldsLB"), 0, cells);
    // The drop made three levels, so all headers were named afresh and the typed caption gave way
    // to its field name.
    EXPECT_EQ(Caption(db->CellHeaderMemos()[0]), QStringLiteral("Amount"));
}

TEST_F(CrossEditorDialog, TheSubtotalSwitchTogglesEveryLevelButTheLast)
{
    db->RowFields()->SetText(QStringLiteral("Name\r\nRegion"));
    db->SetRowLevels(2);
    db->ColumnFields()->SetText(QStringLiteral("Region\r\nName"));
    db->SetColumnLevels(2);
    Open(db);
    for (const char* name : {"RowsLB", "ColumnsLB"}) {
        SCOPED_TRACE(name);
        const auto& totals = std::string(name) == "RowsLB" ? db->RowTotalMemos() : db->ColumnTotalMemos();
        // The switch of entry 0 controls total memo 1, not memo 0. Two clicks in a row show that
        // it goes off and comes back on.
        ClickEntry(List(name), 0, 125);
        EXPECT_FALSE(totals[1]->Visible());
        ClickEntry(List(name), 0, 125);
        EXPECT_TRUE(totals[1]->Visible());
        // The last level has no deeper one to total: no switch there.
        const QImage before = List(name)->viewport()->grab().toImage();
        ClickEntry(List(name), 1, 125);
        EXPECT_TRUE(totals[1]->Visible());
        EXPECT_EQ(totals.size(), 2u);
        // A selected row is painted with a highlight that could count as dark, so the selection is
        // removed before the picture is taken.
        List(name)->clearSelection();
        const QImage rows = List(name)->viewport()->grab().toImage();
        const QRect first = List(name)->visualItemRect(List(name)->item(0));
        const QRect last = List(name)->visualItemRect(List(name)->item(1));
        // Counts pixels with a grey value below 128 in the twelve columns from 120 to 131 over the
        // row's full height, the strip that holds the click point at 125.
        const auto dark = [&rows](const QRect& r) {
            int n = 0;
            for (int x = r.left() + 120; x <= r.left() + 131; ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    n += qGray(rows.pixel(x, y)) < 128 ? 1 : 0;
            return n;
        };
        // The first level must show a drawn switch and the last none at all, so the picture agrees
        // with where clicks have an effect.
        EXPECT_GT(dark(first), 10);
        EXPECT_EQ(dark(last), 0);
        EXPECT_EQ(before.size(), rows.size());
    }
}

// Each row: the list, the entry's menu, the item chosen, and where the
// cross-tab shows the choice.
struct MenuCase {
    const char* list;
    const char* menu;
    int item;
    // Called twice for each case: before the choice, to compare with the ticked item, and after
    // it, to confirm the new value.
    std::function<int(TfrxCustomCrossView&)> value;
};

TEST_F(CrossEditorDialog, EachLevelsMenuSetsItsValue)
{
    // The cases share one dialog and build on each other: the second opens its menu on the
    // soDescending left by the first. Reordering them changes which item is ticked at the start.
    const MenuCase cases[] = {
        {"RowsLB", "SortPopup", int(soDescending), [](TfrxCustomCrossView& c) { return int(c.GetRowSort(0)); }},
        {"RowsLB", "SortPopup", int(soGrouping), [](TfrxCustomCrossView& c) { return int(c.GetRowSort(0)); }},
        {"ColumnsLB", "SortPopup", int(soNone), [](TfrxCustomCrossView& c) { return int(c.GetColumnSort(0)); }},
        {"CellsLB", "FuncPopup", int(cfAvg), [](TfrxCustomCrossView& c) { return int(c.GetCellFunctions(0)); }},
        {"CellsLB", "FuncPopup", int(cfNone), [](TfrxCustomCrossView& c) { return int(c.GetCellFunctions(0)); }},
    };
    Open(db);
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.item));
        // A cell's menu opens on the entry already selected.
        if (std::string(c.list) == "CellsLB")
            ClickEntry(List(c.list), 0, 10);
        ClickEntry(List(c.list), 0, 190);
        auto* menu = Child<QMenu>(*dialog, c.menu);
        // Stays at -1 when nothing is ticked, which then fails the comparison with the view's
        // value.
        int checked = -1;
        for (QAction* item : menu->actions())
            if (item->isChecked())
                checked = item->data().toInt();
        EXPECT_EQ(checked, c.value(*db));
        ChooseInMenu(*dialog, c.menu, c.item);
        EXPECT_EQ(c.value(*db), c.item);
    }
    // The names drawn in the lists follow.
    EXPECT_EQ(dialog->SortName(TfrxCrossListBox::TKind::Rows, 0), QStringLiteral("分组"));
    EXPECT_EQ(dialog->FunctionName(0), QStringLiteral("无"));
}

// Every sort order's name shows whole behind its arrow: no ink reaches the
// entry's right edge, where a cut name would end.
TEST_F(CrossEditorDialog, ASortNameShowsWholeInItsEntry)
{
    Open(db);
    QListWidget* rows = List("RowsLB");
    for (const TfrxCrossSortOrder order : {soAscending, soDescending, soNone, soGrouping}) {
        SCOPED_TRACE(int(order));
        // The order is set on the view itself, so the list has to take the name from there when it
        // paints, without any signal from the menu.
        db->SetRowSort(0, order);
        rows->clearSelection();
        rows->viewport()->update();
        const QImage image = rows->viewport()->grab().toImage();
        const QRect entry = rows->visualItemRect(rows->item(0));
        int inkInValue = 0;
        int inkAtEdge = 0;
        for (int y = entry.top(); y <= entry.bottom(); ++y) {
            // The name is drawn in the part of the entry from 200 pixels on. QRect's right edge is
            // inclusive, so the loop reaches the last column and the edge test covers the last
            // two.
            for (int x = entry.left() + 200; x <= entry.right(); ++x) {
                const bool ink = qGray(image.pixel(x, y)) < 160;
                inkInValue += ink ? 1 : 0;
                inkAtEdge += ink && x >= entry.right() - 1 ? 1 : 0;
            }
        }
        // Without this check an entry that painted no name at all would pass the edge check below.
        EXPECT_GT(inkInValue, 0);
        EXPECT_EQ(inkAtEdge, 0) << dialog->SortName(TfrxCrossListBox::TKind::Rows, 0).toStdString();
    }
}

TEST_F(CrossEditorDialog, TheStyleMenuAppliesAndSavesStyles)
{
    auto owned = std::make_unique<NamePrompts>();
    // The service takes ownership of the prompts object, so a plain pointer is kept for queueing
    // names and reading questions. It is valid until the previous service is put back at the end.
    NamePrompts* names = owned.get();
    auto previous = platform::SetPromptService(std::move(owned));
    Open(db);
    auto* styleMenu = Child<QMenu>(*dialog, "StylePopup");
    QStringList captions;
    for (QAction* item : styleMenu->actions())
        captions << item->text();
    // Ten built-in sets take places 0 to 9, the separator is 10 and the save command is 11.
    ASSERT_EQ(captions.size(), 12);
    EXPECT_EQ(captions[6], QStringLiteral("Blue and White"));
    EXPECT_EQ(captions[11], QStringLiteral("保存当前样式..."));
    // Opening the menu holds the caller until an item is picked, so the pick is queued before the
    // button is clicked. The zero timer then fires inside that wait, when the menu is on screen
    // and has its geometry.
    const auto choose = [&](int index) {
        QTimer::singleShot(0, [&, index] {
            auto* menu = Child<QMenu>(*dialog, "StylePopup");
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[index]).center());
        });
        QTest::mouseClick(Child<QToolButton>(*dialog, "StyleB"), Qt::LeftButton);
    };
    choose(6);
    EXPECT_EQ(db->CellMemos()[0]->Color(), platform::clNone);
    EXPECT_EQ(db->ColumnMemos()[0]->Color(), platform::TColor(16629143));

    // Saved under an existing name, the set keeps its place.
    db->ColumnMemos()[0]->SetColor(platform::clRed);
    // Names match without regard to case: gray replaces set 1, the count stays at ten and the menu
    // keeps the spelling Gray.
    names->names << QStringLiteral("gray");
    choose(11);
    EXPECT_EQ(names->asked, QStringList({"保存当前样式...|输入样式名:"}));
    TfrxStyleSheet saved;
    saved.LoadFromFile(frxCrossStylesUserFile());
    ASSERT_EQ(saved.Count(), 10);
    EXPECT_EQ(saved.GetItems(1)->Find(QStringLiteral("column"))->Color(), platform::clRed);
    EXPECT_EQ(styleMenu->actions()[1]->text(), QStringLiteral("Gray"));
    // A new name adds a set before the separator; no name saves nothing.
    names->names << QStringLiteral("Mine");
    choose(11);
    EXPECT_EQ(styleMenu->actions()[10]->text(), QStringLiteral("Mine"));
    // The added set moved the save command from 11 to 12. The queue of names is empty now, so the
    // question is refused and the file keeps its eleven sets.
    choose(12);
    saved.LoadFromFile(frxCrossStylesUserFile());
    EXPECT_EQ(saved.Count(), 11);
    Click(*dialog, "CancelB");

    // A damaged file is reported and the built-in sets are offered.
    QFile file(frxCrossStylesUserFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text breaks off inside a tag, so it cannot be parsed as XML.
    file.write("<stylesheet><style");
    file.close();
    Open(db);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("crossstyles.xml")));
    // Ten built-in sets, the separator and the save command again: nothing from the damaged file,
    // not even the set added before, is offered.
    EXPECT_EQ(Child<QMenu>(*dialog, "StylePopup")->actions().size(), 12);
    platform::SetPromptService(std::move(previous));
}

TEST_F(CrossEditorDialog, ThePreviewShowsTheSampleBeforeAndAfterAStyle)
{
    db->RowFields()->SetText(QStringLiteral("Name\r\nRegion"));
    db->SetRowLevels(2);
    Open(db);
    QWidget* preview = Child<QWidget>(*dialog, "PaintBox1");
    // A fixed area is grabbed, so the picture's size stays 320 by 160 whatever size the preview
    // widget has.
    const auto picture = [preview] { return preview->grab(QRect(0, 0, 320, 160)).toImage(); };
    EXPECT_TRUE(testsupport::MatchesGolden(picture(), QStringLiteral("cross/editor_preview")));
    TfrxStyleSheet sheet;
    frxLoadBuiltInCrossStyleSheet(sheet);
    // The style goes straight to the view while the border switch is clicked in the dialog, and
    // the second picture must show both.
    db->ApplyStyle(*sheet.Find(QStringLiteral("Gray and Orange")));
    Click(*dialog, "BorderCB");
    EXPECT_TRUE(testsupport::MatchesGolden(picture(), QStringLiteral("cross/editor_preview_styled")));
}

// Keeps error messages in a list instead of showing them, so that the F1 test can read what the
// help command reported.
class RecordingModelPrompts : public TfrxModelPrompts {
public:
    void ErrorMessage(const QString& text) override { shown << text; }
    QStringList shown;
};

TEST_F(CrossEditorDialog, TheDialogMirrorsForRightToLeftAndOpensItsHelpOnF1)
{
    // The direction belongs to the whole application, so it is changed only while the dialog opens
    // and set back at once. The geometry checks below therefore also show that the mirrored layout
    // stays.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    Open(db);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Within the structure group, rows and columns change sides.
    EXPECT_EQ(List("RowsLB")->geometry(), QRect(268, 112, 241, 81));
    EXPECT_EQ(List("ColumnsLB")->geometry(), QRect(12, 16, 241, 81));
    // Mirroring turns a left edge into the dialog's width minus the old left edge minus the
    // control's width: 703 - 540 - 75 = 88.
    EXPECT_EQ(Child<QWidget>(*dialog, "OkB")->geometry().left(), 703 - 540 - 75);

    TfrxModelPrompts* installed = &frxModelPrompts();
    RecordingModelPrompts help;
    // The prompts are global and this object lives on the stack, so it is installed just around
    // the key press and removed before the test can end.
    frxSetModelPrompts(&help);
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    frxSetModelPrompts(installed);
    ASSERT_EQ(help.shown.size(), 1);
    EXPECT_TRUE(help.shown.front().startsWith(frxResources().Get(QStringLiteral("clHelpFileMissing"))));
}

} // namespace
