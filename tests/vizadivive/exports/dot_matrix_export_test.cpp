/*
 * Runs the dot-matrix export over small pages laid out in character cells and compares the bytes
 * it writes. A table of cases covers frames, placement, styles, printer commands and init strings
 * through a memory stream. Further tests load printer models from XML, and others let the export
 * send raw jobs to a fake printer system, directly, from prepared pages and from the preview's
 * button. Printer models, prompts and the printer system are shared by the whole process, so the
 * fixtures and guards that change them put them back when destroyed.
 */
#include "vizadivive/exports/dot_matrix_export.h"

#include "export_harness.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "printer_system_fake.h"
#include "test_support.h"
#include "vizadivive/engine/preview_form.h"
#include "vizadivive/engine/preview_pages.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/texts/resources.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace vizadivive {
namespace {

using testing::TestPages;

// A dot-matrix page of columns × rows character cells.
TfrxDMPPage* DmpPage(TestPages& p, int columns, int rows, quint16 style = 0)
{
    // The report is the page's parent, and the list in TestPages gets the page as well. With
    // margins at zero, cell 0 of the page is the first character of the output.
    auto* page = new TfrxDMPPage(p.report.get());
    page->SetLeftMargin(0);
    page->SetTopMargin(0);
    page->SetRightMargin(0);
    page->SetBottomMargin(0);
    // The grid has one column more than the page is cells wide: a page asked for with 8 columns is
    // 7 cells wide and prints "abcdefgh".
    page->SetWidth((columns - 1) * frxCharWidth);
    page->SetHeight((rows - 1) * frxCharHeight);
    page->SetFontStyle(style);
    auto* band = new TfrxMasterData(page);
    // The band starts at the page's origin and fills it, so a position on the band is also a
    // position on the page.
    band->SetBounds(0, 0, page->Width(), page->Height());
    p.pages.push_back(page);
    return page;
}

// A text object at a cell, columns wide and rows high, not wrapped.
TfrxDMPMemoView* Text(TfrxReportPage* page, int column, int row, int columns, int rows, const QString& text,
                      quint8 frame = 0, quint16 style = 0)
{
    // Cells are turned into report units here. Wrapping is off so that a text longer than its
    // object stays on one line, which the overrun cases depend on. The object is returned so that
    // a case can go on to set alignment or bounds.
    auto* memo = new TfrxDMPMemoView(TestPages::Band(page));
    memo->SetBoundsDirect(column * frxCharWidth, row * frxCharHeight, columns * frxCharWidth, rows * frxCharHeight);
    memo->SetWordWrap(false);
    memo->SetText(text);
    memo->Frame()->SetTyp(frame);
    memo->SetFontStyle(style);
    return memo;
}

constexpr quint8 kAllSides = ftLeft | ftRight | ftTop | ftBottom;

// Four framed texts in two rows and two columns sharing their edges.
void FourBoxes(TestPages& p)
{
    // Each text is 3 cells wide and the next starts 4 cells on, which leaves one cell for a shared
    // edge. Vertical edges fall in columns 0, 4 and 8 and horizontal ones in rows 0, 2 and 4, with
    // the texts in rows 1 and 3.
    TfrxDMPPage* page = DmpPage(p, 10, 6);
    Text(page, 1, 1, 3, 1, QStringLiteral("abc"), kAllSides);
    Text(page, 5, 1, 3, 1, QStringLiteral("def"), kAllSides);
    Text(page, 1, 3, 3, 1, QStringLiteral("ghi"), kAllSides);
    Text(page, 5, 3, 3, 1, QStringLiteral("jkl"), kAllSides);
}

// The build function gets both the pages and the filter, so a case can add objects and change
// options in one place.
struct DmpCase {
    const char* name;
    std::function<void(TestPages&, TfrxDotMatrixExport&)> build;
    QByteArray output;
};

// A case that leaves the filter alone gets no printer commands, frames of text characters and a
// form feed after each page. Blanks at the end of a line and rows below the last object are not
// written.
const DmpCase kCases[] = {
    {"a frame corner off the grid is skipped, the rest drawn",
     [](TestPages& p, TfrxDotMatrixExport&) { Text(DmpPage(p, 6, 3), 0, 0, 3, 1, QStringLiteral("abc"), kAllSides); },
     "abc|\r\n---+\r\n\x0c"},
    {"shared edges cross in text characters",
     [](TestPages& p, TfrxDotMatrixExport&) { FourBoxes(p); },
     "+---+---+\r\n|abc|def|\r\n+---+---+\r\n|ghi|jkl|\r\n+---+---+\r\n\x0c"},
    {"shared edges cross in code page 437 box drawing",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         // In the expected bytes the literal is split after \xb3 where "abc" and "def" follow,
         // because a hex escape takes in all hex digits after it; "ghi" and "jkl" begin with other
         // letters and need no split.
         FourBoxes(p);
         f.GraphicFrames = true;
     },
     "\xda\xc4\xc4\xc4\xc2\xc4\xc4\xc4\xbf\r\n\xb3" "abc\xb3" "def\xb3\r\n"
     "\xc3\xc4\xc4\xc4\xc5\xc4\xc4\xc4\xb4\r\n\xb3ghi\xb3jkl\xb3\r\n"
     "\xc0\xc4\xc4\xc4\xc1\xc4\xc4\xc4\xd9\r\n\x0c"},
    {"a custom frame set of 15 characters wins",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         // Each frame piece has a fixed place in the set: the fifth character draws verticals, the
         // tenth horizontals and the fifteenth the crossing. A, B, D and H have no use in this
         // grid. Graphic frames are switched on too, to show that the custom set goes first.
         FourBoxes(p);
         f.GraphicFrames = true;
         f.CustomFrameSet = "ABCDEFGHIJKLMNO";
     },
     "FJJJNJJJL\r\nEabcEdefE\r\nGJJJOJJJM\r\nEghiEjklE\r\nCJJJKJJJI\r\n\x0c"},
    {"a frame set of another length is not used",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         // Fourteen characters are one too few, so the text characters are used. The object starts
         // in cell 0,0, which puts its left and top edges outside the grid; the right edge in
         // column 3 and the bottom edge in row 1 remain.
         Text(DmpPage(p, 6, 3), 0, 0, 3, 1, QStringLiteral("abc"), kAllSides);
         f.CustomFrameSet = "ABCDEFGHIJKLMN";
     },
     "abc|\r\n---+\r\n\x0c"},
    {"every page ends with a form feed",
     [](TestPages& p, TfrxDotMatrixExport&) {
         Text(DmpPage(p, 6, 3), 0, 0, 2, 1, QStringLiteral("p1"));
         Text(DmpPage(p, 6, 3), 0, 0, 2, 1, QStringLiteral("p2"));
     },
     "p1\r\n\x0cp2\r\n\x0c"},
    {"no form feeds without page breaks",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         // The pages are the same as in the case before, and the second now follows the first line
         // end directly.
         Text(DmpPage(p, 6, 3), 0, 0, 2, 1, QStringLiteral("p1"));
         Text(DmpPage(p, 6, 3), 0, 0, 2, 1, QStringLiteral("p2"));
         f.PageBreaks = false;
     },
     "p1\r\np2\r\n"},
    {"five rows of objects give five lines on a long page",
     [](TestPages& p, TfrxDotMatrixExport&) { Text(DmpPage(p, 6, 60), 1, 4, 1, 1, QStringLiteral("x")); },
     "\r\n\r\n\r\n\r\n x\r\n\x0c"},
    {"style commands at line starts, switches and line ends",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         // The page's bold is switched on at the start of each line and off at its end, and the
         // blank in column 2 is printed in it. Before "cd" bold goes off and italic on; after it
         // italic goes off and bold comes back, just to be closed again at the line end.
         TfrxDMPPage* page = DmpPage(p, 8, 3, fsxBold);
         Text(page, 0, 0, 2, 1, QStringLiteral("ab"), 0, fsxBold);
         Text(page, 3, 0, 2, 1, QStringLiteral("cd"), 0, fsxItalic);
         Text(page, 0, 1, 6, 1, QStringLiteral("xy"), 0, fsxBold);
         f.EscModel = 1;
     },
     "\x1b\x40"
     "\x1b\x45" "ab \x1b\x46\x1b\x34" "cd\x1b\x35\x1b\x45\x1b\x46\r\n"
     "\x1b\x45xy\x1b\x46\r\n\x0c"},
    {"IBM sends no reset and Epson's commands",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         // The two styles are closed one by one, and both off commands are \x12, which is why that
         // byte appears twice.
         Text(DmpPage(p, 6, 3), 0, 0, 2, 1, QStringLiteral("ab"), 0, fsxCondensed | fsx12cpi);
         f.EscModel = 3;
     },
     "\x0f\x1b:ab\x12\x12\r\n\x0c"},
    {"HP's page orientation",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         // The reset comes first, then the orientation, here 0 for portrait; landscape would send
         // 1 in its place.
         Text(DmpPage(p, 6, 3), 0, 0, 2, 1, QStringLiteral("ab"));
         f.EscModel = 2;
     },
     "\x1b\x45\x1b&l0Oab\r\n\x0c"},
    {"model 0 sends only text, line ends and form feeds",
     [](TestPages& p, TfrxDotMatrixExport&) {
         // Styles are set on both the page and the text, so a command leaking from either would
         // show.
         Text(DmpPage(p, 6, 3, fsxBold | fsxWide), 0, 0, 2, 1, QStringLiteral("ab"), 0, fsxItalic);
     },
     "ab\r\n\x0c"},
    {"a model past the table is model 0",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         Text(DmpPage(p, 6, 3, fsxBold), 0, 0, 2, 1, QStringLiteral("ab"));
         f.EscModel = 99;
     },
     "ab\r\n\x0c"},
    {"a line runs past its object to the page edge",
     [](TestPages& p, TfrxDotMatrixExport&) { Text(DmpPage(p, 8, 2), 0, 0, 3, 1, QStringLiteral("abcdefghij")); },
     "abcdefgh\r\n\x0c"},
    {"cut at the object when asked",
     [](TestPages& p, TfrxDotMatrixExport&) {
         // The object is 3 cells wide, so the text stops after "abc" where the case before prints
         // on to the page edge.
         Text(DmpPage(p, 8, 2), 0, 0, 3, 1, QStringLiteral("abcdefghij"))->SetTruncOutboundText(true);
     },
     "abc\r\n\x0c"},
    {"right, centred and bottom placement",
     [](TestPages& p, TfrxDotMatrixExport&) {
         // Right: 6 cells less 2 characters puts "ab" in column 4. Centred: 7 less 2 leaves 5, and
         // half of that rounds down to column 2. Bottom: the object covers rows 1 to 3, so "z"
         // lands on row 3.
         TfrxDMPPage* page = DmpPage(p, 10, 4);
         Text(page, 0, 0, 6, 1, QStringLiteral("ab"))->SetHAlign(TfrxHAlign::haRight);
         Text(page, 0, 1, 7, 3, QStringLiteral("cd"))->SetHAlign(TfrxHAlign::haCenter);
         Text(page, 8, 1, 2, 3, QStringLiteral("z"))->SetVAlign(TfrxVAlign::vaBottom);
     },
     "    ab\r\n  cd\r\n\r\n        z\r\n\x0c"},
    {"a text lower than half a row prints on the row it starts in",
     [](TestPages& p, TfrxDotMatrixExport&) {
         TfrxDMPMemoView* memo = Text(DmpPage(p, 6, 3), 0, 1, 3, 1, QStringLiteral("ab"));
         // A third of a row would round to no rows at all, yet the text must still appear on row
         // 1.
         memo->SetBoundsDirect(0, frxCharHeight, 3 * frxCharWidth, frxCharHeight / 3);
     },
     "\r\nab\r\n\x0c"},
    {"text in the OEM code page 936",
     [](TestPages& p, TfrxDotMatrixExport&) { Text(DmpPage(p, 10, 2), 0, 0, 8, 1, QStringLiteral("中文\u00a0x")); },
     "\xd6\xd0\xce\xc4 x\r\n\x0c"},
    {"a command object's bytes in the text",
     [](TestPages& p, TfrxDotMatrixExport&) {
         TfrxDMPPage* page = DmpPage(p, 10, 2);
         Text(page, 0, 0, 2, 1, QStringLiteral("ab"));
         auto* command = new TfrxDMPCommand(TestPages::Band(page));
         // The command sits in column 2, straight after "ab". Its decimal codes 27 and 64 go out
         // as the bytes ESC and "@", even though the printer model has no commands of its own.
         command->SetLeft(2 * frxCharWidth);
         command->SetTop(0);
         command->SetCommand(QStringLiteral("#27#64"));
     },
     "ab\x1b@\r\n\x0c"},
    {"lines: vertical, and horizontal by alignment",
     [](TestPages& p, TfrxDotMatrixExport&) {
         TfrxDMPPage* page = DmpPage(p, 10, 6);
         // This line reaches from row 0 to row 2, and the expected output marks just the row
         // between its ends.
         auto* vertical = new TfrxDMPLineView(TestPages::Band(page));
         vertical->SetLeft(0);
         vertical->SetTop(0);
         vertical->SetWidth(0);
         vertical->SetHeight(2 * frxCharHeight);
         auto* horizontal = new TfrxDMPLineView(TestPages::Band(page));
         horizontal->SetLeft(2 * frxCharWidth);
         horizontal->SetTop(4 * frxCharHeight);
         horizontal->SetWidth(3 * frxCharWidth);
         horizontal->SetHeight(0);
         // The alignment makes this line horizontal. It is 3 cells wide and prints four dashes, in
         // columns 2 to 5, as both end cells count.
         horizontal->SetAlign(TfrxAlign::baWidth);
     },
     "\r\n|\r\n\r\n\r\n  ----\r\n\x0c"},
    {"the filter's and the report's init strings follow the reset",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         // The order is fixed: the model's reset, the filter's string, the report's string, then
         // the first text.
         Text(DmpPage(p, 6, 2), 0, 0, 1, 1, QStringLiteral("a"));
         f.EscModel = 1;
         f.InitString = "\x1b\x33\x18";
         p.report->ReportOptions()->SetInitString(QStringLiteral("\x1bM"));
     },
     "\x1b\x40\x1b\x33\x18\x1bMa\r\n\x0c"},
    {"every text passes the translation",
     [](TestPages& p, TfrxDotMatrixExport& f) {
         Text(DmpPage(p, 6, 2), 0, 0, 2, 1, QStringLiteral("ab"));
         // The handler changes the text in place, and it gets bytes, not a QString.
         f.OnTranslate = [](platform::TObject*, QByteArray& text) { text = text.toUpper(); };
     },
     "AB\r\n\x0c"},
};

// Pages and filter are new for each call, so no case inherits another's options. A failed export
// prints the report's errors.
QByteArray Export(const std::function<void(TestPages&, TfrxDotMatrixExport&)>& build)
{
    TestPages pages;
    TfrxDotMatrixExport filter(nullptr);
    filter.ShowDialog = false;
    build(pages, filter);
    platform::TMemoryStream out;
    filter.Stream = &out;
    EXPECT_TRUE(testing::RunExport(filter, pages)) << pages.report->Errors().join(QLatin1Char('\n')).toStdString();
    return out.Bytes();
}

TEST(DotMatrixExport, WritesTheBytesOfEachCase)
{
    for (const DmpCase& c : kCases)
        EXPECT_EQ(Export(c.build), c.output) << c.name;
}

TEST(DotMatrixExport, APageTooLargeForTheGridIsRefused)
{
    TestPages pages;
    TfrxDMPPage* page = DmpPage(pages, 10, 10);
    // The page grows after its band was made, so the size of the page alone causes the refusal.
    // The export must return false and leave exactly one error.
    page->SetWidth(1e7);
    page->SetHeight(1e7);
    TfrxDotMatrixExport filter(nullptr);
    filter.ShowDialog = false;
    platform::TMemoryStream out;
    filter.Stream = &out;
    EXPECT_FALSE(testing::RunExport(filter, pages));
    EXPECT_EQ(pages.report->Errors().size(), 1);
}

// --- the printer models -----------------------------------------------------------------

// Messages of the model's prompts, kept for the test.
struct Messages : TfrxModelPrompts {
    // The object registers its own address, so it has to stay where it was built until its
    // destructor clears the registration.
    Messages() { frxSetModelPrompts(this); }
    ~Messages() override { frxSetModelPrompts(nullptr); }
    void ErrorMessage(const QString& text) override { errors << text; }
    QStringList errors;
};

class DotMatrixPrinters : public ::testing::Test {
protected:
    DotMatrixPrinters() { frxExportsStartup(); }
    // The model table outlives the test, and other tests pick models by number, so the built-in
    // ones are loaded again.
    ~DotMatrixPrinters() override { frxDMPrinters().ReadDefaultPrinters(); }

    // The command is returned as a copy, which stays valid when a later read replaces the table.
    // The model number must be below Count.
    static QByteArray Command(int model, TfrxDMPCommandIndex index)
    {
        return frxDMPrinters().Items(model)->Commands[std::size_t(index)];
    }
    // A failed assertion here ends this helper and not the calling test. The file name is fixed
    // because the reader is given folders and looks for this name in them.
    void WriteTable(const QString& folder, const QByteArray& xml)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::WriteFileBytes(folder + QStringLiteral("/printers.xml"), xml));
    }

    QTemporaryDir dir;
    Messages messages;
};

TEST_F(DotMatrixPrinters, TheBuiltInModels)
{
    // The defaults are read again so that the result does not depend on what an earlier test
    // loaded.
    frxDMPrinters().ReadDefaultPrinters();
    ASSERT_EQ(frxDMPrinters().Count(), 4);
    struct Entry {
        int model;
        TfrxDMPCommandIndex command;
        QByteArray bytes;
    };
    // The subscript command ends in a zero byte, so its length is given; built from the plain
    // literal it would stop after two bytes.
    const Entry entries[] = {
        {0, dmpFormFeed, "\x0c"},           {0, dmpReset, ""},
        {1, dmpReset, "\x1b@"},             {1, dmpFormFeed, "\x0c"},
        {1, dmpSuperscriptOn, "\x1bS\x01"}, {1, dmpSubscriptOn, QByteArray("\x1bS\x00", 3)},
        {2, dmpLandscape, "\x1b&l1O"},      {2, dmpSuperscriptOn, "\x1b&a-.5R"},
        {2, dmpCpi15On, ""},                {2, dmpFormFeed, "\x0c"},
        {3, dmpReset, ""},                  {3, dmpBoldOn, "\x1b\x45"},
        {3, dmpCpi12On, "\x1b:"},           {3, dmpCpi15Off, "\x12"},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(Command(e.model, e.command), e.bytes) << e.model << " " << frxDMPCommandNames[e.command];
    EXPECT_EQ(frxDMPrinters().Items(3)->Name, QStringLiteral("IBM Generic"));
}

TEST_F(DotMatrixPrinters, AFileBesideTheProgramThenOneInTheSettingsFolder)
{
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString settings = dir.filePath(QStringLiteral("settings"));
    // Values come in two notations, hex pairs and "#" with decimal codes: "1B40" and "#27#64"
    // would mean the same bytes. The id attribute is no command and must be passed over. The
    // second model starts as a copy of model 0 and then sets its own values.
    WriteTable(program, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<printers><p Name=\"Base\" Reset=\"1B40\" BoldOn=\"#27#69\" id=\"x\"/>"
                        "<p Name=\"Child\" Inherit=\"0\" BoldOn=\"1b4\" FormFeed=\"0c\"/></printers>");
    // The second folder does not exist, which counts as having no file and raises no message.
    frxDMPrinters().ReadExtPrinters({program, dir.filePath(QStringLiteral("nowhere"))});
    ASSERT_EQ(frxDMPrinters().Count(), 2) << "the file replaces the built-in models";
    EXPECT_EQ(frxDMPrinters().Items(1)->Name, QStringLiteral("Child"));
    EXPECT_EQ(Command(0, dmpBoldOn), "\x1b\x45") << "\"#\" decimal codes";
    EXPECT_EQ(Command(1, dmpReset), "\x1b@") << "inherited";
    // "1b4" is one full pair and a lone digit, so the result is the single byte 1b, and it
    // replaces the inherited bold command.
    EXPECT_EQ(Command(1, dmpBoldOn), "\x1b") << "an odd last digit is dropped";
    EXPECT_EQ(Command(1, dmpFormFeed), "\x0c");
    EXPECT_TRUE(messages.errors.isEmpty());

    // The name mixes characters with escaped UTF-8 bytes and an entity, and must come back as one
    // readable string.
    WriteTable(settings, "<?xml version=\"1.0\" encoding=\"utf-8\"?><printers><p Name=\"我的 \xe9\x92\x88\xe5\xbc\x8f &amp; Co\"/></printers>");
    frxDMPrinters().ReadExtPrinters({program, settings});
    // Both folders hold a file now. The later one replaces the earlier one's two models, where
    // adding to them would give three.
    ASSERT_EQ(frxDMPrinters().Count(), 1);
    EXPECT_EQ(frxDMPrinters().Items(0)->Name, QStringLiteral("我的 针式 & Co"));
}

TEST_F(DotMatrixPrinters, AFileInErrorSaysSoAndKeepsWhatWasRead)
{
    // The models field lists the names that must be left in the table after the failed read.
    struct Broken {
        const char* name;
        QByteArray xml;
        QStringList models;
    };
    // The model with the error is dropped and reading stops there, so "Three" is never added.
    // Inherit "1" fails on the first model because just the models before it can be named. A file
    // that is not accepted as XML leaves the built-in models alone, while one that fails later has
    // already replaced them.
    const Broken cases[] = {
        {"\"##\" is no code", "<?xml version=\"1.0\"?><t><p Name=\"One\"/><p Name=\"Two\" BoldOn=\"##\"/><p Name=\"Three\"/></t>", {"One"}},
        {"a hexadecimal pair that is not one", "<?xml version=\"1.0\"?><t><p Name=\"One\" Reset=\"1G\"/></t>", {}},
        {"an inherited model that is not before it", "<?xml version=\"1.0\"?><t><p Name=\"One\" Inherit=\"1\"/></t>", {}},
        {"not XML", "<?xml version=\"1.0\"?><t><p", {"None", "Epson Generic", "HP Generic", "IBM Generic"}},
        {"no XML declaration", "<t><p Name=\"One\"/></t>", {"None", "Epson Generic", "HP Generic", "IBM Generic"}},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the built-in models, as the leftovers of the one before would hide
        // whether the table was touched.
        frxDMPrinters().ReadDefaultPrinters();
        messages.errors.clear();
        WriteTable(dir.path(), c.xml);
        frxDMPrinters().ReadExtPrinters({dir.path()});
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("Error in file printers.xml")});
        QStringList names;
        for (int i = 0; i < frxDMPrinters().Count(); ++i)
            names << frxDMPrinters().Items(i)->Name;
        EXPECT_EQ(names, c.models);
    }
}

// --- printing as raw jobs ------------------------------------------------------------------

class ScopedPrinters {
public:
    // The global pointer refers to the given system, which must therefore outlive this guard.
    explicit ScopedPrinters(platform::PrinterSystem& system) { frxSetPrinterSystem(&system); }
    ~ScopedPrinters() { frxSetPrinterSystem(nullptr); }
};

class DotMatrixPrinting : public ::testing::Test {
protected:
    DotMatrixPrinting()
    {
        // One destination, three copies, two pages and no output stream: unless a test changes
        // this, the export prints. The init string makes it visible in the jobs which filter sent
        // them.
        system.destinations = {QStringLiteral("Dot")};
        system.defaultDestination = QStringLiteral("Dot");
        pages.report->ReportOptions()->SetName(QStringLiteral("Invoice"));
        pages.report->PrintOptions()->Copies = 3;
        Text(DmpPage(pages, 6, 2), 0, 0, 2, 1, QStringLiteral("p1"));
        Text(DmpPage(pages, 6, 2), 0, 0, 2, 1, QStringLiteral("p2"));
        filter.ShowDialog = false;
        filter.EscModel = 1;
        filter.InitString = "\x1bx";
    }

    testsupport::FakePrinterSystem system;
    // Declared after the system so that it is destroyed first and the global pointer never refers
    // to a dead object.
    ScopedPrinters scoped{system};
    TestPages pages;
    TfrxDotMatrixExport filter{nullptr};
};

TEST_F(DotMatrixPrinting, EachCopyIsOneRawJobWithItsResetAndInitOnce)
{
    ASSERT_TRUE(testing::RunExport(filter, pages)) << pages.report->Errors().join('\n').toStdString();
    ASSERT_EQ(system.jobs.size(), 3);
    for (const testsupport::RecordedJob& job : system.jobs) {
        EXPECT_EQ(job.destination, QStringLiteral("Dot"));
        EXPECT_EQ(job.settings.title, QStringLiteral("Invoice"));
        // The reset and the init string come once at the start of the job and are not repeated
        // before the second page.
        EXPECT_EQ(job.raw, "\x1b@\x1bxp1\r\n\x0cp2\r\n\x0c");
        EXPECT_TRUE(job.pages.isEmpty()) << "nothing is drawn";
    }
    // Without a file name from the user the output goes through a file in the private export
    // folder, and nothing may stay behind.
    EXPECT_FALSE(QFile::exists(filter.FileName)) << "the output is removed once sent";
    EXPECT_TRUE(filter.FileName.startsWith(frxPrivateExportFolder()));
}

// Answers the export's question and its save dialog as a user would, and
// keeps the questions asked.
class AnsweringPrompts : public platform::TPromptService {
public:
    int MessageDlg(const QString& msg, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        asked << msg;
        return answer;
    }
    bool ExecuteFileDialog(platform::TOpenDialog& dialog) override
    {
        // An empty name stands for a user who cancels the dialog.
        if (file.isEmpty())
            return false;
        dialog.Accept({file}, 1);
        return true;
    }

    // The default is to decline.
    int answer = platform::mrNo;
    QString file;
    QStringList asked;
};

// Without a printer the user is offered a file: declined, the export says
// there is no printer; accepted, the file holds what would have been
// printed; a silent report is not asked.
TEST_F(DotMatrixPrinting, WithoutAPrinterTheUserMayPrintToAFile)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("kept.prn"));
    // The asked field tells whether the question must appear, error whether the missing printer is
    // reported, and kept what the chosen file holds, empty when no file was written.
    const struct {
        const char* what;
        int answer;
        bool silent;
        QString file;
        bool asked;
        bool error;
        QByteArray kept;
    } rows[] = {
        {"declined", platform::mrNo, false, {}, true, true, {}},
        {"accepted", platform::mrYes, false, chosen, true, false, "\x1b@\x1bxp1\r\n\x0cp2\r\n\x0c"},
        {"no file chosen", platform::mrYes, false, {}, true, false, {}},
        {"silent", platform::mrYes, true, chosen, false, true, {}},
    };
    system.destinations.clear();
    frxSetPrinterSystem(&system);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share the file, the report and the filter, so the traces of the row before are
        // cleared first.
        QFile::remove(chosen);
        pages.report->Errors().clear();
        pages.report->EngineOptions()->SetSilentMode(row.silent);
        filter.SaveToFile = false;
        auto prompts = std::make_unique<AnsweringPrompts>();
        // Ownership moves to the prompt service below, so this plain pointer is kept to read the
        // questions afterwards. It is valid only while the service is installed.
        AnsweringPrompts* answering = prompts.get();
        answering->answer = row.answer;
        answering->file = row.file;
        auto previous = platform::SetPromptService(std::move(prompts));
        // The return value is left aside; each row is judged by its question, its errors and its
        // file.
        testing::RunExport(filter, pages);
        EXPECT_EQ(answering->asked.size(), row.asked ? 1 : 0);
        // The earlier service goes back in before anything else is checked, and the pointer above
        // is not used from here on.
        platform::SetPromptService(std::move(previous));
        EXPECT_EQ(pages.report->Errors(),
                  row.error ? QStringList{frxResources().Get(QStringLiteral("clNoPrinters"))} : QStringList{});
        EXPECT_TRUE(system.jobs.isEmpty());
        EXPECT_EQ(testsupport::ReadFileBytes(chosen), row.kept);
    }
}

TEST_F(DotMatrixPrinting, ARefusedJobIsReported)
{
    system.refusal = QStringLiteral("queue stopped");
    EXPECT_FALSE(testing::RunExport(filter, pages));
    EXPECT_EQ(pages.report->Errors(), QStringList{QStringLiteral("queue stopped")});
    // The fake records the refused job as well, so one job means that copies two and three were
    // not tried.
    EXPECT_EQ(system.jobs.size(), 1) << "no further copy after a refusal";
    EXPECT_FALSE(QFile::exists(filter.FileName));
}

TEST_F(DotMatrixPrinting, PrintingToAFileKeepsTheFileAndSendsNothing)
{
    QTemporaryDir dir;
    filter.SaveToFile = true;
    filter.FileName = dir.filePath(QStringLiteral("out.prn"));
    ASSERT_TRUE(testing::RunExport(filter, pages));
    EXPECT_TRUE(system.jobs.isEmpty());
    // The report asks for three copies, but the file holds the two pages once.
    EXPECT_EQ(testsupport::ReadFileBytes(filter.FileName), "\x1b@\x1bxp1\r\n\x0cp2\r\n\x0c");
}

// A dot-matrix report printed from its prepared pages goes through the
// export, with the print options' dialog choice and pages, and the report
// hears of the print once before and once after.
class DotMatrixReportPrint : public testing::EngineSuite<DotMatrixPrinting> {
protected:
    // The classes stay registered for as long as the fixture lives.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
};

TEST_F(DotMatrixReportPrint, GoesThroughTheExportNeverTheCanvas)
{
    TfrxReport& report = *pages.report;
    report.SetDotMatrixReport(true);
    report.SetShowProgress(false);
    report.PrintOptions()->ShowDialog = false;
    // Page 2 of two and two copies: both differ from what the fixture set up, so the result shows
    // that the print options are followed.
    report.PrintOptions()->PageNumbers = QStringLiteral("2");
    report.PrintOptions()->Copies = 2;
    auto* store = dynamic_cast<TfrxPreviewPages*>(report.PreviewPages());
    ASSERT_NE(store, nullptr);
    // The prepared pages are filled by hand in the order a report run would use: clear,
    // initialize, begin a pass, add each page followed by its bands, finish.
    store->Clear();
    store->Initialize();
    store->BeginPass();
    for (TfrxReportPage* page : pages.pages) {
        store->AddPage(page);
        // The loop runs over a copy of the page's object list, so it does not depend on the list
        // staying unchanged while bands are added.
        for (TfrxComponent* band : std::vector<TfrxComponent*>(page->Objects()))
            store->AddObject(band);
    }
    store->Finish();
    QStringList heard;
    report.OnPrintReport = [&heard](TfrxReport*) { heard << QStringLiteral("print"); };
    report.OnAfterPrintReport = [&heard](TfrxReport*) { heard << QStringLiteral("after"); };
    // This is the opposite of the print options' choice, so that the last check can see it being
    // overwritten.
    filter.ShowDialog = true;

    EXPECT_TRUE(store->Print()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(heard, QStringList({QStringLiteral("print"), QStringLiteral("after")}));
    ASSERT_EQ(system.jobs.size(), 2);
    for (const testsupport::RecordedJob& job : system.jobs) {
        // The init string is the fixture filter's, which shows that this filter did the export,
        // and page 1 is absent.
        EXPECT_EQ(job.raw, "\x1b@\x1bxp2\r\n\x0c");
        EXPECT_TRUE(job.pages.isEmpty());
    }
    EXPECT_FALSE(filter.ShowDialog) << "the print options' choice";
}

// A built dot-matrix report printed with the preview's print button: raw
// jobs through the export, one per copy, each with every row, and nothing
// drawn.
TEST_F(DotMatrixReportPrint, ThePreviewsPrintButtonSendsRawJobs)
{
    // This report is built from a template and run, unlike the fixture's pages, which are placed
    // ready-made.
    TfrxReport report(nullptr);
    report.SetDotMatrixReport(true);
    report.SetShowProgress(false);
    report.EngineOptions()->SetSilentMode(true);
    report.PrintOptions()->ShowDialog = false;
    report.PrintOptions()->Copies = 2;
    // A modal preview would hold the test inside ShowPreparedReport; this way the call returns
    // with the form open.
    report.PreviewOptions()->Modal = false;
    report.PreviewOptions()->Maximized = false;
    auto* page = new TfrxDMPPage(&report);
    page->SetName(QStringLiteral("Page1"));
    // The defaults bring margins, unlike the helper's pages, which explains the blank before each
    // row in the output.
    page->SetDefaults();
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("Data"));
    band->SetBounds(0, 0, 20 * frxCharWidth, frxCharHeight);
    // The band prints three times without a data source, and the line number in the text counts 1,
    // 2, 3.
    band->SetRowCount(3);
    auto* memo = new TfrxDMPMemoView(band);
    memo->SetName(QStringLiteral("Row"));
    memo->SetBounds(0, 0, 10 * frxCharWidth, frxCharHeight);
    memo->SetText(QStringLiteral("row [Line#]"));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    report.ShowPreparedReport();
    // The test takes ownership of the form. It is declared after the report, so it is destroyed
    // before it.
    std::unique_ptr<TfrxPreviewForm> form(dynamic_cast<TfrxPreviewForm*>(report.PreviewForm()));
    ASSERT_NE(form, nullptr);
    // Its export menu offers the dot-matrix export.
    QStringList offered;
    for (const QAction* action : form->ExportPopup->actions())
        offered << action->text();
    EXPECT_TRUE(offered.contains(QStringLiteral("文本 (点阵打印机)..."))) << offered.join(u'|').toStdString();

    // The click is delivered at once, so the jobs can be checked on the next lines.
    QTest::mouseClick(form->PrintB, Qt::LeftButton);
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    ASSERT_EQ(system.jobs.size(), 2);
    for (const testsupport::RecordedJob& job : system.jobs) {
        EXPECT_TRUE(job.raw.startsWith("\x1b@\x1bx")) << job.raw.toStdString();
        // The line end in front of the first row belongs to the blank top margin line, and all
        // three rows must follow one another without a gap.
        EXPECT_TRUE(job.raw.contains("\r\n row 1\r\n row 2\r\n row 3\r\n")) << "after the one-cell margins";
        EXPECT_TRUE(job.raw.endsWith("\x0c"));
        EXPECT_TRUE(job.pages.isEmpty()) << "nothing is drawn";
    }
}

} // namespace
} // namespace vizadivive
