/*
 * Runs the band, group, aggregate, highlight and frame dialogs against real objects of a shown
 * page. A test prepares the objects, queues a script that inspects and operates the dialog, calls
 * ShowEditor and then compares the objects and the undo count. Where a dialog works on several
 * objects, Select marks them first and ShowEditor gets one of them, whose values the dialog shows.
 * The page editor factory, the current designer and the last dataset name are process-wide and are
 * set up afresh for each test.
 */
#include "designer_fixture.h"
#include "dialog_user.h"
#include "platform/graphics/pen_brush.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/designer/dialogs/band_dialogs.h"
#include "zivurozuzidev/designer/dialogs/look_dialogs.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::Click;
using zzdesigner::ClickItem;
using zzdesigner::TDesignerFixture;
using zzdesigner::TDialogUserScope;
using zzdesigner::TRecordingEditor;

// A shown designer over one report page with the bands and objects the
// dialogs look at; the page editor records the undo steps.
class ObjectDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before Show, which makes the page editor. The factory captures this fixture,
        // so TearDown must replace it.
        RMRegisterPageEditorFactory(QStringLiteral("TRMReportPageEditor"), [this](auto* owner, auto* form) {
            return std::make_unique<TRecordingEditor>(owner, form, log);
        });
        f.AddPages({"P1"});
        auto* dataset = new TRMUserDataset(f.owner.get());
        // Name and alias differ on purpose of the checks: the dialogs list the alias, and the
        // alias is what a band stores.
        dataset->SetName("OrdersDS");
        dataset->SetAliasName("Orders");
        // The space in the name matters for the aggregate dialog, which has to get the bare name
        // back from "主 数据 (Master Data)" and so cannot cut at the first space.
        master = Add<TRMBandMasterData>("主 数据");
        detail = Add<TRMBandDetailData>("Lines1");
        group = Add<TRMBandGroupHeader>("Group1");
        Add<TRMBandGroupHeader>("Group2");
        Add<TRMBandPageHeader>("Head1");
        calcs = {Add<TRMCalcMemoView>("Calc1"), Add<TRMCalcMemoView>("Calc2")};
        memos = {Add<TRMMemoView>("Memo1"), Add<TRMMemoView>("Memo2")};
        f.Show();
        // A marker that no dialog writes, so a test can tell an untouched value from one that was
        // set to empty.
        RMLastDataSetName() = "before";
        log.clear();
    }
    void TearDown() override
    {
        // The window goes first, then the global designer pointer is cleared, and last the
        // ordinary factory replaces the one that refers to this fixture.
        f.window.reset();
        RMSetCurrentDesigner(nullptr);
        RMRegisterReportPageEditor();
    }
    // The page takes ownership and the caller gets a borrowed pointer. It is called before Show,
    // so the window opens with these objects on its page.
    template <class T>
    T* Add(const QString& name)
    {
        auto* view = static_cast<T*>(f.report->Pages().Pages(1)->AddObject(std::make_unique<T>()));
        view->SetName(name);
        return view;
    }
    // Clears the whole page before marking, so no earlier selection remains. The count is taken
    // from the list, so the views must be distinct and lie on the shown page, or flags and SelNum
    // would disagree.
    void Select(std::initializer_list<TRMView*> views)
    {
        for (TRMView* view : f.window->PageObjects())
            view->Selected = false;
        for (TRMView* view : views)
            view->Selected = true;
        f.window->SelNum = int(views.size());
    }
    int UndoSteps() const { return int(log.filter("AddUndoAction").size()); }

    QStringList log;
    TDesignerFixture f;
    TRMBand* master;
    TRMBand* detail;
    TRMBand* group;
    std::vector<TRMCalcMemoView*> calcs;
    std::vector<TRMMemoView*> memos;
    TDialogUserScope user;
};

// A band's data source is one text: a dataset alias, a number for that many empty records, or
// nothing. Confirming writes it as one undo step.
TEST_F(ObjectDialogs, TheBandDialogBindsTheDataSource)
{
    // The remembered column is the last dataset name after the dialog. Choosing a dataset or none
    // updates it, while a record count or a cancel leaves "before". In the last row a double click
    // confirms without the OK button.
    const struct {
        const char* name;
        const char* before;
        std::function<void(TRMBandEditorForm&)> script;
        const char* after;
        const char* remembered;
        int undoSteps;
    } cases[] = {
        {"a dataset", "", [](TRMBandEditorForm& d) { ClickItem(d.lstDatasets, "Orders"); Click(d.btnOK); }, "Orders",
         "Orders", 1},
        {"none", "Orders", [](TRMBandEditorForm& d) { ClickItem(d.lstDatasets, "[无]"); Click(d.btnOK); }, "",
         "", 1},
        {"five empty records", "Orders",
         [](TRMBandEditorForm& d) {
             // The count can be edited just while the virtual dataset is chosen; with a real one
             // it is disabled.
             EXPECT_FALSE(d.FEdtNum->isEnabled());
             ClickItem(d.lstDatasets, "虚拟数据集");
             EXPECT_TRUE(d.FEdtNum->isEnabled());
             d.FEdtNum->selectAll();
             QTest::keyClicks(d.FEdtNum, "5");
             Click(d.btnOK);
         },
         "5", "before", 1},
        {"virtual count shown", "7",
         [](TRMBandEditorForm& d) {
             // The stored "7" is read as a count, so the virtual dataset is current and the number
             // box shows 7.
             EXPECT_EQ(d.lstDatasets->currentItem()->text(), "虚拟数据集");
             EXPECT_EQ(d.FEdtNum->value(), 7);
             Click(d.btnCancel);
         },
         "7", "before", 0},
        {"a dataset the dictionary lost stays", "Gone",
         [](TRMBandEditorForm& d) {
             // A name that matches no known dataset is still listed and current, so confirming at
             // once keeps it instead of unbinding the band.
             EXPECT_EQ(d.lstDatasets->currentItem()->text(), "Gone");
             Click(d.btnOK);
         },
         "Gone", "Gone", 1},
        {"double click", "", [](TRMBandEditorForm& d) { ClickItem(d.lstDatasets, "Orders", true); }, "Orders",
         "Orders", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Band, remembered name and log are reset in each pass, because all rows share them.
        master->SetDataSetName(c.before);
        RMLastDataSetName() = "before";
        log.clear();
        user->scripts.push_back([&c](QDialog& d) { c.script(dynamic_cast<TRMBandEditorForm&>(d)); });
        TRMBandEditorForm form;
        // Nothing is selected here; the dialog works on the band it is handed.
        form.ShowEditor(master);
        EXPECT_EQ(master->DataSetName(), c.after);
        EXPECT_EQ(RMLastDataSetName(), c.remembered);
        EXPECT_EQ(UndoSteps(), c.undoSteps);
    }
}

// Switching the outline on fills an empty text with the group condition, but a text already there
// is kept; switching it off empties it.
TEST_F(ObjectDialogs, TheGroupDialogKeepsAnOutlineTextOfTheUsersOwn)
{
    const struct {
        const char* name;
        const char* outlineBefore;
        bool outlineBox;
        const char* outlineAfter;
    } cases[] = {
        {"switched on", "", true, "[Orders.\"kind\"]"},
        {"left on", "总计", true, "总计"},
        {"switched off", "总计", false, ""},
        {"left off", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two flags start with opposite values and are both clicked once, so setting and
        // clearing are each proved in one pass.
        group->SetGroupCondition("old");
        group->SetOutlineText(QString::fromUtf8(c.outlineBefore));
        group->SetKeepFooter(false);
        group->SetNewPageAfter(true);
        log.clear();
        user->scripts.push_back([&c](QDialog& d) {
            auto& form = dynamic_cast<TRMGroupEditorForm&>(d);
            // The old condition is fully selected when the dialog opens, so the typing below
            // replaces it rather than adding to it.
            EXPECT_EQ(form.Edit1->selectedText(), "old");
            QTest::keyClicks(form.Edit1, R"([Orders."kind"])");
            // The box opens checked when the group has an outline text. It is clicked only if that
            // differs from the wanted state, so the "left on" and "left off" rows never touch it.
            if (form.chkOutline->isChecked() != c.outlineBox)
                Click(form.chkOutline);
            Click(form.chkKeepFooter);
            Click(form.chkNewPageAfter);
            Click(form.btnOK);
        });
        TRMGroupEditorForm form;
        form.ShowEditor(group);
        // For "switched on" the outline takes the condition typed just now, not the "old" one the
        // group had on opening.
        EXPECT_EQ(group->GroupCondition(), R"([Orders."kind"])");
        EXPECT_EQ(group->OutlineText(), QString::fromUtf8(c.outlineAfter));
        EXPECT_TRUE(group->KeepFooter());
        EXPECT_FALSE(group->NewPageAfter());
        EXPECT_EQ(UndoSteps(), 1);
    }
}

// The dialog shows the options of the first memo and writes the full set to both, as one undo
// step.
TEST_F(ObjectDialogs, TheAggregateDialogStoresIntoEverySelectedCalcMemo)
{
    TRMCalcOptions& first = *calcs[0]->CalcOptions();
    // The second memo keeps its defaults, so equal values in both afterwards must have come from
    // the dialog.
    first.SetCalcType(rmdcSum);
    first.SetAggrBandName("主 数据");
    first.SetResetGroupName("Group2");
    first.SetIntalizeValue("0");
    first.SetAggregateValue("old");
    first.SetResetAfterPrint(false);
    Select({calcs[0], calcs[1]});
    user->scripts.push_back([](QDialog& d) {
        auto& form = dynamic_cast<TRMCalcMemoEditorForm&>(d);
        QStringList bands;
        for (int i = 0; i < form.lstGroups->count(); ++i)
            bands << form.lstGroups->item(i)->text();
        // The list offers none and the data bands, with the kind in brackets; the group headers
        // and the page header are left out.
        EXPECT_EQ(bands, QStringList({"[无]", "主 数据 (Master Data)", "Lines1 (Detail Data)"}));
        EXPECT_EQ(form.GroupBand(), "主 数据");
        EXPECT_EQ(form.ResetGroupName(), "Group2");
        EXPECT_EQ(form.Edit2->text(), "old");
        // The group of controls is closed for a sum and opens for the fifth type, which is stored
        // as rmdcUser.
        EXPECT_FALSE(form.GroupBox2->isEnabled());
        Click(form.findChild<QRadioButton*>("rdgType5"));
        EXPECT_TRUE(form.GroupBox2->isEnabled());
        ClickItem(form.lstGroups, "Lines1 (Detail Data)");
        // The first entry means no group, and is stored as an empty name.
        form.cmbGroupBands->setCurrentIndex(0);
        // The blanks at both ends are trimmed before storing; those inside the expression stay.
        QTest::keyClicks(form.edtFilter, "  [x] > 1 ");
        form.Edit2->clear();
        QTest::keyClicks(form.Edit2, "[Total] + 1");
        Click(form.chkResetAfterPrint);
        Click(form.btnOK);
    });
    TRMCalcMemoEditorForm form;
    EXPECT_EQ(form.ShowEditor(calcs[0]), platform::mrOk);
    for (TRMCalcMemoView* calc : calcs) {
        const TRMCalcOptions& o = *calc->CalcOptions();
        EXPECT_EQ(o.CalcType(), rmdcUser);
        EXPECT_EQ(o.AggrBandName(), "Lines1");
        EXPECT_EQ(o.ResetGroupName(), "");
        EXPECT_EQ(o.Filter(), "[x] > 1");
        // The script never touches this value, so the "0" in the second memo was carried over from
        // the first.
        EXPECT_EQ(o.IntalizeValue(), "0");
        EXPECT_EQ(o.AggregateValue(), "[Total] + 1");
        EXPECT_TRUE(o.ResetAfterPrint());
    }
    EXPECT_EQ(UndoSteps(), 1);
}

// Font styles the dialog has not been told to change must survive, even though it writes the style
// as a whole.
TEST_F(ObjectDialogs, TheHighlightDialogChangesOnlyWhatItShows)
{
    TRMHighlight& highlight = *memos[0]->Highlight();
    // No colour means the first radio button is checked and the colour button is disabled until
    // the second one is chosen.
    highlight.SetColor(platform::clNone);
    highlight.Font()->SetStyle(platform::fsBold | platform::fsItalic | platform::fsStrikeOut);
    highlight.SetCondition("[x] > 0");
    Select({memos[0], memos[1]});
    // The answer for the colour dialog that the script opens from the colour button.
    user->colors = {platform::clRed};
    user->scripts.push_back([](QDialog& d) {
        auto& form = dynamic_cast<TRMHilightForm&>(d);
        EXPECT_TRUE(form.RB1->isChecked());
        EXPECT_FALSE(form.FBtnBackColor->isEnabled());
        EXPECT_EQ(form.Edit1->text(), "[x] > 0");
        Click(form.RB2);
        EXPECT_TRUE(form.FBtnBackColor->isEnabled());
        Click(form.FBtnBackColor);
        Click(form.chkFontBold);
        Click(form.chkFontUnderline);
        Click(form.btnOK);
    });
    TRMHilightForm form;
    EXPECT_EQ(form.ShowEditor(memos[0]), platform::mrOk);
    for (TRMMemoView* memo : memos) {
        EXPECT_EQ(memo->Highlight()->Color(), platform::clRed);
        EXPECT_EQ(memo->Highlight()->Condition(), "[x] > 0");
    }
    // Bold was on and is clicked off, underline was off and is clicked on; italic and strikeout
    // come through unchanged.
    EXPECT_EQ(memos[0]->Highlight()->Font()->Style(), platform::fsItalic | platform::fsStrikeOut | platform::fsUnderline);
    EXPECT_EQ(UndoSteps(), 1);
}

// A band in the selection is passed over, while the memo takes both the frame line and the angled
// line.
TEST_F(ObjectDialogs, TheFrameDialogSetsLinesAndTheAngledLineButNotOnBands)
{
    memos[0]->SetLeftRightFrame(2);
    Select({memos[0], master});
    user->scripts.push_back([](QDialog& d) {
        auto& form = dynamic_cast<TRMFormFrameProp&>(d);
        // Button index and stored value differ by one: the value 2 checks button 1, and button 4
        // is stored as 5. The buttons exclude each other, so pressing one releases the other.
        EXPECT_TRUE(form.SpeedButtons[1]->isChecked());
        Click(form.SpeedButtons[4]);
        EXPECT_FALSE(form.SpeedButtons[1]->isChecked());
        // Index 1 is the top line in all these arrays, which is why TopFrame is checked below;
        // style entry 2 is the dotted pen.
        Click(form.chkVisible[1]);
        form.EDStyle[1]->setCurrentIndex(2);
        form.FBtnWidth[1]->setValue(0.5);
        Click(form.chkDouble[1]);
        Click(form.btnOK);
    });
    TRMFormFrameProp form;
    EXPECT_EQ(form.ShowEditor(memos[0]), platform::mrOk);
    const TRMFrameLine& top = *memos[0]->TopFrame();
    EXPECT_TRUE(top.Visible());
    EXPECT_EQ(top.Style(), platform::TPenStyle::psDot);
    EXPECT_TRUE(top.DoubleFrame());
    EXPECT_EQ(memos[0]->LeftRightFrame(), 5);
    EXPECT_FALSE(master->TopFrame()->Visible());
    EXPECT_EQ(master->LeftRightFrame(), 0);

    // Half a pixel comes back as half a pixel; pressing the down button
    // again leaves no angled line.
    user->scripts.push_back([](QDialog& d) {
        auto& form = dynamic_cast<TRMFormFrameProp&>(d);
        EXPECT_NEAR(form.FBtnWidth[1]->value(), 0.5, 0.01);
        // The button is already down from the first run, so this click releases it and the stored
        // value becomes 0.
        Click(form.SpeedButtons[4]);
        Click(form.btnOK);
    });
    form.ShowEditor(memos[0]);
    EXPECT_EQ(memos[0]->LeftRightFrame(), 0);
    // The form was confirmed twice, and each confirmation is a step of its own.
    EXPECT_EQ(UndoSteps(), 2);
}

} // namespace
