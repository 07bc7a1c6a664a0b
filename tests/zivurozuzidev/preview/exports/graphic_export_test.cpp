/*
 * Runs the JPEG, BMP and metafile exports on pages built in memory and judges them by the files
 * they leave in a temporary folder. Each test fills the fixture's report, sets options on a filter
 * and passes it to Export, which hands it to the report's ExportTo. The results are read back as
 * raw bytes, as Qt images, or through the platform's metafile class and the wmf2svg tool. The
 * cases of a table share one folder, so their loops keep the rounds apart by file name or by
 * removing files.
 */
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/preview/exports/graphic_export.h"

#include "export_pages.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// The picture exports: a file per page beside the chosen name, each at the
// page's scaled size in its format, the refusals that make no file, and the
// one question before files are replaced.
namespace {

using namespace zivurozuzidev;

class GraphicExport : public ::testing::Test {
protected:
    QString Target(const QString& name) const { return folder.filePath(name); }

    // Plain files only, sorted by name, so the result can be compared with a literal list.
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    void Export(TRMGraphicExport& filter, const QString& name)
    {
        // The options come from the test's own setters, and no dialog should wait for a user.
        filter.SetShowDialog(false);
        fixture.report->ExportTo(&filter, Target(name));
    }

    // Declared before the fixture, so the report is destroyed first, while its output folder still
    // exists. QTemporaryDir then removes the folder with its files.
    QTemporaryDir folder;
    zztest::TOutputFixture fixture;
};

TEST_F(GraphicExport, EachPageBecomesAPictureFileOfItsScaledSize)
{
    fixture.AddPages(3);
    struct Case {
        const char* name;
        // Builds a new filter for the case, so no option is carried over from the one before.
        std::function<std::unique_ptr<TRMGraphicExport>()> make;
        const char* file;
        QStringList expected;
        // Of the first file: pixel size as read back, and a check of its bytes.
        QSize size;
        std::function<void(const QByteArray&)> check;
    };
    const auto read = [](const QByteArray& bytes) { return QImage::fromData(bytes); };
    const Case cases[] = {
        {"JPEG, every page, progressive",
         [] { return std::make_unique<TRMJPEGExport>(nullptr); }, "rep.jpg",
         {"rep0001.jpg", "rep0002.jpg", "rep0003.jpg"}, QSize(794, 1123),
         [](const QByteArray& b) { EXPECT_TRUE(b.contains("\xFF\xC2")) << "a progressive frame"; }},
        {"JPEG in grey at scale 2",
         [] {
             auto f = std::make_unique<TRMJPEGExport>(nullptr);
             f->SetGrayscale(true);
             f->SetProgressiveEncoding(false);
             // Both sides double: 794 by 1123 becomes 1588 by 2246.
             f->SetScaleX(2);
             f->SetScaleY(2);
             return f;
         },
         "grey.jpg", {"grey0001.jpg", "grey0002.jpg", "grey0003.jpg"}, QSize(1588, 2246),
         [read](const QByteArray& b) {
             EXPECT_TRUE(read(b).isGrayscale());
             // FF C2 marks a progressive frame, so its absence shows that the encoding was
             // switched off.
             EXPECT_FALSE(b.contains("\xFF\xC2"));
         }},
        {"BMP of 4 bits",
         [] {
             auto f = std::make_unique<TRMBMPExport>(nullptr);
             // The check reads byte 28 of the file, where a BMP keeps its bit count: 14 bytes of
             // file header, then 14 bytes into the info header.
             f->SetPixelFormat(platform::TPixelFormat::pf4bit);
             return f;
         },
         "four.bmp", {"four0001.bmp", "four0002.bmp", "four0003.bmp"}, QSize(794, 1123),
         [](const QByteArray& b) { EXPECT_EQ(quint8(b[28]), 4) << "bits per pixel"; }},
        {"BMP monochrome",
         [] {
             auto f = std::make_unique<TRMBMPExport>(nullptr);
             // No pixel format is set here; monochrome alone must bring the file down to 1 bit per
             // pixel.
             f->SetMonochrome(true);
             return f;
         },
         "mono.bmp", {"mono0001.bmp", "mono0002.bmp", "mono0003.bmp"}, QSize(794, 1123),
         [](const QByteArray& b) { EXPECT_EQ(quint8(b[28]), 1); }},
        {"BMP of 32 bits",
         [] {
             auto f = std::make_unique<TRMBMPExport>(nullptr);
             f->SetPixelFormat(platform::TPixelFormat::pf32bit);
             return f;
         },
         "deep.bmp", {"deep0001.bmp", "deep0002.bmp", "deep0003.bmp"}, QSize(794, 1123),
         [](const QByteArray& b) { EXPECT_EQ(quint8(b[28]), 32); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder still holds the files of earlier cases. Removing the names seen before leaves
        // those this case added, which is why each case needs a base name of its own.
        const QStringList before = Files();
        std::unique_ptr<TRMGraphicExport> filter = c.make();
        Export(*filter, QString::fromLatin1(c.file));
        QStringList added = Files();
        for (const QString& old : before)
            added.removeAll(old);
        EXPECT_EQ(added, c.expected);
        const QByteArray first = zztest::ReadAll(Target(c.expected.value(0)));
        const QImage image = QImage::fromData(first);
        EXPECT_EQ(image.size(), c.size);
        c.check(first);
    }
}

TEST_F(GraphicExport, AChosenRangeIsNumberedInExportOrder)
{
    fixture.AddPages(3);
    TRMBMPExport filter(nullptr);
    filter.SetParentReport(fixture.report);
    // Pages 2 and 3 must become part0001 and part0002: the number counts exported pages and is not
    // the page's place in the report.
    filter.SetExportPageRange(3, QStringLiteral("2-3"));
    Export(filter, QStringLiteral("part.bmp"));
    EXPECT_EQ(Files(), QStringList({"part0001.bmp", "part0002.bmp"}));
}

TEST_F(GraphicExport, MetafilesAreEnhancedOnWhiteOrPlainWithout)
{
    fixture.AddPages(1);
    struct Case {
        std::function<std::unique_ptr<TRMGraphicExport>()> make;
        const char* file;
        bool enhanced;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TRMEMFExport>(nullptr); }, "page.emf", true},
        {[] { return std::make_unique<TRMWMFExport>(nullptr); }, "page.wmf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<TRMGraphicExport> filter = c.make();
        Export(*filter, QString::fromLatin1(c.file));
        // The number goes before the extension, so page.emf is found as page0001.emf.
        const QString name = Target(QString::fromLatin1(c.file)).replace(QLatin1String("page."), QLatin1String("page0001."));
        platform::TFileStream stream(name, platform::fmOpenRead);
        platform::TMetafile metafile;
        metafile.LoadFromStream(stream);
        EXPECT_EQ(metafile.Enhanced(), c.enhanced);
        EXPECT_EQ(metafile.Width(), 794);
        EXPECT_EQ(metafile.Height(), 1123);
        // Played over red: the enhanced page is white where nothing is
        // drawn, the plain one lets the red through.
        platform::TBitmap played;
        played.SetSize(794, 1123);
        played.Canvas()->Brush()->SetColor(platform::clRed);
        played.Canvas()->FillRect(platform::TRect{0, 0, 794, 1123});
        metafile.Draw(*played.Canvas(), platform::TRect{0, 0, 794, 1123});
        const QImage image = played.ToImage();
        // The last point is the bottom right pixel of the 794 by 1123 bitmap, so the white has to
        // reach the very edge.
        for (const QPoint p : {QPoint(700, 1000), QPoint(5, 5), QPoint(793, 1122)})
            EXPECT_EQ(QColor(image.pixel(p)), c.enhanced ? QColor(Qt::white) : QColor(Qt::red)) << p.x() << "," << p.y();
        if (!c.enhanced) {
            // Starts at -1, so a 0 can only have come from the tool's run.
            int code = -1;
            const QString svg = Target(QStringLiteral("page.svg"));
            testsupport::RunTool(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svg, name}, &code);
            EXPECT_EQ(code, 0) << "libwmf reads the placeable file";
            EXPECT_TRUE(QFile(svg).size() > 0);
        }
    }
}

TEST_F(GraphicExport, TheBackgroundPictureScalesAndMovesWithThePage)
{
    TRMEndPage* page = fixture.AddPage({});
    // The page has no objects of its own, so the green found in the output must be the background
    // picture, and its bounding box shows where that was drawn.
    platform::TBitmap green;
    green.SetSize(20, 10);
    green.Canvas()->Brush()->SetColor(platform::clLime);
    green.Canvas()->FillRect(platform::TRect{0, 0, 20, 10});
    platform::TPicture picture;
    picture.Assign(&green);
    fixture.report->EndPages()->AddbkPicture(100, 50, 20, 10, &picture);
    // The page refers to its background picture by index; 0 is the one just added.
    page->bkPictureIndex = 0;
    // Place and size both follow the scale: 100, 50, 20, 10 at scale 2 becomes 200, 100, 40, 20.
    const struct {
        double scale;
        QRect box;
    } cases[] = {{1, QRect(100, 50, 20, 10)}, {2, QRect(200, 100, 40, 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        TRMBMPExport filter(nullptr);
        filter.SetScaleX(c.scale);
        filter.SetScaleY(c.scale);
        // The scale is part of the name, so the rounds do not meet: scale 2 asks for back2.bmp and
        // gets back20001.bmp.
        Export(filter, QStringLiteral("back%1.bmp").arg(c.scale));
        const QImage image(Target(QStringLiteral("back%1").arg(c.scale) + QLatin1String("0001.bmp")));
        ASSERT_FALSE(image.isNull()) << Files().join(' ').toStdString();
        EXPECT_EQ(testsupport::ColourBox(image, qRgb(0, 255, 0)), c.box);
    }
}

TEST_F(GraphicExport, ScalesThatCannotServeAndFilesInTheWayStopTheExport)
{
    fixture.AddPages(2);
    struct Case {
        const char* name;
        double scale;
        bool existing;
    };
    const Case cases[] = {{"scale 0", 0, false}, {"scale 1000", 1000, false}, {"files in the way", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is made in each round and taken away again where the case wants a free path. It
        // is in the way of page 2 only.
        QFile old(Target(QStringLiteral("rep0002.jpg")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        if (!c.existing)
            QFile::remove(old.fileName());
        // The recorder lives as long as the fixture, so boxes of earlier rounds would be counted
        // too.
        fixture.prompts.recorder->boxes.clear();
        TRMJPEGExport filter(nullptr);
        filter.SetScaleX(c.scale);
        filter.SetScaleY(c.scale);
        Export(filter, QStringLiteral("rep.jpg"));
        EXPECT_EQ(fixture.prompts.recorder->boxes.size(), 1) << "one message, or one question";
        // With rep0002.jpg in the way, rep0001.jpg must not appear either: a refusal stops the
        // whole export, not just the page concerned.
        EXPECT_EQ(Files(), c.existing ? QStringList({"rep0002.jpg"}) : QStringList()) << "nothing written";
        if (c.existing) {
            EXPECT_EQ(zztest::ReadAll(old.fileName()), "old");
        }
        QFile::remove(old.fileName());
    }
}

} // namespace
