#pragma once

#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include "test_support.h"
#include "zz_output_fixture.h"

#include <QFile>
#include <memory>
#include <vector>

// Prepared pages for the export tests, built in code: memos and other
// objects at given places, written into a page as the engine writes them.
namespace zztest {

inline std::unique_ptr<zivurozuzidev::TRMMemoView> MakeMemo(int left, int top, int width, int height,
                                                            const QString& text)
{
    auto memo = std::make_unique<zivurozuzidev::TRMMemoView>();
    memo->NeedCreateName = false;
    memo->SetspBounds(left, top, width, height);
    memo->Font()->SetName(QStringLiteral("Arial"));
    memo->Font()->SetSize(10);
    memo->Memo()->SetText(text);
    return memo;
}

// A prepared page of the fixture's definition holding the objects.
inline zivurozuzidev::TRMEndPage* AddObjectsPage(TOutputFixture& fixture,
                                                 const std::vector<zivurozuzidev::TRMReportView*>& views)
{
    zivurozuzidev::TRMEndPage* page = fixture.report->EndPages()->Add(fixture.definition);
    for (zivurozuzidev::TRMReportView* view : views) {
        view->SetMemo1(view->Memo());
        view->StreamMode = zivurozuzidev::TRMStreamMode::rmsmPrinting;
        zivurozuzidev::RMWriteByte(page->EndPageStream(), view->Typ);
        view->SaveToStream(page->EndPageStream());
    }
    return page;
}

// The same for memos, which the page copies.
inline zivurozuzidev::TRMEndPage* AddMemoPage(TOutputFixture& fixture,
                                              const std::vector<std::unique_ptr<zivurozuzidev::TRMMemoView>>& memos)
{
    std::vector<zivurozuzidev::TRMReportView*> views;
    for (const auto& memo : memos)
        views.push_back(memo.get());
    return AddObjectsPage(fixture, views);
}

inline QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace zztest
