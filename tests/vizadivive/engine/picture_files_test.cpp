#include "grainy_photo.h"
#include "hostile_jpeg.h"
#include "picture_file_forms.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/interfaces/export_filter_base.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/script_languages.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// A template whose picture is named by file, by the picture object's file
// link or by the report script's Picture.LoadFromFile, built for each form
// the file can take (picture_file_forms.h). A FIFO held the build in its
// open for ever; a file of 1.5 GB was read whole before it was refused.
namespace vizadivive {
namespace {

// %1: the picture object's file link; %2: the script's line.
const char kTemplate[] = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;%2&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="400" Left="0" Top="18.89765" Width="718.1107">
      <TfrxPictureView Name="Picture1" Left="10" Top="30" Width="200" Height="150" FileLink="%1"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

// Run by the test below only.
TEST(PictureFilesChild, DISABLED_Build)
{
    namespace build = testsupport::picturebuild;
    fsInitializeScriptLanguages();
    fsInitializeBindingModules();
    frxModelStartup();
    frxEngineStartup();
    const QString path = build::FilePath();
    const QString xml =
        QString::fromUtf8(kTemplate).arg(build::ByScript() ? QString() : path,
                                         build::ByScript()
                                             ? QStringLiteral("  Picture1.Picture.LoadFromFile('%1');").arg(path)
                                             : QString());
    TfrxReport report(nullptr);
    platform::TMemoryStream stream(xml.toUtf8());
    report.LoadFromStream(stream);
    report.EngineOptions()->SetNewSilentMode(simSilent);
    report.SetShowProgress(false);
    report.PrepareReport();
    platform::TBitmap screen;
    screen.SetSize(800, 1130);
    if (report.PreviewPages()->Count() > 0)
        report.PreviewPages()->DrawPage(0, screen.Canvas(), 1, 1, 0, 0);
    build::WriteResult(screen.ToImage(), report.Errors().join(u'\n'));
}

TEST(PictureFiles, EveryFormOfAFileIsReadOrRefusedAtOnceByLinkAndByScript)
{
    testsupport::picturebuild::CheckEveryForm(QStringLiteral("PictureFilesChild.DISABLED_Build"));
}

// The pictures a build reads by their names are one load: files each
// claiming far more pixels than their bytes, each within its own allowance,
// are refused once the load's budget is spent (each named in the build's
// errors) instead of costing a few tenths of a second each, while ordinary
// photographs all show.
TEST(PictureFiles, ABuildReadsItsPicturesWithinOneDecodingBudget)
{
    fsInitializeScriptLanguages();
    fsInitializeBindingModules();
    frxModelStartup();
    frxEngineStartup();
    const QByteArray photo = testsupport::GrainyPhotoJpeg(1024, 768);
    ASSERT_FALSE(photo.isEmpty());
    const struct {
        const char* name;
        std::function<QByteArray(int)> file;
        // Of 30, the fewest and the most the build shows.
        int leastLoaded;
        int mostLoaded;
    } builds[] = {
        {"4 KB files of 11,585 × 10,296 px, arithmetic-coded",
         [](int i) { return testsupport::TinyArithmeticJpeg(11585 - i, 10296, 3, 4096); }, 0, 3},
        {"photographs", [&](int i) { return testsupport::NumberedJpeg(photo, i); }, 30, 30},
    };
    for (const auto& b : builds) {
        SCOPED_TRACE(b.name);
        const QTemporaryDir dir;
        QString pictures;
        for (int i = 0; i < 30; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(i));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(b.file(i)) > 0);
            pictures +=
                QStringLiteral(
                    R"(<TfrxPictureView Name="Picture%1" Left="%2" Top="%3" Width="30" Height="30" FileLink="%4"/>)")
                    .arg(i + 1)
                    .arg(10 + i % 10 * 34)
                    .arg(30 + i / 10 * 34)
                    .arg(path);
        }
        QString xml = QString::fromUtf8(kTemplate).arg(QString(), QString());
        xml.replace(QRegularExpression(QStringLiteral("<TfrxPictureView [^>]*/>")), pictures);
        TfrxReport report(nullptr);
        platform::TMemoryStream stream(xml.toUtf8());
        report.LoadFromStream(stream);
        report.EngineOptions()->SetNewSilentMode(simSilent);
        report.SetShowProgress(false);
        report.PrepareReport();
        int refused = 0;
        for (const QString& error : report.Errors()) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Picture"))
                        && error.endsWith(QStringLiteral("已用完限定的工作量")))
                << error.toStdString();
            ++refused;
        }
        EXPECT_GE(30 - refused, b.leastLoaded);
        EXPECT_LE(30 - refused, b.mostLoaded);
    }
}

// A prepared report holding pictures each claiming far more pixels than
// their bytes: a paint of its page, or an export of it, spends one budget on
// the first few, and the rest are drawn empty, each named with its page,
// instead of the page (and the preview showing it) failing with an unnamed
// refusal, or the export decoding each within its own allowance (15 s for
// sixty of them).
TEST(PictureFiles, APreparedReportsPicturesPastTheBudgetAreNamedWithTheirPage)
{
    fsInitializeScriptLanguages();
    fsInitializeBindingModules();
    frxModelStartup();
    frxEngineStartup();
    const QByteArray photo = testsupport::GrainyPhotoJpeg(320, 240);
    ASSERT_FALSE(photo.isEmpty());
    const struct {
        const char* name;
        std::function<QByteArray(int)> file;
        // Of 30, the fewest and the most a reading shows.
        int leastShown;
        int mostShown;
    } reports[] = {
        {"4 KB files of 11,585 × 10,296 px, arithmetic-coded",
         [](int i) { return testsupport::TinyArithmeticJpeg(11585 - i, 10296, 3, 4096); }, 0, 6},
        {"photographs", [&](int i) { return testsupport::NumberedJpeg(photo, i); }, 30, 30},
    };
    struct TFilter : TfrxCustomExportFilter {
        TFilter() : TfrxCustomExportFilter(nullptr) { ShowDialog = false; }
    };
    const struct {
        const char* name;
        std::function<void(TfrxPreviewPages&)> read;
    } readings[] = {
        {"a paint",
         [](TfrxPreviewPages& pages) {
             platform::TBitmap screen;
             screen.SetSize(800, 1130);
             const platform::TJpegDecodeBudget paint;
             pages.DrawPage(0, screen.Canvas(), 1, 1, 0, 0);
         }},
        {"an export",
         [](TfrxPreviewPages& pages) {
             TFilter filter;
             EXPECT_TRUE(pages.Export(&filter));
         }},
    };
    int first = 0;
    for (const auto& r : reports)
        for (const auto& reading : readings) {
            SCOPED_TRACE(std::string(r.name) + ", " + reading.name);
            // Files of other bytes for each reading: one checked before is
            // not decoded again.
            first += 30;
            QString objects, placed, names, cache;
            for (int i = 1; i <= 30; ++i) {
                objects += QStringLiteral(
                               R"(<TfrxPictureView Name="Picture%1" Left="%2" Top="%3" Width="30" Height="30"/>)")
                               .arg(i)
                               .arg(10 + (i - 1) % 10 * 34)
                               .arg(10 + (i - 1) / 10 * 34);
                placed += QStringLiteral(R"(<p%1 ImageIndex="%1"/>)").arg(i);
                names += QStringLiteral(R"(<p%1 name="Page0.Picture%1"/>)").arg(i);
                cache += QStringLiteral(R"(<item stream="%1"/>)")
                             .arg(QString::fromLatin1(r.file(first + i).toHex().toUpper()));
            }
            const QString xml =
                QStringLiteral(
                    R"(<?xml version="1.0" encoding="utf-8" standalone="no"?><preparedreport><previewpages>)"
                    R"(<page0><b1 t="0">%1</b1></page0></previewpages><outline/>)"
                    R"(<logicalpagenumbers><page n="1"/></logicalpagenumbers><sourcepages>)"
                    R"(<TfrxReportPage PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">)"
                    R"(<TfrxReportTitle Name="ReportTitle1" Height="400" Left="0" Top="18.89765" Width="718.1107">%2)"
                    R"(</TfrxReportTitle></TfrxReportPage></sourcepages><dictionary><b1 name="Page0.ReportTitle1"/>%3)"
                    R"(</dictionary><picturecache>%4</picturecache></preparedreport>)")
                    .arg(placed, objects, names, cache);
            TfrxReport report(nullptr);
            auto* pages = dynamic_cast<TfrxPreviewPages*>(report.PreviewPages());
            ASSERT_NE(pages, nullptr);
            platform::TMemoryStream stream(xml.toUtf8());
            pages->LoadFromStream(stream, false);
            ASSERT_EQ(pages->Count(), 1);
            reading.read(*pages);
            const QStringList refused = pages->TakeRefusedPictures();
            for (const QString& line : refused)
                EXPECT_TRUE(line.contains(
                    QRegularExpression(QStringLiteral("^第 1 页的图片 Picture\\d+：.*已用完限定的工作量$"))))
                    << line.toStdString();
            EXPECT_GE(30 - refused.size(), r.leastShown);
            EXPECT_LE(30 - refused.size(), r.mostShown);
            // Said once: a page read again from the cache says nothing new
            // (an export builds its pages afresh, and says them again).
            if (pages->CachedPageCount() > 0) {
                reading.read(*pages);
                EXPECT_TRUE(pages->TakeRefusedPictures().isEmpty());
            }
        }
}

} // namespace
} // namespace vizadivive
