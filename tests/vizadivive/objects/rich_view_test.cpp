// The rich text object: expressions expanded inside formatted text, its
// height, its parts across pages and to a follower (through the real
// engine), its template payload and its text for exports.
#include "platform/graphics/bitmap.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/variant.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/objects/rich_rtf.h"
#include "vizadivive/objects/rich_view.h"

#include <QHash>
#include <QTextBlock>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using platform::Variant;

// A report that answers expressions from a table and remembers what it was
// asked; an expression it does not know comes back as "<expression>".
class TCalcReport : public TfrxReportBase {
public:
    KELVORA_CLASS(TCalcReport)
    TCalcReport() : TfrxReportBase(nullptr) {}

    QStringList& Errors() override { return errors; }
    QString CurObject() const override { return {}; }
    Variant SelfValue() const override { return {}; }
    void SetSelfValue(const Variant&) override {}
    Variant LocalValue() const override { return {}; }
    void SetLocalValue(const Variant&) override {}
    TfrxVariables& Variables() override { return variables; }
    QString ScriptLanguage() const override { return QStringLiteral("PascalScript"); }
    // There are no preview pages, so this report serves the data step alone; the tests that print
    // use a real TfrxReport.
    TfrxCustomPreviewPages* PreviewPages() const override { return nullptr; }
    void DoNotifyEvent(platform::TObject*, const QString&, bool) override {}
    void DoParamEvent(const QString&, Variant&, bool) override {}
    void SetProgressMessage(const QString&, bool) override {}
    Variant Calc(const QString& expression) override
    {
        // Noted before the lookup, so an expression that has no value is on the list too, and one
        // that is evaluated twice appears twice.
        asked << expression;
        const auto it = values.constFind(expression);
        // An unknown expression comes back visibly marked: x gives <x>. A wrongly cut expression
        // therefore shows in the text as well as in the list of those asked.
        return Variant(it != values.constEnd() ? *it : QLatin1Char('<') + expression + QLatin1Char('>'));
    }
    void UpdateInspector() override {}

    QStringList errors;
    TfrxVariables variables;
    // Keyed by the exact text between the delimiters, including quotes, inner brackets and line
    // breaks.
    QHash<QString, QString> values;
    QStringList asked;
};

const platform::TClassInfo& TCalcReport::StaticClassInfo()
{
    // Built on the first call and shared by later ones. The base class's info is handed in as the
    // parent, which places this class below TfrxReportBase.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TCalcReport"), TfrxReportBase::StaticClassInfo(), {});
    return info;
}

// Wraps a body in a header with one font at 10 points and one colour, red, as index 1. The blank
// after \fs20 ends that control word, so a body may begin with a digit without changing the size.
// The closing brace is added here, and the body's own braces must balance.
QByteArray Rtf(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
           "{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs20 "
        + body + "}";
}

QTextCharFormat CharAt(TRxRichEdit& edit, int position)
{
    return edit.FormatAt(position);
}

// One template text and what the data step must make of it. The order of Asked counts, since the
// brackets are evaluated from the start of the text to its end.
struct TExpansionCase {
    const char* Name;
    QByteArray Body; // the template's RTF body
    // The opening and the closing mark with a comma between them, such as "<%,%>". Without the
    // comma there is no pair, and the text is left as it is.
    QString Delimiters;
    // The key for an expression that runs over a paragraph break holds CR LF where the break was.
    QHash<QString, QString> Values;
    QString Text; // the control's text after the data step
    QStringList Asked; // the expressions evaluated, in order
    std::function<void(TRxRichEdit&)> Check = nullptr;
};

// Values may be plain text or RTF. Plain text is set in the format of the opening bracket, RTF
// brings its own formatting and loses its last paragraph break, so it can stand in the middle of a
// line.
const std::vector<TExpansionCase> kExpansions = {
    {"ValueTakesTheBracketsFormat", "Total: {\\b [}1+2]\\par", "[,]", {{"1+2", "3"}}, "Total: 3", {"1+2"},
     [](TRxRichEdit& e) {
         // Only the opening bracket is bold in the template; "1+2]" is not. In "Total: 3" the
         // blank at 6 stays regular and the value at 7 is bold, so it was the bracket's format
         // that counted.
         EXPECT_LT(CharAt(e, 6).fontWeight(), QFont::DemiBold);
         EXPECT_GE(CharAt(e, 7).fontWeight(), QFont::DemiBold);
     }},
    {"NestedBracketsAreOneExpression", "x[A[B]C]y\\par", "[,]", {{"A[B]C", "v"}}, "xvy", {"A[B]C"}},
    {"QuotedClosingBracketDoesNotClose", "['x]y'] z\\par", "[,]", {{"'x]y'", "x]y"}}, "x]y z", {"'x]y'"}},
    {"OtherDelimiters", "<%1+1%> [x]\\par", "<%,%>", {{"1+1", "2"}}, "2 [x]", {"1+1"}},
    {"DelimitersWithoutCommaExpandNothing", "[a] b\\par", "[]", {}, "[a] b", {}},
    {"UnclosedBracketTakesTheRest", "a [b c\\par", "[,]", {{"b c", "!"}}, "a !", {"b c"}},
    {"AValueWithBracketsIsNotExpandedAgain", "[v] [w]\\par", "[,]", {{"v", "[w]"}, {"w", "W"}}, "[w] W",
     {"v", "w"}},
    {"AnExpressionAcrossABreakIsReplacedWhole", "a[1+\\par 1]b\\par", "[,]", {{"1+\r\n1", "2"}}, "a2b",
     {"1+\r\n1"}},
    {"RtfValueInsertedFormattedWithoutItsBreak", "<[r]>\\par", "[,]",
     {{"r", "{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}\\cf1 blue\\par}"}}, "<blue>", {"r"},
     [](TRxRichEdit& e) {
         // In "<blue>" the inserted word takes 1 to 4 and has the blue of its own colour table,
         // although index 1 in the template's table is red. The ">" at 5 keeps the template's
         // format, so the value's colour does not run on.
         EXPECT_EQ(CharAt(e, 1).foreground().color(), QColor(0, 0, 255));
         EXPECT_FALSE(CharAt(e, 5).hasProperty(QTextFormat::ForegroundBrush));
     }},
    {"RtfValueFromDataDropsItsObjects", "[r]\\par", "[,]",
     {{"r", "{\\rtf1 a{\\object\\objemb{\\*\\objdata 01ff}{\\result shown}}b\\par}"}}, "ab", {"r"}},
};

class RichExpansion : public ::testing::TestWithParam<TExpansionCase> {};

TEST_P(RichExpansion, ReplacesBracketsByValues)
{
    const TExpansionCase& c = GetParam();
    TCalcReport report;
    report.values = c.Values;
    auto* view = new TfrxRichView(&report);
    view->SetParent(&report);
    // The delimiters are set before the data step, which splits the text by them.
    view->SetExpressionDelimiters(c.Delimiters);
    view->SetRichEditData(Rtf(c.Body));
    // The same three steps are kept in order here: BeforePrint, GetData, AfterPrint. The expanded
    // text is read before AfterPrint, while the control still holds the result of the data step.
    view->BeforePrint();
    view->GetData();
    EXPECT_EQ(view->RichEdit()->Text(), c.Text);
    // Comparing the list also catches what the text alone would hide, such as an expression
    // evaluated twice or a bracket inside a value evaluated as if it were the template's.
    EXPECT_EQ(report.asked, c.Asked);
    if (c.Check)
        c.Check(*view->RichEdit());
    view->AfterPrint();
}

INSTANTIATE_TEST_SUITE_P(Cases, RichExpansion, ::testing::ValuesIn(kExpansions),
                         [](const ::testing::TestParamInfo<TExpansionCase>& info) {
                             return std::string(info.param.Name);
                         });

// --- height and parts ------------------------------------------------------------------------

QByteArray Paragraphs(int count, const QByteArray& paragraph = "\\fi720 Line {\\b %1} of a text that wraps "
                                                                "once at this width and a little more.")
{
    // Paragraphs are numbered from 1, and %1 takes the number wherever it stands in the pattern; a
    // pattern without it is used unchanged. The blank after each \par ends the control word, or
    // the next paragraph's first letters would be read as part of its name.
    QByteArray body;
    // The pattern is copied in each round because replace works in place and would leave no %1 for
    // the next number.
    for (int i = 1; i <= count; ++i)
        body += QByteArray(paragraph).replace("%1", QByteArray::number(i)) + "\\par ";
    return Rtf(body);
}

TEST(RichHeight, EmptyTextMeasuresNothingAndNoRoomGivesTheGaps)
{
    TfrxRichView view(nullptr);
    view.SetBounds(0, 0, 200, 50);
    // Without any text the height is 0, not even the gaps.
    EXPECT_EQ(view.CalcHeight(), 0);
    view.SetRichEditData(Rtf("one line\\par"));
    const double one = view.CalcHeight();
    // Both gaps plus 2 is what a text without room measures, as the end of this test shows, so one
    // real line must come out above it.
    EXPECT_GT(one, 2 * view.GapY() + 2);
    view.SetRichEditData(Rtf("one line\\par two\\par"));
    EXPECT_GT(view.CalcHeight(), one + 5);
    // A width of exactly the two side gaps leaves nothing for the text. The height then falls back
    // to a fixed value and no longer depends on how many paragraphs there are.
    view.SetWidth(2 * view.GapX());
    EXPECT_EQ(view.CalcHeight(), 2 * view.GapY() + 2);
}

// A rich text leaves the canvas as it found it: a text drawn after it on
// the same canvas (as the designer and the preview draw a page) comes out
// the same as when drawn alone.
TEST(RichDrawing, ATextDrawnAfterItLooksAsWhenDrawnAlone)
{
    TfrxRichView rich(nullptr);
    rich.SetBounds(0, 0, 200, 30);
    // At 20 points and bold, this differs plainly from the memo's text, so a font left behind on
    // the canvas would be seen in the comparison.
    rich.SetRichEditData(Rtf("{\\b\\fs40 big bold} text\\par"));
    TfrxMemoView memo(nullptr);
    memo.SetBounds(0, 40, 200, 30);
    memo.SetText(QStringLiteral("Page 12"));
    // Draws the same memo with or without the rich text before it. The white ground is painted in
    // both cases, so the two images start out equal.
    const auto draw = [&](bool withRich) {
        platform::TBitmap bitmap;
        bitmap.SetSize(220, 80);
        platform::TCanvas& canvas = *bitmap.Canvas();
        canvas.Brush()->SetColor(platform::clWhite);
        canvas.FillRect({0, 0, 220, 80});
        if (withRich)
            rich.Draw(&canvas, 1, 1, 0, 0);
        memo.Draw(&canvas, 1, 1, 0, 0);
        // Only the rows from 40 down are compared. The rich text ends at 30 and the memo begins at
        // 40, so a difference can come only from what the first drawing left behind or drew
        // outside its bounds.
        return bitmap.ToImage().copy(0, 40, 220, 40);
    };
    EXPECT_EQ(draw(true), draw(false));
}

TEST(RichParts, PartsJoinToTheWholeTextAndTheLastReturnsZero)
{
    TfrxRichView view(nullptr);
    view.SetBounds(0, 0, 220, 80);
    view.SetRichEditData(Paragraphs(9));
    // A second control loaded from the same bytes supplies the undivided text to compare with.
    TRxRichEdit whole(nullptr);
    whole.LoadRtf(view.RichEditData(), false);
    // Starts the split; the calls to NextDataPart and DrawPart below work on what is left of the
    // text from here on.
    view.InitPart();
    QString joined;
    // Begins at -1, so the 0 expected at the end can only have come from DrawPart.
    double last = -1;
    // Twenty rounds are more than nine short paragraphs need; the bound keeps a split that makes
    // no progress from running forever.
    for (int part = 0; part < 20 && view.NextDataPart(); ++part) {
        view.SetHeight(80);
        last = view.DrawPart();
        // After DrawPart the control holds the part just placed, not the remainder.
        const QString text = view.RichEdit()->Text();
        EXPECT_FALSE(text.isEmpty());
        // A part that ends inside a paragraph is continued without a break.
        joined += view.ParaBreak() && view.NextDataPart() ? text : text + QStringLiteral("\r\n");
    }
    // Tells the two ways out of the loop apart: the text was used up, not merely the number of
    // rounds.
    EXPECT_FALSE(view.NextDataPart());
    EXPECT_EQ(last, 0);
    // The loop adds a break after the last part as well, hence the extra CR LF on this side.
    EXPECT_EQ(joined, whole.Text() + QStringLiteral("\r\n"));
}

TEST(RichParts, AParagraphContinuedOnTheNextPartLosesItsFirstIndent)
{
    TfrxRichView view(nullptr);
    view.SetBounds(0, 0, 150, 40);
    // The text has no %1, so the single paragraph is used as written: a left indent of 300 and a
    // first-line indent of 600, long enough to be cut at a height of 40.
    view.SetRichEditData(Paragraphs(1, "\\li300\\fi600 A long first paragraph that wraps over several lines, "
                                       "so that a part boundary falls inside it and it goes on."));
    view.InitPart();
    view.SetHeight(40);
    EXPECT_GT(view.DrawPart(), 0);
    ASSERT_TRUE(view.NextDataPart());
    // The rest of the test makes sense only if the cut fell inside the paragraph, so it stops here
    // otherwise.
    ASSERT_TRUE(view.ParaBreak());
    view.SetHeight(200);
    view.DrawPart();
    const QTextBlockFormat continued = view.RichEdit()->Document()->begin().blockFormat();
    // The continuation begins in the middle of a sentence and must not look like a new paragraph,
    // so the first-line indent goes; the left indent belongs to all lines and stays.
    EXPECT_EQ(continued.intProperty(rtf::FirstIndent), 0);
    EXPECT_EQ(continued.intProperty(rtf::LeftIndent), 300);
}

TEST(RichParts, NoRoomLeavesTheTextAndTwiceWithoutProgressEndsTheSplit)
{
    TfrxRichView view(nullptr);
    // The height is just the upper and lower gap, so there is no room for text at all.
    view.SetBounds(0, 0, 200, 2 * view.GapY());
    view.SetRichEditData(Rtf("text\\par"));
    view.InitPart();
    // The return value is the height left unused; the whole of it means that nothing was placed.
    // The text is still waiting and the control still shows it.
    EXPECT_EQ(view.DrawPart(), view.Height());
    EXPECT_TRUE(view.NextDataPart());
    EXPECT_EQ(view.RichEdit()->Text(), QStringLiteral("text"));
    // Room for less than one line: nothing placed, twice ends the split.
    view.SetHeight(2 * view.GapY() + 3);
    EXPECT_EQ(view.DrawPart(), view.Height());
    EXPECT_TRUE(view.NextDataPart());
    EXPECT_EQ(view.DrawPart(), view.Height());
    EXPECT_FALSE(view.NextDataPart());
}

// A report of one small page with a title band and one rich text in it, ready for the real engine.
// The objects are created below the report and held here as plain pointers; only the report itself
// is owned.
class RichReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        // Paper is given in millimetres and objects in units of fr01cm to the millimetre, so the
        // division makes a page of 240 by 120 units. Margins are zero, which leaves the whole page
        // to the band.
        page->SetPaperWidth(240 / fr01cm);
        page->SetPaperHeight(120 / fr01cm);
        page->SetLeftMargin(0);
        page->SetRightMargin(0);
        page->SetTopMargin(0);
        page->SetBottomMargin(0);
        band = new TfrxReportTitle(page);
        band->SetName(QStringLiteral("Title"));
        band->SetBounds(0, 0, 240, 40);
        // Both are needed for a long text: stretching lets the band grow with it, and splitting
        // lets the grown band continue on the next page.
        band->SetAllowSplit(true);
        band->SetStretched(true);
        rich = NewRich(QStringLiteral("Rich1"), 0);
    }

    // The name matters, because Printed finds the text by it; each object on the band needs its
    // own.
    TfrxRichView* NewRich(const QString& name, double left)
    {
        auto* view = new TfrxRichView(band);
        view->SetName(name);
        view->SetBounds(left, 0, 220, 40);
        return view;
    }

    // The script has to be prepared before the engine runs, and the engine is not started if that
    // fails. The callers then print the report's errors.
    bool Run()
    {
        if (!report->PrepareScript())
            return false;
        return report->Engine().Run(true, false, nullptr);
    }

    // The text of each rich text object of a prepared page, by name.
    QHash<QString, QString> Printed(int index)
    {
        QHash<QString, QString> out;
        TfrxComponent* built = report->PreviewPages()->GetPage(index);
        // Held in a std::function so that it can call itself for the children of each object,
        // however deep the built page nests them.
        const std::function<void(TfrxComponent*)> walk = [&](TfrxComponent* parent) {
            for (TfrxComponent* c : parent->Objects()) {
                // Texts of objects with the same name on one page are joined in the order in which
                // they are met.
                if (auto* view = dynamic_cast<TfrxRichView*>(c))
                    out[view->Name()] += view->RichEdit()->Text();
                walk(c);
            }
        };
        walk(built);
        return out;
    }

    std::unique_ptr<TfrxReport> report;
    TfrxReportPage* page = nullptr;
    TfrxBand* band = nullptr;
    TfrxRichView* rich = nullptr;
};

TEST_F(RichReport, ATextOfThreePagesPrintsInPartsAndTheTemplateStaysAsItWas)
{
    rich->SetStretchMode(TfrxStretchMode::smActualHeight);
    // Each paragraph holds an expression for the script to work out: the third has [3*10] and
    // prints as 30.
    rich->SetRichEditData(Paragraphs(14, "Paragraph [%1*10] of a text that wraps once at this width here."));
    // Taken before the run, to show at the end that printing worked on the template without
    // changing its data.
    const QByteArray template_ = rich->RichEditData();
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    ASSERT_GE(report->PreviewPages()->Count(), 3);
    QString joined;
    for (int i = 0; i < report->PreviewPages()->Count(); ++i) {
        const QString part = Printed(i).value(QStringLiteral("Rich1"));
        EXPECT_FALSE(part.isEmpty()) << i;
        // The bar marks where one page ends, which keeps the pages apart until the paragraphs are
        // counted.
        joined += part + u'|';
    }
    // Each paragraph once; a paragraph cut between pages is whole once joined.
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(joined.remove(u'|').count(QStringLiteral("Paragraph %1 of a text that wraps once at this width here.")
                                                .arg(i * 10)),
                  1)
            << joined.toStdString();
    EXPECT_FALSE(joined.contains(u'['));
    EXPECT_EQ(rich->RichEditData(), template_);
}

TEST_F(RichReport, AFollowerTakesWhatDoesNotFit)
{
    auto* follower = NewRich(QStringLiteral("Rich2"), 0);
    // Placed below the leader, which ends at 40, so the two do not overlap on the band.
    follower->SetTop(60);
    rich->SetFlowTo(follower);
    rich->SetRichEditData(Paragraphs(8, "Part [%1] of the text."));
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    const QHash<QString, QString> printed = Printed(0);
    const QString leader = printed.value(QStringLiteral("Rich1"));
    const QString rest = printed.value(QStringLiteral("Rich2"));
    EXPECT_TRUE(leader.startsWith(QStringLiteral("Part 1 of"))) << leader.toStdString();
    // The last paragraph must be missing here and present in the follower, which shows that the
    // text was really divided and not printed in full by both.
    EXPECT_FALSE(leader.contains(QStringLiteral("Part 8")));
    EXPECT_TRUE(rest.contains(QStringLiteral("Part 8 of"))) << rest.toStdString();
    // The follower receives text whose brackets are already replaced, so it must not expand
    // expressions again, or a value that contains brackets would be evaluated.
    EXPECT_FALSE(follower->AllowExpressions());
}

TEST_F(RichReport, AFollowerGetsTheWholeTextWhenNoLineFitsTheLeader)
{
    auto* follower = NewRich(QStringLiteral("Rich2"), 0);
    follower->SetTop(60);
    // A height of 4 is too little for one line, so the leader can place nothing.
    rich->SetHeight(4);
    rich->SetFlowTo(follower);
    rich->SetRichEditData(Rtf("only line\\par"));
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    const QHash<QString, QString> printed = Printed(0);
    // Empty both for an object that printed no text and for one that is not on the page; the test
    // accepts either.
    EXPECT_EQ(printed.value(QStringLiteral("Rich1")), QString());
    EXPECT_EQ(printed.value(QStringLiteral("Rich2")), QStringLiteral("only line"));
}

// --- the template and exports --------------------------------------------------------------

TEST(RichTemplate, ThePayloadIsTheRtfAfterItsNameAndLength)
{
    TfrxReport report(nullptr);
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxReportTitle(page);
    band->SetName(QStringLiteral("Band1"));
    auto* view = new TfrxRichView(band);
    view->SetName(QStringLiteral("Rich1"));
    view->SetBounds(10, 0, 200, 30);
    view->SetRichEditData(Rtf("\\qc {\\b\\cf1 \\'d6\\'d0} [Date]\\par"));
    platform::TMemoryStream first;
    report.SaveToStream(first);
    const QByteArray rtf = view->RichEditData();
    // The first byte is the length of the name, 8 for RichEdit, and one more byte stands between
    // the name and the length of the data. The array's size of 10 is given outright: 1 + 8 + 1.
    QByteArray payload("\x08RichEdit\x0A", 10);
    // The data's length follows in four bytes, the lowest first: 300 would be 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        payload += char((rtf.size() >> (8 * i)) & 0xFF);
    payload += rtf;
    EXPECT_TRUE(first.Bytes().contains("PropData=\"" + payload.toHex().toUpper() + "\"")) << first.Bytes().toStdString();

    // Loaded and saved, then again: the same bytes, the same payload.
    const auto reload = [](platform::TMemoryStream& from, platform::TMemoryStream& to, QString& text) {
        TfrxReport loaded(nullptr);
        // Saving leaves the stream's position at its end, so it goes back to the start before
        // loading.
        from.SetPosition(0);
        loaded.LoadFromStream(from);
        // An assertion inside the lambda leaves only the lambda, not the test; the stream it
        // should fill then stays empty, and the comparisons below fail too.
        ASSERT_TRUE(loaded.Errors().isEmpty()) << loaded.Errors().join(u'\n').toStdString();
        auto* back = dynamic_cast<TfrxRichView*>(loaded.FindObject(QStringLiteral("Rich1")));
        ASSERT_NE(back, nullptr);
        text = back->RichEdit()->Text();
        loaded.SaveToStream(to);
    };
    platform::TMemoryStream second, third;
    QString text;
    reload(first, second, text);
    EXPECT_EQ(text, view->RichEdit()->Text());
    reload(second, third, text);
    // The second saving is compared with the third and not with the first, since the first comes
    // from a report built in code and not from a loaded one. The payload, though, must be the same
    // from the first on.
    EXPECT_EQ(third.Bytes(), second.Bytes());
    EXPECT_TRUE(second.Bytes().contains("PropData=\"" + payload.toHex().toUpper() + "\""));
}

TEST(RichTemplate, ComponentTextIsTheRtfOrThePlainText)
{
    TfrxRichView view(nullptr);
    view.SetRichEditData(Rtf("{\\b bold} \\u20013?\\par second\\par"));
    const QString rtf = view.GetComponentText();
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b bold")));
    // The switch changes only the form in which the text is given: the same paragraphs without
    // markup, parted by CR LF and with no break at the end.
    view.SetPlainText(true);
    EXPECT_EQ(view.GetComponentText(), QStringLiteral("bold 中\r\nsecond"));
    // Asking leaves the formatting where it was.
    EXPECT_GE(view.RichEdit()->FormatAt(0).fontWeight(), QFont::DemiBold);
}

} // namespace
