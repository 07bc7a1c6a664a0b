/*
 * Checks how printers found by a print system become numbered entries with papers, trays and
 * metrics, and how TRMPrinter and TRMReport pick and drive one of them. The fixture fills a fake
 * system with two destinations and installs it, which rebuilds the list behind RMPrinters(); a
 * test that edits the destinations must install it again. Tests then set paper on a TRMPrinter and
 * read the result from its device mode, its page metrics or the jobs the fake recorded. The list,
 * the shared printer and the resource texts are global, so what a test changes there has to be put
 * back.
 */
#include "platform/widgets/dialogs.h"
#include "platform/print/paper_table.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"

#include "printer_system_fake.h"
#include "zz_report_fixture.h"
#include "view_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <thread>

// The printer list with its pseudo entries, papers and trays; printers
// applying a page's paper, giving layout its metrics and switching
// destinations; the report's printer choice.
namespace {

using namespace zivurozuzidev;
using platform::PrinterCapabilities;

// ExactMatch keeps Qt from snapping the size to a standard paper that is nearly as large, so a
// label stays a paper without a standard name.
QPageSize Mm(double w, double h, const QString& name = QString())
{
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, name, QPageSize::ExactMatch);
}

// Office: A4, Letter and a 100 x 50 mm label, two trays, two-sided, 600 dpi.
// Mono: A5 and B5 only, no colour, 300 dpi.
PrinterCapabilities OfficeCapabilities()
{
    PrinterCapabilities caps;
    caps.papers = {{"A4", QPageSize(QPageSize::A4)}, {"Letter", QPageSize(QPageSize::Letter)},
                   {"Label", Mm(100, 50)}};
    caps.inputSlots = {{"Upper", "Upper tray"}, {"Cassette", "Cassette"}};
    // The default is deliberately not the first tray: a lookup that fell back to position 0 would
    // give Upper and show up in the tests.
    caps.defaultSlot = "Cassette";
    caps.twoSidedModes = {platform::TwoSidedMode::OneSided, platform::TwoSidedMode::LongEdge};
    caps.dpiX = caps.dpiY = 600;
    caps.defaultPaper = QPageSize(QPageSize::A4);
    return caps;
}

PrinterCapabilities MonoCapabilities()
{
    PrinterCapabilities caps;
    caps.papers = {{"A5", QPageSize(QPageSize::A5)}, {"B5", QPageSize(QPageSize::B5)}};
    caps.dpiX = caps.dpiY = 300;
    caps.defaultPaper = QPageSize(QPageSize::A5);
    // This flag is what turns text black in the monochrome test; Office leaves it at its initial
    // value.
    caps.hasColor = false;
    return caps;
}

// Installs two destinations that differ in papers, trays, resolution and colour, so entry 2 is
// Office and entry 3 is Mono. Mono is the default although it comes second, which tells the
// default apart from the first destination.
class Printers : public ::testing::Test {
protected:
    Printers()
    {
        system.destinations = {"Office", "Mono"};
        system.defaultDestination = "Mono";
        system.capabilities["Office"] = OfficeCapabilities();
        system.capabilities["Mono"] = MonoCapabilities();
        system.margins = QMarginsF(5, 4, 5, 4);
        // Comes last, when the destinations and capabilities are filled in, because the list is
        // built from what the system holds.
        RMSetPrinterSystem(&system);
    }
    // Runs before the member system is destroyed, so the global pointer does not outlive it.
    // Printers made in a test body are already gone by then.
    ~Printers() override { RMSetPrinterSystem(nullptr); }

    // A printer on the entry, as a report page would set it up.
    std::unique_ptr<TRMPrinter> PrinterOn(int index)
    {
        auto printer = std::make_unique<TRMPrinter>(RMPrinters());
        printer->SetPrinterIndex(index);
        return printer;
    }

    // Handed out by address. Tests may edit it, but new destinations count only after another
    // RMSetPrinterSystem.
    testsupport::FakePrinterSystem system;
};

// FixPapers works in place on four parallel lists of strings, with sizes in tenths of a
// millimetre, and returns the index of the first add-in paper. FixBins does the like for tray
// names and codes.
TEST(PaperLists, TheFixUpNamesCodesAndMovesTheCustomSizeLast)
{
    const QString custom = RMLoadStr(47482);
    const QStringList addins = {RMLoadStr(47490), RMLoadStr(47491), RMLoadStr(47492), RMLoadStr(47493),
                                RMLoadStr(47494)};
    // Expected lists leave out the add-in papers, which the loop below puts in. In the first case
    // 2000 has no size and goes, while 1000 is named after its 1000 by 500 tenths. In the second
    // the USER paper keeps its code 300 as the custom entry, so no 256 is added. In the third,
    // code 11 has no size of its own and takes width 1480 from the table.
    const struct {
        const char* what;
        TRMPaperLists in;
        QStringList names, codes, widths;
    } cases[] = {
        {"codes without names take the table's name or a size text; a paper of no known size goes",
         {{}, {"9", "1000", "2000"}, {"2100", "1000"}, {"2970", "500"}},
         {RMLoadStr(47016), "100 x 50 mm", custom},
         {"9", "1000", "256"},
         {"2100", "1000", "0"}},
        {"surplus names go; a USER paper becomes the custom entry, moved last",
         {{"A4", "User size", "Letter", "extra"}, {"9", "300", "1"}, {"2100", "0", "2159"}, {"2970", "0", "2794"}},
         {"A4", "Letter", custom},
         {"9", "1", "300"},
         {"2100", "2159", "0"}},
        {"a zero-sized paper other than the custom one is dropped; missing sizes come from the table",
         {{"A4", "Odd", "A5"}, {"9", "1001", "11"}, {"2100", "0"}, {"2970", "0"}},
         {"A4", "A5", custom},
         {"9", "11", "256"},
         {"2100", "1480", "0"}},
        {"nothing from the driver still gives the custom size and the add-ins",
         {},
         {custom},
         {"256"},
         {"0"}},
    };
    for (const auto& c : cases) {
        TRMPaperLists lists = c.in;
        const int addin = TRMPrinterInfo::FixPapers(lists);
        QStringList names = c.names;
        QStringList codes = c.codes;
        QStringList widths = c.widths;
        // Inserting at size - 1 keeps the custom entry last and the add-ins in order: codes 9,
        // 1000, 256 become 9, 1000, 800, 801 and so on, then 256.
        for (int slot = 0; slot < RMAddinPapersUsed; ++slot) {
            names.insert(names.size() - 1, addins[slot]);
            codes.insert(codes.size() - 1, QString::number(800 + slot));
            widths.insert(widths.size() - 1, QString::number(RMAddinPaper(slot).X));
        }
        EXPECT_EQ(lists.Names, names) << c.what;
        EXPECT_EQ(lists.Sizes, codes) << c.what;
        EXPECT_EQ(lists.Widths, widths) << c.what;
        EXPECT_EQ(lists.Heights.size(), codes.size()) << c.what;
        // Counted on the list without add-ins: three codes put the first add-in at index 2, where
        // the custom entry stood.
        EXPECT_EQ(addin, int(c.codes.size()) - 1) << c.what;
    }

    QStringList names = {"Upper", "Lower", "Manual"};
    QStringList codes = {"1", "2"};
    // Three names meet two codes, so Manual is cut off; then the default tray with code 65535 goes
    // in front.
    TRMPrinterInfo::FixBins(names, codes);
    EXPECT_EQ(names, (QStringList{RMLoadStr(47435), "Upper", "Lower"}));
    EXPECT_EQ(codes, (QStringList{"65535", "1", "2"}));
    // The second call must find the 65535 and add nothing, or the default tray would appear twice.
    TRMPrinterInfo::FixBins(names, codes);
    EXPECT_EQ(codes.size(), 3) << "a list with the default tray keeps it";
}

TEST_F(Printers, EntriesAreTheTwoPseudoPrintersThenTheSpoolersDestinations)
{
    TRMPrinterList& list = RMPrinters();
    EXPECT_EQ(list.Printers(), (QStringList{RMLoadStr(47007), RMLoadStr(47495), "Office", "Mono"}));
    // Mono is destination 1, and the two pseudo entries shift it to 3.
    EXPECT_EQ(list.DefaultPrinterIndex(), 3);
    // Entry 0 has no data of its own; it shares the object of the default printer, so comparing
    // pointers is enough.
    EXPECT_EQ(list.GetPrinterInfo(0), list.GetPrinterInfo(3));
    EXPECT_EQ(list.GetPrinterInfo(4), nullptr);

    TRMPrinterInfo* office = list.GetPrinterInfo(2);
    EXPECT_EQ(office->Device(), "Office");
    // A4 and Letter have codes 9 and 1 from the paper table. The label is in no table and gets
    // 257, above the custom code 256.
    EXPECT_EQ(office->PaperSizes().mid(0, 3), (QStringList{"9", "1", "257"}));
    EXPECT_EQ(office->PaperWidths().mid(0, 3), (QStringList{"2100", "2159", "1000"}));
    EXPECT_EQ(office->AddinPaperSizeIndex(), 3);
    EXPECT_EQ(office->PaperSizes().last(), "256");
    EXPECT_EQ(office->BinNames(), (QStringList{RMLoadStr(47435), "Upper tray", "Cassette"}));
    // 11 is A5, which Office does not offer.
    EXPECT_EQ(office->GetPaperSizeIndex(11), office->PaperSizesCount() - 1) << "an unknown code is the custom size";
    // An unknown tray code falls back to index 0, the default tray, and an index past the end
    // gives code 0.
    EXPECT_EQ(office->GetBinIndex(99), 0);
    EXPECT_EQ(office->GetBin(office->Bins().size()), 0);
}

TEST_F(Printers, WithoutPrintersOnlyTheVirtualPrinterServes)
{
    // No destinations, and a default the spooler names but does not list.
    system.destinations.clear();
    system.defaultDestination = "Gone";
    // Installing the same system again makes the list read the emptied destinations.
    RMSetPrinterSystem(&system);
    TRMPrinterList& list = RMPrinters();
    ASSERT_EQ(list.Count(), 2);
    TRMPrinterInfo* info = list.GetPrinterInfo(0);
    // With no destination to stand for, the default entry shares the data of the virtual printer.
    EXPECT_EQ(info, list.GetPrinterInfo(1));
    // The virtual printer offers the paper table itself: 66 papers at 0 to 65, five add-ins at 66
    // to 70 and the custom size at 71, which makes 72.
    EXPECT_EQ(info->AddinPaperSizeIndex(), 66);
    EXPECT_EQ(info->PaperSizesCount(), 72);
    EXPECT_EQ(info->PaperNames().at(8), RMLoadStr(47016));
    EXPECT_EQ(info->PaperSizes().at(66), "800");
    EXPECT_EQ(info->PaperSizes().last(), "256");

    // Page metrics are built all the same, in screen pixels.
    TRMPrinter& printer = RMPrinter();
    EXPECT_EQ(printer.PaperSize, 9);
    EXPECT_EQ(printer.PixelsPerInch(), QPoint(96, 96));
    EXPECT_EQ(printer.PageGutters(), platform::TRect{});
    TRMPageInfo page;
    // Zero sizes mean the paper's own size. Landscape A4 is 297 mm wide, which is 1122.5 pixels at
    // 96 dpi and rounds to 1123.
    printer.SetPrinterInfo(9, 0, 0, RMDefaultBin, rmpoLandscape, true);
    printer.FillPrinterInfo(page);
    EXPECT_EQ(page.ScreenPageWidth, 1123);
    EXPECT_EQ(page.ScreenPageHeight, 794);
    // Code 9 with 200 by 150 mm does not match A4, so the size wins and the code becomes the
    // custom one. This needs no forcing, as the paper differs from the last.
    printer.SetPrinterInfo(9, 2000, 1500, RMDefaultBin, rmpoPortrait, false);
    EXPECT_EQ(printer.PaperSize, RMCustomPaperSize);
    printer.FillPrinterInfo(page);
    EXPECT_EQ(page.ScreenPageWidth, 756);
    EXPECT_EQ(page.ScreenPageHeight, 567);
}

// SetPrinterInfo compares the request with the current state and rewrites the device mode only on
// a difference or when the last argument forces it. Copies serve as the probe: SetCopies alone
// does not reach the mode until the next rewrite.
TEST_F(Printers, SetPrinterInfoAppliesPaperTrayAndOrientationOnlyWhenTheyChange)
{
    auto printer = PrinterOn(2);
    printer->SetCopies(2);
    printer->SetPrinterInfo(9, 2100, 2970, RMDefaultBin, rmpoPortrait, true);
    platform::TDeviceMode mode;
    ASSERT_TRUE(printer->GetDevMode(mode));
    EXPECT_EQ(mode.dmPaperSize, 9);
    // A listed paper goes out by its code alone, so the width stays 0 although the call gave a
    // matching 2100.
    EXPECT_EQ(mode.dmPaperWidth, 0);
    EXPECT_EQ(mode.dmCopies, 2);
    const int cassette = platform::BinNumberOfSlot("Cassette", 1);
    EXPECT_EQ(mode.dmDefaultSource, cassette) << "65535 is the printer's own default tray";

    // The same paper again changes nothing unless asked to.
    printer->SetCopies(3);
    printer->SetPrinterInfo(9, 0, 0, RMDefaultBin, rmpoPortrait, false);
    printer->GetDevMode(mode);
    EXPECT_EQ(mode.dmCopies, 2);
    printer->SetPrinterInfo(9, 0, 0, RMDefaultBin, rmpoPortrait, true);
    printer->GetDevMode(mode);
    EXPECT_EQ(mode.dmCopies, 3);

    // Sizes come in as the page lies and are stored as the sheet is before turning. Landscape 1500
    // by 2000 is therefore kept as 2000 by 1500, and landscape 2970 by 2100 is recognised as A4
    // and needs no size. Code 4711 is unknown and becomes the custom size.
    const struct {
        int code, width, height, bin;
        TRMPrinterOrientation orientation;
        int paperSize, modeWidth, modeLength, source;
        QPageLayout::Orientation modeOrientation;
    } cases[] = {
        // A printer's paper whose size does not match becomes a custom size.
        {9, 2000, 2970, RMDefaultBin, rmpoPortrait, 256, 2000, 2970, cassette, QPageLayout::Portrait},
        {9, 2970, 2100, 1, rmpoLandscape, 9, 0, 0, 1, QPageLayout::Landscape},
        {256, 1500, 2000, 1, rmpoLandscape, 256, 2000, 1500, 1, QPageLayout::Landscape},
        // An add-in paper keeps its code and goes out at its own size.
        {800, 0, 0, 7, rmpoPortrait, 800, 1840, 2600, 1, QPageLayout::Portrait},
        {4711, 1000, 1000, RMDefaultBin, rmpoPortrait, 256, 1000, 1000, cassette, QPageLayout::Portrait},
    };
    // The cases share one printer and depend on their order: tray 7 does not exist in the fourth,
    // so it keeps tray 1 from the third.
    for (const auto& c : cases) {
        printer->SetPrinterInfo(c.code, c.width, c.height, c.bin, c.orientation, false);
        printer->GetDevMode(mode);
        EXPECT_EQ(printer->PaperSize, c.paperSize) << c.code;
        EXPECT_EQ(mode.dmPaperSize, c.paperSize) << c.code;
        EXPECT_EQ(mode.dmPaperWidth, c.modeWidth) << c.code;
        EXPECT_EQ(mode.dmPaperLength, c.modeLength) << c.code;
        EXPECT_EQ(mode.dmDefaultSource, c.source) << c.code << " (a tray the printer lacks keeps the last)";
        EXPECT_EQ(mode.dmOrientation, c.modeOrientation) << c.code;
    }

    // IsEqual allows 3 tenths of a millimetre; a bin of 65535 matches any.
    printer->SetPrinterInfo(9, 2100, 2970, 1, rmpoPortrait, false);
    EXPECT_TRUE(printer->IsEqual(9, 2103, 2967, RMDefaultBin, rmpoPortrait, rmdpDefault));
    // From here each call differs from the current state in one argument: the width by 4, then the
    // tray, then the two-sided mode. The difference of 3 above still passes, so the limit is
    // inclusive.
    EXPECT_FALSE(printer->IsEqual(9, 2104, 2970, 1, rmpoPortrait, rmdpDefault));
    EXPECT_FALSE(printer->IsEqual(9, 2100, 2970, 2, rmpoPortrait, rmdpDefault));
    EXPECT_FALSE(printer->IsEqual(9, 2100, 2970, 1, rmpoPortrait, rmdpVertical));
}

TEST_F(Printers, PageMetricsComeFromTheDestinationsResolutionAndMargins)
{
    auto printer = PrinterOn(2);
    printer->SetPrinterInfo(9, 2100, 2970, RMDefaultBin, rmpoPortrait, true);
    TRMPageInfo page;
    printer->FillPrinterInfo(page);
    // 210 mm at 600 dpi is 4960.6 pixels, rounded to 4961; the screen width is the same 210 mm at
    // 96 dpi, 793.7 rounded to 794.
    EXPECT_EQ(page.PrinterPageWidth, 4961);
    EXPECT_EQ(page.PrinterPageHeight, 7016);
    EXPECT_EQ(page.ScreenPageWidth, 794);
    EXPECT_EQ(page.PrinterOffsetX, 118) << "5 mm at 600 dpi";
    EXPECT_EQ(page.PrinterOffsetY, 94);
    // The factor is the quotient of the two rounded widths, about 6.248, and not 600 / 96 = 6.25.
    EXPECT_DOUBLE_EQ(printer->FactorX(), 4961.0 / 794);
    // The offset is taken off on both sides, which leaves 4725 pixels.
    EXPECT_EQ(printer->PrintableWidth(), 4961 - 2 * 118);
    EXPECT_TRUE(printer->HasColor());
    EXPECT_FALSE(PrinterOn(3)->HasColor());
}

TEST_F(Printers, ChangingPrinterKeepsThePaperOfTheSameSize)
{
    system.destinations << "Office2";
    system.capabilities["Office2"] = OfficeCapabilities();
    // Takes Letter out, so Office2 offers A4 and the label only. It becomes entry 4, after Mono.
    system.capabilities["Office2"].papers.removeAt(1);
    RMSetPrinterSystem(&system);
    auto printer = PrinterOn(2);
    printer->SetPrinterInfo(9, 0, 0, RMDefaultBin, rmpoPortrait, true);
    printer->SetPrinterIndex(4);
    EXPECT_EQ(printer->PaperSize, 9) << "Office2 offers A4 too";
    printer->SetPrinterIndex(3);
    EXPECT_EQ(printer->PaperSize, RMCustomPaperSize) << "Mono has no A4";

    printer->SetPrinterIndex(2);
    printer->SetPrinterInfo(1, 0, 0, RMDefaultBin, rmpoPortrait, true);
    printer->SetPrinterIndex(1);
    EXPECT_EQ(printer->PaperSize, 1) << "the virtual printer's Letter is code 1";
    EXPECT_EQ(printer->PrinterName(), RMLoadStr(47495));
}

// The canvas font of a printer without colour replaces the colour as it is set: white stays white,
// and red and mid grey both turn to 0, with no conversion to shades.
TEST_F(Printers, AMonochromePrinterPrintsColouredTextBlack)
{
    auto printer = PrinterOn(3);
    platform::TFont* font = printer->Canvas()->Font();
    const struct {
        qint32 color, printed;
    } cases[] = {{0x0000FF, 0}, {0xFFFFFF, 0xFFFFFF}, {0, 0}, {0x808080, 0}};
    for (const auto& c : cases) {
        font->SetColor(c.color);
        EXPECT_EQ(font->Color(), c.printed) << c.color;
    }
    EXPECT_EQ(font->PixelsPerInch(), 300) << "the font keeps its size at the printer's resolution";

    // A colour printer next to it keeps red, so the replacement belongs to the printer's own
    // canvas.
    auto colour = PrinterOn(2);
    colour->Canvas()->Font()->SetColor(0x0000FF);
    EXPECT_EQ(colour->Canvas()->Font()->Color(), 0x0000FF);
}

// Pages 1 to 3 go into one job, because the SetPrinterInfo before page 3 is ignored while
// printing. The landscape device mode before page 4 closes that job and opens a second one. Page
// numbers run on across the jobs, so the last page is 4 although it is the first of its job.
TEST_F(Printers, ANewJobStartsAtEachChangeOfPaperAndThePropertiesDialogChoosesTheTray)
{
    auto printer = PrinterOn(2);
    printer->SetTitle("Orders");
    printer->SetPrinterInfo(9, 0, 0, RMDefaultBin, rmpoPortrait, true);
    printer->BeginDoc();
    printer->NewPage();
    printer->Canvas()->TextOut(10, 10, "one");
    printer->EndPage();
    printer->NewPage();
    printer->EndPage();
    // Nothing changes the paper through SetPrinterInfo while printing; the
    // device mode does.
    printer->SetPrinterInfo(1, 0, 0, RMDefaultBin, rmpoLandscape, false);
    printer->NewPage();
    printer->EndPage();
    platform::TDeviceMode landscape;
    printer->GetDevMode(landscape);
    landscape.dmOrientation = QPageLayout::Landscape;
    printer->SetDevMode(landscape);
    printer->NewPage();
    EXPECT_EQ(printer->PageNumber(), 4);
    // The fourth page is still open here; EndDoc has to finish it together with the second job.
    EXPECT_TRUE(printer->EndDoc());
    ASSERT_EQ(system.jobs.size(), 2);
    EXPECT_EQ(system.jobs[0].pages.size(), 3);
    EXPECT_EQ(system.jobs[0].pages.at(2).orientation(), QPageLayout::Portrait);
    EXPECT_EQ(system.jobs[0].settings.title, "Orders");
    // The job names the slot the default tray stands for and not the code 65535.
    EXPECT_EQ(system.jobs[0].settings.inputSlot, "Cassette");
    EXPECT_EQ(system.jobs[1].pages.at(0).orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(system.jobs[1].finished);

    // Answers the dialog in place of a user: it sets the controls, presses OK and returns at once,
    // so no modal loop waits for input.
    class Answer : public zztest::TRecordingPrompts {
    public:
        int ExecDialog(QDialog& dialog) override
        {
            shown << dialog.objectName();
            // The tray list starts with the default tray, so index 1 is Upper.
            dialog.findChild<QComboBox*>("BinCB")->setCurrentIndex(1);
            dialog.findChild<QComboBox*>("DuplexCB")->setCurrentIndex(1);
            QTest::mouseClick(dialog.findChild<QPushButton*>("OkB"), Qt::LeftButton);
            return dialog.result();
        }
        QStringList shown;
    };
    auto answer = std::make_unique<Answer>();
    // The service takes ownership of the answer, so a plain pointer is kept to read the record
    // afterwards.
    Answer* prompts = answer.get();
    auto previous = platform::SetPromptService(std::move(answer));
    EXPECT_TRUE(printer->PropertiesDlg());
    // Swapping the old service back returns the answer object; holding it in restored keeps
    // prompts valid for the check below.
    const auto restored = platform::SetPromptService(std::move(previous));
    EXPECT_EQ(prompts->shown, QStringList{"PrinterPropertiesDialog"});
    platform::TDeviceMode mode;
    printer->GetDevMode(mode);
    EXPECT_EQ(mode.dmDefaultSource, platform::BinNumberOfSlot("Upper", 0));
    EXPECT_EQ(mode.dmDuplex, 2);
}

TEST_F(Printers, PrintersStayValidAcrossALanguageChange)
{
    auto printer = PrinterOn(1);
    // Taken before the language changes: the entries must be renamed in place, because printers
    // hold on to this pointer.
    TRMPrinterInfo* info = printer->PrinterInfo();
    QTemporaryDir dir;
    const QString file = dir.filePath("english.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("[ZivuroZuzidev texts]\n47007=Default printer\n47495=Virtual printer\n47016=A4 sheet\n");
    // Closing flushes the text to disk before the module is read from the same path.
    out.close();
    RMResourceManager().LoadResourceModule(file);
    EXPECT_EQ(RMPrinters().Printers().mid(0, 2), (QStringList{"Default printer", "Virtual printer"}));
    EXPECT_EQ(printer->PrinterInfo(), info);
    EXPECT_EQ(info->PaperNames().at(8), "A4 sheet");
    EXPECT_EQ(RMPaperTable().at(8).Name, "A4 sheet");
    // The texts are global, so unloading also restores them for the tests that follow.
    RMResourceManager().UnloadResourceModule();
    EXPECT_EQ(RMPrinters().PrinterName(1), RMLoadStr(47495)) << "the unload is a language change too";
    EXPECT_EQ(RMPaperTable().at(8).Name, RMLoadStr(47016));
}

TEST_F(Printers, TheReportChoosesItsPrinterByIndexOrName)
{
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    auto* page = zztest::AddPage(*report);
    (void)page;
    EXPECT_EQ(report->ReportPrinter(), &RMPrinter());
    // Names are compared without regard to case. An unknown name such as Nowhere selects the
    // default entry 0, yet the report still returns the name as it was given.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"virtual printer", 1}, {"DEFAULT PRINTER", 0}, {"Office", 2}, {"Nowhere", 0}};
    for (const auto& c : cases) {
        report->SetPrinterName(c.name);
        EXPECT_EQ(report->PrinterIndex(), c.index) << c.name;
        EXPECT_EQ(report->PrinterName(), c.name);
    }
    // A negative index ends up as 0, and choosing by index replaces the stored name with that of
    // the entry.
    report->SetPrinterIndex(-4);
    EXPECT_EQ(report->PrinterIndex(), 0);
    EXPECT_EQ(report->PrinterName(), RMLoadStr(47007));

    zztest::TScopedPrompts prompts;
    EXPECT_TRUE(report->ChangePrinter(0, 3));
    EXPECT_EQ(report->PrinterName(), "Mono");
    // There is no entry 9, so the report stays on 3 and shows one error box. The list holds just
    // that box, which also proves that the good change before it was silent.
    EXPECT_FALSE(report->ChangePrinter(3, 9));
    EXPECT_EQ(report->PrinterIndex(), 3);
    EXPECT_EQ(prompts.recorder->boxes,
              QStringList{RMLoadStr(47206) + "|" + RMLoadStr(47210) + "|"
                          + QString::number(platform::MB_OK | platform::MB_ICONERROR)});
}

// The thread that first asks for the report's printer decides: off the GUI thread the report makes
// its own and keeps it, on the GUI thread it uses the shared one. A worker can then choose a
// destination without moving the shared printer.
TEST_F(Printers, AReportOffTheGuiThreadChoosesOnAPrinterOfItsOwn)
{
    platform::TComponent owner(nullptr);
    auto* report = new TRMReport(&owner);
    const int sharedIndex = RMPrinter().PrinterIndex();
    TRMPrinter* own = nullptr;
    TRMPrinter* again = nullptr;
    std::thread worker([&] {
        own = report->ReportPrinter();
        report->SetPrinterName(QStringLiteral("Office"));
        again = report->ReportPrinter();
    });
    // The join makes the worker's writes to own and again visible here, so they need no lock.
    worker.join();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &RMPrinter());
    EXPECT_EQ(again, own);
    EXPECT_EQ(report->ReportPrinter(), own) << "the report keeps its printer";
    EXPECT_EQ(report->PrinterIndex(), 2);
    EXPECT_EQ(RMPrinter().PrinterIndex(), sharedIndex) << "the shared printer is left alone";

    TRMReport onGuiThread(nullptr);
    EXPECT_EQ(onGuiThread.ReportPrinter(), &RMPrinter());
}

TEST(PageSetting, MarginsGapsAndColumnsRefuseBadValuesAndOrientationSwapsTheSize)
{
    TRMPageSetting setting;
    setting.SetMarginLeft(10);
    setting.SetMarginLeft(-1);
    setting.SetColGap(-2);
    setting.SetColCount(0);
    EXPECT_EQ(setting.MarginLeft(), 10);
    EXPECT_EQ(setting.ColGap(), 0);
    EXPECT_EQ(setting.ColCount(), 1);
    setting.SetPageOr(rmpoLandscape);
    EXPECT_EQ(setting.PageWidth(), 2970);
    // Setting the same orientation twice must not swap width and height back, so the width stays
    // 2970.
    setting.SetPageOr(rmpoLandscape);
    EXPECT_EQ(setting.PageWidth(), 2970);
    // The dialogs and the inspector reach it by property name.
    const platform::TPropInfo* duplex = setting.ClassInfo().FindProperty(QStringLiteral("Duplex"));
    ASSERT_NE(duplex, nullptr);
    duplex->SetOrd(setting, rmdpVertical);
    EXPECT_EQ(setting.Duplex(), rmdpVertical);
}

} // namespace
