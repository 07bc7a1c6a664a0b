#include "hostile_jpeg.h"
#include "platform/graphics/raster_images.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/preview/preview_window.h"
#include "zivurozuzidev/preview/virtual_preview.h"
#include "zz_program_designer.h"
#include "zz_walk_steps.h"

#include <QAction>
#include <QListWidget>
#include <gtest/gtest.h>

// Pictures too large to be drawn whole, in a template opened from the
// shell's list: the decode that checks each when the template is loaded is
// the one its drawings take, in the designer and in the preview.
namespace {

using namespace zivurozuzidev;
using shelltest::On;
using shelltest::OnPreview;

class ZzPictureDecodes : public shelltest::TZzSeedWalk {};

// A report title holding a picture object for each file, 50 × 40 mm.
void WritePicturesTemplate(const QString& path, const QList<QByteArray>& files)
{
    platform::TComponent window(nullptr);
    auto* report = new TRMReport(&window);
    TRMReportPage* page = shelltest::AddA4Page(*report, QStringLiteral("Page1"));
    shelltest::AddBand(*page, TRMBandType::rmbtReportTitle, QStringLiteral("ReportTitle1"), QRect(0, 40, 700, 200));
    for (int i = 0; i < files.size(); ++i) {
        auto* view = static_cast<TRMPictureView*>(page->AddObject(std::make_unique<TRMPictureView>()));
        view->SetName(QStringLiteral("Picture%1").arg(i + 1));
        view->SetspBounds(20 + i * 220, 50, 190, 150);
        view->Picture()->SetGraphic(testsupport::UncheckedJpeg(files[i]));
    }
    report->SaveToFile(path);
}

// Two pictures of 5,000 px square (progressive: their scans are walked
// whatever the size drawn) are decoded twice in all, by their loads'
// checks: neither the designer's drawing nor the preview's decodes again.
TEST_F(ZzPictureDecodes, ALargePictureIsDecodedOnceForItsLoadTheDesignerAndThePreview)
{
    StartWalk(std::make_unique<shelltest::TAnswerNoPrompts>());
    // Sizes of their own, so that no earlier load of the process knows them,
    // not even this test's own when the program repeats its tests.
    static int run = 0;
    ++run;
    const QList<QByteArray> files = {testsupport::ZeroProgressiveJpeg(5000 + run, 5000, 1),
                                     testsupport::ZeroProgressiveJpeg(5000, 5002 + run, 1)};
    WritePicturesTemplate(seedPath, files);
    QListWidget* list = ShowShell();
    const qint64 before = platform::JpegDecodesMade();
    qint64 designed = -1, previewed = -1;
    shelltest::WalkFirstTemplate(
        list, {On<TRMDesignerForm>(QStringLiteral("draw the designer"),
                                   [&](TRMDesignerForm& d) {
                                       (void)d.grab();
                                       designed = platform::JpegDecodesMade() - before;
                                   }),
               On<TRMDesignerForm>(QStringLiteral("File > Preview"),
                                   [](TRMDesignerForm& d) {
                                       d.findChild<QAction*>(QStringLiteral("padPreview"))->trigger();
                                   }),
               OnPreview(QStringLiteral("draw the preview"),
                         [&](TRMPreviewWindow& w) {
                             (void)w.Viewer()->DrawPanel()->grab();
                             previewed = platform::JpegDecodesMade() - before;
                             w.Close();
                         }),
               On<TRMDesignerForm>(QStringLiteral("close the designer"), [](TRMDesignerForm& d) { d.close(); })});
    EXPECT_EQ(designed, files.size());
    EXPECT_EQ(previewed, files.size());
}

} // namespace
