#pragma once

#include "platform/runtime/components.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/preview/controls/scroll_box.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zivurozuzidev/preview/virtual_preview.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// What the page view's tests share: a report with one A4 definition, pages
// prepared by hand in any screen size (each holding memos with the texts
// given), and a page view shown on its own, sized so that its draw panel
// has the size a case asks for.
namespace zzpreview {

class TPreviewFixture {
public:
    TPreviewFixture()
    {
        definition = static_cast<zivurozuzidev::TRMReportPage*>(report->Pages().Add(
            std::make_unique<zivurozuzidev::TRMReportPage>(report, 9, 2100, 2970, zivurozuzidev::RMDefaultBin,
                                                           zivurozuzidev::rmpoPortrait)));
        definition->SetName(QStringLiteral("Page1"));
    }
    virtual ~TPreviewFixture() = default;

    // A prepared page of that screen size with one memo per text, margins in
    // screen pixels.
    zivurozuzidev::TRMEndPage* AddPage(int width, int height, const QStringList& texts = {}, int margin = 0)
    {
        using namespace zivurozuzidev;
        TRMEndPage* added = report->EndPages()->Add(definition);
        added->PrinterInfo.ScreenPageWidth = width;
        added->PrinterInfo.ScreenPageHeight = height;
        const qint32 mm = RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, margin);
        added->mmMarginLeft = added->mmMarginTop = added->mmMarginRight = added->mmMarginBottom = mm;
        for (int i = 0; i < texts.size(); ++i) {
            TRMMemoView memo;
            memo.NeedCreateName = false;
            memo.SetspBounds(10, 10 + 30 * i, 120, 20);
            memo.Memo()->SetText(texts[i]);
            memo.SetMemo1(memo.Memo());
            memo.StreamMode = TRMStreamMode::rmsmPrinting;
            RMWriteByte(added->EndPageStream(), memo.Typ);
            memo.SaveToStream(added->EndPageStream());
        }
        return added;
    }

    // The preview window on the report, shown modeless at 1000 x 700 and
    // active (the report's ModalPreview off).
    std::unique_ptr<zivurozuzidev::TRMPreviewWindow> OpenWindow()
    {
        auto window = std::make_unique<zivurozuzidev::TRMPreviewWindow>();
        window->SetWindowState(platform::wsNormal);
        window->Widget()->resize(1000, 700);
        window->Execute(report);
        window->Widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
        return window;
    }

    void AddA4Pages(int count)
    {
        for (int i = 1; i <= count; ++i)
            AddPage(794, 1123, {QStringLiteral("P%1").arg(i)});
    }

    // Shows the view and sizes it until its draw panel is width x height
    // (the scroll bars come and go with the layout, so it takes a few turns).
    void ShowSized(int width, int height)
    {
        if (!preview->isVisible()) {
            preview->resize(width + 200, height + 200);
            preview->show();
            QApplication::processEvents();
        }
        for (int turn = 0; turn < 6; ++turn) {
            const QSize panel = preview->DrawPanel()->size();
            if (panel == QSize(width, height))
                return;
            preview->resize(preview->width() + width - panel.width(), preview->height() + height - panel.height());
            QApplication::processEvents();
        }
    }

    // The pages' places as "left,top width x height".
    QStringList Places() const
    {
        QStringList places;
        for (int i = 0; i < report->EndPages()->Count(); ++i) {
            const platform::TRect& r = report->EndPages()->Pages(i)->PageRect;
            places << QStringLiteral("%1,%2 %3x%4").arg(r.Left).arg(r.Top).arg(r.Right - r.Left).arg(r.Bottom - r.Top);
        }
        return places;
    }

    // Pages holding loaded objects.
    int LoadedPages() const
    {
        int loaded = 0;
        for (int i = 0; i < report->EndPages()->Count(); ++i)
            loaded += report->EndPages()->Pages(i)->Page() != nullptr;
        return loaded;
    }

    std::unique_ptr<platform::TComponent> owner = std::make_unique<platform::TComponent>(nullptr);
    zivurozuzidev::TRMReport* report = new zivurozuzidev::TRMReport(owner.get());
    zivurozuzidev::TRMReportPage* definition = nullptr;
    std::unique_ptr<zivurozuzidev::TRMVirtualPreview> preview = std::make_unique<zivurozuzidev::TRMVirtualPreview>();
};

} // namespace zzpreview
