// The object inspector offscreen: a small report inside a test designer,
// driven through the window's own controls with clicks and keys.
#include "vizadivive/designer/inspector/inspector.h"

#include "null_designer.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/trees/pickers.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/designer/inspector/report_property_editors.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

// Takes the preview flag from the fixture's Open, so the same tests can drive an ordinary designer
// and a preview one.
class TInspectorDesigner : public testsupport::NullDesigner {
public:
    TInspectorDesigner(TfrxReport* report, bool previewDesigner) : NullDesigner(nullptr, report, previewDesigner) {}
};

// Answers the designer's questions: the colour dialog picks a set colour,
// error boxes are recorded.
class TInspectorPrompts : public TfrxDesignerPrompts {
public:
    // Returning true tells the caller that the dialog was accepted, and the chosen colour goes
    // back through the reference.
    bool ChooseColor(platform::TColor& color) override
    {
        ++colourDialogs;
        color = answer;
        return true;
    }
    // Messages pile up until a test clears them, so a test that expects exactly one error must
    // start from an empty list.
    void ErrorMessage(const QString& text) override { errors << text; }
    platform::TColor answer = platform::clRed;
    int colourDialogs = 0;
    QStringList errors;
};

class TFontAnswer : public platform::TPromptService {
public:
    // Changes the dialog's own font and reports acceptance. A test then finds "Courier New" in the
    // objects only if the inspector copied the dialog's result back to them.
    bool ExecuteFontDialog(platform::TFontDialog& dialog) override
    {
        ++opened;
        dialog.Font()->SetName(QStringLiteral("Courier New"));
        return true;
    }
    int opened = 0;
};

class Inspector : public ::testing::Test {
public:
    // Builds one page with two bands, and puts two memos and a picture on the first. The tree must
    // be complete before Open runs, because Open takes the designer's object list from the page.
    void SetUp() override
    {
        frxDesignerTextsStartup();
        frxRegisterStandardPropertyEditors();
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        child = new TfrxChild(page);
        child->SetName(QStringLiteral("Child1"));
        memo1 = new TfrxMemoView(band);
        memo1->SetName(QStringLiteral("Memo1"));
        memo2 = new TfrxMemoView(band);
        memo2->SetName(QStringLiteral("Memo2"));
        picture = new TfrxPictureView(band);
        picture->SetName(QStringLiteral("Picture1"));
        // The prompts object is a member of this fixture, so TearDown has to withdraw the pointer
        // before the fixture is destroyed.
        frxSetDesignerPrompts(&prompts);
        // A list closed by an earlier test must not swallow this test's first press.
        PopupCloseTick() = 0;
        Open(false);
    }
    void TearDown() override
    {
        inspector.reset();
        frxSetDesignerPrompts(nullptr);
    }

    // Builds a fresh designer and inspector over the same report, so a test can call it again to
    // change the kind of designer. Control pointers fetched earlier die with the old inspector; pb
    // and edit are looked up again here, and a test must fetch any others anew. The counters are
    // not reset. It returns void because the ASSERT macros need that.
    void Open(bool previewDesigner)
    {
        // The old inspector was built on the old designer, so it must go before the designer is
        // replaced.
        inspector.reset();
        designer = std::make_unique<TInspectorDesigner>(&report, previewDesigner);
        designer->Objects() = page->AllObjects();
        inspector = std::make_unique<TfrxObjectInspector>(designer.get());
        // Tall enough that every row of a text object is on screen.
        inspector->resize(320, 1700);
        // Both handlers only count calls. Tests compare the counters with exact numbers and set
        // them to zero first where earlier steps may have added to them.
        inspector->OnModify = [this](TfrxObjectInspector*) { ++modifications; };
        inspector->OnSelectionChanged = [this](TfrxObjectInspector*) { ++selectionChanges; };
        inspector->SetObjects(designer->Objects());
        inspector->show();
        inspector->activateWindow();
        // Keys and focus changes only behave as for a user once the window is active; one test
        // commits a value by moving the activation elsewhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(inspector.get()));
        pb = inspector->findChild<QWidget*>(QStringLiteral("PB"));
        edit = inspector->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        ASSERT_NE(pb, nullptr);
        ASSERT_NE(edit, nullptr);
    }

    // Fills the designer's own list first and then hands the inspector its address, so both work
    // on one list. This is why a choice made in the object combo can be read back from the
    // designer.
    void Select(std::initializer_list<TfrxComponent*> objects)
    {
        designer->SelectedObjects().assign(objects.begin(), objects.end());
        inspector->SetSelectedObjects(&designer->SelectedObjects());
    }

    // Finds the first row with this name, or -1. Names may repeat: with Font unfolded there is a
    // Color row below it besides the memo's own, so a nested row has to be reached by its index.
    int RowOf(const QString& name) const
    {
        for (int r = 0; r < inspector->RowCount(); ++r)
            if (inspector->RowEditor(r)->GetName() == name)
                return r;
        return -1;
    }
    // Keeps the order of the grid, so a test can compare the whole list and thereby check the
    // sorting too.
    QStringList RowNames() const
    {
        QStringList names;
        for (int r = 0; r < inspector->RowCount(); ++r)
            names << inspector->RowEditor(r)->GetName();
        return names;
    }
    // Aims at the middle of the row's height. With rows 16 pixels high, row 3 is hit at y = 3 * 16
    // + 8 = 56. The x of 20 lies in the name column, to the right of the box at x = 5 that unfolds
    // a row.
    QPoint NameCell(int row) const { return {20, row * inspector->RowHeight() + inspector->RowHeight() / 2}; }

    // Clicks the row's name, as a user picks a property.
    void ClickRow(const char* name)
    {
        const int row = RowOf(QLatin1String(name));
        ASSERT_GE(row, 0) << name;
        QTest::mouseClick(pb, Qt::LeftButton, {}, NameCell(row));
        ASSERT_EQ(inspector->ItemIndex(), row) << name;
    }
    // Sends keys to the edit box without committing them. After ClickRow the typed text is
    // expected to replace the old value, not to extend it: "2,5" typed over "1" gives 2.5.
    void Type(const char* text) { QTest::keyClicks(edit, QString::fromUtf8(text)); }
    template <class W>
    W* Control(const char* name) const
    {
        // Matches both the object name and the widget type, and gives null when no child fits.
        return inspector->findChild<W*>(QLatin1String(name));
    }

    // Declared first and so destroyed last, after the inspector and the designer that use it. The
    // components below are created with this report or one of its parts as parent, and the fixture
    // does not delete them itself.
    TfrxReport report{nullptr};
    TfrxReportPage* page = nullptr;
    TfrxMasterData* band = nullptr;
    TfrxChild* child = nullptr;
    TfrxMemoView* memo1 = nullptr;
    TfrxMemoView* memo2 = nullptr;
    TfrxPictureView* picture = nullptr;
    TInspectorPrompts prompts;
    // Must stay above the inspector: members are destroyed in reverse order, so the inspector goes
    // before its designer.
    std::unique_ptr<TInspectorDesigner> designer;
    std::unique_ptr<TfrxObjectInspector> inspector;
    // Both widgets belong to the current inspector and are valid only until the next Open or
    // TearDown.
    QWidget* pb = nullptr;
    QLineEdit* edit = nullptr;
    int modifications = 0;
    int selectionChanges = 0;
};

TEST_F(Inspector, TheOwnerMustBeTheDesigner)
{
    platform::TComponent notADesigner(nullptr);
    try {
        TfrxObjectInspector wrong(&notADesigner);
        // Reached only if the constructor accepted the wrong owner, since a throw skips this line.
        ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The Owner of the object inspector should be TfrxCustomDesigner"));
    }
}

TEST_F(Inspector, NoSelectionShowsAnEmptyGrid)
{
    EXPECT_EQ(inspector->windowTitle(), QStringLiteral("对象查看器"));
    // The selection is an empty list, not a null pointer. The page still has objects to offer, but
    // none of them may be shown as current.
    Select({});
    EXPECT_EQ(inspector->RowCount(), 0);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(Control<QLabel>("PropL")->text(), QString());
    EXPECT_EQ(Control<QLabel>("DescrL")->text(), QString());
    EXPECT_EQ(Control<QComboBox>("ObjectsCB")->currentIndex(), -1);
}

// Runs each way of ending an edit over the same start, a Tag of 0, and checks both the stored
// value and the number of change reports. A dropped or refused value must leave 0 and report
// nothing.
TEST_F(Inspector, TypedValuesAreCommittedByEnterRowChangeOrLeavingAndUndoneByEscape)
{
    QLineEdit elsewhere;
    struct Case {
        const char* typed;
        std::function<void(Inspector&)> finish;
        int stored; // the memo's Tag afterwards
        int modifications;
    };
    // The refused value "4x" has to stay last, because the checks after the loop look at its error
    // message and at the box it leaves behind.
    const Case cases[] = {
        {"42", [](Inspector& t) { QTest::keyClick(t.edit, Qt::Key_Return); }, 42, 1},
        {"43", [](Inspector& t) { t.ClickRow("Top"); }, 43, 1},
        {"44",
         [&elsewhere](Inspector& t) {
             // Showing and activating another window takes the focus from the edit box, which must
             // commit the text. The inspector is activated again afterwards so that the next case
             // can type.
             elsewhere.show();
             elsewhere.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
             elsewhere.hide();
             t.inspector->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(t.inspector.get()));
         },
         44, 1},
        {"45", [](Inspector& t) { t.inspector->FormDeactivate(); }, 45, 1},
        {"46",
         [](Inspector& t) {
             // The row change that follows would commit a text still pending, as the "43" case
             // shows. A Tag of 0 therefore proves that Escape really dropped the 46.
             QTest::keyClick(t.edit, Qt::Key_Escape);
             t.ClickRow("Top");
         },
         0, 0},
        {"4x", [](Inspector& t) { QTest::keyClick(t.edit, Qt::Key_Return); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set before Select, so that the box is filled with 0 and not with the value of the case
        // before.
        memo1->SetTag(0);
        Select({memo1});
        ClickRow("Tag");
        // Earlier cases may have moved the focus away from the box, and losing focus is one of the
        // things under test.
        edit->setFocus();
        // Cleared only after the selection and the row click, so that just the commit is counted.
        modifications = 0;
        prompts.errors.clear();
        Type(c.typed);
        c.finish(*this);
        EXPECT_EQ(memo1->Tag(), c.stored);
        EXPECT_EQ(modifications, c.modifications);
    }
    // The bad value's message was shown and the old value is back in the box.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.front().contains(QLatin1String("4x")));
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    // Typing sets this flag and setting the text from code clears it, so the restored value does
    // not count as a pending edit.
    EXPECT_FALSE(edit->isModified());
}

TEST_F(Inspector, TheDropDownListsTheChoicesAndTakesTheOneClicked)
{
    Select({memo1});
    ClickRow("HAlign");
    auto* comboBtn = Control<QToolButton>("ComboBtn");
    ASSERT_TRUE(comboBtn->isVisible());
    // A row with a fixed set of choices offers the drop-down button alone, without the ellipsis.
    EXPECT_FALSE(Control<QToolButton>("EditBtn")->isVisible());
    QTest::mouseClick(comboBtn, Qt::LeftButton);
    QListWidget* list = inspector->PopupList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("haLeft"));
    // Four choices: four rows high, and as wide as the value column at least.
    EXPECT_EQ(list->window()->height(), 4 * inspector->RowHeight() + 2);
    EXPECT_GE(list->window()->width(), pb->width() - inspector->SplitterPos());

    QListWidgetItem* right = list->findItems(QStringLiteral("haRight"), Qt::MatchExactly).front();
    // Item rectangles are in viewport coordinates, so the click has to go to the viewport and not
    // to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(right).center());
    // The choice closes the list, so the old pointer must not be used again until it is fetched
    // anew below.
    EXPECT_EQ(inspector->PopupList(), nullptr);
    EXPECT_EQ(memo1->HAlign(), TfrxHAlign::haRight);
    EXPECT_EQ(edit->text(), QStringLiteral("haRight"));
    EXPECT_EQ(modifications, 1);

    // A designer that rebuilds the inspector on every change, from inside the click.
    inspector->OnModify = [](TfrxObjectInspector* sender) { sender->UpdateProperties(); };
    // The list has only just closed, and a press right after that is ignored. The wait lets that
    // span pass.
    QTest::qWait(120);
    QTest::mouseClick(comboBtn, Qt::LeftButton);
    list = inspector->PopupList();
    ASSERT_NE(list, nullptr);
    QListWidgetItem* center = list->findItems(QStringLiteral("haCenter"), Qt::MatchExactly).front();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(center).center());
    EXPECT_EQ(memo1->HAlign(), TfrxHAlign::haCenter);
    // Rebuilding the rows inside the click must not lose the selected row.
    EXPECT_EQ(inspector->RowEditor(inspector->ItemIndex())->GetName(), QStringLiteral("HAlign"));
}

TEST_F(Inspector, TheDropDownButtonClosesAnOpenListAndIgnoresThePressRightAfter)
{
    Select({memo1});
    ClickRow("Color");
    auto* comboBtn = Control<QToolButton>("ComboBtn");
    QTest::mouseClick(comboBtn, Qt::LeftButton);
    QListWidget* list = inspector->PopupList();
    ASSERT_NE(list, nullptr);
    // Many colours: eight rows show, with room for the scroll bar.
    EXPECT_EQ(list->window()->height(), 8 * inspector->RowHeight() + 2);
    QTest::mouseClick(comboBtn, Qt::LeftButton);
    EXPECT_EQ(inspector->PopupList(), nullptr);
    // The press that closed a list is not taken as a request for a new one.
    PopupCloseTick() = frxTickCount();
    // The closing time was just set to the present by hand, so this press falls inside the ignored
    // span and opens nothing.
    QTest::mouseClick(comboBtn, Qt::LeftButton);
    EXPECT_EQ(inspector->PopupList(), nullptr);
    // The same press succeeds once 120 milliseconds have passed, which shows that the block wears
    // off.
    QTest::qWait(120);
    QTest::mouseClick(comboBtn, Qt::LeftButton);
    EXPECT_NE(inspector->PopupList(), nullptr);
}

TEST_F(Inspector, TheEllipsisAndADoubleClickOpenTheEditorsDialogs)
{
    auto fonts = std::make_unique<TFontAnswer>();
    // Taken before the service is moved away, and valid only while that service stays installed.
    TFontAnswer* fontAnswer = fonts.get();
    // The prompt service is shared beyond this test, so the previous one is kept and put back
    // below.
    auto previous = platform::SetPromptService(std::move(fonts));
    Select({memo1, memo2});
    ClickRow("Font");
    auto* editBtn = Control<QToolButton>("EditBtn");
    ASSERT_TRUE(editBtn->isVisible());
    QTest::mouseClick(editBtn, Qt::LeftButton);
    EXPECT_EQ(fontAnswer->opened, 1);
    EXPECT_EQ(memo1->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(memo2->Font()->Name(), QStringLiteral("Courier New"));
    // One dialog for two memos counts as one change, not one per object.
    EXPECT_EQ(modifications, 1);
    // Enter on a dialog row opens the dialog too.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(fontAnswer->opened, 2);
    // From here on fontAnswer must not be read, so its last check stands above this line.
    platform::SetPromptService(std::move(previous));

    // A double-click in the colour's box opens the colour dialog.
    ClickRow("Color");
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(prompts.colourDialogs, 1);
    EXPECT_EQ(memo1->Color(), platform::clRed);
    EXPECT_EQ(memo2->Color(), platform::clRed);
    EXPECT_EQ(edit->text(), QStringLiteral("clRed"));
}

TEST_F(Inspector, ASelectionShowsWhatItsObjectsShareAndWritesThemAll)
{
    Select({memo1, picture});
    const QStringList names = RowNames();
    // Name is not offered for several objects, though it can be edited when a single one is
    // selected.
    EXPECT_FALSE(names.contains(QStringLiteral("Name")));
    EXPECT_FALSE(names.contains(QStringLiteral("Memo")));
    EXPECT_TRUE(names.contains(QStringLiteral("Tag")));
    EXPECT_EQ(Control<QComboBox>("ObjectsCB")->currentIndex(), -1);
    ClickRow("Tag");
    Type("5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(memo1->Tag(), 5);
    EXPECT_EQ(picture->Tag(), 5);

    // A writer that refuses the second object leaves the first changed, and
    // that change is still reported.
    Select({band, child});
    ClickRow("Child");
    // The Tag written above has already been counted, so the counter starts again for this partial
    // write.
    modifications = 0;
    Type("Child1");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(band->Child(), child);
    EXPECT_EQ(child->Child(), nullptr);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(modifications, 1);
}

TEST_F(Inspector, TheEventsTabListsSharedEventsAndIsClosedInAPreviewDesigner)
{
    Select({memo1, band});
    auto* tabs = Control<QTabBar>("TabSet");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("属性"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("事件"));
    EXPECT_FALSE(RowNames().contains(QStringLiteral("OnBeforePrint")));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // Compares the full list: only the events both objects have, in alphabetical order.
    EXPECT_EQ(RowNames(), QStringList({"OnAfterPrint", "OnBeforePrint"}));
    // Changing the tab leaves no row selected, so a row must be clicked before typing.
    EXPECT_EQ(inspector->ItemIndex(), -1);
    ClickRow("OnBeforePrint");
    Type("Memo1OnBeforePrint");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(memo1->GetOnBeforePrint(), QStringLiteral("Memo1OnBeforePrint"));
    EXPECT_EQ(band->GetOnBeforePrint(), QStringLiteral("Memo1OnBeforePrint"));

    Open(true);
    Select({memo1});
    // Open destroyed the earlier tab bar together with its inspector, so the old pointer cannot be
    // used.
    tabs = Control<QTabBar>("TabSet");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // In a preview designer the click on the second tab has no effect, and the property rows stay.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(RowNames().contains(QStringLiteral("Tag")));
}

TEST_F(Inspector, DescriptionsAreLookedUpByClassThenByName)
{
    Select({memo1});
    ClickRow("Name");
    EXPECT_EQ(Control<QLabel>("PropL")->text(), QStringLiteral("Name"));
    EXPECT_EQ(Control<QLabel>("DescrL")->text(), frxResources().Get(QStringLiteral("propName")));
    // Expanding the font by its box shows its own properties, described for TFont.
    const int font = RowOf(QStringLiteral("Font"));
    const int before = inspector->RowCount();
    // An x of 5 hits the unfolding box; the name itself starts further right.
    QTest::mouseClick(pb, Qt::LeftButton, {}, QPoint(5, font * inspector->RowHeight() + 5));
    EXPECT_GT(inspector->RowCount(), before);
    // If Font is row 10, Charset is row 11 and Color row 12. RowOf would not do here, because the
    // memo has a Color of its own.
    const int fontColor = font + 2; // Charset, Color, … below the font
    ASSERT_EQ(inspector->RowEditor(fontColor)->GetName(), QStringLiteral("Color"));
    QTest::mouseClick(pb, Qt::LeftButton, {}, NameCell(fontColor));
    EXPECT_EQ(Control<QLabel>("DescrL")->text(), frxResources().Get(QStringLiteral("propColor.TFont")));
    // Without this difference the check above would pass even if the class were ignored in the
    // lookup.
    EXPECT_NE(frxResources().Get(QStringLiteral("propColor.TFont")), frxResources().Get(QStringLiteral("propColor")));
    // A double-click on the row folds it again.
    QTest::mouseClick(pb, Qt::LeftButton, {}, NameCell(font));
    QTest::mouseDClick(pb, Qt::LeftButton, {}, NameCell(font));
    EXPECT_EQ(inspector->RowCount(), before);
}

TEST_F(Inspector, AnotherSelectionKeepsTheSelectedProperty)
{
    Select({memo1});
    ClickRow("WordWrap");
    // The row is found again by its property name, not by its index.
    Select({memo2});
    EXPECT_EQ(inspector->RowEditor(inspector->ItemIndex())->GetName(), QStringLiteral("WordWrap"));
    // The band has none: its first row is selected, and the name is remembered.
    Select({band});
    EXPECT_EQ(inspector->ItemIndex(), 0);
    // The fallback to row 0 on the band must not overwrite the remembered name, or this would come
    // back to the first row.
    Select({memo1});
    EXPECT_EQ(inspector->RowEditor(inspector->ItemIndex())->GetName(), QStringLiteral("WordWrap"));
}

TEST_F(Inspector, KeysMoveBetweenRows)
{
    Select({memo1});
    ClickRow("Tag");
    const int tag = inspector->ItemIndex();
    struct Step {
        Qt::Key key;
        int expected;
    };
    // Whole rows that fit in the visible area. PageDown starts at row 0 here and is limited to the
    // last row: with a page of 100 and 60 rows it ends on row 59.
    const int page =
        inspector->findChild<QScrollArea*>(QStringLiteral("Box"))->viewport()->height() / inspector->RowHeight();
    // Each step starts where the one before ended, so the order is part of the test. The second
    // Key_Up checks that row 0 is a stop and does not wrap round.
    for (const Step& s : {Step{Qt::Key_Down, tag + 1}, Step{Qt::Key_Up, tag}, Step{Qt::Key_PageUp, 0},
                          Step{Qt::Key_Up, 0}, Step{Qt::Key_PageDown, std::min(page, inspector->RowCount() - 1)}}) {
        // The keys go to the edit box, which has the focus while a row is being edited, and must
        // move the grid from there.
        QTest::keyClick(edit, s.key);
        EXPECT_EQ(inspector->ItemIndex(), s.expected) << s.key;
    }
}

TEST_F(Inspector, TheReportsEditorsShowUnitsAndToggleBooleansInTheirBox)
{
    frxStandardEditorsStartup();
    // The hook must be in place before the selection, since the box's text is formed from it. It
    // is cleared again below so that later tests do not see inches.
    frxEditorEntries().Units = [](TfrxCustomDesigner*) { return int(TfrxDesignerUnits::duInches); };
    // An inch is 96 units here, so 96 shows as 1, and 2.5 inches are stored as 2.5 * 96 = 240. The
    // comma is accepted as the decimal separator.
    memo1->SetLeft(96);
    Select({memo1});
    ClickRow("Left");
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    Type("2,5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(memo1->Left(), 240);
    frxEditorEntries().Units = nullptr;

    // A click on a Boolean's box toggles it and leaves the selected row alone.
    const int left = inspector->ItemIndex();
    const int wordWrap = RowOf(QStringLiteral("WordWrap"));
    const bool before = memo1->WordWrap();
    // The new Left has already been reported once, so only the toggle is to be counted.
    modifications = 0;
    QTest::mouseClick(pb, Qt::LeftButton, {},
                      QPoint(inspector->SplitterPos() + 5, wordWrap * inspector->RowHeight() + 5));
    EXPECT_EQ(memo1->WordWrap(), !before);
    EXPECT_EQ(inspector->ItemIndex(), left);
    EXPECT_EQ(modifications, 1);
    // Further right the click selects the row as any other.
    QTest::mouseClick(pb, Qt::LeftButton, {},
                      QPoint(inspector->SplitterPos() + 40, wordWrap * inspector->RowHeight() + 5));
    // Still the toggled value: selecting the row must not toggle it a second time.
    EXPECT_EQ(memo1->WordWrap(), !before);
    EXPECT_EQ(inspector->ItemIndex(), wordWrap);
}

TEST_F(Inspector, ALongNameShowsItsHintButTheSelectedValueNone)
{
    Select({memo1});
    // Narrows the name column so far that "AllowExpressions" no longer fits, while "Tag" still
    // does.
    inspector->SetSplitterPos(60);
    const int row = RowOf(QStringLiteral("AllowExpressions"));
    ASSERT_GE(row, 0);
    QTest::mouseMove(pb, QPoint(20, row * inspector->RowHeight() + 5));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("AllowExpressions"));
    // A short name needs no hint.
    QTest::mouseMove(pb, NameCell(RowOf(QStringLiteral("Tag"))));
    // Qt hides a tooltip with a delay, so the test waits for it instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    // A long value on the selected row is in the edit box already.
    memo1->SetTagStr(QString(200, QLatin1Char('x')));
    ClickRow("TagStr");
    // With the divider at 60, an x of 80 lies in the value column.
    QTest::mouseMove(pb, QPoint(80, inspector->ItemIndex() * inspector->RowHeight() + 5));
    // Waits up to 300 milliseconds for a hint that must not come, as an immediate check could miss
    // a late one.
    EXPECT_FALSE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 300));
}

TEST_F(Inspector, TheObjectComboSelectsOneObject)
{
    Select({memo1, memo2});
    auto* combo = Control<QComboBox>("ObjectsCB");
    const int entry = combo->findText(QStringLiteral("Picture1: TfrxPictureView"));
    ASSERT_GE(entry, 0);
    // Child1 comes first although MasterData1 was created before it, so the entries are sorted by
    // name.
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Child1: TfrxChild"));
    // Emits the signal as a user's choice would. This alone does not move the combo's index, so
    // the index check below shows that the inspector set it.
    combo->activated(entry);
    // The combo replaces the two selected memos in the designer's own list; it does not add to
    // them.
    ASSERT_EQ(designer->SelectedObjects().size(), 1u);
    EXPECT_EQ(designer->SelectedObjects().front(), picture);
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(combo->currentIndex(), entry);
    // Renaming the one selected object renames its entry.
    ClickRow("Name");
    Type("Photo");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Photo: TfrxPictureView"));
}

} // namespace
} // namespace vizadivive

namespace vizadivive {
namespace {

TEST_F(Inspector, TheDividerAndTheDescriptionPanelKeepTheirPositions)
{
    Select({memo1});
    ClickRow("Tag");
    inspector->SetSplitterPos(100);
    // The edit box starts 2 pixels to the right of the divider, which is also why it is at 142
    // after the drag to 140.
    EXPECT_EQ(edit->x(), 102);
    // Dragging the divider: between 30 pixels from either side it follows the mouse.
    const int y = inspector->ItemIndex() * inspector->RowHeight() + 3;
    QTest::mouseMove(pb, QPoint(100, y));
    QTest::mousePress(pb, Qt::LeftButton, {}, QPoint(100, y));
    QTest::mouseMove(pb, QPoint(140, y));
    EXPECT_EQ(inspector->SplitterPos(), 140);
    // Only 10 pixels from the right edge, so the move is ignored; the divider keeps its last
    // position and does not jump to the limit.
    QTest::mouseMove(pb, QPoint(pb->width() - 10, y));
    EXPECT_EQ(inspector->SplitterPos(), 140);
    QTest::mouseRelease(pb, Qt::LeftButton, {}, QPoint(140, y));
    // After the release a plain move must not drag any more.
    QTest::mouseMove(pb, QPoint(200, y));
    EXPECT_EQ(inspector->SplitterPos(), 140);
    EXPECT_EQ(edit->x(), 142);

    // The description panel keeps its height when the window grows or shrinks.
    EXPECT_EQ(inspector->Splitter1Pos(), 65);
    inspector->SetSplitter1Pos(120);
    // Grows and shrinks the window in turn, so a panel that scaled with the height would show at
    // one of the sizes.
    for (int height : {900, 400, 1200}) {
        inspector->resize(320, height);
        EXPECT_EQ(inspector->findChild<QWidget*>(QStringLiteral("HintPanel"))->height(), 120) << height;
    }
    EXPECT_EQ(inspector->Splitter1Pos(), 120);

    // A height restored before the window first shows holds once it does.
    TfrxObjectInspector fresh(designer.get());
    fresh.SetSplitter1Pos(90);
    fresh.resize(200, 600);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_EQ(fresh.findChild<QWidget*>(QStringLiteral("HintPanel"))->height(), 90);
}

TEST_F(Inspector, TheDesignerSeesKeysFirst)
{
    Select({memo1});
    ClickRow("Tag");
    QList<int> seen;
    // Returning true swallows the key and false lets it go on to the box. So F9 stops here while 7
    // is still typed.
    inspector->OnKeyPreview = [&seen](TfrxObjectInspector*, QKeyEvent* event) {
        seen << event->key();
        return event->key() == Qt::Key_F9;
    };
    QTest::keyClick(edit, Qt::Key_F9);
    QTest::keyClick(edit, Qt::Key_7);
    // Each key is offered exactly once, in the order pressed.
    EXPECT_EQ(seen, QList<int>({Qt::Key_F9, Qt::Key_7}));
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

} // namespace
} // namespace vizadivive

namespace vizadivive {
namespace {

TEST_F(Inspector, InspectShowsAnyObjectsAndUpdateRereadsTheValues)
{
    // A font is no report component, so it gets its own rows but only an empty entry in the object
    // combo.
    inspector->Inspect({memo1->Font()});
    EXPECT_TRUE(RowNames().contains(QStringLiteral("Charset")));
    EXPECT_FALSE(RowNames().contains(QStringLiteral("Tag")));
    auto* combo = Control<QComboBox>("ObjectsCB");
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QString());

    Select({memo1});
    ClickRow("Tag");
    // Changes the object directly, past the inspector, so the box can only show 9 once the
    // properties are read again.
    memo1->SetTag(9);
    inspector->UpdateProperties();
    EXPECT_EQ(edit->text(), QStringLiteral("9"));
}

TEST_F(Inspector, TheWheelScrollsByOneRow)
{
    // Makes the window too low for the rows, because the scroll bar needs a range to move in.
    inspector->resize(200, 300);
    Select({memo1});
    QScrollBar* bar = inspector->findChild<QScrollArea*>(QStringLiteral("Box"))->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    const QPointF at(20, 20);
    // Qt counts 120 units for one notch of a usual wheel, negative when turning down. One notch
    // must move the grid by exactly one row height.
    QWheelEvent down(at, pb->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so an event on the stack is enough.
    QCoreApplication::sendEvent(pb, &down);
    EXPECT_EQ(bar->value(), inspector->RowHeight());
    QWheelEvent up(at, pb->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    QCoreApplication::sendEvent(pb, &up);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
} // namespace vizadivive

namespace vizadivive {
namespace {

TEST_F(Inspector, ADoubleClickOnAValueStepsItsChoice)
{
    Select({memo1});
    const int row = RowOf(QStringLiteral("HAlign"));
    // The first click selects the row and puts the edit box under the mouse;
    // the second lands in the box within the double-click time.
    QTest::mouseClick(pb, Qt::LeftButton, {}, QPoint(250, row * inspector->RowHeight() + 5));
    ASSERT_EQ(inspector->ItemIndex(), row);
    // Each of the two widgets gets a single click, so Qt sends no double-click event; the
    // inspector has to join the two itself. From haLeft, the third name, the step leads to
    // haRight, the fourth.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(20, 5));
    // The next of the sorted names: haBlock, haCenter, haLeft, haRight.
    EXPECT_EQ(memo1->HAlign(), TfrxHAlign::haRight);
    EXPECT_EQ(edit->text(), QStringLiteral("haRight"));
    EXPECT_EQ(modifications, 1);
    // Later clicks only place the cursor.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(memo1->HAlign(), TfrxHAlign::haRight);
}

} // namespace
} // namespace vizadivive
