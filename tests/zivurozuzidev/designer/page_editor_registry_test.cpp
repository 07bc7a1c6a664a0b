#include "designer_fixture.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/designer/window/page_editor.h"

#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using zzdesigner::TRecordingEditor;

// A report page kind derived from the plain one, registered nowhere.
class TTestSubPage : public TRMReportPage {
public:
    KELVORA_CLASS(TTestSubPage)
    using TRMReportPage::TRMReportPage;
};

const platform::TClassInfo& TTestSubPage::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TTestSubPage"), TRMReportPage::StaticClassInfo(), {});
    return info;
}

// A page of the grid kind's class name; the grid library is not part of
// this program, so nothing registers an editor for it.
class TTestGridPage : public TRMReportPage {
public:
    KELVORA_CLASS(TTestGridPage)
    using TRMReportPage::TRMReportPage;
};

const platform::TClassInfo& TTestGridPage::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMGridReportPage"), TRMReportPage::StaticClassInfo(), {});
    return info;
}

// The report page editor's factory and two test kinds: one registered
// twice, one whose editor has no factory.
class PageEditorRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        RMRegisterPageEditorFactory(QStringLiteral("TRMReportPageEditor"), [this](auto* owner, auto* form) {
            return std::make_unique<TRecordingEditor>(owner, form, log);
        });
        RMRegisterPageEditorFactory(QStringLiteral("TFirstEditor"), [this](auto* owner, auto* form) {
            return std::make_unique<TRecordingEditor>(owner, form, log);
        });
        RMRegisterPageEditorFactory(QStringLiteral("TSecondEditor"), [this](auto* owner, auto* form) {
            return std::make_unique<TRecordingEditor>(owner, form, log);
        });
        RMRegisterPageEditor(QStringLiteral("TTwicePage"), QStringLiteral("TFirstEditor"));
        RMRegisterPageEditor(QStringLiteral("TTwicePage"), QStringLiteral("TSecondEditor"));
        RMRegisterPageEditor(QStringLiteral("TOrphanPage"), QStringLiteral("TNoFactoryEditor"));
    }
    void TearDown() override
    {
        RMUnregisterClass(QStringLiteral("TTwicePage"));
        RMUnregisterClass(QStringLiteral("TOrphanPage"));
        for (const char* name : {"TRMReportPageEditor", "TFirstEditor", "TSecondEditor"})
            RMUnregisterPageEditorFactory(QString::fromLatin1(name));
        RMRegisterReportPageEditor();
    }
    QStringList log;
};

TEST_F(PageEditorRegistry, ThePageClassNameChoosesTheEditorClass)
{
    const struct {
        const char* pageClass;
        const char* editorClass;
    } cases[] = {
        {"TRMReportPage", "TRMReportPageEditor"},
        {"TRMDataPage", "TRMReportPageEditor"},
        {"TRMDialogPage", "TRMReportPageEditor"},
        // Exact names only: a subclass, another case or an unknown class
        // gets the stand-in.
        {"TTestSubPage", "TRMDefaultPageEditor"},
        {"trmreportpage", "TRMDefaultPageEditor"},
        {"TRMGridReportPage", "TRMDefaultPageEditor"},
        // The first registration of a class wins.
        {"TTwicePage", "TFirstEditor"},
        // An editor class nothing can make.
        {"TOrphanPage", "TRMDefaultPageEditor"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RMPageEditorClassFor(QString::fromLatin1(c.pageClass)), QString::fromLatin1(c.editorClass))
            << c.pageClass;
}

// Pages of one editor class share the editor object; a page of another
// class frees it and gets its own, and the stand-in shows its notice.
TEST_F(PageEditorRegistry, SwitchingPagesKeepsOrReplacesTheEditor)
{
    TDesignerFixture f;
    f.AddPages({QStringLiteral("Page1"), QStringLiteral("Page2")});
    f.report->Pages().Add(std::make_unique<TTestGridPage>(f.report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait))
        ->SetName(QStringLiteral("Grid1"));
    TRMDesignerForm& window = f.Show();
    TRMCustomPageEditor* first = window.PageEditor();
    ASSERT_NE(dynamic_cast<TRecordingEditor*>(first), nullptr);
    // The undo steps live in the window: they outlast page and editor switches.
    TRMUndoRec step;
    step.Page = 1;
    window.UndoBuffer.Add(std::move(step));

    log.clear();
    window.SetCurPage(2);
    EXPECT_EQ(window.PageEditor(), first);
    window.SetCurPage(0);
    EXPECT_EQ(window.PageEditor(), first);
    EXPECT_EQ(log, (QStringList{"DisableDraw", "Init", "SetCurPage Page2", "EnableControls", "DisableDraw", "Init",
                                "SetCurPage Data", "EnableControls"}));

    log.clear();
    window.SetCurPage(3);
    auto* fallback = dynamic_cast<TRMDefaultPageEditor*>(window.PageEditor());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(log, (QStringList{"DisableDraw", "Free"}));
    EXPECT_EQ(fallback->FPanel->Caption(), "Need [TRMGridReportPage] Designer!!!");
    EXPECT_TRUE(fallback->FPanel->Widget()->isVisibleTo(&window));

    ASSERT_EQ(window.UndoBuffer.Length(), 1);
    EXPECT_EQ(window.UndoBuffer[0].Page, 1);

    // Every command reaches the stand-in and does nothing.
    window.Undo();
    window.DoClick(nullptr);
    window.RedrawPage();
    EXPECT_EQ(window.PageObjects().size(), 0u);
    EXPECT_EQ(window.TopSelected(), 0);
}

} // namespace
