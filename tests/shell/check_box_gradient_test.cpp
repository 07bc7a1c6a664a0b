/*
 * Drives the check box and gradient objects through the designer, the template reader and writer,
 * the PDF export and the export matrix. Each test builds its own report or pages in memory, so
 * tests share only the program startup that the fixture runs around the suite. The template test
 * passes bytes from Saved to Load and back, while the export tests place one object on a fresh
 * page and inspect what comes out.
 */
#include "../vizadivive/exports/export_harness.h"
#include "platform/runtime/streams.h"
#include "shell/program_startup.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/objects/check_box_view.h"
#include "vizadivive/objects/gradient_view.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The check box and the gradient in the running program: their palette
// buttons insert them, templates keep them byte for byte, the PDF export
// draws the check box's marks as vectors, and the export matrix fills a
// gradient's rectangle with its middle colour.
namespace {

using namespace vizadivive;
using vizadivive::testing::RunExport;
using vizadivive::testing::RunTool;
using vizadivive::testing::Uncompressed;
using vizadivive::testing::TestPages;

class CheckBoxGradient : public ::testing::Test {
protected:
    // Startup runs once before the first test and shutdown once after the last, so objects made
    // inside a test must not outlive it.
    static void SetUpTestSuite() { shell::ProgramStartup(); }
    static void TearDownTestSuite() { shell::ProgramShutdown(); }
};

QByteArray Saved(TfrxReport& report)
{
    platform::TMemoryStream out;
    report.SaveToStream(out);
    return out.Bytes();
}

void Load(TfrxReport& report, const QByteArray& bytes)
{
    platform::TMemoryStream in;
    in.WriteBuffer(bytes.constData(), bytes.size());
    // Rewinds after writing, so that loading starts at the first byte and not behind the last one.
    in.SetPosition(0);
    report.LoadFromStream(in);
}

TEST_F(CheckBoxGradient, PaletteButtonsInsertTheObjects)
{
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 100, 700, 200);
    // Declared after the report it points to, so the form is destroyed first and never holds a
    // dead report.
    TfrxDesignerForm form(&report, false);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Must be off before the first click, because nothing in the loop below would answer an editor
    // opened by an insertion.
    form.EditAfterInsert = false;
    const struct {
        // Serves twice: as the object name of the palette button and as the class name expected of
        // the inserted object.
        const char* button;
        double x;
    } entries[] = {{"TfrxCheckBoxView", 40}, {"TfrxGradientView", 200}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.button);
        auto* button = form.findChild<QToolButton*>(QLatin1String(entry.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        const double s = form.Workspace()->Scale();
        // Page positions are multiplied by the zoom to get widget pixels. At scale 1 the first
        // click lands at (40, 130), inside the band, which spans 100 to 300 vertically; a point
        // outside it would break the parent check.
        const QPoint p(qRound(entry.x * s), qRound(130 * s));
        QMouseEvent hover(QEvent::MouseMove, QPointF(p), form.Workspace()->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::NoButton, {});
        // QTest::mouseClick sends a press and a release but no move, so the pointer's arrival over
        // the page is sent by hand first.
        QCoreApplication::sendEvent(form.Workspace(), &hover);
        QTest::mouseClick(form.Workspace(), Qt::LeftButton, {}, p);
        ASSERT_EQ(form.SelectedObjects().size(), 1u);
        TfrxComponent* inserted = form.SelectedObjects().front();
        EXPECT_EQ(inserted->ClassName(), QLatin1String(entry.button));
        EXPECT_EQ(inserted->Parent(), band);
    }
}

// Both objects with every setting away from its default. BrushStyle and URL
// are not stored; the gradient's Color is its middle colour.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.6.1" ScriptLanguage="PascalScript">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="300" Left="0" Top="0" Width="718">
      <TfrxCheckBoxView Name="CheckBox1" Left="20" Top="10" Width="30" Height="30" CheckColor="255" Checked="False" CheckStyle="csCheck" Expression="1 &#62; 2" Frame.Typ="15" Frame.Width="2" TagStr="t" UncheckStyle="usMinus"/>
      <TfrxGradientView Name="Gradient1" Left="80" Top="10" Width="200" Height="60" BeginColor="65535" EndColor="8388608" Style="gsElliptic" Color="4243520"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

TEST_F(CheckBoxGradient, TemplatesKeepThemByteForByte)
{
    TfrxReport first(nullptr);
    Load(first, kTemplate);
    // The cast gives null both for a missing name and for an object of another class, so the
    // assertion below covers either before the pointer is used.
    auto* box = dynamic_cast<TfrxCheckBoxView*>(first.FindObject(QStringLiteral("CheckBox1")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->CheckColor(), platform::clRed);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(box->CheckStyle(), TfrxCheckStyle::csCheck);
    EXPECT_EQ(box->UncheckStyle(), TfrxUncheckStyle::usMinus);
    EXPECT_EQ(box->Expression(), QStringLiteral("1 > 2"));
    auto* gradient = dynamic_cast<TfrxGradientView*>(first.FindObject(QStringLiteral("Gradient1")));
    ASSERT_NE(gradient, nullptr);
    // The template stores colours in decimal: 65535 is 0x00FFFF, and 8388608 for the end colour is
    // 0x800000.
    EXPECT_EQ(gradient->BeginColor(), platform::TColor(0x00FFFF));
    EXPECT_EQ(gradient->EndColor(), platform::TColor(0x800000));
    EXPECT_EQ(gradient->Style(), TfrxGradientStyle::gsElliptic);
    const QByteArray once = Saved(first);
    EXPECT_FALSE(once.contains("BrushStyle")) << once.toStdString();
    EXPECT_FALSE(once.contains("URL=")) << once.toStdString();
    EXPECT_TRUE(once.contains("CheckStyle=\"csCheck\"")) << "enumerations by name";
    TfrxReport second(nullptr);
    Load(second, once);
    // The comparison is between the first save and a save of its reloaded copy, not with the
    // template text. Any setting that is written but not read back the same shows up here.
    EXPECT_EQ(Saved(second), once);
}

TEST_F(CheckBoxGradient, PdfDrawsTheCheckBoxMarksAsVectors)
{
    // One pixel is 0.75 points, and PDF heights grow upwards. The 40-pixel box therefore runs from
    // 0 to 30 across and from 842.25 down to 812.25. The cross starts 10 pixels in, at 7.50 and
    // 842.25 - 7.50 = 834.75; the plus is inset 4 pixels, from 3.00 to 27.00, through the middle
    // at 827.25.
    const struct {
        bool checked;
        TfrxCheckStyle on;
        // Used when the box is unchecked. The unchecked rows keep csCross as the checked style, so
        // the minus row would fail if the wrong one of the two were drawn.
        TfrxUncheckStyle off;
        const char* mark; // on the 40-pixel box at the page's corner; "" for none
    } cases[] = {
        {true, TfrxCheckStyle::csCross, TfrxUncheckStyle::usEmpty,
         "4.50 w 2 J 7.50 834.75 m 22.50 819.75 l 22.50 834.75 m 7.50 819.75 l"},
        {true, TfrxCheckStyle::csCheck, TfrxUncheckStyle::usEmpty,
         "3.00 w 2 J 7.50 827.25 m 12.50 819.75 l 22.50 838.50 l"},
        {true, TfrxCheckStyle::csLineCross, TfrxUncheckStyle::usEmpty,
         "0.00 842.25 m 30.00 812.25 l 30.00 842.25 m 0.00 812.25 l"},
        {true, TfrxCheckStyle::csPlus, TfrxUncheckStyle::usEmpty,
         "3.00 827.25 m 27.00 827.25 l 15.00 839.25 m 15.00 815.25 l"},
        {false, TfrxCheckStyle::csCross, TfrxUncheckStyle::usMinus, "3.00 827.25 m 27.00 827.25 l"},
        {false, TfrxCheckStyle::csCross, TfrxUncheckStyle::usCross,
         "4.50 w 2 J 7.50 834.75 m 22.50 819.75 l 22.50 834.75 m 7.50 819.75 l"},
        {false, TfrxCheckStyle::csCross, TfrxUncheckStyle::usEmpty, ""},
    };
    for (const auto& c : cases) {
        // New pages for each case keep earlier boxes out of the file, which the checks for absent
        // text depend on.
        TestPages pages;
        auto* box = new TfrxCheckBoxView(TestPages::Band(pages.AddPage()));
        box->SetBounds(0, 0, 40, 40);
        box->SetChecked(c.checked);
        box->SetCheckStyle(c.on);
        box->SetUncheckStyle(c.off);
        box->Frame()->SetTyp(ftTop);
        // The directory and the PDF in it are deleted at the end of each pass, so every check of
        // the file has to stay inside the loop.
        QTemporaryDir dir;
        auto pdf = TfrxPDFExport::CreateNoRegister();
        pdf->ShowDialog = false;
        pdf->FileName = dir.filePath(QStringLiteral("out.pdf"));
        ASSERT_TRUE(RunExport(*pdf, pages));
        const QByteArray bytes = Uncompressed(pdf->FileName);
        // Marks are written on one line, with a space after each "m", while the frame's "m" is
        // followed by a line break. Searching for " m " therefore finds marks only, and an empty
        // box can still have its frame line.
        if (*c.mark != 0)
            EXPECT_TRUE(bytes.contains(QByteArray(c.mark) + "\n")) << c.mark;
        else
            EXPECT_FALSE(bytes.contains(" m ")) << "an empty box has no mark";
        EXPECT_TRUE(bytes.contains("0.00 842.25 m\n30.00 842.25 l\nS")) << "the top of the frame";
        EXPECT_FALSE(bytes.contains("/Subtype /Image")) << "no picture of the box";
        // qpdf exits with 0 only if it found neither errors nor warnings in the file's structure.
        EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf->FileName}).exitCode, 0);
    }
}

// The table exports take a gradient as its picture; without pictures it is
// a rectangle of its middle colour.
TEST_F(CheckBoxGradient, MatrixTakesAGradientAsItsPictureOrItsMiddleColour)
{
    for (const bool images : {true, false}) {
        SCOPED_TRACE(images);
        TestPages pages;
        TfrxReportPage* page = pages.AddPage();
        auto* gradient = new TfrxGradientView(TestPages::Band(page));
        gradient->SetName(QStringLiteral("Shade"));
        gradient->SetBounds(10, 10, 100, 50);
        gradient->SetBeginColor(platform::clWhite);
        gradient->SetEndColor(platform::clGray);
        TfrxIEMatrix matrix(false, QString());
        matrix.ShowProgress = false;
        matrix.Images = images;
        matrix.AddObject(gradient);
        // Objects have to be added before this call, and the results are read after it.
        matrix.Prepare();
        int rects = 0;
        int pictures = 0;
        for (int i = 0; i < matrix.ObjectsCount(); ++i) {
            const TfrxIEMObject* obj = matrix.GetObjectById(i);
            if (obj->Name == QLatin1String("Shade") && !obj->IsText)
                ++pictures;
            if (obj->Name != QLatin1String("Rect"))
                continue;
            ++rects;
            // White and gray average (255 + 128) / 2 = 191.5 in each channel, expected here
            // rounded up to 192, or 0xC0.
            EXPECT_EQ(obj->Style->Color, platform::TColor(0xC0C0C0));
        }
        // The exact counts also catch a matrix with no rectangle at all, where the colour check in
        // the loop would never run.
        EXPECT_EQ(rects, images ? 0 : 1);
        EXPECT_EQ(pictures, images ? 1 : 0);
    }
}

} // namespace
