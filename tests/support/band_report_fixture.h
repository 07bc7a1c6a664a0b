#pragma once

#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"

#include "prepared_dump.h"
#include "zz_report_fixture.h"

#include <gtest/gtest.h>

#include <functional>

// A report page whose bands a test prints itself, for the band-printing,
// cross-band and cross-tab tests.
namespace zztest {

using zivurozuzidev::RMDefaultBin;
using zivurozuzidev::rmpoPortrait;
using zivurozuzidev::RMNewBand;
using zivurozuzidev::TRMBand;
using zivurozuzidev::TRMBandType;
using zivurozuzidev::TRMDocMode;
using zivurozuzidev::TRMMemoView;
using zivurozuzidev::TRMReport;
using zivurozuzidev::TRMReportPage;
using zivurozuzidev::TRMShapeView;

// A report of one page, by default 400 × 400 screen pixels without margins
// (105834 thousandths of a millimetre high), whose bands a test prints
// itself; [N] answers the record number Records counts.
class TBandReport {
public:
    explicit TBandReport(int width = 400, int height = 400, qint32 sideMargin = 0)
    {
        page = static_cast<TRMReportPage*>(report->Pages().Add(
            std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetScreenPageSize(width, height);
        page->SetMargins(sideMargin, 0, sideMargin, 0);
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        report->SetFinalPass(true);
        report->OnGetValue = [this](const QString& name, platform::Variant& value) {
            if (name.compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0)
                value = record;
        };
    }

    TRMBand* Band(TRMBandType kind, const QString& name, qint32 top, qint32 height)
    {
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(kind)));
        band->SetName(name);
        band->SetnmTop(top);
        band->SetnmHeight(height);
        return band;
    }

    TRMMemoView* Memo(const QString& name, qint32 left, qint32 top, qint32 width, qint32 height, const QString& text)
    {
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(name);
        memo->SetnmLeft(left);
        memo->SetnmTop(top);
        memo->SetnmWidth(width);
        memo->SetnmHeight(height);
        memo->Memo()->SetText(text);
        return memo;
    }

    TRMShapeView* Shape(const QString& name, qint32 top, qint32 height)
    {
        auto* shape = static_cast<TRMShapeView*>(page->AddObject(std::make_unique<TRMShapeView>()));
        shape->SetName(name);
        shape->SetnmWidth(10000);
        shape->SetnmTop(top);
        shape->SetnmHeight(height);
        return shape;
    }

    // A data band of 10000 with its memo "D", and its child band of 10000
    // with its memo "C" 20000 lower.
    TRMBand* DataWithChild(qint32 top)
    {
        TRMBand* band = Band(TRMBandType::rmbtMasterData, QStringLiteral("Data"), top, 10000);
        band->SetChildBand(QStringLiteral("Child"));
        Memo(QStringLiteral("D"), 0, top, 10000, 10000, QStringLiteral("D"));
        Band(TRMBandType::rmbtChild, QStringLiteral("Child"), top + 20000, 10000);
        Memo(QStringLiteral("C"), 0, top + 20000, 10000, 10000, QStringLiteral("C"));
        return band;
    }

    // The page built as the driver does, its bands printed by build in
    // place of the page's own loop; the dump after a prepared-report file
    // must be the same.
    QString Build(const std::function<void()>& build)
    {
        report->OnManualBuild = [&build](TRMReportPage*) { build(); };
        page->PreparePage();
        page->BuildPage();
        page->UnpreparePage();
        QString dump = zztest::DumpPreparedPages(report);
        EXPECT_EQ(zztest::DumpAfterFileRoundTrip(report), dump);
        // A text written part by part keeps the mark that it is wrapped.
        return dump.replace(QChar(1), QLatin1Char('~'));
    }

    // Prints the band once per record, the record number answering [N].
    void Records(TRMBand* band, int count)
    {
        for (record = 1; record <= count; ++record)
            page->ShowBand(band);
    }

    zztest::TScopedPrompts prompts;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
    int record = 0;
};

} // namespace zztest
