// The rich-edit control: its streams and files, formatting values, search,
// find and replace dialogs, and printing a page at a time.
#include "platform/runtime/code_pages.h"
#include "platform/runtime/streams.h"
#include "printer_system_fake.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/objects/rich_edit.h"
#include "vizadivive/objects/rich_rtf.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextFrame>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

TEST(RichEditStreams, TextThatIsNoRtfIsReadAgainAsText)
{
    TRxRichEdit edit(nullptr);
    // These bytes do not begin as RTF, so the control falls back to plain text in the ANSI code
    // page, the one UnicodeToAnsi wrote them with.
    platform::TMemoryStream ansi(platform::UnicodeToAnsi(QStringLiteral("第一行\r\nsecond")));
    edit.Lines()->LoadFromStream(ansi);
    EXPECT_EQ(edit.Text(), QStringLiteral("第一行\r\nsecond"));
    // UTF-16 with bare line feeds, read as Unicode text.
    const QString text = QStringLiteral("a\nb\rc");
    // The stream gets the raw UTF-16 units in the machine's byte order, two bytes each: five units
    // make ten bytes, with no byte order mark in front.
    platform::TMemoryStream unicode(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    edit.SetStreamFormat(TRichStreamFormat::sfPlainText);
    edit.SetStreamMode(smUnicode);
    edit.Lines()->LoadFromStream(unicode);
    // A lone line feed and a lone carriage return both end a line, and both come back as the pair.
    EXPECT_EQ(edit.Text(), QStringLiteral("a\r\nb\r\nc"));
}

TEST(RichEditStreams, FilesFollowTheirExtension)
{
    QTemporaryDir dir;
    TRxRichEdit edit(nullptr);
    // SetText takes its argument literally, so even a text that looks like RTF stays visible
    // characters. That lets the txt file show whether it was written or read as RTF.
    edit.SetText(QStringLiteral("{\\rtf1 not read as RTF}"));
    // A txt file is text, whatever the stream format says.
    edit.SetStreamFormat(TRichStreamFormat::sfRichText);
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    edit.Lines()->SaveToFile(txt);
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\\rtf1 not read as RTF}"));
    TRxRichEdit back(nullptr);
    back.Lines()->LoadFromFile(txt);
    EXPECT_EQ(back.Text(), QStringLiteral("{\\rtf1 not read as RTF}"));
    // An rtf file is RTF, whatever the stream format says.
    const QString rtf = dir.filePath(QStringLiteral("a.rtf"));
    edit.SetStreamFormat(TRichStreamFormat::sfPlainText);
    edit.Lines()->SaveToFile(rtf);
    QFile rtfFile(rtf);
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtfFile.readAll().startsWith("{\\rtf1\\ansi"));
    // The extension decides for that one save only; the property keeps the value the caller gave
    // it.
    EXPECT_EQ(edit.StreamFormat(), TRichStreamFormat::sfPlainText);
}

TEST(RichEditStreams, MaxLengthZeroAllowsTheControlsLimit)
{
    TRxRichEdit edit(nullptr);
    EXPECT_EQ(edit.EffectiveMaxLength(), 16777215);
    edit.SetMaxLength(5);
    // Six characters against a limit of five fail on both routes, but with different exceptions:
    // EReadError from SetText, EOutOfMemory from loading a stream.
    EXPECT_THROW(edit.SetText(QStringLiteral("123456")), platform::EReadError);
    platform::TMemoryStream stream(QByteArray("123456"));
    EXPECT_THROW(edit.Lines()->LoadFromStream(stream), platform::EOutOfMemory);
}

TEST(RichEditLines, ALineBeginningAsRtfInsertsItsFormattedContent)
{
    TRxRichEdit edit(nullptr);
    edit.SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    ASSERT_EQ(edit.Lines()->Count(), 3);
    // Unlike SetText, replacing a line parses a string that begins as RTF and puts its formatted
    // content in the line's place.
    edit.Lines()->SetStrings(1, QStringLiteral("{\\rtf1 {\\b bold}}"));
    EXPECT_EQ(edit.Text(), QStringLiteral("one\r\nbold\r\nthree"));
    // Counting a paragraph break as one position, as QTextDocument does, "one" takes 0 to 2 and
    // "bold" 4 to 7, so 5 lies inside the bold word.
    EXPECT_GE(edit.FormatAt(5).fontWeight(), QFont::DemiBold);
    edit.Lines()->Insert(0, QStringLiteral("zero"));
    // The insertion has moved every line down by one, so index 2 is now "bold" and not "three".
    edit.Lines()->Delete(2);
    EXPECT_EQ(edit.Text(), QStringLiteral("zero\r\none\r\nthree"));
    EXPECT_EQ(edit.Lines()->Strings(2), QStringLiteral("three"));
}

TEST(RichEditAttributes, SizesNamesAndStyles)
{
    TRxRichEdit edit(nullptr);
    edit.SetText(QStringLiteral("text"));
    edit.SetSelection(0, 4);
    // The reference is taken once and follows the control's selection, also after LoadRtf has
    // replaced the whole text below.
    TRxTextAttributes& attributes = *edit.SelAttributes();
    attributes.SetSize(11);
    EXPECT_DOUBLE_EQ(edit.FormatAt(1).fontPointSize(), 11);
    // RTF counts font sizes in half points, so 11 points are written as 22.
    EXPECT_TRUE(edit.RtfText().contains("\\fs22"));
    edit.LoadRtf("{\\rtf1\\fs25 x\\par}", false);
    edit.SetSelection(0, 1);
    // The 25 half points are 12.5 points, and Size gives the whole number 12.
    EXPECT_EQ(attributes.Size(), 12);
    attributes.SetName(QString(40, u'N'));
    // A font name is cut to 31 characters; 40 go in here.
    EXPECT_EQ(attributes.Name(), QString(31, u'N'));
    attributes.SetStyle(platform::fsItalic | platform::fsUnderline);
    EXPECT_EQ(attributes.Style(), platform::fsItalic | platform::fsUnderline);
    attributes.SetColor(platform::clRed);
    EXPECT_EQ(attributes.Color(), platform::clRed);
    // A system colour must replace the red and read back as the same constant, not as the colour
    // it stands for on screen.
    attributes.SetColor(platform::clWindowText);
    EXPECT_EQ(attributes.Color(), platform::clWindowText);
}

TEST(RichEditAttributes, NumberingIndentsAndTabs)
{
    TRxRichEdit edit(nullptr);
    edit.SetText(QStringLiteral("item"));
    TRxParaAttributes& paragraph = *edit.Paragraph();
    // Both indents are set before the bullet, so the checks show what numbering does to values
    // already there.
    paragraph.SetFirstIndent(20);
    paragraph.SetLeftIndent(5);
    paragraph.SetNumbering(TRxNumbering::nsBullet);
    EXPECT_EQ(paragraph.Numbering(), TRxNumbering::nsBullet);
    // Turning the bullet on moves the left indent from 5 to 10 and leaves the first indent alone.
    EXPECT_EQ(paragraph.LeftIndent(), 10);
    EXPECT_EQ(paragraph.FirstIndent(), 20);
    paragraph.SetNumbering(TRxNumbering::nsNone);
    // Turning it off sets the left indent to 0; the 5 from before the bullet is not restored.
    EXPECT_EQ(paragraph.LeftIndent(), 0);
    EXPECT_EQ(paragraph.FirstIndent(), 20);
    paragraph.SetTab(3, 72);
    // Setting tab 3 on a paragraph without tabs makes the count cover indexes 0 to 3.
    EXPECT_EQ(paragraph.TabCount(), 4);
    EXPECT_EQ(paragraph.Tab(3), 72);
    paragraph.SetAlignment(TParaAlignment::paRightJustify);
    EXPECT_EQ(paragraph.Alignment(), TParaAlignment::paRightJustify);
}

// Each character attribute written on a word, read back there and not
// beside it, kept through the control's RTF, and drawn (hidden text takes no
// room and shows nothing).
struct TAttributeCase {
    const char* Name;
    // The flag lets the same case switch the attribute on and later off again.
    std::function<void(TRxTextAttributes&, bool)> Write;
    std::function<bool(const TRxTextAttributes&)> Read;
    const char* Word; // what the RTF says for the word
};

// A row added here runs through the whole test below. Its word must be one that the RTF contains
// because of the attribute, not one that any document would have.
const TAttributeCase kAttributes[] = {
    {"Link", [](TRxTextAttributes& a, bool on) { a.SetLink(on); }, [](const TRxTextAttributes& a) { return a.Link(); },
     "HYPERLINK"},
    {"Hidden", [](TRxTextAttributes& a, bool on) { a.SetHidden(on); },
     [](const TRxTextAttributes& a) { return a.Hidden(); }, "\\v"},
    {"Disabled", [](TRxTextAttributes& a, bool on) { a.SetDisabled(on); },
     [](const TRxTextAttributes& a) { return a.Disabled(); }, "\\disabled"},
    {"Protected", [](TRxTextAttributes& a, bool on) { a.SetProtected(on); },
     [](const TRxTextAttributes& a) { return a.Protected(); }, "\\protect"},
};

TEST(RichEditAttributes, EachAttributeIsWrittenReadAndSaved)
{
    for (const TAttributeCase& c : kAttributes) {
        SCOPED_TRACE(c.Name);
        TRxRichEdit edit(nullptr);
        edit.SetText(QStringLiteral("one two three"));
        // Positions 4 to 7 cover "two" in "one two three".
        edit.SetSelection(4, 7);
        c.Write(*edit.SelAttributes(), true);
        EXPECT_TRUE(c.Read(*edit.SelAttributes()));
        EXPECT_EQ(edit.SelAttributes()->Size(), 9) << "the size is the word's own";
        const QByteArray rtf = edit.RtfText();
        EXPECT_TRUE(rtf.contains(c.Word)) << rtf.toStdString();
        TRxRichEdit back(nullptr);
        back.LoadRtf(rtf, false);
        EXPECT_EQ(back.Text(), QStringLiteral("one two three"));
        // One character within the word (5 to 6, the "w") must carry the attribute, and one of the
        // next word (9 to 10, the "h" of "three") must not.
        back.SetSelection(5, 6);
        EXPECT_TRUE(c.Read(*back.SelAttributes()));
        back.SetSelection(9, 10);
        EXPECT_FALSE(c.Read(*back.SelAttributes()));
        // Saving what was loaded gives the same bytes, so the round trip neither loses nor adds
        // formatting.
        EXPECT_EQ(back.RtfText(), rtf);
        back.SetSelection(4, 7);
        // The selection is exactly the marked word, so its formatting is uniform and at least one
        // attribute has to be reported as consistent.
        EXPECT_FALSE(back.SelAttributes()->ConsistentAttributes() == 0);
        c.Write(*back.SelAttributes(), false);
        EXPECT_FALSE(c.Read(*back.SelAttributes()));
    }
    // Hidden text takes no room: the line is as wide as the text without it.
    TRxRichEdit shown(nullptr);
    shown.SetText(QStringLiteral("one three"));
    TRxRichEdit hiding(nullptr);
    hiding.SetText(QStringLiteral("one two three"));
    // The selection takes the blank after "two" as well, so what stays visible is exactly "one
    // three".
    hiding.SetSelection(4, 8);
    hiding.SelAttributes()->SetHidden(true);
    const auto width = [](TRxRichEdit& edit) {
        edit.Document()->setTextWidth(100000);
        // Asking for the size makes Qt finish the layout; the block's lines are read only after
        // that.
        edit.Document()->documentLayout()->documentSize();
        return edit.Document()->begin().layout()->lineAt(0).naturalTextWidth();
    };
    EXPECT_NEAR(width(hiding), width(shown), 20);
}

TEST(RichEditAttributes, HeadingAndTableStylesOfParagraphs)
{
    TRxRichEdit edit(nullptr);
    edit.SetText(QStringLiteral("Title\r\nfirst\r\nsecond"));
    TRxParaAttributes& paragraph = *edit.Paragraph();
    // An empty selection is enough: paragraph attributes act on the paragraph that holds the
    // caret.
    edit.SetSelection(0, 0);
    paragraph.SetHeadingStyle(-2);
    EXPECT_EQ(paragraph.HeadingStyle(), -2);
    // RTF counts outline levels from 0, so the second heading level is written as 1.
    EXPECT_TRUE(edit.RtfText().contains("\\outlinelevel1"));
    TRxRichEdit back(nullptr);
    back.LoadRtf(edit.RtfText(), false);
    EXPECT_EQ(back.Paragraph()->HeadingStyle(), -2);
    // "first" starts at 6, so position 7 is in the second paragraph, which must not have taken
    // over the heading.
    back.SetSelection(7, 7);
    EXPECT_EQ(back.Paragraph()->HeadingStyle(), 0);

    // The two last paragraphs become a table, a row each, and back.
    edit.SetSelection(6, 14);
    EXPECT_EQ(paragraph.TableStyle(), TParaTableStyle::tsNone);
    paragraph.SetTableStyle(TParaTableStyle::tsTableRow);
    // The style set is a row, but the style read back is that of a cell, because the selection now
    // lies inside the table.
    EXPECT_EQ(paragraph.TableStyle(), TParaTableStyle::tsTableCell);
    // Qt keeps a table as a child frame of the root frame, so the number of child frames tells
    // whether there is one.
    EXPECT_EQ(edit.Document()->rootFrame()->childFrames().size(), 1);
    const QByteArray table = edit.RtfText();
    EXPECT_EQ(table.count("\\row"), 2) << table.toStdString();
    back.LoadRtf(table, false);
    // Only letters are compared, which leaves open how the text separates the cells and rows.
    const auto words = [](QString text) {
        return text.removeIf([](QChar c) { return !c.isLetter(); });
    };
    EXPECT_EQ(words(back.Text()), QStringLiteral("Titlefirstsecond"));
    paragraph.SetTableStyle(TParaTableStyle::tsNone);
    EXPECT_TRUE(edit.Document()->rootFrame()->childFrames().isEmpty());
    EXPECT_EQ(edit.Text(), QStringLiteral("Title\r\nfirst\r\nsecond"));
}

TEST(RichEditUndo, UndoNamesSelectedTextAndConversions)
{
    TRxRichEdit edit(nullptr);
    // The limit is set before the edits, so that the steps below are recorded.
    edit.SetUndoLimit(100);
    EXPECT_EQ(edit.UndoName(), TUndoName::unUnknown);
    edit.SetText(QStringLiteral("abc"));
    EXPECT_FALSE(edit.CanUndo()) << "a text loaded whole is no step to undo";
    // The name applies to the next change, so it has to be set before ReplaceSelection. The two
    // steps turn "abc" into "abcd" and then "bcd".
    edit.SetNextUndoName(TUndoName::unTyping);
    edit.SetSelection(3, 3);
    edit.ReplaceSelection(QStringLiteral("d"), false);
    edit.SetNextUndoName(TUndoName::unCut);
    edit.SetSelection(0, 1);
    edit.ReplaceSelection(QString(), false);
    EXPECT_EQ(edit.UndoName(), TUndoName::unCut);
    edit.Undo();
    // Undoing moves the step and its name to the redo side and uncovers the step before it.
    EXPECT_EQ(edit.RedoName(), TUndoName::unCut);
    EXPECT_EQ(edit.UndoName(), TUndoName::unTyping);
    edit.Redo();
    EXPECT_EQ(edit.UndoName(), TUndoName::unCut);
    edit.ClearUndo();
    EXPECT_EQ(edit.UndoName(), TUndoName::unUnknown);

    // The selected text into a buffer, cut to its size with a closing 0.
    edit.SetSelection(0, 2);
    // Filled with "x", the buffer shows whether the closing 0 was really written. "bc" is
    // selected, but two places hold only "b" and the 0, and the returned count leaves out the 0.
    char16_t buffer[2] = {u'x', u'x'};
    EXPECT_EQ(edit.GetSelTextBuf(buffer, 2), 1);
    EXPECT_EQ(buffer[0], u'b');
    EXPECT_EQ(edit.Text(), QStringLiteral("bcd"));
    EXPECT_EQ(buffer[1], 0);

    // Streams go through the default converter; a file's through its format's.
    struct Upper : TConversion {
        int ConvertReadStream(platform::TStream& stream, char* buffer, int count) override
        {
            // The base class fills the buffer first and the bytes are then changed in place. Only
            // the bytes read are touched, as there can be fewer than were asked for, and their
            // number is passed on unchanged.
            const int read = TConversion::ConvertReadStream(stream, buffer, count);
            for (int i = 0; i < read; ++i)
                buffer[i] = char(QChar::toUpper(uchar(buffer[i])));
            return read;
        }
    };
    // This converter is set on one control, and the registered one below on the class, which is
    // why the new control there needs no set-up. The registered name "UP" also matches the
    // lower-case extension of the file.
    edit.SetDefaultConverter([] { return std::make_unique<Upper>(); });
    edit.SetStreamFormat(TRichStreamFormat::sfPlainText);
    platform::TMemoryStream plain(QByteArray("shout"));
    edit.Lines()->LoadFromStream(plain);
    EXPECT_EQ(edit.Text(), QStringLiteral("SHOUT"));
    TRxCustomRichEdit::RegisterConversionFormat(QStringLiteral("UP"), true, [] { return std::make_unique<Upper>(); });
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.up")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("quiet");
    // Closing writes out the buffered bytes before the control opens the file by name.
    file.close();
    TRxRichEdit other(nullptr);
    other.Lines()->LoadFromFile(file.fileName());
    EXPECT_EQ(other.Text(), QStringLiteral("QUIET"));
    EXPECT_NE(other.Lines()->Converter(), nullptr);
}

TEST(RichEditSearch, FindTextAndSelText)
{
    TRxRichEdit edit(nullptr);
    edit.SetText(QStringLiteral("Alpha beta alpha"));
    // Starting at 1 passes over the "Alpha" at 0, and a length of -1 searches to the end, so the
    // match is the word at 11.
    EXPECT_EQ(edit.FindText(QStringLiteral("alpha"), 1, -1, stSetSelection), 11);
    EXPECT_EQ(edit.SelStart(), 11);
    EXPECT_EQ(edit.SelLength(), 5);
    // From 0 the capital "Alpha" is passed over only because case counts here.
    EXPECT_EQ(edit.FindText(QStringLiteral("alpha"), 0, -1, stMatchCase), 11);
    EXPECT_EQ(edit.FindText(QStringLiteral("gamma"), 0, -1, stSetSelection), -1);
    // A failed search returns -1 and leaves the earlier selection in place.
    EXPECT_EQ(edit.SelStart(), 11);
    // The first ten characters are enough for the word at 0, which matches because the flags do
    // not ask for case.
    EXPECT_EQ(edit.FindText(QStringLiteral("alpha"), 0, 10, 0), 0);
    edit.SetSelection(6, 10);
    edit.SetSelText(QStringLiteral("gamma"));
    EXPECT_EQ(edit.Text(), QStringLiteral("Alpha gamma alpha"));
    // The text put in place of "beta" stays selected.
    EXPECT_EQ(edit.SelText(), QStringLiteral("gamma"));
}

TEST(RichEditSearch, TheFindDialogMovesOffTheMatchOnly)
{
    // The dialog covers 100 to 399 across and 100 to 249 down. Above a match at 200 its top would
    // be 30, which fits; above one at 120 it would be -50, so it goes below, from 160 to 310. That
    // fits a height of 768 but not one of 250.
    const QRect dialog(100, 100, 300, 150);
    // Not covering the match: it stays.
    EXPECT_EQ(frxFindDialogTop(dialog, {50, 400}, {80, 400}, 768), 100);
    // Covering it, with room above: its bottom goes 20 pixels above the match.
    EXPECT_EQ(frxFindDialogTop(dialog, {150, 200}, {180, 200}, 768), 200 - 20 - 150);
    // No room above: its top goes 40 pixels below the match.
    EXPECT_EQ(frxFindDialogTop(dialog, {150, 120}, {180, 120}, 768), 160);
    // Nor below: it stays.
    EXPECT_EQ(frxFindDialogTop(dialog, {150, 120}, {180, 120}, 250), 100);
}

TEST(RichEditSearch, ReplaceAllAndFindNextThroughTheDialogs)
{
    TRxRichEdit edit(nullptr);
    edit.SetText(QStringLiteral("one two one two"));
    QStringList notFound;
    int changes = 0;
    edit.OnTextNotFound = [&](platform::TObject*, const QString& text) { notFound << text; };
    edit.OnChange = [&](platform::TObject*) { ++changes; };
    // The call returns with the dialog still open, so the test can press its buttons. Fields and
    // buttons are found by object name, which makes those names part of what the control promises.
    QDialog* replace = edit.ReplaceDialog(QStringLiteral("zero"), QStringLiteral("x"));
    ASSERT_EQ(replace->objectName(), QStringLiteral("ReplaceDialog"));
    QTest::mouseClick(replace->findChild<QPushButton*>(QStringLiteral("ReplaceAllB")), Qt::LeftButton);
    EXPECT_EQ(notFound, QStringList{QStringLiteral("zero")});
    // A search without a match reports the text but raises no change event.
    EXPECT_EQ(changes, 0);
    replace->findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(QStringLiteral("one"));
    replace->findChild<QLineEdit*>(QStringLiteral("ReplaceText"))->setText(QStringLiteral("1"));
    QTest::mouseClick(replace->findChild<QPushButton*>(QStringLiteral("ReplaceAllB")), Qt::LeftButton);
    EXPECT_EQ(edit.Text(), QStringLiteral("1 two 1 two"));
    // Replacing all is one change event, although two words were replaced.
    EXPECT_EQ(changes, 1);
    QDialog* find = edit.FindDialog(QStringLiteral("two"));
    // Finding goes on from the caret, so it is put back to the start. In "1 two 1 two" the matches
    // are at 2 and 8.
    edit.SetSelStart(0);
    QTest::mouseClick(find->findChild<QPushButton*>(QStringLiteral("FindNextB")), Qt::LeftButton);
    EXPECT_EQ(edit.SelStart(), 2);
    ASSERT_TRUE(edit.CanFindNext());
    EXPECT_TRUE(edit.FindNext());
    EXPECT_EQ(edit.SelStart(), 8);
    EXPECT_FALSE(edit.FindNext());
    // The failed FindNext reports through the same event as the dialog, which adds a second entry
    // after "zero".
    EXPECT_EQ(notFound.size(), 2);
    // Embedded objects are never run: their dialogs answer no.
    EXPECT_FALSE(edit.ObjectPropertiesDialog());
    EXPECT_FALSE(edit.InsertObjectDialog());
    EXPECT_FALSE(edit.PasteSpecialDialog());
}

TEST(RichEditPrint, ATextOfThreePagesStartsThreePrinterPages)
{
    // The fake records the jobs sent to it, so pages are counted without a printer.
    testsupport::FakePrinterSystem system;
    system.destinations = {QStringLiteral("Office")};
    system.defaultDestination = QStringLiteral("Office");
    platform::PrinterCapabilities caps;
    caps.papers = {{QStringLiteral("A6"), QPageSize(QPageSize::A6)}};
    caps.defaultPaper = QPageSize(QPageSize::A6);
    caps.dpiX = caps.dpiY = 300;
    system.capabilities[QStringLiteral("Office")] = caps;
    // The printer system is a plain pointer to a local object. It is reset before the ASSERT
    // below, which may leave the function early and would otherwise keep a pointer to a destroyed
    // object.
    frxSetPrinterSystem(&system);
    TRxRichEdit edit(nullptr);
    QStringList lines;
    for (int i = 0; i < 70; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    edit.SetText(lines.join(QStringLiteral("\r\n")));
    edit.SelAttributes();
    edit.SetSelection(0, -1);
    // Size, line count and paper together give the expected three pages: A6 is 148 mm high, about
    // 420 points, which holds some 24 lines of 14-point text, and there are 70 lines. Changing one
    // of them can change the count.
    edit.SelAttributes()->SetSize(14);
    edit.Print(QStringLiteral("Rich text"));
    frxSetPrinterSystem(nullptr);
    ASSERT_EQ(system.jobs.size(), 1);
    EXPECT_EQ(system.jobs[0].settings.title, QStringLiteral("Rich text"));
    EXPECT_EQ(system.jobs[0].pages.size(), 3);
}

} // namespace
