/*
 * Checks the printer list and its printers against a fake spooler: sorting and default selection,
 * paper and tray numbers, page measurements, the device mode, and the jobs that result. Most tests
 * build a local TfrxPrinters over a filled FakePrinterSystem, set print parameters, run the
 * BeginDoc, BeginPage, EndPage, EndDoc sequence and then read the jobs the fake recorded. Without
 * destinations the list falls back to one virtual printer that measures pages but sends no job.
 * The properties dialog and the unreachable spooler are tested through the shared frxPrinters()
 * instead.
 */
#include "vizadivive/engine/printers.h"

#include "platform/print/paper_table.h"
#include "print_prompts_fake.h"
#include "printer_system_fake.h"
#include "vizadivive/model/texts/resources.h"

#include <cmath>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vizadivive {
namespace {

using platform::PrinterCapabilities;
using platform::TwoSidedMode;
using testsupport::FakePrinterSystem;

// Mixes entries that have a platform number with two that have none, the Square paper and the
// tray-9 slot. None of the defaults is the first entry of its list, so a test can tell a real
// default from a fallback to the first row.
PrinterCapabilities OfficeCapabilities()
{
    PrinterCapabilities caps;
    caps.papers = {
        {"A4", QPageSize(QPageSize::A4)},
        {"Letter", QPageSize(QPageSize::Letter)},
        {"Square", QPageSize(QSizeF(100, 100), QPageSize::Millimeter)},
        {"A5", QPageSize(QPageSize::A5)},
    };
    caps.inputSlots = {{"auto", "Automatic"}, {"Upper", "Upper tray"}, {"tray-9", "Tray 9"}, {"Cassette", "Cassette"}};
    caps.twoSidedModes = {TwoSidedMode::OneSided, TwoSidedMode::LongEdge, TwoSidedMode::ShortEdge};
    caps.dpiX = caps.dpiY = 300;
    caps.defaultPaper = QPageSize(QPageSize::Letter);
    caps.defaultSlot = "Cassette";
    caps.defaultTwoSided = TwoSidedMode::LongEdge;
    return caps;
}

// One installed printer "Office" with the capabilities above.
struct OfficeFixture : ::testing::Test {
    FakePrinterSystem system;
    OfficeFixture()
    {
        system.destinations = {"Office"};
        system.defaultDestination = "Office";
        system.capabilities["Office"] = OfficeCapabilities();
        // Given as left, top, right and bottom. Whole millimetres make them 4, 6, 4 and 6: 3.5
        // rounds up and 6.49 rounds down.
        system.margins = QMarginsF(4.3, 5.6, 3.5, 6.49);
    }
    // The downcast is unchecked. It relies on the current entry being Office, a printer that came
    // from the spooler, and gives the tests members such as DeviceMode() and ApplyProperties().
    TfrxPrinter& Printer(TfrxPrinters& list) { return static_cast<TfrxPrinter&>(*list.Printer()); }
};

TEST(Printers, ListIsSortedIgnoringCaseAndSelectsTheDefault)
{
    // The default name is matched after trimming and without regard to case, so " beta\n" selects
    // row 1 and ZETA row 2. A name that is not installed, or an empty one, selects row 0. The
    // index counts rows of the sorted list, not of the spooler's order.
    const struct {
        QStringList destinations;
        QString defaultName;
        QStringList sorted;
        int index;
    } cases[] = {
        {{"zeta", "Alpha", "beta"}, " beta\n", {"Alpha", "beta", "zeta"}, 1},
        {{"zeta", "Alpha", "beta"}, "ZETA", {"Alpha", "beta", "zeta"}, 2},
        {{"zeta", "Alpha"}, "gone", {"Alpha", "zeta"}, 0},
        {{"b", "A"}, "", {"A", "b"}, 0},
    };
    for (const auto& c : cases) {
        FakePrinterSystem system;
        system.destinations = c.destinations;
        system.defaultDestination = c.defaultName;
        for (const QString& name : c.destinations)
            system.capabilities[name] = OfficeCapabilities();
        TfrxPrinters list(system);
        EXPECT_EQ(list.Printers(), c.sorted) << c.defaultName.toStdString();
        EXPECT_EQ(list.PrinterIndex(), c.index) << c.defaultName.toStdString();
        EXPECT_TRUE(list.HasPhysicalPrinters());
        EXPECT_TRUE(list.Printer()->Initialized());
        // Lookup by name ignores case as well, so the last name in capitals still gives the last
        // row.
        EXPECT_EQ(list.IndexOf(c.sorted.last().toUpper()), c.sorted.size() - 1);
        EXPECT_EQ(list.IndexOf("nobody"), -1);
        // A failed IndexOf can be passed on to Items: -1 gives null and not some printer.
        EXPECT_EQ(list.Items(-1), nullptr);
    }
}

TEST(Printers, WithoutPrintersTheListHoldsTheVirtualPrinter)
{
    FakePrinterSystem system;
    TfrxPrinters list(system);
    ASSERT_EQ(list.Printers().size(), 1);
    EXPECT_EQ(list.Printers().first(), frxResources().Get("prVirtual"));
    // The name has to be the text of the resource and not merely its key.
    EXPECT_NE(list.Printers().first(), "prVirtual");
    EXPECT_FALSE(list.HasPhysicalPrinters());
    EXPECT_EQ(list.PrinterIndex(), 0);
    TfrxCustomPrinter* printer = list.Printer();
    ASSERT_TRUE(printer->Initialized());
    EXPECT_EQ(printer->DPI(), QPoint(600, 600));
    EXPECT_EQ(printer->DefPaper(), 9);
    EXPECT_EQ(printer->DefPaperWidth(), 210);
    EXPECT_EQ(printer->DefPaperHeight(), 297);
    EXPECT_EQ(printer->Papers().size(), 67);
    // Rows and numbers are different things: paper number 68 sits in row 66, the last of 67.
    EXPECT_EQ(printer->PaperIndex(68), 66);
    // The inspector and the lists that show names turn a name back into its
    // paper: every name finds its own number.
    for (const TfrxPrinterItem& paper : printer->Papers())
        EXPECT_EQ(printer->PaperNameToNumber(paper.name), paper.number) << paper.name.toStdString();
    EXPECT_EQ(printer->Papers().at(printer->PaperIndex(9)).name, QStringLiteral("A4 210 x 297 mm"));

    // Landscape swaps the 210 x 297 of A4 to 297 x 210 and leaves the paper number at 9.
    printer->SetViewParams(9, 0, 0, poLandscape);
    EXPECT_EQ(printer->PaperWidth(), 297);
    EXPECT_EQ(printer->PaperHeight(), 210);
    EXPECT_EQ(printer->Paper(), 9);
    EXPECT_EQ(printer->LeftMargin(), 5);
    EXPECT_EQ(printer->BottomMargin(), 5);
    // Paper 48 comes back as 256, the custom number, and the size passed with it is used.
    printer->SetViewParams(48, 120, 80, poPortrait);
    EXPECT_EQ(printer->Paper(), 256);
    EXPECT_EQ(printer->PaperWidth(), 120);
    EXPECT_EQ(printer->PaperHeight(), 80);

    printer->SetPrintParams(11, 0, 0, poPortrait, 3, 0, 1);
    EXPECT_EQ(printer->Bin(), 3);
    // The virtual printer goes through the whole document sequence and reports success, yet
    // nothing reaches the spooler.
    printer->BeginDoc();
    printer->BeginPage();
    printer->EndPage();
    EXPECT_TRUE(printer->EndDoc());
    EXPECT_TRUE(system.jobs.isEmpty());
}

TEST_F(OfficeFixture, PapersAndTraysTakeThePlatformsNumbers)
{
    TfrxPrinters list(system);
    TfrxCustomPrinter& printer = Printer(list);
    QList<int> papers;
    for (const TfrxPrinterItem& item : printer.Papers())
        papers << item.number;
    // The custom paper, 256, is put ahead of the spooler's papers, which keep their order. Square
    // has no platform number and gets 257.
    EXPECT_EQ(papers, (QList<int>{256, 9, 1, 257, 11}));
    EXPECT_EQ(printer.PaperNames().first(), frxResources().Get("prCustom"));
    QList<int> bins;
    for (const TfrxPrinterItem& item : printer.Bins())
        bins << item.number;
    // No row is added for trays: the automatic slot itself becomes number 7 and takes the
    // resource's text for the default tray as its name. The unknown tray-9 gets 258.
    EXPECT_EQ(bins, (QList<int>{7, 1, 258, 14}));
    EXPECT_EQ(printer.BinNames().first(), frxResources().Get("prDefault"));
    EXPECT_EQ(printer.DefPaper(), 1);
    EXPECT_EQ(printer.DefBin(), 14);
    EXPECT_EQ(printer.DefDuplex(), 2);
    EXPECT_EQ(printer.DPI(), QPoint(300, 300));
    EXPECT_EQ(printer.Canvas()->DpiY(), 300);
    // Letter is 215.9 x 279.4 mm, which rounds to 216 x 279.
    EXPECT_EQ(printer.DefPaperWidth(), 216);
    EXPECT_EQ(printer.DefPaperHeight(), 279);

    EXPECT_EQ(printer.PaperNameToNumber("Square"), 257);
    // An unknown name still gives a usable number, custom paper or the default tray, whereas an
    // unknown number gives row -1.
    EXPECT_EQ(printer.PaperNameToNumber("nothing"), 256);
    EXPECT_EQ(printer.BinNameToNumber("Tray 9"), 258);
    EXPECT_EQ(printer.BinNameToNumber("nothing"), 7);
    // Row 4, not 3, because the custom paper takes row 0.
    EXPECT_EQ(printer.PaperIndex(11), 4);
    EXPECT_EQ(printer.BinIndex(5), -1);
}

TEST_F(OfficeFixture, ViewParamsMeasureInWholeMillimetres)
{
    TfrxPrinters list(system);
    TfrxCustomPrinter& printer = Printer(list);
    // A listed paper takes its size from the list, rounded and turned for landscape. A custom size
    // is used exactly as given: 123.4 x 56.7 is not rounded, and 90 x 60 is not swapped although
    // the page is landscape. Number 48 is not in the list and is treated as custom.
    const struct {
        int paper;
        double width, height;
        TPrinterOrientation orientation;
        int resultPaper;
        double resultWidth, resultHeight;
    } cases[] = {
        {9, 0, 0, poLandscape, 9, 297, 210},    {1, 0, 0, poPortrait, 1, 216, 279},
        {257, 0, 0, poPortrait, 257, 100, 100}, {256, 123.4, 56.7, poPortrait, 256, 123.4, 56.7},
        {48, 90, 60, poLandscape, 256, 90, 60},
    };
    for (const auto& c : cases) {
        printer.SetViewParams(c.paper, c.width, c.height, c.orientation);
        EXPECT_EQ(printer.Paper(), c.resultPaper) << c.paper;
        EXPECT_EQ(printer.Orientation(), c.orientation) << c.paper;
        EXPECT_EQ(printer.PaperWidth(), c.resultWidth) << c.paper;
        EXPECT_EQ(printer.PaperHeight(), c.resultHeight) << c.paper;
        // The margins are the same in every case, landscape included.
        EXPECT_EQ(printer.LeftMargin(), 4) << c.paper;
        EXPECT_EQ(printer.TopMargin(), 6) << c.paper;
        EXPECT_EQ(printer.RightMargin(), 4) << c.paper;
        EXPECT_EQ(printer.BottomMargin(), 6) << c.paper;
    }
}

TEST_F(OfficeFixture, PrintParamsFillTheDeviceMode)
{
    TfrxPrinters list(system);
    TfrxPrinter& printer = Printer(list);
    // Custom paper is passed in tenths of a millimetre, so 100 x 50 mm gives width 1000 and length
    // 500, swapped for landscape; a listed paper leaves both at 0. Tray 7 stands for the default
    // and becomes 14. Two-sided choice 0 takes the printer's default 2, while 1, 2 and 3 become 2,
    // 3 and 1.
    const struct {
        int paper;
        TPrinterOrientation orientation;
        int bin, duplex;
        int modePaper, length, width, source, modeDuplex;
    } cases[] = {
        {256, poPortrait, 7, 0, 256, 500, 1000, 14, 2}, {256, poLandscape, 7, 0, 256, 1000, 500, 14, 2},
        {48, poPortrait, 1, 1, 256, 500, 1000, 1, 2},   {9, poPortrait, 258, 2, 9, 0, 0, 258, 3},
        {9, poLandscape, 7, 3, 9, 0, 0, 14, 1},
    };
    for (const auto& c : cases) {
        printer.SetPrintParams(c.paper, 100, 50, c.orientation, c.bin, c.duplex, 2);
        const TfrxDeviceMode& mode = printer.DeviceMode();
        EXPECT_EQ(mode.dmPaperSize, c.modePaper) << c.paper;
        EXPECT_EQ(mode.dmPaperLength, c.length) << c.paper;
        EXPECT_EQ(mode.dmPaperWidth, c.width) << c.paper;
        EXPECT_EQ(mode.dmDefaultSource, c.source) << c.paper;
        EXPECT_EQ(mode.dmDuplex, c.modeDuplex) << c.paper;
        EXPECT_EQ(mode.dmCopies, 2);
        EXPECT_EQ(printer.Paper(), c.modePaper);
    }
    printer.SetPrintParams(256, 100, 50, poLandscape, 7, 0, 1);
    // Only the device mode swaps the sides of a custom landscape paper; the printer's own width
    // and height stay as passed.
    EXPECT_EQ(printer.PaperWidth(), 100);
    EXPECT_EQ(printer.PaperHeight(), 50);

    // A template's paper of any size at all goes into the device mode
    // between nothing and the longest paper there is.
    const struct {
        double width, height;
        int modeWidth, modeLength;
    } papers[] = {
        {1e12, 1e12, 1'000'000, 1'000'000},
        {100, 100000.1, 1000, 1'000'000},
        {-210, std::nan(""), 0, 0},
    };
    for (const auto& p : papers) {
        // Sizes are limited after conversion to tenths: 100000.1 mm would be 1,000,001 and is cut
        // to 1,000,000. A negative size and a NaN both become 0.
        printer.SetPrintParams(256, p.width, p.height, poPortrait, 7, 0, 1);
        EXPECT_EQ(printer.DeviceMode().dmPaperWidth, p.modeWidth) << p.width;
        EXPECT_EQ(printer.DeviceMode().dmPaperLength, p.modeLength) << p.height;
    }

    // What the properties dialog confirmed wins over the report's default tray
    // and two-sided choice, until the document ends.
    printer.ApplyProperties(1, 3);
    // Tray 7 and two-sided choice 1 would give 14 and 2 by themselves, so finding 1 and 3 shows
    // that the confirmed properties were used.
    printer.SetPrintParams(9, 0, 0, poPortrait, 7, 1, 1);
    EXPECT_EQ(printer.DeviceMode().dmDefaultSource, 1);
    EXPECT_EQ(printer.DeviceMode().dmDuplex, 3);
    printer.BeginDoc();
    EXPECT_TRUE(printer.EndDoc());
    // -1 means that nothing has been chosen. Once EndDoc has cleared the choice, the device mode
    // shows the printer's default again.
    EXPECT_EQ(printer.Bin(), -1);
    EXPECT_EQ(printer.Duplex(), -1);
    EXPECT_EQ(printer.DeviceMode().dmDuplex, 2);
}

TEST_F(OfficeFixture, AChangeOfPaperOrTrayStartsTheNextJob)
{
    TfrxPrinters list(system);
    TfrxPrinter& printer = Printer(list);
    printer.SetTitle("Orders");
    printer.BeginDoc();
    // Pages 1 and 2 share everything and stay in one job. Page 3 changes paper and orientation,
    // page 4 only the tray, and each starts a job, which makes three.
    const struct {
        int paper;
        TPrinterOrientation orientation;
        int bin;
    } pages[] = {{9, poPortrait, 7}, {9, poPortrait, 7}, {11, poLandscape, 7}, {11, poLandscape, 1}};
    for (const auto& page : pages) {
        printer.SetPrintParams(page.paper, 0, 0, page.orientation, page.bin, 1, 1);
        printer.BeginPage();
        // The canvas has a device only between BeginPage and EndPage.
        EXPECT_TRUE(printer.Canvas()->HasDevice());
        printer.EndPage();
        EXPECT_FALSE(printer.Canvas()->HasDevice());
    }
    EXPECT_TRUE(printer.EndDoc());
    ASSERT_EQ(system.jobs.size(), 3);
    EXPECT_EQ(system.jobs[0].pages.size(), 2);
    EXPECT_EQ(system.jobs[0].pages[0].pageSize().id(), QPageSize::A4);
    EXPECT_EQ(system.jobs[1].pages.size(), 1);
    EXPECT_EQ(system.jobs[1].pages[0].orientation(), QPageLayout::Landscape);
    // Tray numbers go back to the spooler's slot names: 7 resolves to the default Cassette and 1
    // to Upper.
    EXPECT_EQ(system.jobs[1].settings.inputSlot, "Cassette");
    EXPECT_EQ(system.jobs[2].settings.inputSlot, "Upper");
    // Every job split off from the document carries the same title, sides and resolution, and each
    // one is finished, not just the last.
    for (const auto& job : system.jobs) {
        EXPECT_EQ(job.settings.title, "Orders");
        EXPECT_EQ(job.settings.twoSided, TwoSidedMode::LongEdge);
        EXPECT_EQ(job.dpi, 300);
        EXPECT_TRUE(job.finished);
    }
}

TEST_F(OfficeFixture, PrintingToAFileIsOneJobAndARefusalIsReported)
{
    TfrxPrinters list(system);
    TfrxPrinter& printer = Printer(list);
    printer.SetFileName("/tmp/out.prn");
    printer.BeginDoc();
    // Three different papers would make three jobs at the spooler. With a file name set they stay
    // in one job of three pages.
    for (int paper : {9, 11, 1}) {
        printer.SetPrintParams(paper, 0, 0, poPortrait, 7, 0, 1);
        printer.BeginPage();
        printer.EndPage();
    }
    EXPECT_TRUE(printer.EndDoc());
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_EQ(system.jobs[0].settings.fileName, "/tmp/out.prn");
    // No title was set, so the job gets the fallback one.
    EXPECT_EQ(system.jobs[0].settings.title, "Vozo Durudu Document");
    EXPECT_EQ(system.jobs[0].pages.size(), 3);

    system.refusal = "client-error-not-authorized";
    // An empty file name sends the output to the spooler again, which now refuses it. The refusal
    // shows up as the result of EndDoc, with its reason in LastError().
    printer.SetFileName(QString());
    printer.BeginDoc();
    printer.BeginPage();
    printer.EndPage();
    EXPECT_FALSE(printer.EndDoc());
    EXPECT_EQ(printer.LastError(), "client-error-not-authorized");

    printer.BeginRAWDoc();
    // The lengths are given explicitly because the second piece begins with a zero byte, where a
    // plain C string would end. The 2 and 7 bytes must arrive joined as 9, unchanged.
    printer.WriteRAWDoc(QByteArray("\x1b@", 2));
    printer.WriteRAWDoc(QByteArray("\0text\r\n", 7));
    EXPECT_FALSE(printer.EndRAWDoc());
    EXPECT_EQ(system.jobs.last().raw, QByteArray("\x1b@\0text\r\n", 9));
    // A refusal does not stick to the printer: the next raw document goes through.
    system.refusal.clear();
    printer.BeginRAWDoc();
    printer.WriteRAWDoc("x");
    EXPECT_TRUE(printer.EndRAWDoc());
}

TEST_F(OfficeFixture, AbortDropsTheJob)
{
    TfrxPrinters list(system);
    TfrxPrinter& printer = Printer(list);
    printer.BeginDoc();
    printer.BeginPage();
    // Called with a page still open. Abort alone has to release the canvas and end the document,
    // without EndPage or EndDoc.
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(printer.Canvas()->HasDevice());
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_TRUE(system.jobs[0].aborted);
    EXPECT_FALSE(system.jobs[0].finished);
}

TEST_F(OfficeFixture, ThePropertiesDialogSetsTheTrayAndAChangedTwoSidedMode)
{
    // Has to come before the first use of frxPrinters(), which otherwise would not list the fake's
    // Office.
    ScopedPrinterSystem scoped(system);
    ScriptedPrintPrompts prompts;
    TfrxPrinter& printer = Printer(frxPrinters());
    ASSERT_EQ(printer.Name(), QStringLiteral("Office"));
    const int upper = printer.BinNameToNumber("Upper tray");

    // Cancel changes nothing; the lists show the printer's trays and modes
    // with its defaults selected.
    QStringList trays, modes, selected;
    // Runs while PropertiesDlg() is still executing, so the lists captured by reference are filled
    // by the time that call returns.
    prompts.answer = [&](QDialog& dialog) {
        auto* bins = dialog.findChild<QComboBox*>("BinCB");
        auto* duplexes = dialog.findChild<QComboBox*>("DuplexCB");
        for (int i = 0; i < bins->count(); ++i)
            trays << bins->itemText(i);
        for (int i = 0; i < duplexes->count(); ++i)
            modes << duplexes->itemText(i);
        selected << bins->currentText() << duplexes->currentText();
        QTest::mouseClick(dialog.findChild<QPushButton*>("CancelB"), Qt::LeftButton);
    };
    printer.PropertiesDlg();
    EXPECT_EQ(trays, printer.BinNames());
    EXPECT_EQ(modes, (QStringList{frxResources().Get("dupSimpl"), frxResources().Get("dupVert"),
                                  frxResources().Get("dupHorz")}));
    EXPECT_EQ(selected, (QStringList{"Cassette", frxResources().Get("dupVert")}));
    EXPECT_EQ(printer.Bin(), -1);
    EXPECT_EQ(printer.Duplex(), -1);

    // OK with another tray and the two-sided mode left alone.
    const auto choose = [&](int trayIndex, int modeIndex) {
        // The rows are captured by value because the handler stays stored in prompts after this
        // lambda has returned.
        prompts.answer = [=](QDialog& dialog) {
            dialog.findChild<QComboBox*>("BinCB")->setCurrentIndex(trayIndex);
            dialog.findChild<QComboBox*>("DuplexCB")->setCurrentIndex(modeIndex);
            QTest::mouseClick(dialog.findChild<QPushButton*>("OkB"), Qt::LeftButton);
        };
        printer.PropertiesDlg();
    };
    // The dialog wants rows, so the tray number is turned into one. Mode row 1 is the printer's
    // default, long edge.
    choose(printer.BinIndex(upper), 1);
    EXPECT_EQ(printer.Bin(), upper);
    // A confirmed tray also becomes the printer's default tray.
    EXPECT_EQ(printer.DefBin(), upper);
    EXPECT_EQ(printer.Duplex(), -1) << "an unchanged two-sided mode is not a choice";
    // Row 2 differs from the default mode, so this time it counts as a choice and is kept as
    // number 3.
    choose(printer.BinIndex(upper), 2);
    EXPECT_EQ(printer.Duplex(), 3);
    // The report asks for defaults with 7 and 0, and the confirmed tray and mode take their place.
    printer.SetPrintParams(9, 0, 0, poPortrait, 7, 0, 1);
    EXPECT_EQ(printer.DeviceMode().dmDefaultSource, upper);
    EXPECT_EQ(printer.DeviceMode().dmDuplex, 3);
    EXPECT_EQ(prompts.shown, (QStringList(3, "PrinterPropertiesDialog")));
}

TEST(Printers, SheetCountAddsASheetForElevenMillimetresOrMore)
{
    // Every full c within a counts as a sheet, and a remainder adds one more from 11 mm on. With
    // 210, 220.9 leaves 10.9 and stays at one sheet, while 221 leaves 11 and needs two; 640 leaves
    // 10 after three sheets and 641 leaves 11, which makes four. A length shorter than one sheet,
    // such as 100, still takes one.
    const struct {
        double a, c;
        int sheets;
    } cases[] = {
        {297, 210, 2}, {215, 210, 1}, {220.9, 210, 1}, {221, 210, 2},
        {420, 210, 2}, {100, 210, 1}, {640, 210, 3},   {641, 210, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetCount(c.a, c.c), c.sheets) << c.a << " / " << c.c;
}

TEST(Printers, WithTheSpoolerUnreachableOnlyTheVirtualPrinterMeasuresPages)
{
    QTemporaryDir dir;
    // Names a socket that does not exist in a fresh directory, so CUPS cannot be reached whatever
    // the machine has installed. It must be set before frxPrinters() asks for the printers.
    qputenv("CUPS_SERVER", dir.filePath("no-such-socket").toUtf8());
    TfrxPrinters& list = frxPrinters();
    EXPECT_FALSE(list.HasPhysicalPrinters());
    ASSERT_EQ(list.Printers().size(), 1);
    EXPECT_EQ(list.Printers().first(), frxResources().Get("prVirtual"));
    // A5 is 148 x 210 mm and landscape swaps the sides, so pages can still be measured without a
    // spooler.
    list.Printer()->SetViewParams(11, 0, 0, poLandscape);
    EXPECT_EQ(list.Printer()->PaperWidth(), 210);
    EXPECT_EQ(list.Printer()->PaperHeight(), 148);
}

} // namespace
} // namespace vizadivive
