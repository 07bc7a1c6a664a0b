#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include "zz_report_fixture.h"

#include <QStringList>
#include <memory>

// What the tests of showing, printing and exporting share: a report with one
// A4 page definition, and prepared pages made by hand, each holding memos
// with the texts it is given (a page "P3" for the third by default).
namespace zztest {

class TOutputFixture {
public:
    TOutputFixture()
    {
        definition = static_cast<zivurozuzidev::TRMReportPage*>(report->Pages().Add(
            std::make_unique<zivurozuzidev::TRMReportPage>(report, 9, 2100, 2970, zivurozuzidev::RMDefaultBin,
                                                           zivurozuzidev::rmpoPortrait)));
        definition->SetName(QStringLiteral("Page1"));
    }

    // A prepared page of the definition (or of page) with one memo per text.
    zivurozuzidev::TRMEndPage* AddPage(const QStringList& texts, zivurozuzidev::TRMReportPage* page = nullptr)
    {
        zivurozuzidev::TRMEndPage* added = report->EndPages()->Add(page != nullptr ? page : definition);
        for (int i = 0; i < texts.size(); ++i) {
            zivurozuzidev::TRMMemoView memo;
            memo.NeedCreateName = false;
            memo.SetspBounds(10, 10 + 30 * i, 200, 20);
            memo.Memo()->SetText(texts[i]);
            memo.SetMemo1(memo.Memo());
            memo.StreamMode = zivurozuzidev::TRMStreamMode::rmsmPrinting;
            zivurozuzidev::RMWriteByte(added->EndPageStream(), memo.Typ);
            memo.SaveToStream(added->EndPageStream());
        }
        return added;
    }

    // Pages "P1" … "Pn".
    void AddPages(int count)
    {
        for (int i = 1; i <= count; ++i)
            AddPage({QStringLiteral("P%1").arg(i)});
    }

    // Replaces the definition by pages that build one prepared page each: a
    // title band holding a memo with the page's text.
    void DefineBuiltPages(const QStringList& texts)
    {
        report->Pages().Clear();
        definition = nullptr;
        for (const QString& text : texts) {
            auto* page = static_cast<zivurozuzidev::TRMReportPage*>(report->Pages().Add(
                std::make_unique<zivurozuzidev::TRMReportPage>(report, 9, 2100, 2970, zivurozuzidev::RMDefaultBin,
                                                               zivurozuzidev::rmpoPortrait)));
            page->CreateName();
            auto band = zivurozuzidev::RMNewBand(zivurozuzidev::TRMBandType::rmbtReportTitle);
            band->NeedCreateName = false;
            zivurozuzidev::TRMBand* title = band.get();
            page->AddObject(std::move(band));
            title->SetName(page->Name() + QStringLiteral("Title"));
            title->SetspBounds(0, 20, 600, 40);
            auto memo = std::make_unique<zivurozuzidev::TRMMemoView>();
            memo->NeedCreateName = false;
            zivurozuzidev::TRMMemoView* placed = memo.get();
            page->AddObject(std::move(memo));
            placed->SetName(page->Name() + QStringLiteral("Memo"));
            placed->SetspBounds(10, 25, 200, 20);
            placed->Memo()->SetText(text);
        }
    }

    // The texts of a prepared page's memos, one line each.
    static QStringList Texts(zivurozuzidev::TRMEndPage* page, zivurozuzidev::TRMReport* owner)
    {
        const bool wasLoaded = page->Page() != nullptr;
        if (!wasLoaded)
            page->StreamToObjects(owner, false);
        QStringList texts;
        for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
            texts << static_cast<zivurozuzidev::TRMView*>(page->Page()->Objects(i))->Memo()->Text().trimmed();
        if (!wasLoaded)
            page->RemoveCachePage();
        return texts;
    }

    // The first text of every prepared page of the report.
    static QStringList Labels(zivurozuzidev::TRMReport* owner)
    {
        QStringList labels;
        for (int i = 0; i < owner->EndPages()->Count(); ++i)
            labels << Texts(owner->EndPages()->Pages(i), owner).value(0);
        return labels;
    }

    static QByteArray Definition(zivurozuzidev::TRMReport& report)
    {
        platform::TMemoryStream stream;
        report.SaveToStream(stream);
        return stream.Bytes();
    }

    TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    zivurozuzidev::TRMReport* report = new zivurozuzidev::TRMReport(window.get());
    zivurozuzidev::TRMReportPage* definition = nullptr;
};

} // namespace zztest
