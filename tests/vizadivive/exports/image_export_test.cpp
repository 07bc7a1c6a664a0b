/*
 * Runs the picture exports over small pages and checks what they leave behind, mostly by decoding
 * the files again and testing sizes and single pixels. Pages built by hand go through RunExport,
 * or one by one through the filter's own calls from Start to Finish, while the combined pictures
 * come from a report that is really prepared and exported by its PreviewPages. Each test gets a
 * fresh folder and a fresh JPEG filter, whose options are set before the export runs. The dialog
 * tests queue a timer before ShowModal, because that call does not return until the dialog closes.
 * Colours are compared with wide thresholds, since JPEG does not keep them exactly.
 */
#include "vizadivive/exports/image_export.h"

#include "export_harness.h"
#include "platform/graphics/bitmap.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/scope_guards.h"
#include "test_support.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/script/script_languages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Pages drawn into pictures: sizes at a resolution, file names, cropping,
// monochrome pictures, combined pictures and their limit, and the options
// dialog. Every picture is opened by Qt's reader.
namespace vizadivive {
namespace {

using testing::RunExport;
using testing::TestPages;

// Qt's reading of a picture file: its size and pixels.
QImage Read(const QString& fileName)
{
    QImageReader reader(fileName);
    // Zero turns off Qt's limit on the memory of a decoded image, so a large picture is not
    // refused. A file that cannot be read gives a null image of size 0 × 0, which the size checks
    // then report.
    reader.setAllocationLimit(0);
    return reader.read();
}

// Call this before Box on the same page: the cropping test expects the boxes to be drawn over it.
TfrxPictureView* Background(TfrxReportPage* page, platform::TColor color)
{
    auto* view = new TfrxPictureView(TestPages::Band(page));
    view->SetName(QStringLiteral("_pagebackground"));
    view->SetBounds(0, 0, page->Width(), page->Height());
    view->SetColor(color);
    return view;
}

// Bounds equal picture pixels at resolution 96. At another resolution a test has to scale the
// point it samples by resolution / 96.
TfrxMemoView* Box(TfrxReportPage* page, double l, double t, double w, double h, platform::TColor color)
{
    TfrxMemoView* memo = TestPages::Memo(page, l, t, w, h);
    memo->SetColor(color);
    return memo;
}

// Within one test the options and files carry over from one export to the next, so a second Export
// writes over the pictures of the first.
class ImageExport : public ::testing::Test {
protected:
    // Exports the pages without a dialog into rep.jpg in the folder.
    void Export(TfrxCustomImageExport& filter)
    {
        filter.ShowDialog = false;
        filter.FileName = dir.filePath(QStringLiteral("rep.jpg"));
        pages.report->EngineOptions()->SetNewSilentMode(simSilent);
        // The result is expected to be true even when one picture could not be written. Such a
        // failure shows only in the report's Errors(), so a test that cares must look there.
        EXPECT_TRUE(RunExport(filter, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    }
    // The names come sorted, so they can be compared with a list in order. Folders are left out
    // even when their name ends in .jpg.
    QStringList Pictures() const { return QDir(dir.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files); }

    QTemporaryDir dir;
    TestPages pages;
    // Declared after pages and so destroyed before it, because some tests point jpeg->Report at
    // the report held there.
    std::unique_ptr<TfrxJPEGExport> jpeg = TfrxJPEGExport::CreateNoRegister();
};

TEST_F(ImageExport, OnePicturePerPageAtTheResolution)
{
    // Sizes are 794 × 1123 times resolution / 96. At 48 the height is 561.5 and must become 562,
    // so a half is not cut off.
    const struct {
        int resolution;
        QSize size;
    } cases[] = {{96, {794, 1123}}, {192, {1588, 2246}}, {48, {397, 562}}};
    for (int i = 0; i < 3; ++i)
        Box(pages.AddPage(794, 1123), 10, 10, 100, 20, platform::clRed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        jpeg->Resolution = c.resolution;
        Export(*jpeg);
        EXPECT_EQ(Pictures(), QStringList({"rep.1.jpg", "rep.2.jpg", "rep.3.jpg"}));
        for (const QString& name : Pictures())
            EXPECT_EQ(Read(dir.filePath(name)).size(), c.size) << name.toStdString();
        // The box's middle, scaled.
        const QRgb middle = Read(dir.filePath(QStringLiteral("rep.1.jpg"))).pixel(60 * c.resolution / 96, 20 * c.resolution / 96);
        // The box covers 10 to 110 across and 10 to 30 down, so its middle is (60, 20). That is
        // (120, 40) at 192 and (30, 10) at 48.
        EXPECT_GT(qRed(middle), 200);
        EXPECT_LT(qGreen(middle), 60);
    }
}

// Cropping keeps the objects' area and one pixel to the right and below; the
// page background is drawn but does not count, and a page with nothing but
// its background stays whole.
TEST_F(ImageExport, CroppingToTheObjectsArea)
{
    TfrxReportPage* first = pages.AddPage(200, 100);
    Background(first, platform::clBlue);
    Box(first, 50, 20, 40, 30, platform::clRed);
    Box(first, 60, 30, 50, 10, platform::clRed);
    jpeg->CropImages = true;
    // The checks below read single pixels close to where red meets blue, and stronger compression
    // would mix the two colours there.
    jpeg->JPEGQuality = 100;
    Export(*jpeg);
    const QImage cropped = Read(dir.filePath(QStringLiteral("rep.1.jpg")));
    // Together the boxes cover 50 to 110 across and 20 to 50 down, which is 60 × 30, plus the
    // extra pixel each way. Pixel (5, 5) is then (55, 25) on the page, and (60, 30) is (110, 50),
    // just outside both boxes.
    EXPECT_EQ(cropped.size(), QSize(61, 31));
    EXPECT_GT(qRed(cropped.pixel(5, 5)), 200) << "the box at the corner";
    EXPECT_GT(qBlue(cropped.pixel(60, 30)), 200) << "the background in the extra pixel";

    // Separate pages need a direct call to RunExport, since Export uses the fixture's own.
    // CropImages and ShowDialog keep their values from the export above.
    TestPages backgroundOnly;
    Background(backgroundOnly.AddPage(200, 100), platform::clBlue);
    jpeg->FileName = dir.filePath(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(RunExport(*jpeg, backgroundOnly));
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("empty.1.jpg"))).size(), QSize(200, 100));
}

// A save that records the picture it is given.
class RecordingExport : public TfrxCustomImageExport {
public:
    RecordingExport() : TfrxCustomImageExport(nullptr) {}
    void Save() override
    {
        TfrxCustomImageExport::Save();
        formats.push_back(FBitmap->PixelFormat());
        images.push_back(FBitmap->ToImage());
        suffixes << FFileSuffix;
    }
    // Each Save adds one entry to all three lists, so the same index means the same picture in
    // each.
    std::vector<platform::TPixelFormat> formats;
    std::vector<QImage> images;
    QStringList suffixes;
};

// Monochrome pictures reach Save with one bit per pixel: white stays white,
// every other colour is black. The JPEG of such a page has one grey channel.
TEST_F(ImageExport, MonochromePicturesAreOneBit)
{
    TfrxReportPage* page = pages.AddPage(120, 60);
    // Yellow is light and navy is dark. A cut by brightness would turn yellow white, so the pair
    // shows that only white itself stays white.
    Box(page, 10, 10, 30, 30, platform::clYellow);
    Box(page, 60, 10, 30, 30, platform::clNavy);
    RecordingExport recorder;
    recorder.Monochrome = true;
    Export(recorder);
    ASSERT_EQ(recorder.formats.size(), 1u);
    EXPECT_EQ(recorder.formats[0], platform::TPixelFormat::pf1bit);
    EXPECT_EQ(recorder.suffixes, QStringList({".1"}));
    const QImage& image = recorder.images[0];
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 0)) << "yellow";
    EXPECT_EQ(image.pixel(70, 20), qRgb(0, 0, 0)) << "navy";
    EXPECT_EQ(image.pixel(5, 50), qRgb(255, 255, 255));

    jpeg->Monochrome = true;
    Export(*jpeg);
    const QImage read = Read(dir.filePath(QStringLiteral("rep.1.jpg")));
    // Qt's reader gives this format for a JPEG with a single grey channel; a colour JPEG would
    // come back in an RGB format.
    EXPECT_EQ(read.format(), QImage::Format_Grayscale8);
    // Counts the pixels that are neither nearly black nor nearly white. The picture has 120 × 60 =
    // 7200 pixels, so fewer than 144 may be in between.
    int grey = 0;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            grey += qGray(read.pixel(x, y)) > 40 && qGray(read.pixel(x, y)) < 215;
    EXPECT_LT(grey, read.width() * read.height() / 50) << "black and white but for the edges' ringing";
}

TEST_F(ImageExport, SeparatePicturesGoOneAfterAnotherIntoAStream)
{
    for (int i = 0; i < 3; ++i)
        pages.AddPage(100, 50);
    platform::TMemoryStream stream;
    // Export is not used here because it would set a file name; the pictures have to go to the
    // stream alone.
    jpeg->Stream = &stream;
    jpeg->ShowDialog = false;
    pages.report->EngineOptions()->SetNewSilentMode(simSilent);
    ASSERT_TRUE(RunExport(*jpeg, pages));
    // A JPEG begins with these three bytes, so counting them counts the pictures in the stream.
    EXPECT_EQ(stream.Bytes().count(QByteArray("\xFF\xD8\xFF", 3)), 3);
    EXPECT_TRUE(Pictures().isEmpty());
}

TEST_F(ImageExport, APictureThatCannotBeWrittenIsReportedAndTheOthersAreSaved)
{
    pages.AddPage(100, 50);
    pages.AddPage(100, 50);
    // A folder that already has the second picture's name makes that write fail whatever rights
    // the user has. It must exist before the export starts.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("rep.2.jpg")));
    Export(*jpeg);
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("rep.1.jpg"))).size(), QSize(100, 50));
    ASSERT_EQ(pages.report->Errors().size(), 1);
    EXPECT_TRUE(pages.report->Errors().front().contains(QStringLiteral("rep.2.jpg")))
        << pages.report->Errors().front().toStdString();
}

// Cancelled after two of three pages, an export of a picture per page
// replaces none of the files there and leaves none of its own.
TEST_F(ImageExport, ACancelledExportLeavesTheOldPicturesWhole)
{
    for (int i = 0; i < 3; ++i)
        Box(pages.AddPage(100, 50), 10, 10, 20, 20, platform::clRed);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.filePath(QStringLiteral("rep.1.jpg")), "old"));
    jpeg->ShowDialog = false;
    jpeg->FileName = dir.filePath(QStringLiteral("rep.jpg"));
    // The steps are called by hand from here on, so that the cancel can fall between two of them.
    // The filter needs the report because the cancel is set on it.
    jpeg->Report = pages.report.get();
    ASSERT_TRUE(jpeg->Start());
    for (int i = 0; i < 3; ++i) {
        TfrxReportPage* page = pages.pages[std::size_t(i)];
        jpeg->StartPage(page, i);
        for (TfrxComponent* band : page->Objects())
            for (TfrxComponent* obj : band->Objects())
                jpeg->ExportObject(obj);
        // Set after the second page's objects but before its FinishPage: the first page is
        // complete by then, and the third is still passed in after the cancel.
        if (i == 1)
            pages.report->SetTerminated(true);
        jpeg->FinishPage(page, i);
    }
    jpeg->Finish();
    // The first page was finished before the cancel, yet its old file must survive. A finished
    // picture therefore may not take its final name before the export as a whole is known to be
    // good.
    EXPECT_EQ(testsupport::ReadFileBytes(dir.filePath(QStringLiteral("rep.1.jpg"))), "old");
    // No name filter here, so a leftover temporary file would fail the test too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("rep.1.jpg")});
}

// Prepared reports, so a combined picture knows every page: a page of
// width × height pixels without margins holds one row of a band as tall as
// the page, and the report has as many pages as rows.
class CombinedImageExport : public testing::EngineSuite<> {
protected:
    // Call this first in a test, as report is null until then. The ASSERT lines leave only this
    // method, not the test that called it.
    void Prepare(int pagesCount, double width, double height)
    {
        report = std::make_unique<TfrxReport>(nullptr);
        report->EngineOptions()->SetNewSilentMode(simSilent);
        auto* page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        page->SetLeftMargin(0);
        page->SetTopMargin(0);
        page->SetRightMargin(0);
        page->SetBottomMargin(0);
        // Callers give pixels, which the bounds below take as they are. The paper size counts in
        // units of fr01cm pixels, hence the division.
        page->SetPaperWidth(width / fr01cm);
        page->SetPaperHeight(height / fr01cm);
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("Rows"));
        // Two pixels less than the page leave room for rounding in the paper size, while a second
        // row still cannot fit. On a page 80 high the band is 78, and two would need 156.
        band->SetBounds(0, 0, width, height - 2);
        band->SetRowCount(pagesCount);
        auto* memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Box"));
        memo->SetBounds(10, 10, 20, 20);
        memo->SetColor(platform::clRed);
        ASSERT_TRUE(report->PrepareReport()) << report->Errors().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(report->PreviewPages()->Count(), pagesCount);
        jpeg->ShowDialog = false;
        jpeg->SeparateFiles = false;
        jpeg->FileName = dir.filePath(QStringLiteral("rep.jpg"));
    }

    QStringList Pictures() const { return QDir(dir.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files); }

    QTemporaryDir dir;
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<TfrxJPEGExport> jpeg = TfrxJPEGExport::CreateNoRegister();
};

TEST_F(CombinedImageExport, AllPagesOneBelowAnotherInOnePicture)
{
    Prepare(3, 120, 80);
    ASSERT_TRUE(report->PreviewPages()->Export(jpeg.get()));
    EXPECT_EQ(Pictures(), QStringList({"rep.jpg"}));
    const QImage read = Read(dir.filePath(QStringLiteral("rep.jpg")));
    ASSERT_EQ(read.size(), QSize(120, 240));
    // The box's middle is 20 below the top of each page, so the rows read are 20, 100 and 180.
    for (int page = 0; page < 3; ++page)
        EXPECT_GT(qRed(read.pixel(20, page * 80 + 20)), 200) << page;
    EXPECT_TRUE(report->Errors().isEmpty());
}

// Forty pages 1123 pixels high would make a picture 44,920 pixels high:
// instead of drawing the later pages outside it, every page gets its file,
// and the report's errors say so.
TEST_F(CombinedImageExport, APictureOverTheLimitIsSavedPageByPage)
{
    Prepare(40, 60, 1123);
    ASSERT_TRUE(report->PreviewPages()->Export(jpeg.get()));
    const QStringList pictures = Pictures();
    ASSERT_EQ(pictures.size(), 40);
    // Reads pages 1, 14, 27 and 40, so both the first and the last are among them.
    for (int page = 1; page <= 40; page += 13) {
        const QImage read = Read(dir.filePath(QStringLiteral("rep.%1.jpg").arg(page)));
        EXPECT_EQ(read.size(), QSize(60, 1123)) << page;
        EXPECT_GT(qRed(read.pixel(20, 20)), 200) << page;
    }
    // One message stands for the whole report, not one for each page, and the export still counts
    // as successful.
    ASSERT_EQ(report->Errors().size(), 1);
    EXPECT_TRUE(report->Errors().front().contains(QStringLiteral("60 × 44920"))) << report->Errors().front().toStdString();
}

// A slave export without a file name always combines its pages.
TEST_F(CombinedImageExport, ASlaveExportCombinesItsPages)
{
    Prepare(2, 50, 40);
    jpeg->SlaveExport = true;
    // Set on purpose against what a slave does, to show that the export itself turns it off.
    jpeg->SeparateFiles = true;
    jpeg->FileName.clear();
    ASSERT_TRUE(report->PreviewPages()->Export(jpeg.get()));
    EXPECT_FALSE(jpeg->SeparateFiles);
    EXPECT_EQ(Read(jpeg->FileName).size(), QSize(50, 80));
    // The filter chose this name itself, so the cleaning up of the test's folder cannot be relied
    // on to remove the file.
    QFile::remove(jpeg->FileName);
}

// --- the dialog ---

class Messages : public TfrxModelPrompts {
public:
    // Collects the texts instead of showing them, as a real message box would wait for an answer.
    void ErrorMessage(const QString& text) override { errors << text; }
    QStringList errors;
};

// The class has to match as well as the object name. EXPECT is used because ASSERT works only in
// functions that return nothing.
template <typename T>
T* Find(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Types as a user would, so the edit's own input handling runs, which setText would bypass. The
// old text is deleted first, or the new one could be added to it.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The numbers typed are checked when OK is pressed: a bad one is named and
// the dialog stays open with no option changed; good ones are stored.
TEST_F(ImageExport, TheDialogChecksItsNumbersBeforeStoringAnything)
{
    Messages messages;
    frxSetModelPrompts(&messages);
    auto saveAs = std::make_unique<testing::SavePrompt>(dir.filePath(QStringLiteral("chosen.jpg")));
    // The prompt is moved into the service below, so this reference is the way to read what it was
    // asked. It holds until the service is replaced at the end of the test.
    testing::SavePrompt& answered = *saveAs;
    platform::SetPromptService(std::move(saveAs));
    // Both go back when the test ends, once it has read what they saw.
    const platform::TScopeExit restore([] {
        frxSetModelPrompts(nullptr);
        platform::SetPromptService(nullptr);
    });
    pages.report->SetFileName(QStringLiteral("/reports/orders.fr3"));
    jpeg->Report = pages.report.get();
    // Both start values differ from the numbers typed later, so a value stored too early or not at
    // all is noticed.
    jpeg->JPEGQuality = 75;
    jpeg->Resolution = 150;
    QStringList seen;
    // ShowModal runs its own event loop, and this timer fires inside it, when the dialog is
    // already the active modal window. An ASSERT in here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("导出设置"));
        EXPECT_EQ(Find<QGroupBox>(*d, "GroupBox1")->title(), QStringLiteral(" 图像设置 "));
        EXPECT_EQ(Find<QCheckBox>(*d, "SeparateCB")->text(), QStringLiteral("分割文件"));
        EXPECT_EQ(Find<QCheckBox>(*d, "Mono")->text(), QStringLiteral("黑白"));
        EXPECT_EQ(Find<QCheckBox>(*d, "CropPage")->text(), QStringLiteral("剪去页面空白部份"));
        QLineEdit* quality = Find<QLineEdit>(*d, "Quality");
        QLineEdit* resolution = Find<QLineEdit>(*d, "Resolution");
        EXPECT_EQ(quality->text(), QStringLiteral("75"));
        EXPECT_EQ(resolution->text(), QStringLiteral("150"));
        EXPECT_TRUE(quality->isEnabled());
        EXPECT_EQ(d->focusWidget(), Find<QPushButton>(*d, "OK"));
        // Clicks near the left edge, where the box is drawn, since the middle of a wide check box
        // may lie beyond its text. Ticking it before the bad numbers shows that a refused OK does
        // not store the other options either.
        QTest::mouseClick(Find<QCheckBox>(*d, "Mono"), Qt::LeftButton, {}, QPoint(6, 8));
        // Each row has one bad number next to a good one, so it is clear which field was refused.
        const struct {
            const char* quality;
            const char* resolution;
        } bad[] = {{"0", "96"}, {"101", "96"}, {"8x", "96"}, {"80", "abc"}, {"80", "0"}, {"80", "5000"}};
        for (const auto& b : bad) {
            Retype(quality, QString::fromLatin1(b.quality));
            Retype(resolution, QString::fromLatin1(b.resolution));
            QTest::mouseClick(Find<QPushButton>(*d, "OK"), Qt::LeftButton);
            // The last digit is 1 while the dialog is still open, as in "0/96:1".
            seen << QStringLiteral("%1/%2:%3").arg(QLatin1String(b.quality), QLatin1String(b.resolution)).arg(d->isVisible());
            EXPECT_EQ(jpeg->JPEGQuality, 75);
            EXPECT_FALSE(jpeg->Monochrome);
        }
        // These numbers are accepted, so this OK closes the dialog and lets ShowModal return.
        Retype(quality, QStringLiteral("80"));
        Retype(resolution, QStringLiteral("300"));
        QTest::mouseClick(Find<QPushButton>(*d, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(jpeg->ShowModal(), 1);
    // Compared after the dialog has closed, which also proves that the timer's code ran through
    // all the rows.
    EXPECT_EQ(seen, QStringList({"0/96:1", "101/96:1", "8x/96:1", "80/abc:1", "80/0:1", "80/5000:1"}));
    // One message for each refused OK. Message 0 comes from the first bad quality and message 3
    // from the first bad resolution.
    ASSERT_EQ(messages.errors.size(), 6);
    EXPECT_TRUE(messages.errors[0].contains(QStringLiteral("JPEG 品质")));
    EXPECT_TRUE(messages.errors[3].contains(QStringLiteral("分辨率")));
    EXPECT_EQ(jpeg->JPEGQuality, 80);
    EXPECT_EQ(jpeg->Resolution, 300);
    EXPECT_TRUE(jpeg->Monochrome);
    EXPECT_FALSE(jpeg->CropImages);
    EXPECT_EQ(jpeg->FileName, dir.filePath(QStringLiteral("chosen.jpg")));
    EXPECT_EQ(answered.filter, QStringLiteral("Jpeg 图 (*.jpg)|*.jpg"));
    // The proposed name is the report's file name without its folder and with the export's own
    // extension.
    EXPECT_EQ(answered.proposed, QStringLiteral("orders.jpg"));
}

// The dialog shows even for a stream; a slave export hides and clears the
// separate-files box.
TEST_F(ImageExport, TheDialogShowsForAStreamAndHidesSeparateFilesForASlave)
{
    platform::TMemoryStream stream;
    jpeg->Stream = &stream;
    jpeg->SlaveExport = true;
    jpeg->Report = pages.report.get();
    // Without this flag the test could pass even if no dialog had opened, because the checks
    // inside the timer would not have run.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_FALSE(Find<QCheckBox>(*d, "SeparateCB")->isVisible());
        QTest::mouseClick(Find<QPushButton>(*d, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(jpeg->ShowModal(), 1);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(jpeg->SeparateFiles);
}

} // namespace
} // namespace vizadivive
