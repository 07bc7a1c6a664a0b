/*
 * Exercises cross-tabs in a real designer window through synthetic mouse events and designer
 * actions. The fixture builds a page with one plain and one dataset cross-tab, opens the form on
 * it and turns report coordinates into workspace pixels. Drawing is what lays the sample out, so a
 * paint has to come before a template's position is read; that is why setting up, dropping and
 * dragging end with a repaint. Outcomes are read from the object tree, from a saved and reloaded
 * copy, from the pages a report prints, or by comparison with golden images.
 */
#include "golden_image.h"
#include "platform/runtime/streams.h"
#include "shell/program_startup.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "platform/data/sqlite_query.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/styles.h"
#include "vizadivive/objects/cross_view.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

// A cross-tab on the designer's page: a double-click opens its dialog,
// objects dropped on its sample become part of a template, and its column
// and row edges are dragged with the mouse.
namespace {

using namespace vizadivive;

// Collects information messages in a list while it is installed as the model's prompts, so a test
// can check the exact texts and no message box has to be answered.
class InfoPrompts : public TfrxModelPrompts {
public:
    void InfoMessage(const QString& text) override { shown << text; }
    QStringList shown;
};

class CrossDesigner : public ::testing::Test {
protected:
    // Runs once, before the first fixture object and its report member are constructed; the
    // matching shutdown follows the last test.
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }

    // The report is filled before the form is built on it. The two cross-tabs start 360 units
    // apart, so the sample of Cross1 has room to grow to the right before it reaches DBCross1. The
    // closing repaint gives the templates the positions the tests aim at.
    void SetUp() override
    {
        report.EngineOptions()->SetSilentMode(true);
        report.SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetDefaults();
        auto* band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("ReportTitle1"));
        band->SetBounds(0, 20, 700, 300);
        auto* cross = new TfrxCrossView(band);
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetBounds(40, 20, 100, 100);
        auto* db = new TfrxDBCrossView(band);
        db->SetName(QStringLiteral("DBCross1"));
        db->SetBounds(400, 20, 100, 100);
        form = std::make_unique<TfrxDesignerForm>(&report, false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // An editor opened by an insertion would run a modal loop, and DropText has no timer
        // waiting to close one.
        form->EditAfterInsert = false;
        ws = form->Workspace();
        Repaint();
    }
    void TearDown() override
    {
        // With the flag cleared the form has no unsaved changes to ask about while it is torn
        // down. It is destroyed here, while the report and the directory still exist.
        form->SetModified(false);
        form.reset();
    }

    // The objects may have been made again by an undo: look them up.
    TfrxCrossView* Cross() const
    {
        return dynamic_cast<TfrxCrossView*>(form->FReport()->FindObject(QStringLiteral("Cross1")));
    }
    // grab() renders the widget before it returns, so layout is finished on the next line without
    // waiting for a paint event.
    void Repaint() { ws->grab(); }
    // Report units to workspace pixels, rounded to the nearest one: at a scale of 1.5 the point
    // (48, 33) becomes (72, 50). No offset is added, so x and y must be absolute coordinates, as
    // AbsLeft and AbsTop give them.
    QPoint At(double x, double y) const { return {qRound(x * ws->Scale()), qRound(y * ws->Scale())}; }
    // A move event has no button of its own; the held ones go in buttons, none for hovering and
    // the left one for a drag. sendEvent delivers it at once, so the workspace has reacted when
    // this returns.
    void Move(QPoint p, Qt::MouseButtons buttons)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), ws->mapToGlobal(QPointF(p)), Qt::NoButton, buttons, {});
        QCoreApplication::sendEvent(ws, &e);
    }
    // Hovers first, so the workspace can notice what lies under the mouse before the press, then
    // goes to the target through the midpoint: from (100, 50) to (124, 50) it passes (112, 50).
    // The release ends the gesture and the repaint lays the sample out with the new sizes.
    void Drag(QPoint from, QPoint to)
    {
        Move(from, Qt::NoButton);
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        Move((from + to) / 2, Qt::LeftButton);
        Move(to, Qt::LeftButton);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, to);
        Repaint();
    }
    // Places a text object from the palette with its top-left corner at p.
    TfrxComponent* DropText(QPointF p)
    {
        auto* button = form->findChild<QToolButton*>(QStringLiteral("TfrxMemoView"));
        EXPECT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // The click on the palette button chose the kind of object; the hover brings it to the
        // point and the second click places it there.
        const QPoint at = At(p.x(), p.y());
        Move(at, Qt::NoButton);
        QTest::mouseClick(ws, Qt::LeftButton, {}, at);
        Repaint();
        // An insertion leaves the new object selected alone. With another number selected the
        // result is null, which callers check before they use it.
        return form->SelectedObjects().size() == 1 ? form->SelectedObjects().front() : nullptr;
    }
    static QPointF TopLeft(const TfrxComponent* c) { return {c->AbsLeft(), c->AbsTop()}; }
    // The middle of an object: a drop there stays inside it after the grid
    // has moved the new object's corner.
    static QPointF Middle(const TfrxComponent* c) { return TopLeft(c) + QPointF(c->Width() / 2, c->Height() / 2); }

    // Holds the designer's settings file and one test's database. As the first member it is
    // destroyed last, after the report and the form.
    QTemporaryDir dir;
    // Declared before form, which is built on its address, so it also outlives the form if SetUp
    // stops early.
    TfrxReport report{nullptr};
    std::unique_ptr<TfrxDesignerForm> form;
    // Borrowed from form and not to be used once TearDown has destroyed it.
    TDesignerWorkspace* ws = nullptr;
};

TEST_F(CrossDesigner, ADoubleClickOnEitherKindOpensTheDialog)
{
    for (const char* name : {"Cross1", "DBCross1"}) {
        SCOPED_TRACE(name);
        TfrxComponent* cross = form->FReport()->FindObject(QLatin1String(name));
        ASSERT_NE(cross, nullptr);
        QStringList opened;
        // Scheduled before the double-click, because that call does not return while the dialog's
        // modal loop runs. The timer fires inside the loop, notes the dialog's name and closes it,
        // which lets the test go on. Without a dialog the list stays empty and the comparison
        // below fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << modal->objectName();
                modal->close();
            }
        });
        QTest::mouseDClick(ws, Qt::LeftButton, {}, At(cross->AbsLeft() + 8, cross->AbsTop() + 8));
        EXPECT_EQ(opened, QStringList({"CrossEditorForm"}));
    }
}

TEST_F(CrossDesigner, ObjectsDroppedOnTheSampleJoinATemplateUnderTheFirstFreeNumber)
{
    // Numbers are shared by the whole cross-tab, not counted per template: the header's object
    // gets 1 and the cell's gets 2. Once 1 is deleted the next drop takes it again, although 2 is
    // still in use.
    TfrxCustomMemoView* header = Cross()->ColumnMemos()[0];
    TfrxComponent* first = DropText(Middle(header));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), header);
    EXPECT_EQ(first->Name(), QStringLiteral("Cross1Object1"));
    EXPECT_EQ(first->Tag(), 1);
    TfrxCustomMemoView* cell = Cross()->CellMemos()[0];
    TfrxComponent* second = DropText(Middle(cell));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Parent(), cell);
    EXPECT_EQ(second->Name(), QStringLiteral("Cross1Object2"));

    // Clicked, the placed object is selected on its own and can be deleted.
    const QPointF inside = TopLeft(first) + QPointF(6, 4);
    // Six units right and four down from the corner lies within the text object, so the hit must
    // go to it and not to the header or the cross-tab around it.
    QTest::mouseClick(ws, Qt::LeftButton, {}, At(inside.x(), inside.y()));
    ASSERT_EQ(form->SelectedObjects().size(), 1u);
    ASSERT_EQ(form->SelectedObjects().front()->Name(), QStringLiteral("Cross1Object1"));
    form->Action(QStringLiteral("DeleteCmd"))->trigger();
    Repaint();
    // The template is fetched again here, because the header pointer from before the deletion may
    // no longer be the current object.
    EXPECT_TRUE(Cross()->ColumnMemos()[0]->Objects().empty());
    TfrxComponent* third = DropText(Middle(Cross()->ColumnMemos()[0]));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Name(), QStringLiteral("Cross1Object1"));

    // Beside the sample, inside the cross-tab's frame, no template takes it.
    TfrxComponent* outside = DropText(TopLeft(Cross()) + QPointF(5, 5));
    // The object's parent is the band that also holds the cross-tab, so the two are siblings even
    // though the drop point lies within the frame.
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(dynamic_cast<TfrxBand*>(outside->Parent()), Cross()->Parent());

    // Kept by the template through save and load; undone like any insertion.
    const QByteArray saved = [&] {
        // The bytes are taken before the undos below, so the saved report has the third object in
        // the header and the second in the cell.
        platform::TMemoryStream stream;
        form->FReport()->SaveToStream(stream);
        return stream.Bytes();
    }();
    TfrxReport copy(nullptr);
    platform::TMemoryStream stream;
    stream.WriteBuffer(saved.constData(), saved.size());
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    auto* again = dynamic_cast<TfrxCrossView*>(copy.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->ColumnMemos()[0]->Objects().size(), 1u);
    EXPECT_EQ(again->ColumnMemos()[0]->Objects().front()->Tag(), 1);
    // Undo goes back one insertion at a time: the first call removes the object beside the sample,
    // the next the third one in the header. The second object, dropped earlier, stays in the cell,
    // hence one object there and none in the header.
    form->Action(QStringLiteral("UndoCmd"))->trigger();
    form->Action(QStringLiteral("UndoCmd"))->trigger();
    Repaint();
    EXPECT_TRUE(Cross()->ColumnMemos()[0]->Objects().empty());
    EXPECT_EQ(Cross()->CellMemos()[0]->Objects().size(), 1u);
}

// Each row: the edge dragged (a column's right edge or a row's bottom edge)
// and whether the cross-tab sizes itself.
struct EdgeCase {
    // True drags the first column header's right edge sideways, false the first row header's
    // bottom edge downwards.
    bool column;
    bool autoSize;
};

TEST_F(CrossDesigner, DraggedEdgesResizeTemplatesUnlessTheCrossTabSizesItself)
{
    InfoPrompts prompts;
    TfrxModelPrompts* installed = &frxModelPrompts();
    frxSetModelPrompts(&prompts);
    // Runs on each way out of the test, including a failed ASSERT. Declared after prompts, it puts
    // the former prompts back before the local object is destroyed, so the global setting never
    // points at a dead one.
    const auto restore = qScopeGuard([&] { frxSetModelPrompts(installed); });
    // The cases share one report. Those that resize undo their own drag, so the following case
    // starts from the old size again.
    for (const EdgeCase c : {EdgeCase{true, false}, EdgeCase{false, false}, EdgeCase{true, true},
                             EdgeCase{false, true}}) {
        SCOPED_TRACE(std::to_string(c.column) + " " + std::to_string(c.autoSize));
        prompts.shown.clear();
        Cross()->SetAutoSize(c.autoSize);
        // Changing the setting can move the edges, so the sample is laid out again before they are
        // measured.
        Repaint();
        TfrxCustomMemoView* memo = c.column ? Cross()->ColumnMemos()[0] : Cross()->RowMemos()[0];
        const double before = c.column ? memo->Width() : memo->Height();
        // The middle of the edge keeps away from the corners, where a column edge and a row edge
        // meet and the cursor could be either one.
        const QPointF edge = c.column ? QPointF(memo->AbsLeft() + memo->Width(), memo->AbsTop() + memo->Height() / 2)
                                      : QPointF(memo->AbsLeft() + memo->Width() / 2, memo->AbsTop() + memo->Height());
        const QPoint from = At(edge.x(), edge.y());
        // Over the edge the workspace shows the splitting cursor.
        Move(from, Qt::NoButton);
        EXPECT_EQ(ws->cursor().shape(), c.column ? Qt::SplitHCursor : Qt::SplitVCursor);
        // The 24 units become whole pixels: 24 at a scale of 1, 36 at 1.5. The other coordinate
        // stays 0, so the drag runs straight across the edge.
        const QPoint by = c.column ? QPoint(qRound(24 * ws->Scale()), 0) : QPoint(0, qRound(24 * ws->Scale()));
        Drag(from, from + by);
        memo = c.column ? Cross()->ColumnMemos()[0] : Cross()->RowMemos()[0];
        const double after = c.column ? memo->Width() : memo->Height();
        if (c.autoSize) {
            EXPECT_EQ(after, before);
            // List equality asks for exactly one message, although the drag sends two moves. The
            // next check matters because a failed lookup of the text could make both sides equal
            // here and still say nothing useful.
            EXPECT_EQ(prompts.shown, QStringList({frxResources().Get(QStringLiteral("crResize"))}));
            EXPECT_TRUE(prompts.shown.value(0).contains(QStringLiteral("AutoSize")));
        } else {
            // Four units of tolerance leave room for pixel rounding and for snapping: a width of
            // 100 may end anywhere from 120 to 128.
            EXPECT_NEAR(after, before + 24, 4);
            EXPECT_TRUE(prompts.shown.isEmpty());
            // The new size is stored, and an undo takes it back.
            platform::TMemoryStream stream;
            form->FReport()->SaveToStream(stream);
            TfrxReport copy(nullptr);
            // Saving leaves the position at the end of the data, so it goes back to the start
            // before the copy reads it.
            stream.SetPosition(0);
            copy.LoadFromStream(stream);
            auto* again = dynamic_cast<TfrxCrossView*>(copy.FindObject(QStringLiteral("Cross1")));
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(c.column ? again->ColumnMemos()[0]->Width() : again->RowMemos()[0]->Height(), after);
            // A single undo has to restore the old size exactly, so the whole gesture counts as
            // one step however many moves it had.
            form->Action(QStringLiteral("UndoCmd"))->trigger();
            Repaint();
            memo = c.column ? Cross()->ColumnMemos()[0] : Cross()->RowMemos()[0];
            EXPECT_EQ(c.column ? memo->Width() : memo->Height(), before);
        }
    }
}

TEST_F(CrossDesigner, TheWorkspaceShowsTheSampleBeforeAndAfterAStyle)
{
    // Draws the cross-tab alone, without the workspace around it. The offsets cancel its place on
    // the page and leave a margin of 10: an object at 40 is shifted by -30 and starts at 10. The
    // canvas only borrows the painter and lets go of it before the callback ends.
    const auto picture = [this] {
        TfrxCrossView* cross = Cross();
        return testsupport::RenderImage({260, 150}, [cross](QPainter& painter) {
            platform::TCanvas canvas;
            canvas.SetPainterDevice(&painter, platform::TCanvasKind::ckBitmap);
            cross->Draw(&canvas, 1, 1, 10 - cross->AbsLeft(), 10 - cross->AbsTop());
            canvas.ReleaseDevice();
        });
    };
    EXPECT_TRUE(testsupport::MatchesGolden(picture(), QStringLiteral("cross/workspace")));
    TfrxStyleSheet sheet;
    frxLoadBuiltInCrossStyleSheet(sheet);
    // Applied after the first picture was taken; the second call draws the same cross-tab again,
    // so the images differ by the style alone.
    Cross()->ApplyStyle(*sheet.Find(QStringLiteral("Blue and White")));
    EXPECT_TRUE(testsupport::MatchesGolden(picture(), QStringLiteral("cross/workspace_styled")));
}

// A dataset cross-tab built in its dialog (fields dragged into the lists, a
// function chosen) saves, reloads and prints the matrix its sample showed.
TEST_F(CrossDesigner, ACrossTabBuiltInTheDialogSavesReloadsAndPrints)
{
    platform::TSQLiteConnection connection;
    connection.SetDatabase(dir.filePath(QStringLiteral("orders.db")));
    connection.ExecSQL(QStringLiteral("create table orders (city text, year integer, amount real)"));
    // Berlin has two orders in 2021, so its cell shows 30 only if amounts are added up. Oslo has
    // none in 2022, which leaves one combination empty.
    const struct {
        const char* city;
        int year;
        double amount;
    } orders[] = {{"Berlin", 2021, 10}, {"Berlin", 2021, 20}, {"Berlin", 2022, 5}, {"Oslo", 2021, 40}};
    for (const auto& o : orders)
        connection.ExecSQL(QStringLiteral("insert into orders values (?, ?, ?)"),
                           {QString::fromLatin1(o.city), qint64(o.year), o.amount});
    platform::TSQLiteQuery query(connection);
    query.SetSQL(QStringLiteral("select city, year, amount from orders"));
    TfrxDBDataset dataset(nullptr);
    dataset.SetUserName(QStringLiteral("orders"));
    dataset.SetDataSet(&query);
    form->FReport()->DataSets().Add(&dataset);
    // The dataset is a local that the report's list merely points to. The guard, declared later,
    // empties the list before the dataset is destroyed, also after a failed ASSERT.
    const auto cleanup = qScopeGuard([&] {
        form->FReport()->DataSets().Clear();
    });

    TfrxComponent* db = form->FReport()->FindObject(QStringLiteral("DBCross1"));
    ASSERT_NE(db, nullptr);
    // A failed ASSERT in the timer's callback leaves only the callback. This flag stays false then
    // and stops the test itself after the double-click.
    bool built = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* fields = dialog->findChild<QListWidget*>(QStringLiteral("FieldsLB"));
        ASSERT_NE(fields, nullptr);
        ASSERT_EQ(fields->count(), 3);
        // Events go to the source list throughout, as they do while a pressed button holds the
        // mouse, so the target point is converted to the source's coordinates. The first move
        // covers 10 pixels, Qt's default distance for starting a drag; the second lands on the
        // target.
        const auto drag = [&](int row, const char* target) {
            auto* to = dialog->findChild<QListWidget*>(QLatin1String(target));
            QWidget* source = fields->viewport();
            const QRect r = fields->visualItemRect(fields->item(row));
            const QPoint start(r.left() + 20, r.center().y());
            const QPoint over = source->mapFromGlobal(to->viewport()->mapToGlobal(QPoint(20, 60)));
            QTest::mousePress(source, Qt::LeftButton, {}, start);
            for (const QPoint p : {start + QPoint(0, 10), over}) {
                QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(source->mapToGlobal(p)), Qt::NoButton,
                                 Qt::LeftButton, {});
                QCoreApplication::sendEvent(source, &move);
            }
            QTest::mouseRelease(source, Qt::LeftButton, {}, over);
        };
        // Entries follow the query's columns: 0 is city, 1 year, 2 amount. The indexes hold
        // because a dropped field stays in the source list.
        drag(0, "RowsLB");
        drag(1, "ColumnsLB");
        drag(2, "CellsLB");
        built = true;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
    });
    QTest::mouseDClick(ws, Qt::LeftButton, {}, At(db->AbsLeft() + 8, db->AbsTop() + 8));
    ASSERT_TRUE(built);
    // Fetched again, since accepting the dialog may have replaced the object the earlier pointer
    // named.
    auto* cross = dynamic_cast<TfrxDBCrossView*>(form->FReport()->FindObject(QStringLiteral("DBCross1")));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->DataSet(), &dataset);
    EXPECT_EQ(cross->RowFields()->Strings(0), QStringLiteral("city"));
    EXPECT_EQ(cross->CellHeaderMemos()[0]->Text().trimmed(), QStringLiteral("amount"));
    Repaint();
    QStringList shown;
    // Read after the repaint, which lays out the matrix with its new fields. Hidden memos are left
    // out, so a caption counts only if it shows.
    for (TfrxComponent* c : cross->LaidOutObjects())
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c); memo != nullptr && memo->Visible())
            shown << memo->Text().trimmed();
    // The sample's corner names the levels the dialog put there.
    for (const char* caption : {"city", "year", "amount"})
        EXPECT_TRUE(shown.contains(QLatin1String(caption))) << caption << ": " << shown.join(u' ').toStdString();

    platform::TMemoryStream stream;
    form->FReport()->SaveToStream(stream);
    TfrxReport copy(nullptr);
    copy.EngineOptions()->SetSilentMode(true);
    stream.SetPosition(0);
    copy.LoadFromStream(stream);
    // The copy has its own dataset list, so the local dataset is added to it and attached to the
    // cross-tab before the report is prepared.
    copy.DataSets().Add(&dataset);
    auto* again = dynamic_cast<TfrxDBCrossView*>(copy.FindObject(QStringLiteral("DBCross1")));
    ASSERT_NE(again, nullptr);
    again->SetDataSet(&dataset);
    auto* other = copy.FindObject(QStringLiteral("Cross1"));
    // With the plain cross-tab gone, the printed texts come from the dataset cross-tab alone.
    delete other;
    ASSERT_TRUE(copy.PrepareReport()) << copy.Errors().join(u'\n').toStdString();
    QStringList printed;
    for (TfrxComponent* band : copy.PreviewPages()->GetPage(0)->Objects())
        for (TfrxComponent* c : band->Objects())
            if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c))
                printed << memo->Text().trimmed();
    // 30 is Berlin's 10 + 20 in 2021, 5 its 2022 and 40 Oslo's 2021; 75 is the grand total of the
    // four orders.
    for (const char* text : {"Berlin", "Oslo", "2021", "2022", "30", "5", "40", "75", "Grand Total"})
        EXPECT_TRUE(printed.contains(QLatin1String(text))) << text << ": " << printed.join(u' ').toStdString();
    copy.DataSets().Clear();
}

} // namespace
