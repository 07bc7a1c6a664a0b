#include "grainy_photo.h"
#include "hostile_jpeg.h"
#include "picture_file_forms.h"
#include "zz_report_fixture.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/script/library_adapters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A report whose picture is named by file, by the picture object's own file
// name or by the report script's Picture.LoadFromFile, built for each form
// the file can take (picture_file_forms.h). A FIFO held the build in its
// open for ever; a file of 1.5 GB was read whole before it was refused.
namespace {

using namespace zivurozuzidev;

// A report of one page whose title band holds count picture objects,
// Picture1 … PictureN, 8 mm square; the report is window's.
TRMReport* PicturesReport(platform::TComponent& window, int count, std::vector<TRMPictureView*>& views)
{
    auto* report = new TRMReport(&window);
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    auto* page = static_cast<TRMReportPage*>(
        report->Pages().Add(std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    page->CreateName();
    auto band = RMNewBand(TRMBandType::rmbtReportTitle);
    band->NeedCreateName = false;
    TRMBand* title = band.get();
    page->AddObject(std::move(band));
    title->SetName(QStringLiteral("Title"));
    title->SetspBounds(0, 20, 600, 200);
    for (int i = 0; i < count; ++i) {
        auto picture = std::make_unique<TRMPictureView>();
        picture->NeedCreateName = false;
        views.push_back(picture.get());
        page->AddObject(std::move(picture));
        views.back()->SetName(QStringLiteral("Picture%1").arg(i + 1));
        views.back()->SetspBounds(10 + i % 10 * 34, 25 + i / 10 * 34, 30, 30);
    }
    return report;
}

// Run by the test below only.
TEST(PictureFilesChild, DISABLED_Build)
{
    namespace build = testsupport::picturebuild;
    zsLibraryAdaptersStartup();
    RMCoreStartup();
    const platform::TScopeExit shutdown([] { zsLibraryAdaptersShutdown(); });
    zztest::TScopedPrompts prompts;
    platform::TComponent window(nullptr);
    std::vector<TRMPictureView*> views;
    TRMReport* report = PicturesReport(window, 1, views);
    TRMPictureView* view = views[0];
    view->SetspBounds(10, 25, 200, 150);

    const QString path = build::FilePath();
    if (build::ByScript()) {
        report->Script()->SetText(
            QStringLiteral("unit Report;\nprocedure Main;\nbegin\n  Picture1.Picture.LoadFromFile('%1');\n"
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

// The pictures a build reads by their names are one load: files each
// claiming far more pixels than their bytes, each within its own allowance,
// are refused once the load's budget is spent, ending the build with the
// picture named, instead of costing a few tenths of a second each, while
// ordinary photographs all show.
TEST(PictureFiles, ABuildReadsItsPicturesWithinOneDecodingBudget)
{
    zsLibraryAdaptersStartup();
    RMCoreStartup();
    const platform::TScopeExit shutdown([] { zsLibraryAdaptersShutdown(); });
    zztest::TScopedPrompts prompts;
    const QByteArray photo = testsupport::GrainyPhotoJpeg(1024, 768);
    ASSERT_FALSE(photo.isEmpty());
    const struct {
        const char* name;
        std::function<QByteArray(int)> file;
        // Of 30, the most decodes the build starts (those the load's base pays
        // for and the one refused), and whether it is refused.
        int mostDecodes;
        bool refused;
    } builds[] = {
        {"4 KB files of 11,585 × 10,296 px, arithmetic-coded",
         [](int i) { return testsupport::TinyArithmeticJpeg(11000 - i, 10296, 3, 4096); }, 4, true},
        {"photographs", [&](int i) { return testsupport::NumberedJpeg(photo, i); }, 30, false},
    };
    for (const auto& b : builds) {
        SCOPED_TRACE(b.name);
        const QTemporaryDir dir;
        platform::TComponent window(nullptr);
        std::vector<TRMPictureView*> views;
        TRMReport* report = PicturesReport(window, 30, views);
        for (int i = 0; i < 30; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(i));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(b.file(i)) > 0);
            views[size_t(i)]->SetPictureSource(TRMPictureSource::rmpsFileName);
            views[size_t(i)]->Memo()->SetText(path);
        }
        const qint64 before = platform::JpegDecodesMade();
        report->PrepareReport();
        EXPECT_LE(platform::JpegDecodesMade() - before, b.mostDecodes);
        EXPECT_EQ(report->ErrorMsg().contains(QStringLiteral("已用完限定的工作量")), b.refused)
            << report->ErrorMsg().toStdString();
        if (!b.refused) {
            EXPECT_TRUE(report->ErrorMsg().isEmpty()) << report->ErrorMsg().toStdString();
        }
    }
}

} // namespace
