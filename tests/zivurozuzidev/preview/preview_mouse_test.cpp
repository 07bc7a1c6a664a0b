#include "platform/runtime/exceptions.h"
#include "platform/widgets/cursors.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/preview/controls/scroll_box.h"

#include "dialog_harness.h"
#include "preview_fixture.h"
#include "zz_null_designer.h"

#include <QTest>

#include <gtest/gtest.h>

// The page view under the mouse, offscreen with QTest events on the draw
// panel: links shown in the status bar and followed (pages, anchors, web
// addresses and nothing else), the report's click handler changing a page
// or failing, and dragging to scroll.
namespace {

using namespace zivurozuzidev;

// Keeps the addresses it is asked to open.
class RecordingLauncher : public TRMShellLauncher {
public:
    explicit RecordingLauncher(QStringList& opened) : opened_(opened) {}
    bool OpenUrl(const QString& url) override
    {
        opened_ << url;
        return true;
    }
    bool StartDetached(const QString& program, const QStringList&, const QString&) override
    {
        opened_ << QStringLiteral("run ") + program;
        return true;
    }

private:
    QStringList& opened_;
};

class PreviewMouse : public ::testing::Test, protected zzpreview::TPreviewFixture {
protected:
    static constexpr const char* Links[] = {"@12",
                                            "@abc",
                                            "#known",
                                            "#missing",
                                            "https://example.org/x",
                                            "file:///etc/passwd",
                                            "/usr/bin/xterm",
                                            "",
                                            "mailto:someone@example.org"};

    PreviewMouse()
    {
        previous_ = RMSetShellLauncher(std::make_unique<RecordingLauncher>(opened));
        // The first page holds one memo per link, 30 pixels apart.
        TRMEndPage* first = report->EndPages()->Add(definition);
        first->PrinterInfo.ScreenPageWidth = 794;
        first->PrinterInfo.ScreenPageHeight = 1123;
        first->mmMarginLeft = first->mmMarginTop = first->mmMarginRight = first->mmMarginBottom = 0;
        for (int i = 0; i < int(std::size(Links)); ++i) {
            TRMMemoView memo;
            memo.NeedCreateName = false;
            memo.SetspBounds(10, 10 + 30 * i, 120, 20);
            memo.Memo()->SetText(QStringLiteral("memo%1").arg(i));
            memo.SetMemo1(memo.Memo());
            memo.SetUrl(QString::fromUtf8(Links[i]));
            memo.StreamMode = TRMStreamMode::rmsmPrinting;
            RMWriteByte(first->EndPageStream(), memo.Typ);
            memo.SaveToStream(first->EndPageStream());
        }
        AddA4Pages(14);
        // An anchor on page 5.
        report->PageNo = 4;
        report->AddAnchor(QStringLiteral("known"));
        preview->Connect(report);
        ShowSized(600, 500);
    }
    ~PreviewMouse() override { RMSetShellLauncher(std::move(previous_)); }

    // The panel point over memo i of the first page.
    QPoint OverMemo(int i) const
    {
        const platform::TRect& page = report->EndPages()->Pages(0)->PageRect;
        return {page.Left - preview->HScrollBar()->Position() + 30,
                page.Top - preview->VScrollBar()->Position() + 20 + 30 * i};
    }

    // The pointer moving to a point of the panel, no button held.
    void MoveTo(const QPoint& point, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QWidget* panel = preview->DrawPanel();
        QMouseEvent move(QEvent::MouseMove, QPointF(point), panel->mapToGlobal(QPointF(point)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
    }

    void ClickMemo(int i)
    {
        preview->First();
        MoveTo(OverMemo(i));
        QTest::mouseClick(preview->DrawPanel(), Qt::LeftButton, Qt::NoModifier, OverMemo(i));
    }

    QStringList opened;
    zztest::ScopedPrompts prompts;

private:
    std::unique_ptr<TRMShellLauncher> previous_;
};

TEST_F(PreviewMouse, LinksShowInTheStatusBarAndOnlyPagesAnchorsAndWebAddressesAreFollowed)
{
    const struct {
        int memo;
        int page; // after the click
        const char* opened;
    } cases[] = {
        {0, 12, ""},
        {1, 1, ""},
        {2, 5, ""},
        {3, 1, ""},
        {4, 1, "https://example.org/x"},
        {5, 1, ""},
        {6, 1, ""},
        {7, 1, ""},
        {8, 1, "mailto:someone@example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Links[c.memo]);
        opened.clear();
        ClickMemo(c.memo);
        EXPECT_EQ(preview->StatusText(1), QString::fromUtf8(Links[c.memo]));
        EXPECT_EQ(preview->DrawPanel()->CurrentCursor(),
                  *Links[c.memo] != 0 ? platform::crHandPoint : preview->FDefaultCursor);
        EXPECT_EQ(preview->CurPage(), c.page);
        EXPECT_EQ(opened.join(QLatin1Char(' ')), c.opened);
    }
    EXPECT_TRUE(prompts->boxes.isEmpty());
    // Off every object: no link.
    MoveTo(OverMemo(0) + QPoint(400, 0));
    EXPECT_EQ(preview->StatusText(1), "");
}

TEST_F(PreviewMouse, TheReportsClickHandlerMayChangeThePageOrFail)
{
    QStringList clicked;
    report->OnObjectClick = [&](TRMView* view, Qt::MouseButton button, Qt::KeyboardModifiers, bool& modified) {
        clicked << view->Memo()->Text().trimmed();
        EXPECT_EQ(button, Qt::LeftButton);
        if (view->Memo()->Text().trimmed() == QStringLiteral("memo7")) {
            view->Memo()->SetText(QStringLiteral("changed"));
            modified = true;
        }
        if (view->Memo()->Text().trimmed() == QStringLiteral("memo1"))
            throw platform::Exception(QStringLiteral("处理失败"));
    };
    ClickMemo(7);
    EXPECT_EQ(clicked, QStringList{"memo7"});
    // The page was stored again with the change.
    TRMEndPage* page = report->EndPages()->Pages(0);
    page->RemoveCachePage();
    page->StreamToObjects(report, false);
    EXPECT_EQ(static_cast<const TRMView*>(page->Page()->Objects(7))->Memo()->Text().trimmed(), "changed");
    page->RemoveCachePage();

    // A link still jumps before the handler runs.
    ClickMemo(0);
    EXPECT_EQ(preview->CurPage(), 12);

    // A failing handler is shown, and the next click is heard again.
    ClickMemo(1);
    ASSERT_EQ(prompts->boxes.size(), 1);
    EXPECT_EQ(prompts->boxes[0].text, "处理失败");
    EXPECT_FALSE(preview->DrawPanel()->FBusy);
    ClickMemo(2);
    EXPECT_EQ(clicked, QStringList({"memo7", "memo0", "memo1", "memo2"}));
}

// A drill-down group header lying under the first memos: a plain object
// over it lets the header toggle its group by building again, an object
// with a link takes the click, and a report that cannot build again
// toggles nothing.
TEST_F(PreviewMouse, APlainObjectOverADrillDownHeaderTogglesItsGroup)
{
    TRMEndPage* first = report->EndPages()->Pages(0);
    std::unique_ptr<TRMBand> header = RMNewBand(TRMBandType::rmbtGroupHeader);
    header->SetName(QStringLiteral("Header1"));
    header->SetDrillDown(true);
    header->SetDrillDownTag(QStringLiteral("3"));
    header->SetspBounds(0, 0, 300, 290);
    header->StreamMode = TRMStreamMode::rmsmPrinting;
    RMWriteByte(first->EndPageStream(), header->Typ);
    header->SaveToStream(first->EndPageStream());
    first->RemoveCachePage();

    report->CanRebuild = false;
    ClickMemo(7);
    EXPECT_TRUE(report->DrillDownList.isEmpty());
    report->CanRebuild = true;
    MoveTo(OverMemo(7));
    EXPECT_EQ(preview->DrawPanel()->CurrentCursor(), platform::crHandPoint);
    ClickMemo(4);
    EXPECT_EQ(opened, QStringList{"https://example.org/x"});
    EXPECT_TRUE(report->DrillDownList.isEmpty());

    ClickMemo(7);
    EXPECT_EQ(report->DrillDownList, QStringList{"Header1.3"});
    // The pages were built again from the definition.
    EXPECT_EQ(preview->TotalPages(), report->EndPages()->Count());
    EXPECT_LT(preview->TotalPages(), 15);
    EXPECT_TRUE(prompts->boxes.isEmpty());
}

// A designer that notes which prepared page it was asked to edit.
class TPageEditor : public testsupport::ZzNullDesigner {
public:
    explicit TPageEditor(QList<int>& edited) : edited_(edited) {}
    int ShowModal() override
    {
        edited_ << EndPageNo;
        return platform::mrCancel;
    }

private:
    QList<int>& edited_;
};

// A double click edits the current page when the report lets prepared
// pages be edited; its second button-down clicks nothing.
TEST_F(PreviewMouse, ADoubleClickEditsThePageAndItsSecondPressClicksNothing)
{
    QList<int> edited;
    const TRMDesignerClass previous = RMDesignerClass();
    RMSetDesignerClass([&](TRMReport&) { return std::make_unique<TPageEditor>(edited); });
    int clicks = 0;
    report->OnObjectClick = [&](TRMView*, Qt::MouseButton, Qt::KeyboardModifiers, bool&) { ++clicks; };
    for (bool modify : {false, true}) {
        SCOPED_TRACE(modify);
        report->SetModifyPrepared(modify);
        edited.clear();
        clicks = 0;
        preview->First();
        MoveTo(OverMemo(7));
        // What the window system sends for a double click: a click, a
        // second press, the double click and the release.
        QWidget* panel = preview->DrawPanel();
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, OverMemo(7));
        QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, OverMemo(7));
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(OverMemo(7)), panel->mapToGlobal(QPointF(OverMemo(7))),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &twice);
        QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, OverMemo(7));
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(edited, modify ? QList<int>{0} : QList<int>{});
        // A later click is a click again.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, OverMemo(7));
        EXPECT_EQ(clicks, 2);
    }
    RMSetDesignerClass(previous);
}

TEST_F(PreviewMouse, DraggingScrollsThePagesWithThePointer)
{
    preview->VScrollBar()->SetPosition(300);
    preview->HScrollBar()->SetPosition(0);
    QWidget* panel = preview->DrawPanel();
    const QPoint from(500, 300);
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, from);
    MoveTo(from + QPoint(0, -100), Qt::LeftButton);
    EXPECT_EQ(preview->VScrollBar()->Position(), 400);
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, -100));
    MoveTo(from);
    EXPECT_EQ(preview->VScrollBar()->Position(), 400);
}

} // namespace
