// The designer window driven as a user drives it: its grid buttons across a
// restart, names dragged from the data tree into the code window and onto
// the page, and the tools' lassos.
#include "designer_window_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/image_list.h"
#include "platform/runtime/ini_files.h"
#include "test_support.h"
#include "text_strokes.h"
#include "vizadivive/designer/trees/data_tree.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_docking.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/code/syntax_memo.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/object_registry.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Answers the window's questions in order (No when no answer is left) and
// chooses no file.
class Prompts : public platform::TPromptService {
public:
    // The question is recorded before it is answered, so a test can check through asked how many
    // questions the window put, as well as what it did with the answer.
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        asked << msg;
        return answers.isEmpty() ? int(platform::mrNo) : answers.takeFirst();
    }
    // Returning false stands for a cancelled dialog. The counter lets a test prove that an action
    // never reached a file dialog.
    bool ExecuteFileDialog(platform::TOpenDialog&) override
    {
        ++fileDialogs;
        return false;
    }
    QStringList asked;
    QList<int> answers;
    int fileDialogs = 0;
};

// Each test starts with a loaded report and no window. Open builds the window on that report, and
// closing and resetting form lets a test start another window with the same report and ini file.
// Some tests call SetUp and TearDown themselves in a loop, to get a fresh report for each row.
class DesignerWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { designertest::StartDesignerWindowModules(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Ownership moves into the prompt service slot below, so the raw pointer is taken first.
        // Tests reach asked, answers and fileDialogs through it.
        auto owned = std::make_unique<Prompts>();
        prompts = owned.get();
        previousPrompts = platform::SetPromptService(std::move(owned));
        report = std::make_unique<TfrxReport>(nullptr);
        // The objects that tests look up by name, such as Page1, MasterData1 and Memo2, come from
        // this file.
        ASSERT_TRUE(report->LoadFromFile(testsupport::DataPath(QStringLiteral("vizadivive/designer/page.fr3"))));
        // The ini file lies in the temporary folder, so settings survive from one window to the
        // next within a test but do not reach the user's own settings.
        report->SetIniFile(dir.filePath(QStringLiteral("designer.ini")));
    }
    void TearDown() override
    {
        // The form was given a raw pointer to the report, so it has to go first.
        form.reset();
        report.reset();
        platform::SetPromptService(std::move(previousPrompts));
    }

    // The form is held before it shows: the settings component's OnShow
    // compares its sender with it.
    TfrxDesignerForm& Open()
    {
        form = std::make_unique<TfrxDesignerForm>(report.get(), false);
        form->show();
        // Clicks and grabbed pictures need a window that is really on screen, so the helper waits
        // for that before it hands the form out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }
    // Stands for a restart of the designer: the report object stays, while the window is closed,
    // destroyed and built anew. Settings checked afterwards must have outlived the first window.
    void CloseAndReopen()
    {
        form->close();
        form.reset();
        Open();
    }
    // Searches the whole widget tree by object name and gives null for an unknown name. Most
    // callers pass the result straight on, so the name must exist.
    QToolButton* Button(const char* name) const { return form->findChild<QToolButton*>(QString::fromLatin1(name)); }
    TfrxComponent* Find(const char* name) const { return report->FindObject(QString::fromLatin1(name)); }
    // Turns page coordinates into workspace pixels at the current zoom. At scale 1.5 the point
    // (400, 500) becomes pixel (600, 750). Call it again after a zoom change, because the result
    // holds for one scale only.
    QPoint At(double x, double y) const
    {
        const double s = form->Workspace()->Scale();
        return QPoint(qRound(x * s), qRound(y * s));
    }

    // A dataset "Notes" with the given fields, listed in the data tree.
    TfrxUserDataSet* AddNotes(const QStringList& fields)
    {
        auto* notes = new TfrxUserDataSet(report.get());
        // The two names differ on purpose: field expressions and the names of dropped objects use
        // the user name, as in NotesAlpha, not NotesDS.
        notes->SetName(QStringLiteral("NotesDS"));
        notes->SetUserName(QStringLiteral("Notes"));
        for (const QString& f : fields)
            notes->Fields()->Add(f);
        report->DataSets().Add(notes);
        return notes;
    }
    // The data tree's view that lists the fields, with the fields clicked
    // (the later ones with Ctrl held).
    void PickFields(const QStringList& fields)
    {
        TfrxDataTreeForm* tree = form->DataTree();
        // The items are refreshed before the search, so that a dataset added by AddNotes is listed
        // and the item pointers taken below stay current.
        tree->UpdateItems();
        QTreeWidget* view = nullptr;
        // The tree form holds several tree widgets. The one wanted is recognised by containing the
        // first field.
        for (QTreeWidget* t : tree->findChildren<QTreeWidget*>())
            if (!t->findItems(fields.front(), Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
                view = t;
        ASSERT_NE(view, nullptr);
        Qt::KeyboardModifiers mods;
        for (const QString& f : fields) {
            // Taking the front item requires that the field is listed in this view, so callers may
            // name only fields they have added.
            QTreeWidgetItem* node = view->findItems(f, Qt::MatchExactly | Qt::MatchRecursive).front();
            // An item outside the viewport has no place to click, so it is scrolled into view
            // before its rectangle is taken.
            view->scrollToItem(node);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualItemRect(node).center());
            // The first click has no modifier and starts a new selection. From the second field
            // on, Ctrl adds to it.
            mods = Qt::ControlModifier;
        }
        // Confirms that the clicks selected just these fields. An assertion here ends only this
        // helper, not the test that called it.
        ASSERT_EQ(tree->GetSelectionCount(), int(fields.size()));
    }
    // A drag from the data tree that enters, moves over and drops on a widget.
    static bool DragAndDrop(QWidget* target, QPoint at, const QMimeData& data)
    {
        // The events are sent directly instead of running a real drag, which would block in its
        // own event loop until the mouse is released.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        // Qt sends no move or drop to a widget that refused the enter, so the helper stops here
        // too and reports the drag as refused.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        // Qt creates a drop event in the ignored state, so true means that the target accepted it.
        return drop.isAccepted();
    }

    // As the first member it is set up before SetUp loads the report and is destroyed after the
    // report and the form, so the classes stay registered as long as objects of them exist.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    // One folder serves the whole test, also when a test calls SetUp several times, so an ini file
    // written in one row is still there in the next.
    QTemporaryDir dir;
    std::unique_ptr<platform::TPromptService> previousPrompts;
    // Does not own the object. The prompt service holds it, and the pointer is meant for use
    // between SetUp and TearDown.
    Prompts* prompts = nullptr;
    std::unique_ptr<TfrxReport> report;
    // Declared after report, so it is destroyed before it even if TearDown did not run.
    std::unique_ptr<TfrxDesignerForm> form;
};

} // namespace

TEST_F(DesignerWindowTest, GridButtonsShowTheGridStateAfterARestart)
{
    // The rows release one button, the other, and both, so a setting stored under the other one's
    // name would show up.
    const struct {
        bool clickShowGrid, clickAlignToGrid;
    } rows[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "grid clicked " << row.clickShowGrid << ", align clicked "
                                        << row.clickAlignToGrid);
        // Without the ini file the window starts from its defaults, with both buttons pressed. The
        // previous row's stored state would otherwise break the two assertions below.
        QFile::remove(report->IniFile());
        Open();
        ASSERT_TRUE(Button("ShowGridB")->isChecked());
        ASSERT_TRUE(Button("AlignToGridB")->isChecked());
        if (row.clickShowGrid)
            QTest::mouseClick(Button("ShowGridB"), Qt::LeftButton);
        if (row.clickAlignToGrid)
            QTest::mouseClick(Button("AlignToGridB"), Qt::LeftButton);
        CloseAndReopen();
        // The stored value has to reach the form, the workspace that draws the grid and the
        // button. In the first row all three must be off, while align to grid stays on.
        EXPECT_EQ(form->ShowGrid(), !row.clickShowGrid);
        EXPECT_EQ(form->Workspace()->ShowGrid(), !row.clickShowGrid);
        EXPECT_EQ(Button("ShowGridB")->isChecked(), !row.clickShowGrid);
        EXPECT_EQ(form->GridAlign(), !row.clickAlignToGrid);
        EXPECT_EQ(Button("AlignToGridB")->isChecked(), !row.clickAlignToGrid);
        // One click on a released button turns its setting on again.
        if (row.clickShowGrid) {
            // If the button and its setting had come back out of step, this click would switch the
            // setting the wrong way.
            QTest::mouseClick(Button("ShowGridB"), Qt::LeftButton);
            EXPECT_TRUE(form->ShowGrid());
            EXPECT_TRUE(form->Workspace()->ShowGrid());
        }
        // The window is gone before the next row removes the ini file, so it cannot write its
        // settings into that row's start.
        form->close();
        form.reset();
    }
}

TEST_F(DesignerWindowTest, TheCodeWindowTakesNamesDraggedFromTheDataTree)
{
    const QByteArray field = "<Notes.\"Text\">";
    // The mime type and the payload are varied separately: the right text under a foreign type is
    // refused, and so is the right type with nothing in it.
    const struct {
        const char* what;
        QString format;
        QByteArray payload;
        bool taken;
    } rows[] = {
        {"a field", frxDataTreeMimeType(), field, true},
        {"a variable", frxDataTreeMimeType(), "<Title>", true},
        {"a dataset node without a name", frxDataTreeMimeType(), "", false},
        {"plain text", QStringLiteral("text/plain"), field, false},
    };
    Open();
    QTabBar* tabs = form->Tabs();
    // The first tab is the code page. The code window is visible only after it is chosen.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    TfrxSyntaxMemo* code = form->CodeWindow();
    ASSERT_TRUE(code->isVisible());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        platform::TStringList lines;
        lines.SetText(QStringLiteral("begin\n  x := ;\nend."));
        code->SetLines(lines);
        // Column and line count from 1. In "  x := ;" the semicolon is the eighth character, so
        // text inserted here lands just before it.
        code->SetPos(8, 2);
        // Cleared after the text is set up, so that Modified afterwards speaks of the drop alone.
        form->SetModified(false);
        // Focus is moved away first. If the code window has it after the drop, the drop brought it
        // there.
        form->ScrollBox()->setFocus();
        QMimeData data;
        data.setData(row.format, row.payload);
        EXPECT_EQ(DragAndDrop(code->viewport(), QPoint(40, 40), data), row.taken);
        // For the payload <Title> the line becomes "  x := <Title>;". A refused drop leaves "  x
        // := ;" as it was.
        const QString expected =
            QStringLiteral("  x := ") + (row.taken ? QString::fromUtf8(row.payload) : QString()) + QLatin1Char(';');
        // The string list counts from 0, so index 1 is the line that SetPos calls 2.
        EXPECT_EQ(code->Text().Strings(1), expected);
        EXPECT_EQ(form->Modified(), row.taken);
        EXPECT_EQ(code->hasFocus(), row.taken);
    }
}

TEST_F(DesignerWindowTest, DroppedFieldsGoSideBySideAndWrapAtTheRightMargin)
{
    // Columns and rows of the three fields, counted from the first one.
    const struct {
        // The further right the drop, the fewer fields fit before the margin. A wrapped field
        // returns to the first column one row down, or two rows down with captions, because each
        // line of fields then takes a caption row and a field row.
        const char* what;
        double dropX;
        bool captions;
        int column[3], row[3];
    } rows[] = {
        {"room for three", 100, false, {0, 1, 2}, {0, 0, 0}},
        {"room for two", 520, false, {0, 1, 0}, {0, 0, 1}},
        {"room for one", 620, false, {0, 0, 0}, {0, 1, 2}},
        {"room for two, with captions", 520, true, {0, 1, 0}, {0, 0, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh report for every row keeps the names free: with objects of the previous row
        // still there, NotesAlpha would already be taken.
        SetUp();
        AddNotes({QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")});
        Open();
        TfrxDataTreeForm* tree = form->DataTree();
        PickFields({QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")});
        // The check boxes must be set before the drop, since they decide whether fields, captions
        // or both are created.
        tree->InsFieldCB()->setChecked(true);
        tree->InsCaptionCB()->setChecked(row.captions);
        QMimeData data;
        // The payload is the tree's own text for all selected fields, so the test covers what the
        // tree produces as well as what the workspace makes of it.
        data.setData(frxDataTreeMimeType(), tree->GetFieldName().toUtf8());
        ASSERT_TRUE(DragAndDrop(form->Workspace(), At(row.dropX, 400), data));

        std::vector<TfrxComponent*> made;
        for (const char* name : {"NotesAlpha", "NotesBravo", "NotesCharlie"}) {
            made.push_back(Find(name));
            ASSERT_NE(made.back(), nullptr) << name;
        }
        // The size of the first field serves as the grid step for all three. It is measured, not
        // fixed, so the expected places follow the default field size.
        const double w = made[0]->Width(), h = made[0]->Height();
        ASSERT_GT(w, 0);
        ASSERT_LT(w, 200);
        // Fields end at the right margin, where the bands end, not at the paper's edge.
        const auto* page = static_cast<TfrxReportPage*>(Find("Page1"));
        const double right = (page->PaperWidth() - page->LeftMargin() - page->RightMargin()) * fr01cm;
        // The two edges must differ, or the check against the right margin below could not tell it
        // from the paper's edge.
        ASSERT_LT(right, page->Width());
        for (size_t i = 0; i < 3; ++i) {
            // In the row with room for two, the second field is expected at the first one's left
            // plus w, and the third back at the first one's left, one h lower.
            EXPECT_NEAR(made[i]->Left(), made[0]->Left() + row.column[i] * w, 0.001) << i;
            EXPECT_NEAR(made[i]->Top(), made[0]->Top() + row.row[i] * h, 0.001) << i;
            EXPECT_LE(made[i]->Left() + w, right + 0.001) << i;
        }
        // Each caption sits one row above its field.
        EXPECT_EQ(form->SelectedObjects().size(), row.captions ? 6u : 3u);
        // The selection after the drop holds the fields and their captions. Whatever is not one of
        // the three fields has to be a caption, and is matched to its field by position.
        for (TfrxComponent* c : form->SelectedObjects()) {
            if (std::find(made.begin(), made.end(), c) != made.end())
                continue;
            // A field belongs to this caption if both have the same left edge and the field's top
            // lies exactly one field height lower.
            const auto below = std::find_if(made.begin(), made.end(), [c, h](TfrxComponent* m) {
                return std::abs(m->Left() - c->Left()) < 0.001 && std::abs(m->Top() - h - c->Top()) < 0.001;
            });
            EXPECT_NE(below, made.end()) << c->Name().toStdString();
        }
        TearDown();
    }
}

TEST_F(DesignerWindowTest, TheZoomAndTextToolsDrawTheirLassoWhileDragging)
{
    for (const char* tool : {"ZoomToolB", "TextToolB"}) {
        SCOPED_TRACE(tool);
        Open();
        QTest::mouseClick(Button(tool), Qt::LeftButton);
        TDesignerWorkspace* ws = form->Workspace();
        const QPoint from = At(300, 60), to = At(420, 100);
        // Taken after the tool is chosen and before the press, so a difference from the next
        // picture comes from the drag alone.
        const QImage before = ws->RenderClient();
        QTest::mousePress(ws, Qt::LeftButton, {}, from);
        // Built by hand so that it carries the left button as held down. A plain move without a
        // held button is not a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), ws->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(ws, &move);
        // The picture is taken while the button is still down, because the lasso exists only
        // during the drag.
        const QImage during = ws->RenderClient();
        int changedOnEdges = 0, changedInside = 0;
        // Only the top and bottom edges are counted. At scale 1 they have 121 pixels each, 242
        // together, of which a dotted line changes about half. The limit below is 120 - 4 = 116.
        for (int x = from.x(); x <= to.x(); ++x)
            for (int y : {from.y(), to.y()})
                changedOnEdges += during.pixel(x, y) != before.pixel(x, y);
        // Looks along the middle height and leaves out three pixels at either end, so the lasso's
        // vertical edges do not count as inside.
        for (int x = from.x() + 3; x < to.x() - 3; ++x)
            changedInside += during.pixel(x, (from.y() + to.y()) / 2) != before.pixel(x, (from.y() + to.y()) / 2);
        // A dotted outline changes every other pixel of its edges and
        // nothing inside.
        EXPECT_GE(changedOnEdges, to.x() - from.x() - 4);
        EXPECT_EQ(changedInside, 0);
        QTest::mouseRelease(ws, Qt::LeftButton, {}, to);
        form->close();
        form.reset();
    }
}

namespace {

// Whether any pixel of the columns [from, to) differs from the panel's
// background (its lower-left pixel).
bool Inked(const QImage& picture, int from, int to)
{
    // The caller's panel must show bare background in this corner, since every other pixel is
    // compared with it.
    const QRgb back = picture.pixel(0, picture.height() - 1);
    // The end is cut to the picture's width, so a range may reach past a narrow panel. A range
    // that starts beyond it counts as not inked.
    for (int x = from; x < std::min(to, picture.width()); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixel(x, y) != back)
                return true;
    return false;
}

// Whether every opaque pixel of the designer's button image shows in the
// picture with its left edge at x, at some height.
bool ShowsImage(const QImage& picture, int x, int index)
{
    // One known format with an alpha channel, so that the test for opaque pixels below works
    // whatever format the image list uses.
    const QImage image = frxResources().MainButtonImages()->Image(index).convertToFormat(QImage::Format_ARGB32);
    // Tries each height at which the image fits completely. An image taller than the picture is
    // never tried and gives false. The width is not bounded here, so x must leave room for the
    // whole image.
    for (int top = 0; top + image.height() <= picture.height(); ++top) {
        bool all = true;
        for (int iy = 0; all && iy < image.height(); ++iy)
            for (int ix = 0; all && ix < image.width(); ++ix) {
                const QRgb p = image.pixel(ix, iy);
                // Pixels that are partly transparent mix with the background and cannot be
                // compared. For opaque ones the alpha byte is masked out, as the grabbed picture
                // may store it differently.
                if (qAlpha(p) == 255)
                    all = (picture.pixel(x + ix, top + iy) & 0xFFFFFF) == (p & 0xFFFFFF);
            }
        if (all)
            return true;
    }
    return false;
}

} // namespace

TEST_F(DesignerWindowTest, TheStatusBarShowsTheSelectionsPositionAndSize)
{
    Open();
    // A text object at whole numbers of most units: 48 × 34 pixels from its
    // band's corner, 96 × 17 pixels large.
    Find("MasterData1")->SetHeight(60);
    auto* memo = Find("Memo2");
    memo->SetBounds(48, 34, 96, 17);
    QWidget* panel = form->findChild<QWidget*>(QStringLiteral("CoordPanel"));
    ASSERT_NE(panel, nullptr);
    // At 96 pixels to the inch, 48 pixels are 0.50 in or 1.27 cm, and 34 pixels are 0.35 in or
    // 0.90 cm. The size works the same way: 96 pixels give 1.00 in and 2.54 cm. The character row
    // fits cells 9.6 pixels wide and 17 high.
    const struct {
        TfrxDesignerUnits units;
        const char *position, *size;
    } rows[] = {
        {TfrxDesignerUnits::duCM, "1.27; 0.90", "2.54; 0.45"},
        {TfrxDesignerUnits::duInches, "0.50; 0.35", "1.00; 0.18"},
        {TfrxDesignerUnits::duPixels, "48.00; 34.00", "96.00; 17.00"},
        // Characters count whole cells only.
        {TfrxDesignerUnits::duChars, "5.00; 2.00", "10.00; 1.00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        form->SetUserUnits(row.units);
        // The click needs the position on the page, so it uses AbsLeft and AbsTop, while the
        // status bar shows the position within the band. The offset of 40 and 8 hits the middle of
        // the object, away from its edges.
        QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, At(memo->AbsLeft() + 40, memo->AbsTop() + 8));
        ASSERT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{memo});
        EXPECT_EQ(form->StatusCoord(0), QString::fromLatin1(row.position));
        EXPECT_EQ(form->StatusCoord(1), QString::fromLatin1(row.size));
        EXPECT_EQ(form->StatusCoord(2), QString());
        // The position from 20 pixels in, the size from 130.
        const QImage shown = panel->grab().toImage();
        // The text alone is looked for. The pictures that go with position and size stand to the
        // left of these two ranges.
        EXPECT_TRUE(Inked(shown, 20, 100));
        EXPECT_TRUE(Inked(shown, 130, 230));
    }
    // The page itself shows its position only.
    form->SetUserUnits(TfrxDesignerUnits::duCM);
    // No object lies at this point, so the click selects the page itself.
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, At(400, 500));
    ASSERT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{Find("Page1")});
    EXPECT_FALSE(form->StatusCoord(0).isEmpty());
    EXPECT_EQ(form->StatusCoord(1), QString());
    const QImage shown = panel->grab().toImage();
    EXPECT_TRUE(Inked(shown, 20, 100));
    // Starts at 108, not 130, so that the size's picture, which would stand at 110, must be
    // missing too.
    EXPECT_FALSE(Inked(shown, 108, 230));
    // The description names the selected object and its text.
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, At(memo->AbsLeft() + 40, memo->AbsTop() + 8));
    auto* description = form->findChild<QLabel*>(QStringLiteral("DescriptionPanel"));
    EXPECT_EQ(description->text(), QStringLiteral("Memo2: [Row]"));
    // A text of several lines shows on the panel's one line.
    auto* lines = static_cast<TfrxMemoView*>(Find("Memo3"));
    // The break between the lines is to become one space, and the one at the end is to leave
    // nothing behind.
    lines->SetText(QStringLiteral("one\r\ntwo\r\n"));
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, At(lines->AbsLeft() + 40, lines->AbsTop() + 8));
    EXPECT_EQ(description->text(), QStringLiteral("Memo3: one two"));
}

// Chinese on the designer's surface keeps every stroke: the band caption in
// its small bold type and a bold 黑体 title, as the window shows them.
TEST_F(DesignerWindowTest, ABandCaptionAndABoldChineseTitleShowEveryStroke)
{
    Open();
    auto* title = static_cast<TfrxMemoView*>(Find("Memo1"));
    title->SetText(QStringLiteral("报表标题"));
    title->SetWidth(200);
    title->SetWysiwyg(false);
    title->Font()->SetName(QStringLiteral("黑体"));
    title->Font()->SetSize(12);
    title->Font()->SetStyle(platform::fsBold);
    form->Workspace()->update();
    // Lets the pending repaint run with the new font and text before the picture is taken.
    QApplication::processEvents();
    const QImage shown = form->Workspace()->grab().toImage();

    auto* band = static_cast<TfrxBand*>(Find("ReportTitle1"));
    platform::TFont caption;
    caption.SetName(QStringLiteral("Tahoma"));
    caption.SetSize(8);
    caption.SetStyle(platform::fsBold);
    platform::TFont heading;
    heading.SetName(QStringLiteral("黑体"));
    // Minus 16 is the pixel height of the title's 12 points at 96 dpi: 12 * 96 / 72 = 16. The
    // negative sign gives the height of the characters without the extra line space.
    heading.SetHeight(-16);
    heading.SetStyle(platform::fsBold);
    const struct {
        const char* what;
        // A reference, so both fonts have to be declared before the table and outlive it.
        const platform::TFont& font;
        QString text;
        QPoint near; // where the drawing puts the text, give or take a few pixels
    } rows[] = {
        {"band caption", caption, frxResources().Get(band->BandName()), At(6, band->Top() - 18)},
        {"title", heading, QStringLiteral("报表标题"), At(title->AbsLeft() + title->GapX(), title->AbsTop() + title->GapY())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The text's exact origin is searched for within six pixels of the estimate first. Strokes
        // compared from an origin one pixel off would seem to be missing.
        const QPoint origin = testsupport::MatchingOrigin(shown, row.near, 6, row.font, row.text);
        const testsupport::TStrokeCheck check = testsupport::CheckStrokes(shown, origin, row.font, row.text);
        // An empty list of missing strokes proves something only if enough strokes were compared.
        EXPECT_GT(check.References, 20);
        EXPECT_TRUE(check.Missing.isEmpty()) << check.Missing.join(QLatin1Char(' ')).toStdString();
    }
}

// The top ruler's 0 lies at the page's printable left edge: with the mouse
// over it the status bar reads 0.00 cm, at any zoom and after a scroll.
TEST_F(DesignerWindowTest, TheTopRulersZeroIsWhereTheStatusBarReadsZero)
{
    Open();
    form->SetUserUnits(TfrxDesignerUnits::duCM);
    // Selects the page, so that the status bar has no object's position and size to show.
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, At(400, 500));
    ASSERT_EQ(form->SelectedObjects(), std::vector<TfrxComponent*>{Find("Page1")});
    // The scrolled row uses the larger zoom, at which the page has room to move sideways.
    const struct {
        double scale;
        int scroll; // pixels the page is scrolled to the left
    } rows[] = {{1, 0}, {1.5, 0}, {1.5, 20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scale);
        SCOPED_TRACE(row.scroll);
        form->SetScale(row.scale);
        form->ScrollBox()->horizontalScrollBar()->setValue(row.scroll);
        // A scroll bar limits the value to its range. Without this check a page that fits the
        // window would quietly repeat the row before.
        ASSERT_EQ(form->ScrollBox()->horizontalScrollBar()->value(), row.scroll);
        QApplication::processEvents();
        const TfrxRuler* ruler = form->TopRuler();
        // The place of the 0 in the ruler's own pixels: the offset of the printable edge less the
        // part of the ruler that is scrolled away.
        const int zero = ruler->Offset() - ruler->Start();
        ASSERT_GE(zero, 0) << "the printable edge is in view";
        // Ruler and workspace have different origins, so the x goes through screen coordinates.
        // The height of 200 is arbitrary, only the horizontal position matters.
        const int x = ruler->mapToGlobal(QPoint(zero, 0)).x();
        QWidget* workspace = form->Workspace();
        const QPoint over = workspace->mapFromGlobal(QPoint(x, workspace->mapToGlobal(QPoint(0, 200)).y()));
        QTest::mouseMove(workspace, over);
        // The status text has the form "x; y", and the part before the semicolon is the horizontal
        // value.
        const double cm = form->StatusCoord(0).section(QLatin1Char(';'), 0, 0).toDouble();
        // The mouse hits whole pixels, so one pixel is allowed, plus half of the last shown digit.
        // At scale 1 that is 0.0265 + 0.005, about 0.031 cm, and at 1.5 about 0.023 cm.
        EXPECT_LE(std::abs(cm), 2.54 / 96 / row.scale + 0.005) << form->StatusCoord(0).toStdString();
    }
}

TEST_F(DesignerWindowTest, TheWheelMovesThePageByAFixedStep)
{
    Open();
    QScrollBar* bar = form->ScrollBox()->verticalScrollBar();
    // The rows add up on one window and reach at most 48 pixels below the start, so the end of the
    // bar must not cut a step short.
    ASSERT_GT(bar->maximum(), 100);
    // Only the sign of the delta counts. An eighth of a notch (-15) and four notches at once (480)
    // both move the page by 16, the same as one full notch of 120.
    const struct {
        int delta, moved;
    } rows[] = {{-120, 16}, {-120, 16}, {-15, 16}, {120, -16}, {480, -16}};
    for (const auto& row : rows) {
        const int before = bar->value();
        QWidget* viewport = form->ScrollBox()->viewport();
        const QPoint at = viewport->rect().center();
        // The pixel delta stays empty, so the scrolling has to come from the angle delta.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, row.delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        EXPECT_EQ(bar->value() - before, row.moved) << row.delta;
    }
    EXPECT_DOUBLE_EQ(form->Scale(), 1) << "only Ctrl with the wheel zooms";
}

TEST_F(DesignerWindowTest, ToolbarsTakeTheSettingsGradient)
{
    for (bool gradient : {false, true}) {
        SCOPED_TRACE(gradient);
        // The form is not handed this component. It takes effect by existing while the window is
        // built, so it is created before Open and must still be alive when the form is reset at
        // the end of the round.
        TfrxDesigner settings(nullptr);
        settings.Gradient = gradient;
        settings.GradientStart = platform::clWhite;
        settings.GradientEnd = platform::RGB(0, 0, 160);
        Open();
        auto* standard = form->findChild<QToolBar*>(QStringLiteral("StandardTB"));
        ASSERT_NE(standard, nullptr);
        const QImage shown = standard->grab().toImage();
        // Past the last button the bar shows its background only.
        const int x = shown.width() - 2;
        // Sampled one pixel in from the top and bottom rows, to stay clear of a border line.
        const QColor top = shown.pixelColor(x, 1), bottom = shown.pixelColor(x, shown.height() - 2);
        if (gradient) {
            EXPECT_GT(top.red(), 200) << "starts near white";
            EXPECT_LT(bottom.red(), 40) << "ends near the dark blue";
            EXPECT_GT(bottom.blue(), 120);
        } else {
            // A red value above 150 rules out the dark blue end colour, whose red is 0, without
            // tying the test to one style's shade.
            EXPECT_GT(bottom.red(), 150) << "the style's own face";
        }
        form->close();
        form.reset();
    }
}

TEST_F(DesignerWindowTest, AnotherScriptLanguageReplacesTheScriptOnlyWhenConfirmed)
{
    const struct {
        int answer;
        bool replaced;
    } rows[] = {{platform::mrNo, false}, {platform::mrYes, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.replaced);
        SetUp();
        Open();
        QTabBar* tabs = form->Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        auto* box = form->findChild<QComboBox*>(QStringLiteral("LangCB"));
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->currentText(), QStringLiteral("PascalScript"));
        TfrxSyntaxMemo* code = form->CodeWindow();
        const QString script = code->Text().Text();
        prompts->answers = {row.answer};
        box->setFocus();
        // Chooses a neighbouring language by keyboard, as a user would: the next one, or the one
        // before if the current entry is the last.
        QTest::keyClick(box, box->currentIndex() + 1 < box->count() ? Qt::Key_Down : Qt::Key_Up);
        // Read after the key has been handled. When the answer was No, the box has already gone
        // back to PascalScript by now.
        const QString chosen = box->itemText(box->currentIndex());
        // Exactly one question, also after a No: putting the box back to its old entry must not
        // ask again.
        ASSERT_EQ(prompts->asked.size(), 1);
        if (row.replaced) {
            EXPECT_EQ(report->ScriptLanguage(), chosen);
            // Agreeing replaces the script's text as well as the language name, and counts as a
            // change to the report.
            EXPECT_NE(code->Text().Text(), script);
            EXPECT_TRUE(form->Modified());
        } else {
            EXPECT_EQ(report->ScriptLanguage(), QStringLiteral("PascalScript"));
            EXPECT_EQ(box->currentText(), QStringLiteral("PascalScript"));
            EXPECT_EQ(code->Text().Text(), script);
            EXPECT_FALSE(form->Modified());
        }
        TearDown();
    }
}

TEST_F(DesignerWindowTest, TheSettingsComponentsEventsTakeOverOpeningAndSaving)
{
    TfrxDesigner settings(nullptr);
    QStringList calls;
    bool answer = true;
    // Stands in for the whole opening of a file. It gives the report a new name, which the checks
    // at the end expect to find in the recent files and the window title.
    settings.OnLoadReport = [&](TfrxReport* r) {
        calls << QStringLiteral("load");
        r->SetFileName(dir.filePath(QStringLiteral("loaded.fr3")));
        return answer;
    };
    settings.OnSaveReport = [&](TfrxReport*, bool saveAs) {
        calls << (saveAs ? QStringLiteral("save as") : QStringLiteral("save"));
        return answer;
    };
    settings.OnShow = [&](platform::TObject* sender) {
        // The cast selects the base through which the form is compared with the sender. The form
        // pointer is already set at this moment because Open stores it before showing the window.
        calls << (sender == static_cast<TfrxCustomDesigner*>(form.get()) ? QStringLiteral("shown")
                                                                         : QStringLiteral("?"));
    };
    // The report has a file name, so Ctrl+S is expected to arrive as a plain save, not as a save
    // as.
    report->SetFileName(dir.filePath(QStringLiteral("page.fr3")));
    Open();
    EXPECT_EQ(calls, QStringList{QStringLiteral("shown")});
    calls.clear();

    const struct {
        bool answer;
        const char* call;
        std::function<void()> user;
        // The handler's answer decides: true clears the modified flag, while false means that
        // nothing was saved and the flag has to stay.
        bool modifiedAfter;
    } rows[] = {
        {true, "save", [&] { QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier); }, false},
        {false, "save", [&] { QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier); }, true},
        {true, "load", [&] { QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        answer = row.answer;
        // Set anew for each row, so a cleared flag is the result of this row's key.
        form->SetModified(true);
        row.user();
        EXPECT_EQ(calls, QStringList{QString::fromLatin1(row.call)});
        EXPECT_EQ(form->Modified(), row.modifiedAfter);
        // A handler replaces the file dialog completely, so none may open, whatever the handler
        // answers.
        EXPECT_EQ(prompts->fileDialogs, 0);
        calls.clear();
    }
    // A report the handler loaded is the newest recent file and names the window.
    EXPECT_EQ(form->RecentFiles().last(), dir.filePath(QStringLiteral("loaded.fr3")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VizaDivive - loaded.fr3"));
}

TEST_F(DesignerWindowTest, TheTemplateListScansTheTemplateFolder)
{
    const QString folder = dir.filePath(QStringLiteral("templates"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Besides the plain matches there is a hidden file, which must be listed, and one with the
    // extension fr3x, which must not be taken for fr3.
    for (const char* name : {"a.fr3", "b.fr3", ".hidden.fr3", "c.txt", "d.fr3x"}) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Paths are cut to file names and sorted, so the check depends neither on the temporary folder
    // nor on the order of the scan.
    const auto names = [this] {
        platform::TStringList list;
        form->GetTemplateList(list);
        QStringList found;
        for (int i = 0; i < list.Count(); ++i)
            found << QFileInfo(list.Strings(i)).fileName();
        found.sort();
        return found;
    };
    // The extension works with or without its leading dot. With a handler only the handler's
    // entries come back, and the folder's files are not added.
    const struct {
        const char* ext;
        bool handler;
        QStringList expected;
    } rows[] = {
        {"fr3", false, {".hidden.fr3", "a.fr3", "b.fr3"}},
        {".fr3", false, {".hidden.fr3", "a.fr3", "b.fr3"}},
        {"txt", false, {"c.txt"}},
        {"fr3", true, {"from the handler"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ext);
        TfrxDesigner settings(nullptr);
        settings.TemplateDir = folder;
        settings.TemplatesExt = QString::fromLatin1(row.ext);
        if (row.handler)
            settings.OnGetTemplateList = [](QStringList& list) { list << QStringLiteral("from the handler"); };
        Open();
        EXPECT_EQ(names(), row.expected);
        form->close();
        form.reset();
    }
}

TEST_F(DesignerWindowTest, AFirstStartDocksTheToolWindowsWhereTheDefaultLayoutSays)
{
    Open();
    // The temporary folder has no ini file yet, so these places come from the built-in layout. The
    // object inspector and the report tree share one site.
    const struct {
        const char* window;
        const char* site;
    } rows[] = {
        {"frxObjectInspector", "LeftDockSite2"},
        {"frxReportTreeForm", "LeftDockSite2"},
        {"frxDataTreeForm", "RightDockSite"},
        {"frxWatchForm", "CodeDockSite"},
    };
    for (const auto& row : rows) {
        TfrxDockSite* site = frxDockSiteOf(form.get(), form->ToolWindow(QString::fromLatin1(row.window)));
        // A window that is docked nowhere gives no site, and its name is then needed to tell which
        // one it was.
        ASSERT_NE(site, nullptr) << row.window;
        EXPECT_EQ(site->objectName(), QString::fromLatin1(row.site)) << row.window;
    }
    EXPECT_TRUE(form->findChild<QToolBar*>(QStringLiteral("AlignTB"))->isVisible());
    EXPECT_FALSE(form->findChild<QToolBar*>(QStringLiteral("ExtraToolsTB"))->isVisible());
}

TEST_F(DesignerWindowTest, TheUsersUnitsAreStoredWhenTheWindowClosesOnADialogPage)
{
    auto* dialog = new TfrxDialogPage(report.get());
    dialog->SetName(QStringLiteral("DialogPage1"));
    Open();
    QTabBar* tabs = form->Tabs();
    QWidget* units = form->findChild<QWidget*>(QStringLiteral("UnitsPanel"));
    // One double click on the units panel moves on from the starting unit to inches, which is then
    // the user's choice.
    QTest::mouseDClick(units, Qt::LeftButton);
    ASSERT_EQ(form->Units(), TfrxDesignerUnits::duInches);
    // The dialog page was added last, so it has the last tab.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->count() - 1).center());
    ASSERT_EQ(form->Page(), dialog);
    // A dialog page switches the window to pixels. This is only the page's unit and must not
    // replace the stored one.
    ASSERT_EQ(form->Units(), TfrxDesignerUnits::duPixels);
    form->close();
    form.reset();
    const platform::TIniFile ini(report->IniFile());
    // "1" stands for inches, the unit chosen before the switch. The empty default makes a missing
    // entry fail the test as well.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Form5.TfrxDesignerForm"), QStringLiteral("Units"), QString()),
              QStringLiteral("1"));
}

TEST_F(DesignerWindowTest, ToolbarsTreesAndTheStatusBarShowTheDesignersPictures)
{
    AddNotes({QStringLiteral("Alpha")});
    Open();
    for (const char* bar : {"StandardTB", "AlignTB"}) {
        for (QToolButton* b : form->findChild<QToolBar*>(QString::fromLatin1(bar))->findChildren<QToolButton*>()) {
            // Qt adds buttons of its own to a toolbar, such as the one for entries that do not
            // fit. The closing B picks out the designer's buttons.
            if (b->objectName().endsWith(QLatin1Char('B'))) {
                EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
            }
        }
    }
    TfrxDataTreeForm* tree = form->DataTree();
    tree->UpdateItems();
    for (const char* node : {"Notes", "Alpha"}) {
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidget* t : tree->findChildren<QTreeWidget*>())
            if (const auto found = t->findItems(QString::fromLatin1(node), Qt::MatchExactly | Qt::MatchRecursive);
                !found.isEmpty())
                item = found.front();
        ASSERT_NE(item, nullptr) << node;
        EXPECT_FALSE(item->icon(0).isNull()) << node;
    }
    // The position and the size each follow their own picture.
    auto* memo = Find("Memo2");
    QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, At(memo->AbsLeft() + 40, memo->AbsTop() + 8));
    const QImage shown = form->findChild<QWidget*>(QStringLiteral("CoordPanel"))->grab().toImage();
    EXPECT_TRUE(ShowsImage(shown, 2, 62));
    EXPECT_TRUE(ShowsImage(shown, 110, 63));
    // Guards the two checks above: if the wrong picture were drawn for the size, or the two could
    // not be told apart, this would find it.
    EXPECT_FALSE(ShowsImage(shown, 110, 62));
}

TEST_F(DesignerWindowTest, EachToolShowsItsOwnPointerOverThePage)
{
    Open();
    TDesignerWorkspace* ws = form->Workspace();
    // The pointers Qt does not offer ready-made show up as BitmapCursor. The last row returns to
    // the select tool and must bring the plain arrow back.
    const struct {
        const char* button;
        Qt::CursorShape shape;
    } rows[] = {
        {"HandToolB", Qt::OpenHandCursor}, {"ZoomToolB", Qt::BitmapCursor},    {"TextToolB", Qt::IBeamCursor},
        {"FormatToolB", Qt::BitmapCursor}, {"ObjectSelectB", Qt::ArrowCursor},
    };
    QList<QImage> pictures;
    for (const auto& row : rows) {
        QTest::mouseClick(Button(row.button), Qt::LeftButton);
        // The cursor is read right after the click, without a mouse move over the page in between.
        EXPECT_EQ(ws->cursor().shape(), row.shape) << row.button;
        if (row.shape == Qt::BitmapCursor) {
            const QImage picture = ws->cursor().pixmap().toImage();
            EXPECT_FALSE(picture.isNull()) << row.button;
            pictures << picture;
        }
    }
    // One picture each from the zoom and the format tool. The count is asserted before both are
    // indexed.
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_NE(pictures[0], pictures[1]) << "the magnifier and the brush look apart";
}

TEST_F(DesignerWindowTest, TheStartUpScreenEventRunsOnceTheWindowIsUpWhenShowStartupIsOn)
{
    for (bool showStartup : {true, false}) {
        SCOPED_TRACE(showStartup);
        SetUp();
        platform::TIniFile ini(report->IniFile());
        ini.WriteString(QStringLiteral("Form5.TfrxDesignerForm"), QStringLiteral("Scale"), QStringLiteral("1"));
        ini.WriteBool(QStringLiteral("Form5.TfrxDesignerForm"), QStringLiteral("ShowStartup"), showStartup);
        // The values have to be in the file before Open, because the new window reads the same
        // path itself.
        ini.UpdateFile();
        TfrxDesigner settings(nullptr);
        QList<platform::TObject*> senders;
        settings.OnShowStartupScreen = [&](platform::TObject* sender) { senders << sender; };
        Open();
        // Gives a call that was queued while the window opened the chance to run. With the setting
        // off it makes sure that a late call would be counted too.
        QCoreApplication::processEvents();
        // The number of senders is the number of calls, so a second call fails the test as much as
        // a missing one.
        ASSERT_EQ(senders.size(), showStartup ? 1 : 0);
        if (showStartup) {
            EXPECT_EQ(senders.front(), static_cast<TfrxCustomDesigner*>(form.get()));
        }
        TearDown();
    }
}
