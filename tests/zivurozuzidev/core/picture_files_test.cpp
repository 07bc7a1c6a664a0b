#include "picture_file_forms.h"
#include "zz_report_fixture.h"

#include "platform/graphics/bitmap.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <gtest/gtest.h>

// A report whose picture is named by file, by the picture object's own file
// name or by the report script's Picture.LoadFromFile, built for each form
// the file can take (picture_file_forms.h). A FIFO held the build in its
// open for ever; a file of 1.5 GB was read whole before it was refused.
namespace {

using namespace zivurozuzidev;

// Run by the test below only.
TEST(PictureFilesChild, DISABLED_Build)
{
    namespace build = testsupport::picturebuild;
    zsLibraryAdaptersStartup();
    RMCoreStartup();
    const platform::TScopeExit shutdown([] { zsLibraryAdaptersShutdown(); });
    zztest::TScopedPrompts prompts;
    platform::TComponent window(nullptr);
    auto* report = new TRMReport(&window);
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->CreateName();
    auto band = RMNewBand(TRMBandType::rmbtReportTitle);
    band->NeedCreateName = false;
    TRMBand* title = band.get();
    page->AddObject(std::move(band));
    title->SetName(QStringLiteral("Title"));
    title->SetspBounds(0, 20, 600, 200);
    auto picture = std::make_unique<TRMPictureView>();
    picture->NeedCreateName = false;
    TRMPictureView* view = picture.get();
    page->AddObject(std::move(picture));
    view->SetName(QStringLiteral("Picture1"));
    view->SetspBounds(10, 25, 200, 150);

    const QString path = build::FilePath();
    if (build::ByScript()) {
        report->Script()->SetText(QStringLiteral("unit Report;\nprocedure Main;\nbegin\n  Picture1.Picture.LoadFromFile('%1');\n"
                                                 "end;\nend.")
                                      .arg(path));
    } else {
        view->SetPictureSource(TRMPictureSource::rmpsFileName);
        view->Memo()->SetText(path);
    }
    report->PrepareReport();
    platform::TBitmap bitmap;
    bitmap.SetSize(800, 1130);
    if (report->EndPages()->Count() > 0)
        report->EndPages()->Pages(0)->Draw(report, bitmap.Canvas(), platform::TRect{0, 0, 800, 1130});
    build::WriteResult(bitmap.ToImage(), report->ErrorMsg());
}

TEST(PictureFiles, EveryFormOfAFileIsReadOrRefusedAtOnceByNameAndByScript)
{
    testsupport::picturebuild::CheckEveryForm(QStringLiteral("PictureFilesChild.DISABLED_Build"));
}

} // namespace
