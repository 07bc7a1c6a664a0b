/*
 * Runs the cross-tab editor inside a real Qt event loop against a small SQLite sales database. The
 * fixture builds a report with one page, registers a recording designer as the current one, and
 * places cross-tabs on the page. Edit opens the modal form and runs a callback inside its loop,
 * where helpers find widgets by object name and send mouse and key events. Checks compare the
 * lists on screen with the form's working copy, TempCross, and after closing they compare the
 * edited cross-tab through its saved bytes, the page's objects, the designer's event log or the
 * prepared pages.
 */
#include "golden_image.h"
#include "prepared_dump.h"
#include "platform/data/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cross/cross_form.h"
#include "zivurozuzidev/objects/cross/cross_tab.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zz_null_designer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// The cross-tab editor driven as a user drives it: entries dragged with the
// mouse between the lists, level boxes typed into, settings chosen, OK and
// Cancel; the cross-tab afterwards holds exactly what the dialog showed, or
// exactly what it held before.
namespace {

using namespace zivurozuzidev;

// Records the calls made on the current designer in one ordered list, so a test can check both
// which calls came and in what order. InsertExpression opens nothing: it returns the text a test
// stored in expression beforehand.
class TestDesigner : public testsupport::ZzNullDesigner {
public:
    void BeforeChange() override { events << QStringLiteral("before"); }
    void AfterChange() override { events << QStringLiteral("after"); }
    QString InsertExpression(TRMView*, const QString& text) override
    {
        // The last dataset name is shared state that may change later, so its value is captured at
        // the moment the builder would open.
        seenDataSet = RMLastDataSetName();
        events << QStringLiteral("expression ") + text;
        return expression;
    }

    QStringList events;
    QString expression;
    QString seenDataSet;
};

// Two views whose streams match byte for byte hold the same saved state, so tests compare these
// bytes instead of reading back one property after another.
QByteArray Save(TRMView& view)
{
    platform::TMemoryStream stream;
    view.SaveToStream(stream);
    return stream.Bytes();
}

QStringList Lines(const platform::TStrings& strings)
{
    QStringList lines;
    for (int i = 0; i < strings.Count(); ++i)
        lines << strings.Strings(i);
    return lines;
}

// Class and name of each object in page order. An object added, removed, renamed or moved makes
// two such lists differ, which is how a leftover working copy would show.
QStringList Names(TRMCustomPage& page)
{
    QStringList names;
    for (int i = 0; i < page.Count(); ++i)
        names << page.Objects(i)->ClassName() + QLatin1Char(' ') + page.Objects(i)->Name();
    return names;
}

// Holds the database, the datasets, the report and the designer for one test. Google Test builds a
// new fixture for each test, so no test sees another's page, though the current designer and the
// last dataset name are global and have to be reset in the destructor.
class CrossForm : public ::testing::Test {
protected:
    CrossForm()
    {
        RMObjectsStartup();
        connection.SetDatabase(folder.filePath(QStringLiteral("sales.db")));
        connection.ExecSQL(QStringLiteral("create table orders(id INTEGER, customer NVARCHAR(40), city NVARCHAR(40), "
                                          "amount FLOAT)"));
        connection.ExecSQL(QStringLiteral("create table products(name NVARCHAR(40), category NVARCHAR(20), "
                                          "price FLOAT)"));
        static const char* const cities[] = {"Beijing", "Shanghai", "Chengdu"};
        // Customer follows id % 2 and city id % 3, so each of the six pairs occurs exactly twice
        // in twelve rows. Ids 1 and 7 both give Customer 1 in Shanghai, with amounts 10 and 70.
        for (int id = 1; id <= 12; ++id)
            connection.ExecSQL(QStringLiteral("insert into orders values (?, ?, ?, ?)"),
                               {qint64(id), QStringLiteral("Customer %1").arg(id % 2), QString::fromLatin1(cities[id % 3]),
                                double(id * 10)});
        orders = AddDataSet(QStringLiteral("OrdersData"), QStringLiteral("orders"),
                            QStringLiteral("select id, customer, city, amount from orders"));
        AddDataSet(QStringLiteral("ProductsData"), QStringLiteral("products"),
                   QStringLiteral("select name, category, price from products"));
        // Progress and error display are turned off so that a build doesn't wait for a user; a
        // failed build is read from ErrorMsg instead.
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
        // Ownership moves into the report's page list with the unique_ptr. The fixture keeps a
        // plain pointer, which must be fetched again once the report replaces its pages.
        page = static_cast<TRMReportPage*>(
            report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetName(QStringLiteral("Page1"));
        auto* title = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtReportTitle)));
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetnmHeight(10000);
        designer.SetReport(report);
        RMSetCurrentDesigner(&designer);
    }
    ~CrossForm() override
    {
        // The designer is a member of this fixture and is destroyed after this body, so the global
        // pointer to it has to be cleared first.
        RMSetCurrentDesigner(nullptr);
        // The function hands out a reference to the shared name, and a test may have assigned it.
        // Clearing it keeps that text from reaching the next test.
        RMLastDataSetName().clear();
        RMObjectsShutdown();
    }

    // Wires a dataset to a query over the shared connection. The dataset is given a plain pointer
    // to the query, so the query has to stay alive in queries; since the vector holds unique_ptrs,
    // its growth moves the pointers and leaves the query objects where they are.
    TRMDBDataSet* AddDataSet(const QString& name, const QString& alias, const QString& sql)
    {
        auto& query = queries.emplace_back(std::make_unique<platform::TSQLiteQuery>(connection));
        query->SetSQL(sql);
        auto* dataset = new TRMDBDataSet(window.get());
        dataset->SetName(name);
        dataset->SetAliasName(alias);
        dataset->SetDataSet(query.get());
        return dataset;
    }

    // T selects the script-fed or the dataset-fed cross-tab. The page takes the object over and
    // returns it, so the cast back to T is valid and the pointer must not be deleted by the
    // caller.
    template <class T>
    T* NewCross(const QString& name)
    {
        auto* cross = static_cast<T*>(page->AddObject(std::make_unique<T>()));
        cross->SetName(name);
        cross->SetnmTop(2000);
        cross->SetnmWidth(50000);
        cross->SetnmHeight(5000);
        return cross;
    }

    // Opens the editor on the cross-tab and acts in it while it shows.
    void Edit(TRMCrossView& cross, const std::function<void(TRMCrossForm&)>& act)
    {
        // Stays false if the dialog never appears or is of another type, so a test whose checks
        // never ran fails at the end of Edit instead of passing silently.
        bool acted = false;
        // Queued before ShowEditor, because that call doesn't return until the dialog ends. The
        // zero timer fires as soon as the dialog's own event loop runs, and by then the form is
        // the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            auto* form = dynamic_cast<TRMCrossForm*>(platform::TControl::FromWidget(shown));
            // A fatal assertion inside a lambda leaves the lambda, not the test. The acted flag
            // carries the failure on to the outer function.
            ASSERT_NE(form, nullptr);
            acted = true;
            act(*form);
            // A callback that pressed OK or Cancel has already set a modal result. Otherwise the
            // form is closed here, which discards the edit and lets ShowEditor return.
            if (form->IsModal() && form->ModalResult() == platform::mrNone)
                form->Close();
        });
        cross.ShowEditor();
        EXPECT_TRUE(acted);
    }

    // Looks a child up by its Qt object name and its type together. The default QWidget is enough
    // for callers that click or grab a widget without reading its contents.
    template <class T = QWidget>
    static T* Find(TRMCrossForm& form, const char* name)
    {
        auto* widget = form.Widget()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Reads the texts from the widget at each call, so the result reflects what the user would see
    // at that moment and not the state of the working copy.
    static QStringList Entries(TRMCrossForm& form, const char* list)
    {
        QStringList entries;
        for (int i = 0; i < Find<QListWidget>(form, list)->count(); ++i)
            entries << Find<QListWidget>(form, list)->item(i)->text();
        return entries;
    }

    // The point is in the widget's own coordinates, with no keyboard modifier held.
    static void Click(QWidget* widget, QPoint at)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    }

    // Clicks an entry of a list.
    static void Pick(TRMCrossForm& form, const char* list, int row)
    {
        auto* box = Find<QListWidget>(form, list);
        // Item views receive the mouse through their viewport, and visualItemRect is measured in
        // the viewport's coordinates, so both the target widget and the point come from there.
        Click(box->viewport(), box->visualItemRect(box->item(row)).center());
    }

    // Presses on an entry, moves over the other list and lets go over its
    // entry at toRow (below the last one for -1).
    static void Drag(TRMCrossForm& form, const char* from, const char* entry, const char* to, int toRow = -1)
    {
        // Turns the text into a row. With equal texts the first one is dragged, and a missing text
        // gives -1 and stops before any mouse event is sent.
        const int row = int(Entries(form, from).indexOf(QString::fromLatin1(entry)));
        ASSERT_GE(row, 0) << entry;
        Drag(form, from, row, to, toRow);
    }
    // Takes the row directly, for entries known by position. An integer second argument selects
    // this overload, a string the one above.
    static void Drag(TRMCrossForm& form, const char* from, int row, const char* to, int toRow = -1)
    {
        auto* source = Find<QListWidget>(form, from);
        auto* target = Find<QListWidget>(form, to);
        QWidget* pressed = source->viewport();
        const QPoint start = source->visualItemRect(source->item(row)).center();
        const QPoint end = toRow >= 0 ? target->visualItemRect(target->item(toRow)).center()
                                      : QPoint(10, target->viewport()->height() - 4);
        // While the button is held, the widget that was pressed keeps receiving the mouse. The
        // target point is therefore translated through global coordinates into the source's
        // system, where it may well lie outside the source's own rectangle.
        const QPoint over = pressed->mapFromGlobal(target->viewport()->mapToGlobal(end));
        QTest::mousePress(pressed, Qt::LeftButton, {}, start);
        // A short move near the pressed entry comes before the jump to the target, as a hand would
        // produce it, so the form sees the drag begin before the pointer is over the other list.
        QTest::mouseMove(pressed, start + QPoint(0, 12));
        QTest::mouseMove(pressed, over);
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, over);
    }

    static void Choose(TRMCrossForm& form, const char* combo, int index)
    {
        auto* box = Find<QComboBox>(form, combo);
        // setCurrentIndex works on a disabled combo box too, which a user could not operate, so
        // the enabled state is asserted first.
        ASSERT_TRUE(box->isEnabled()) << combo;
        box->setCurrentIndex(index);
    }

    static void Retype(TRMCrossForm& form, const char* name, const QString& text)
    {
        auto* edit = Find<QLineEdit>(form, name);
        // Emptying the box and then typing key by key lets the form react to each intermediate
        // text. For \"12\" it sees the empty box, then 1, then 12.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Paints the paint box into a bitmap of its own size, so the picture doesn't depend on what is
    // on the screen or covers the dialog.
    static QImage Preview(TRMCrossForm& form)
    {
        platform::TBitmap bitmap;
        bitmap.SetSize(form.PaintBox->Width(), form.PaintBox->Height());
        form.PaintBox->PaintOn(*bitmap.Canvas());
        return bitmap.ToImage();
    }

    // The order of these members matters, since they are initialised from top to bottom and
    // destroyed in reverse. The queries go before the connection they use, and window exists
    // before report, whose initialiser takes it as owner.
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::vector<std::unique_ptr<platform::TSQLiteQuery>> queries;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
    TRMDBDataSet* orders = nullptr;
    TestDesigner designer;
};

// A new script-fed cross-tab shows one entry of each kind with the level
// writers' names and a preview of one data cell with its totals.
TEST_F(CrossForm, ANewCrossTabOpensWithOneEntryOfEachKind)
{
    TRMCrossView* cross = NewCross<TRMCrossView>(QStringLiteral("Cross1"));
    Edit(*cross, [&](TRMCrossForm& form) {
        EXPECT_FALSE(form.grbDBCross->Visible());
        EXPECT_TRUE(form.grbCross->Visible());
        EXPECT_EQ(form.grbCross->Left(), 4);
        EXPECT_EQ(form.grbCross->Top(), 4);
        // The texts are compared in Chinese, as the form shows them, so a change of the form's
        // language resource fails here.
        EXPECT_EQ(form.Caption(), QStringLiteral("交叉表属性编辑器"));
        EXPECT_EQ(form.btnOK->Caption(), QStringLiteral("确认"));
        EXPECT_EQ(Entries(form, "lstRows"), QStringList{QStringLiteral("Row1")});
        EXPECT_EQ(Entries(form, "lstColumns"), QStringList{QStringLiteral("Column1")});
        EXPECT_EQ(Entries(form, "lstCells"), QStringList{QStringLiteral("Cell1")});
        for (const char* edit : {"edtRowLevel", "edtColumnLevel", "edtCellLevel"})
            EXPECT_EQ(Find<QLineEdit>(form, edit)->text(), QStringLiteral("1")) << edit;
        EXPECT_TRUE(testsupport::MatchesGolden(Preview(form), QStringLiteral("zivurozuzidev/objects/cross_form_new")));
    });
}

// The level boxes: a number above ten becomes 10, letters are not taken,
// an emptied box changes nothing, and the arrows step within the limits.
TEST_F(CrossForm, LevelBoxesKeepTheLevelsBetweenTheirLimits)
{
    // One box to retype: the text that should remain in it, the list that follows it and that
    // list's length afterwards.
    struct TCase {
        const char* edit;
        const char* typed;
        const char* shown;
        const char* list;
        int entries;
    };
    // The same cross-tab is reopened for each row, and Edit closes without OK, so each case starts
    // again from level 1. That is why \"ab\" in the row box expects one entry although the first
    // case had raised the rows to ten, and why \"2x\" ends as 2 with two cells.
    const TCase cases[] = {
        {"edtRowLevel", "12", "10", "lstRows", 10},
        {"edtColumnLevel", "3", "3", "lstColumns", 3},
        {"edtCellLevel", "2x", "2", "lstCells", 2},
        {"edtRowLevel", "ab", "", "lstRows", 1},
        {"edtColumnLevel", "", "", "lstColumns", 1},
    };
    TRMCrossView* cross = NewCross<TRMCrossView>(QStringLiteral("Cross1"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        Edit(*cross, [&](TRMCrossForm& form) {
            Retype(form, c.edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(Find<QLineEdit>(form, c.edit)->text(), QString::fromLatin1(c.shown));
            EXPECT_EQ(Entries(form, c.list).size(), c.entries);
        });
    }
    Edit(*cross, [&](TRMCrossForm& form) {
        QWidget* arrows = Find(form, "UpDown3");
        // A click at height 18 hits the lower arrow and one at height 3 the upper. The level is
        // already 1, so stepping down has to leave it there.
        Click(arrows, {8, 18});
        EXPECT_EQ(Find<QLineEdit>(form, "edtCellLevel")->text(), QStringLiteral("1")) << "cells stay at least 1";
        Click(arrows, {8, 3});
        EXPECT_EQ(Find<QLineEdit>(form, "edtCellLevel")->text(), QStringLiteral("2"));
        EXPECT_EQ(Entries(form, "lstCells"), (QStringList{QStringLiteral("Cell1"), QStringLiteral("Cell2")}));
        // The upper end is tested the same way: from 10, one step up stays at 10.
        Retype(form, "edtRowLevel", QStringLiteral("10"));
        Click(Find(form, "UpDown1"), {8, 3});
        EXPECT_EQ(Find<QLineEdit>(form, "edtRowLevel")->text(), QStringLiteral("10"));
    });
}

// Fields dragged in and out of the structure of a dataset cross-tab; the
// settings stay with their entries.
TEST_F(CrossForm, FieldsDraggedIntoAndOutOfTheStructure)
{
    auto* cross = NewCross<TRMDBCrossView>(QStringLiteral("DBCross1"));
    Edit(*cross, [&](TRMCrossForm& form) {
        ASSERT_TRUE(form.grbDBCross->Visible());
        EXPECT_FALSE(form.grbCross->Visible());
        auto* datasets = Find<QComboBox>(form, "cmbDB");
        ASSERT_EQ(datasets->count(), 2);
        EXPECT_EQ(datasets->currentIndex(), 0) << "no dataset chosen yet: the first one";
        // The fields appear in alphabetical order, not in the order id, customer, city, amount of
        // the query. The drags that go by row number depend on this.
        EXPECT_EQ(Entries(form, "lstFields"),
                  (QStringList{QStringLiteral("amount"), QStringLiteral("city"), QStringLiteral("customer"),
                               QStringLiteral("id")}));
        // Each drop lands below the last entry and is appended, so the order of the drags becomes
        // the order of the levels.
        for (const char* field : {"customer", "city", "id"})
            Drag(form, "lstFields", field, "lstRows");
        EXPECT_EQ(Entries(form, "lstRows"),
                  (QStringList{QStringLiteral("customer"), QStringLiteral("city"), QStringLiteral("id")}));
        // The form edits this copy and leaves the cross-tab itself alone. The pointer is kept
        // through the whole callback because each action is checked against the copy right after
        // it.
        TRMCrossView* copy = form.TempCross();
        EXPECT_EQ(copy->RowLevel(), 3);
        EXPECT_EQ(copy->DataSetName(), datasets->itemText(0));

        // Settings by the user: ascending, none, descending with a subtotal.
        const TRMCrossSortOrder sorts[] = {TRMCrossSortOrder::rmcsAscending, TRMCrossSortOrder::rmcsNone,
                                           TRMCrossSortOrder::rmcsDescending};
        // The settings boxes act on the entry picked last. The numeric value of the sort order
        // doubles as its index in the combo box.
        for (int row = 0; row < 3; ++row) {
            Pick(form, "lstRows", row);
            Choose(form, "cmbSortOrder", int(sorts[row]));
        }
        // The last pass of the loop left row 2 selected, so the subtotal goes to id and not to the
        // other two.
        Click(Find(form, "chkTotal"), {6, 8});
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(copy->GetRowSort(row), sorts[row]) << row;
        EXPECT_TRUE(copy->GetRowTotal(2));

        // Moved from the end to the front: each entry keeps its settings.
        Drag(form, "lstRows", 2, "lstRows", 0);
        // Before the move the rows were customer ascending, city unsorted and id descending with a
        // subtotal. Row 2 goes to position 0 and the other two shift down by one, so each setting
        // has to be found one index further on.
        EXPECT_EQ(Entries(form, "lstRows"),
                  (QStringList{QStringLiteral("id"), QStringLiteral("customer"), QStringLiteral("city")}));
        EXPECT_EQ(copy->GetRowSort(0), TRMCrossSortOrder::rmcsDescending);
        EXPECT_TRUE(copy->GetRowTotal(0));
        EXPECT_EQ(copy->GetRowSort(1), TRMCrossSortOrder::rmcsAscending);
        EXPECT_EQ(copy->GetRowSort(2), TRMCrossSortOrder::rmcsNone);
        EXPECT_FALSE(copy->GetRowTotal(2));

        // The first dragged back onto the fields: gone, the others move up
        // with their settings.
        Drag(form, "lstRows", 0, "lstFields");
        // With id gone, customer returns to index 0 and city to index 1. The flag at index 0 must
        // now be off, because the subtotal belonged to id.
        EXPECT_EQ(Entries(form, "lstRows"), (QStringList{QStringLiteral("customer"), QStringLiteral("city")}));
        EXPECT_EQ(Entries(form, "lstFields").size(), 4) << "the fields list keeps its fields";
        EXPECT_EQ(copy->RowLevel(), 2);
        EXPECT_EQ(copy->GetRowSort(0), TRMCrossSortOrder::rmcsAscending);
        EXPECT_EQ(copy->GetRowSort(1), TRMCrossSortOrder::rmcsNone);
        EXPECT_FALSE(copy->GetRowTotal(0));

        // A field dropped into the cells takes the function stored at its
        // new position.
        copy->SetCellFunctions(0, TRMCrossCellFunction::rmcfMax);
        Drag(form, "lstFields", "amount", "lstCells");
        EXPECT_EQ(Entries(form, "lstCells"), QStringList{QStringLiteral("amount")});
        EXPECT_EQ(copy->GetCellFunctions(0), TRMCrossCellFunction::rmcfMax);
        Pick(form, "lstCells", 0);
        // Picking the entry loads its stored function into the box; choosing another one below
        // then writes back to the copy at once.
        EXPECT_EQ(Find<QComboBox>(form, "cmbCellFunction")->currentIndex(), int(TRMCrossCellFunction::rmcfMax));
        // Sort orders apply to rows and columns, so the box is disabled while a cell is selected.
        EXPECT_FALSE(Find(form, "cmbSortOrder")->isEnabled());
        Choose(form, "cmbCellFunction", int(TRMCrossCellFunction::rmcfCount));
        EXPECT_EQ(copy->GetCellFunctions(0), TRMCrossCellFunction::rmcfCount);

        // Between structure lists an entry moves.
        Drag(form, "lstRows", 1, "lstColumns");
        // A drag from the fields list copies, whereas this one removes city from the rows. Text,
        // level and field list of the copy have to follow together.
        EXPECT_EQ(Entries(form, "lstRows"), QStringList{QStringLiteral("customer")});
        EXPECT_EQ(Entries(form, "lstColumns"), QStringList{QStringLiteral("city")});
        EXPECT_EQ(copy->ColumnLevel(), 1);
        EXPECT_EQ(Lines(*copy->ColumnFields()), QStringList{QStringLiteral("city")});

        // Exchanged: the texts swap, the settings keep their places.
        Click(Find(form, "btnExchange"), {10, 10});
        EXPECT_EQ(Entries(form, "lstRows"), QStringList{QStringLiteral("city")});
        EXPECT_EQ(Entries(form, "lstColumns"), QStringList{QStringLiteral("customer")});
        // Ascending had been set for customer, yet it now governs city, because the setting
        // belongs to position 0 and only the texts were exchanged.
        EXPECT_EQ(copy->GetRowSort(0), TRMCrossSortOrder::rmcsAscending);
    });
}

// A list holds ten entries at most: an eleventh drop is refused.
TEST_F(CrossForm, AListTakesNoEleventhEntry)
{
    auto* cross = NewCross<TRMDBCrossView>(QStringLiteral("DBCross1"));
    Edit(*cross, [&](TRMCrossForm& form) {
        // The row i % 4 runs through the four fields again and again, so equal fields are accepted
        // more than once. The tenth drop fills the list, and the eleventh, row 2 once more, has to
        // change nothing.
        for (int i = 0; i < 11; ++i)
            Drag(form, "lstFields", i % 4, "lstColumns");
        EXPECT_EQ(Entries(form, "lstColumns").size(), 10);
        EXPECT_EQ(form.TempCross()->ColumnLevel(), 10);
    });
}

// Subtotals on the first of two row entries: the preview shows a subtotal
// after the group of the first row field.
TEST_F(CrossForm, SubtotalsShowInThePreview)
{
    TRMCrossView* cross = NewCross<TRMCrossView>(QStringLiteral("Cross1"));
    Edit(*cross, [&](TRMCrossForm& form) {
        // Level 2 yields two row entries; the subtotal is then switched on for the outer one,
        // where groups can be closed by a total.
        Retype(form, "edtRowLevel", QStringLiteral("2"));
        Pick(form, "lstRows", 0);
        EXPECT_FALSE(Find<QCheckBox>(form, "chkTotal")->isChecked());
        Click(Find(form, "chkTotal"), {6, 8});
        EXPECT_TRUE(form.TempCross()->GetRowTotal(0));
        EXPECT_TRUE(testsupport::MatchesGolden(Preview(form),
                                               QStringLiteral("zivurozuzidev/objects/cross_form_subtotal")));
        // The list draws the entry's marks.
        QImage list = Find(form, "lstRows")->grab().toImage();
        EXPECT_TRUE(testsupport::MatchesGolden(list, QStringLiteral("zivurozuzidev/objects/cross_form_rows_marks")));
    });
}

// A double-click edits an entry as an expression, the expression builder
// opening on the cross-tab's dataset.
TEST_F(CrossForm, ADoubleClickEditsAnEntryAsAnExpression)
{
    auto* cross = NewCross<TRMDBCrossView>(QStringLiteral("DBCross1"));
    designer.expression = QStringLiteral("[orders.\"city\"]");
    // Deliberately another dataset than the one the form selects. The later comparison can hold
    // only if the form sets the shared name itself before it calls the builder.
    RMLastDataSetName() = QStringLiteral("products");
    Edit(*cross, [&](TRMCrossForm& form) {
        Drag(form, "lstFields", "city", "lstColumns");
        auto* columns = Find<QListWidget>(form, "lstColumns");
        const QPoint at = columns->visualItemRect(columns->item(0)).center();
        // A single click goes first, as it does when a user double-clicks, so the entry is already
        // selected when the double-click arrives.
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(columns->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(designer.seenDataSet, form.TempCross()->DataSetName());
        EXPECT_EQ(Entries(form, "lstColumns"), QStringList{designer.expression});
        EXPECT_EQ(Lines(*form.TempCross()->ColumnFields()), QStringList{designer.expression});
    });
    // The builder was called exactly once and received the entry's old text, city, as its starting
    // point. The filter leaves out the events of other kinds.
    EXPECT_EQ(designer.events.filter(QStringLiteral("expression")), QStringList{QStringLiteral("expression city")});
}

// OK: the cross-tab takes the copy's definition as one undo step. Cancel
// and the close button: the cross-tab byte for byte as before. Either way
// the page holds exactly its own objects again.
TEST_F(CrossForm, OkReplacesTheDefinitionAndCancelKeepsIt)
{
    auto* cross = NewCross<TRMDBCrossView>(QStringLiteral("DBCross1"));
    cross->SetDataSetName(QStringLiteral("orders"));
    const QByteArray before = Save(*cross);
    const QStringList objects = Names(*page);
    // Each ending is a callable of its own, so the same edits can be followed by different ways of
    // leaving the dialog.
    struct TCase {
        const char* how;
        std::function<void(TRMCrossForm&)> end;
    };
    const TCase endings[] = {
        {"Cancel", [](TRMCrossForm& form) { Click(Find(form, "btnCancel"), {10, 10}); }},
        {"close button", [](TRMCrossForm& form) { form.Close(); }},
        {"Escape", [](TRMCrossForm& form) { QTest::keyClick(Find(form, "lstRows"), Qt::Key_Escape); }},
    };
    for (const TCase& c : endings) {
        SCOPED_TRACE(c.how);
        Edit(*cross, [&](TRMCrossForm& form) {
            EXPECT_EQ(form.TempCross()->ParentPage(), page) << "the copy sits on the page meanwhile";
            Drag(form, "lstFields", "customer", "lstRows");
            Drag(form, "lstFields", "city", "lstColumns");
            // Ends the dialog from inside the callback; the check in Edit then finds it finished
            // and doesn't close it a second time.
            c.end(form);
        });
        EXPECT_EQ(Save(*cross), before);
        EXPECT_EQ(Names(*page), objects);
        // A discarded edit must not open an undo step. The log is never cleared in this test, so
        // the exact pair expected after OK also depends on it being empty here.
        EXPECT_TRUE(designer.events.isEmpty());
    }

    // Filled inside the callback, while the form and its copy still exist, and compared after the
    // dialog is gone.
    QByteArray copied;
    Edit(*cross, [&](TRMCrossForm& form) {
        Drag(form, "lstFields", "customer", "lstRows");
        Drag(form, "lstFields", "city", "lstColumns");
        Drag(form, "lstFields", "amount", "lstCells");
        Pick(form, "lstRows", 0);
        Click(Find(form, "chkTotal"), {6, 8});
        // Drawn first, as the preview draws it before the dialog ends; the
        // cross-tab keeps the copy laid out where the page shows it (the copy
        // stands where the cross-tab stands).
        Preview(form);
        form.TempCross()->Draw(nullptr);
        copied = Save(*form.TempCross());
        Preview(form);
        Click(Find(form, "btnOK"), {10, 10});
    });
    // One before and one after, in this order, make the whole replacement a single undo step,
    // however many drags came before it.
    EXPECT_EQ(designer.events, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    EXPECT_EQ(cross->Name(), QStringLiteral("DBCross1"));
    // What Save writes after OK is what it writes once the page has painted
    // the cross-tab.
    const QByteArray unpainted = Save(*cross);
    platform::TBitmap picture;
    picture.SetSize(800, 600);
    cross->Draw(picture.Canvas());
    // Painting computes a layout, so a difference here would mean that OK stored a definition that
    // was not yet laid out.
    EXPECT_EQ(Save(*cross), unpainted);
    // The working copy has no name, and its templates are named accordingly. Taking the name away
    // here and renaming the templates makes the two records comparable; the name is put back right
    // afterwards for the checks that follow.
    cross->SetName(QString());
    cross->NameMemoViews();
    EXPECT_EQ(Save(*cross), copied) << "the copy's record but for the names";
    cross->SetName(QStringLiteral("DBCross1"));
    cross->NameMemoViews();
    EXPECT_EQ(Lines(*cross->RowFields()), QStringList{QStringLiteral("customer")});
    EXPECT_TRUE(cross->GetRowTotal(0));
    QStringList after = Names(*page);
    // The templates are named after the cross-tab again, not as the
    // nameless copy named them: all but the title.
    EXPECT_EQ(after.filter(QStringLiteral("DBCross1")).size(), after.size() - 1);
    // The 2 stands for the title and the cross-tab. The templates are objects of the page as well,
    // so their seven lists are added up, and a template left over from the copy would make the
    // page larger than this sum.
    EXPECT_EQ(after.size(), 2 + int(cross->CornerMemoViews().size() + cross->ColumnMemoViews().size() +
                                        cross->ColumnTotalMemoViews().size() + cross->RowMemoViews().size() +
                                        cross->RowTotalMemoViews().size() + cross->CellMemoViews().size() +
                                        cross->CellHeaderMemoViews().size()))
        << "the title, the cross-tab and its own templates only";
}

// What OK stored builds: the prepared pages equal those of the same
// cross-tab written in code.
TEST_F(CrossForm, TheCrossTabBuildsFromTheDialogsDefinition)
{
    // No dataset is set in code: the dialog's first entry supplies it, and the comparison below
    // requires that to be orders.
    auto* cross = NewCross<TRMDBCrossView>(QStringLiteral("DBCross1"));
    Edit(*cross, [&](TRMCrossForm& form) {
        Drag(form, "lstFields", "customer", "lstRows");
        Drag(form, "lstFields", "city", "lstColumns");
        Drag(form, "lstFields", "amount", "lstCells");
        Pick(form, "lstRows", 0);
        Choose(form, "cmbSortOrder", int(TRMCrossSortOrder::rmcsDescending));
        Click(Find(form, "btnOK"), {10, 10});
    });
    // The build runs with no designer registered, as it would outside the editor.
    RMSetCurrentDesigner(nullptr);
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    // Kept as text, because the second build replaces the prepared pages this dump was taken from.
    const QString dialog = zztest::DumpPreparedPages(report);

    // The build read the definition back: the page is a new object.
    page = static_cast<TRMReportPage*>(report->Pages().Pages(0));
    page->Delete(page->IndexOf(QStringLiteral("DBCross1")));
    // Counting down keeps the remaining indexes valid while objects are deleted. Only the title
    // survives, so the written cross-tab starts on a page with nothing left from the dialog's.
    for (int i = page->Count() - 1; i >= 0; --i)
        if (page->Objects(i)->Name() != QStringLiteral("ReportTitle1"))
            page->Delete(i);
    auto* written = NewCross<TRMDBCrossView>(QStringLiteral("DBCross1"));
    written->SetDataSetName(QStringLiteral("orders"));
    // The levels come before the field texts because setting a level fills in default names such
    // as Row1, which the SetText calls then replace.
    written->SetRowLevel(1);
    written->SetColumnLevel(1);
    written->SetCellLevel(1);
    written->RowFields()->SetText(QStringLiteral("customer"));
    written->ColumnFields()->SetText(QStringLiteral("city"));
    written->CellFields()->SetText(QStringLiteral("amount"));
    written->SetRowSort(0, TRMCrossSortOrder::rmcsDescending);
    // The dialog labels these templates from the dragged fields, while code has to do it by hand:
    // corner 0 names the cell field, 1 the column field and 3 the row field. Corner 2 keeps the
    // text it was created with.
    written->CornerMemoViews()[0]->Memo()->SetText(QStringLiteral("amount"));
    written->CornerMemoViews()[1]->Memo()->SetText(QStringLiteral("city"));
    written->CornerMemoViews()[3]->Memo()->SetText(QStringLiteral("customer"));
    for (TRMCustomMemoView* header : written->CellHeaderMemoViews())
        header->Memo()->SetText(QStringLiteral("amount"));
    // Sized to its picture, as the designer's page shows it.
    written->Draw(nullptr);
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    const QString code = zztest::DumpPreparedPages(report);
    EXPECT_EQ(dialog, code);
    // Two empty dumps would be equal too. Finding a customer from the database shows that the
    // build really read the rows.
    EXPECT_TRUE(dialog.contains(QStringLiteral("Customer 1"))) << dialog.toStdString();
}

} // namespace
