#include "designer_fixture.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"
#include "zivurozuzidev/designer/page/work_space.h"

#include <QApplication>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;

// A band page of 800 × 1000 pixels with margins 40, 30, 20 and 10, shown in
// the designer.
struct TPageWindow : TDesignerFixture {
    TPageWindow()
    {
        AddPages({"P1"});
        page = static_cast<TRMReportPage*>(report->Pages().Pages(1));
        page->PrinterInfo.ScreenPageWidth = 800;
        page->PrinterInfo.ScreenPageHeight = 1000;
        page->SetspMargin(pmLeft, 40);
        page->SetspMargin(pmTop, 30);
        page->SetspMargin(pmRight, 20);
        page->SetspMargin(pmBottom, 10);
        memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName("Memo1");
        memo->SetspBounds(10, 10, 60, 30);
        memo->SetFillColor(platform::clRed);
        Show();
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    TRMReportPageEditor* Editor() const { return dynamic_cast<TRMReportPageEditor*>(window->PageEditor()); }
    QImage Surface() const { return Editor()->FWorkSpace->grab().toImage(); }

    TRMReportPage* page = nullptr;
    TRMMemoView* memo = nullptr;
};

// The surface covers the printable area at the zoom, on paper of the page's
// size at the zoom.
TEST(ReportPageEditor, TheSurfaceCoversThePrintableAreaAtTheZoom)
{
    const struct {
        int factor;
        QRect surface;
        QSize paper;
    } cases[] = {
        {100, QRect(40, 30, 740, 960), QSize(800, 1000)},
        {150, QRect(60, 45, 1110, 1440), QSize(1200, 1500)},
    };
    for (const auto& c : cases) {
        TPageWindow w;
        ASSERT_NE(w.Editor(), nullptr);
        w.window->SetFactor(c.factor);
        EXPECT_EQ(w.Editor()->FWorkSpace->geometry(), c.surface) << c.factor;
        EXPECT_EQ(w.Editor()->FWorkSpace->PaperSize(), c.paper) << c.factor;
    }
}

// The frame of the printable area, the objects as they draw themselves,
// and selection points that invert what lies under them and leave the
// page as it was once cleared.
TEST(ReportPageEditor, ThePagePaintsItsFrameObjectsAndSelection)
{
    TPageWindow w;
    const QImage plain = w.Surface();
    EXPECT_EQ(plain.pixelColor(0, 100), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(plain.pixelColor(40, 25), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(200, 200), QColor(Qt::white));

    w.memo->Selected = true;
    w.window->SelNum = 1;
    w.window->RedrawPage();
    const QImage selected = w.Surface();
    // The bottom right point just outside the object over the white page,
    // and the middle point of the top edge over the red fill: inverted.
    EXPECT_EQ(selected.pixelColor(72, 42), QColor(Qt::black));
    EXPECT_EQ(selected.pixelColor(40, 11), QColor(Qt::cyan));

    w.memo->Selected = false;
    w.window->SelNum = 0;
    w.window->RedrawPage();
    EXPECT_EQ(w.Surface(), plain);
}

// Band, data and dialog pages share the editor; the identifiers run over
// every page's objects.
TEST(ReportPageEditor, DataPagesShareTheEditorAndIdentifiersRunOverThePages)
{
    TPageWindow w;
    TRMCustomPageEditor* editor = w.window->PageEditor();
    w.window->SetCurPage(0);
    EXPECT_EQ(w.window->PageEditor(), editor);
    EXPECT_EQ(w.Editor()->FWorkSpace->geometry(), QRect(0, 0, 1000, 1000));
    w.window->SetObjectsID();
    EXPECT_EQ(w.memo->ObjectID, 0);
    EXPECT_EQ(w.window->ObjID, 1);
}

} // namespace
