/*
 * Checks which designer commands are enabled or visible in a given situation, without opening a
 * designer window. On() describes a situation as plain data: the shown page, the selection, the
 * object count and the history. frxCommandStates() turns that into states looked up by command
 * name. The fixture's report has one page of each kind, so that page type, selection and
 * restrictions can be varied separately. Restrictions are the exception to the plain data: they
 * come from a TfrxDesigner component that exists at the time of the call.
 */
#include "vizadivive/designer/window/designer_command_states.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/components/views.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// A report with a data page, a report page with a band holding a text
// object, a line and a picture, a dialog page and a dot-matrix page with a
// dot-matrix text.
class CommandStates : public ::testing::Test {
public:
    // Each object is created with its parent, which places it in the report tree; the pages hang
    // directly on the report. The tests rely on there being more than one design page besides the
    // data page, or deleting a page would be disabled throughout.
    void SetUp() override
    {
        data = new TfrxDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        memo2 = new TfrxMemoView(band);
        memo2->SetName(QStringLiteral("Memo2"));
        line = new TfrxLineView(band);
        line->SetName(QStringLiteral("Line1"));
        picture = new TfrxPictureView(band);
        picture->SetName(QStringLiteral("Picture1"));
        dialog = new TfrxDialogPage(&report);
        dialog->SetName(QStringLiteral("DialogPage1"));
        dmp = new TfrxDMPPage(&report);
        dmp->SetName(QStringLiteral("Page2"));
        dmpMemo = new TfrxDMPMemoView(dmp);
        dmpMemo->SetName(QStringLiteral("DMPMemo1"));
    }

    // Builds the situation that the cases start from, which they then change where needed. A null
    // shown component stands for the code page and has no objects.
    TfrxCommandSituation On(TfrxComponent* shown, std::vector<TfrxComponent*> selected)
    {
        TfrxCommandSituation s;
        s.Report = &report;
        s.Page = shown;
        s.Selected = std::move(selected);
        // The added one counts the shown page itself, so an empty page still gives 1.
        s.ObjectsCount = shown != nullptr ? int(shown->AllObjects().size()) + 1 : 0;
        // One undo entry is the resting state and is not enough to undo: UndoCmd is expected off
        // at 1 and on at 2. A single redo entry is enough for RedoCmd.
        s.UndoCount = 1;
        return s;
    }

    TfrxReport report{nullptr};
    TfrxComponent* data = nullptr;
    TfrxComponent* page = nullptr;
    TfrxComponent* band = nullptr;
    TfrxComponent* memo = nullptr;
    TfrxComponent* memo2 = nullptr;
    TfrxComponent* line = nullptr;
    TfrxComponent* picture = nullptr;
    TfrxComponent* dialog = nullptr;
    TfrxComponent* dmp = nullptr;
    TfrxComponent* dmpMemo = nullptr;
};

TEST_F(CommandStates, EnablingFollowsPageSelectionAndHistory)
{
    // Each case lists only the commands it is about; a command in neither list is not checked. The
    // situation is a function of the fixture, so it is built from this test's own objects when the
    // case runs.
    struct Case {
        const char* what;
        std::function<TfrxCommandSituation(CommandStates&)> situation;
        QStringList enabled;
        QStringList disabled;
    };
    const Case cases[] = {
        {"the page alone selected",
         [](CommandStates& t) { return t.On(t.page, {t.page}); },
         {"EditCmd", "SelectAllCmd", "PageSettingsCmd", "DeletePageCmd", "ScaleCB", "HandToolB", "FrameTopB",
          "FillColorB", "FontNameCB"},
         {"CutCmd", "CopyCmd", "DeleteCmd", "BringToFrontCmd", "GroupCmd", "SetToGridB", "PasteCmd", "UndoCmd",
          "RedoCmd", "SaveCmd", "TextAlignLeftB", "SelectAllOfTypeCmd"}},
        {"one text object",
         [](CommandStates& t) { return t.On(t.page, {t.memo}); },
         {"CutCmd", "CopyCmd", "DeleteCmd", "EditCmd", "GroupCmd", "FontNameCB", "BoldB", "FontB", "TextAlignLeftB",
          "StyleCB", "FrameTopB", "FrameWidthCB", "FillColorB", "FillEditB", "SelectAllOfTypeCmd"},
         {"PasteCmd"}},
        {"a line has no frame buttons but its frame look",
         [](CommandStates& t) { return t.On(t.page, {t.line}); },
         {"FrameColorB", "FrameWidthCB"},
         {"FrameTopB", "FrameAllB", "FrameEditB", "TextAlignLeftB", "StyleCB", "FontNameCB"}},
        {"several objects take every formatting control",
         [](CommandStates& t) {
             // Two objects of different kinds. The line alone has no frame buttons or font, yet
             // with several objects selected these controls are on, while EditCmd and
             // SelectAllOfTypeCmd need a single object.
             return t.On(t.page, {t.picture, t.line});
         },
         {"FontNameCB", "TextAlignBottomB", "StyleCB", "FrameAllB", "FrameStyleB"},
         {"EditCmd", "SelectAllOfTypeCmd"}},
        {"history and clipboard",
         [](CommandStates& t) {
             auto s = t.On(t.page, {t.memo});
             // Each value sets off one command: undo above 1, redo above 0, designer content on
             // the clipboard for paste, and a modified report for save.
             s.UndoCount = 2;
             s.RedoCount = 1;
             s.ClipboardHasDesignerContent = true;
             s.Modified = true;
             return s;
         },
         {"UndoCmd", "RedoCmd", "PasteCmd", "SaveCmd"},
         {}},
        {"the code page",
         [](CommandStates& t) {
             auto s = t.On(nullptr, {});
             // Deliberately high counts: on the code page the designer's history must not enable
             // undo or redo, however long it is.
             s.UndoCount = 5;
             s.RedoCount = 3;
             return s;
         },
         {"CutCmd", "CopyCmd", "PasteCmd", "SelectAllCmd"},
         {"UndoCmd", "RedoCmd", "DeleteCmd", "EditCmd", "DeletePageCmd", "PageSettingsCmd", "ScaleCB", "FontNameCB",
          "FillColorB"}},
        {"the code window's own undo",
         [](CommandStates& t) {
             auto s = t.On(nullptr, {});
             // UndoCount is still 1 here, so only the code window's own flag can turn UndoCmd on.
             s.CodeCanUndo = true;
             return s;
         },
         {"UndoCmd"},
         {}},
        {"a dialog page",
         [](CommandStates& t) { return t.On(t.dialog, {t.dialog}); },
         {"DeletePageCmd"},
         {"PageSettingsCmd", "ScaleCB", "ZoomToolB"}},
        {"the data page cannot be deleted",
         [](CommandStates& t) { return t.On(t.data, {t.data}); },
         {},
         {"DeletePageCmd", "PageSettingsCmd"}},
        {"a dot-matrix page keeps fonts and frame looks off",
         [](CommandStates& t) { return t.On(t.dmp, {t.dmpMemo}); },
         {"FontB", "TextAlignLeftB", "FrameTopB", "ScaleCB", "PageSettingsCmd"},
         {"FontNameCB", "BoldB", "StyleCB", "HighlightB", "FrameColorB", "FrameWidthCB", "FillColorB"}},
        {"the dot-matrix page itself",
         [](CommandStates& t) { return t.On(t.dmp, {t.dmp}); },
         {"FontB"},
         {"FontNameCB", "FrameTopB"}},
    };
    for (const Case& c : cases) {
        const TfrxCommandStates states = frxCommandStates(c.situation(*this));
        // EXPECT and not ASSERT, so one run reports every wrong command, each with the name of its
        // case.
        for (const QString& name : c.enabled)
            EXPECT_TRUE(states.IsEnabled(name)) << c.what << ": " << name.toStdString();
        for (const QString& name : c.disabled)
            EXPECT_FALSE(states.IsEnabled(name)) << c.what << ": " << name.toStdString();
    }
}

TEST_F(CommandStates, RestrictionsAndInheritanceTakeCommandsAway)
{
    {
        TfrxCommandSituation s = On(page, {page});
        s.Modified = true;
        // Shows first that the commands are available without restrictions; otherwise the checks
        // below could pass for another reason.
        EXPECT_TRUE(frxCommandStates(s).IsEnabled(QStringLiteral("SaveCmd")));
        EXPECT_TRUE(frxCommandStates(s).IsEnabled(QStringLiteral("DeletePageCmd")));
        // The situation s is not changed and has no field set for this component, yet the same s
        // gives other results once it exists. It is destroyed at the end of the block, so its
        // restrictions do not reach the later checks.
        TfrxDesigner restricted(nullptr);
        restricted.Restrictions = {drDontSaveReport, drDontDeletePage, drDontChangePageOptions};
        const TfrxCommandStates states = frxCommandStates(s);
        for (const char* name : {"SaveCmd", "DeletePageCmd", "PageSettingsCmd"})
            EXPECT_FALSE(states.IsEnabled(QLatin1String(name))) << name;
    }
    {
        // A page marked as inherited cannot be deleted. The flag is put back afterwards, because
        // the last check must fail to delete for a different reason.
        page->FAncestor = true;
        const TfrxCommandStates states = frxCommandStates(On(page, {page}));
        EXPECT_FALSE(states.IsEnabled(QStringLiteral("DeletePageCmd")));
        page->FAncestor = false;
    }
    // With only the data page and one design page there is nothing to delete.
    delete dialog;
    // Two pages are left, the data page and Page1, and the data page does not count as a design
    // page. The pointers dialog, dmp and dmpMemo must not be used in this test from here on.
    delete dmp;
    EXPECT_FALSE(frxCommandStates(On(page, {page})).IsEnabled(QStringLiteral("DeletePageCmd")));
}

TEST_F(CommandStates, MenuItemsShowWhereTheyApply)
{
    const TfrxCommandStates onDialog = frxCommandStates(On(dialog, {dialog}));
    // Visible is looked up by item name, and value() gives false for a name that has no entry. The
    // false checks therefore hold for an item that is hidden and for one that is not listed, while
    // this true check needs a real entry.
    EXPECT_TRUE(onDialog.Visible.value(QStringLiteral("TabOrderMI")));
    EXPECT_FALSE(onDialog.Visible.value(QStringLiteral("RevertInheritedMI")));
    // The same item is asked for on a report page, so its visibility is shown to follow the kind
    // of page and not to be constant.
    const TfrxCommandStates onPage = frxCommandStates(On(page, {memo}));
    EXPECT_FALSE(onPage.Visible.value(QStringLiteral("TabOrderMI")));
}

} // namespace
