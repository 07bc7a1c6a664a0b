/*
 * Takes TfrxMemoView through layout, value formatting, expressions, highlights, measuring,
 * splitting, drawing and writing itself as attributes. Expression tests create the memo in a
 * TScriptReport, which answers from its values map and lists the names asked for in evaluated. A
 * print pass runs BeforePrint, GetData and AfterPrint; the last brings back the designed text and
 * look, so results have to be read before it. Tests of formatting, measuring and attributes use a
 * memo without a report.
 */
#include "platform/runtime/formatting.h"
#include "view_test_support.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/interfaces/shared_objects.h"
#include "vizadivive/model/xml/xml_document.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vizadivive;
using platform::Variant;
using testdouble::TScriptReport;

namespace {

// SetText takes text without a final line break, but Text() gives it back with one. Tests
// therefore add \r\n to the expected text or trim the result.
TfrxMemoView* NewMemo(TScriptReport& report, const QString& text)
{
    auto* memo = new TfrxMemoView(&report);
    memo->SetBounds(0, 0, 200, 40);
    memo->SetText(text);
    return memo;
}

// One print pass: the text the object shows after GetData; the pass is undone.
QString Pass(TfrxCustomMemoView& memo)
{
    memo.BeforePrint();
    memo.GetData();
    const QString shown = memo.Text();
    memo.AfterPrint();
    return shown;
}

} // namespace

TEST(MemoTextRect, GapsAndFrameLinesNarrowTheText)
{
    struct Case {
        const char* name;
        quint8 typ;
        double frameWidth;
        platform::TRect rect;
    } cases[] = {
        {"no frame", 0, 1, {12, 21, 109, 70}},
        // lx = Round(1) = 1, rx = Round(1.5) = 2, likewise ty and by.
        {"frame 3 all round", ftLeft | ftTop | ftRight | ftBottom, 3, {13, 22, 107, 68}},
    };
    for (const Case& c : cases) {
        TfrxMemoView memo(nullptr);
        memo.SetBounds(10, 20, 100, 50);
        memo.Frame()->SetTyp(c.typ);
        memo.Frame()->SetWidth(c.frameWidth);
        // BeginDraw fills TextRect, so it must run before the check. Bounds 10, 20, 100, 50 reach
        // to 110, 70; without a frame the text starts 2 further right and 1 lower. A frame of
        // width 3 takes 1 more on the left and top and 2 more on the right and bottom: 12 becomes
        // 13 and 109 becomes 107.
        memo.BeginDraw(nullptr, 1, 1, 0, 0);
        EXPECT_EQ(memo.TextRect, c.rect) << c.name;
    }
}

TEST(MemoFormatData, DisplayFormatsByKind)
{
    // A picture is written with a point and a comma whatever the separators are; those replace
    // them in the output, so 1234.5 gives 1 234,50, while empty ones leave 1,234.50. Date values
    // count days, 45000 being 15.03.2023. A boolean takes the text before the comma for false and
    // the one after it for true; null gives nothing rather than No. A value that cannot be
    // converted comes back as its own text instead of raising an error.
    struct Case {
        const char* name;
        TfrxFormatKind kind;
        const char* formatStr;
        const char* decimal;
        const char* thousand;
        Variant value;
        const char* text;
    } cases[] = {
        {"picture", TfrxFormatKind::fkNumeric, "#,##0.00", "", "", Variant(1234.5), "1,234.50"},
        {"picture from 0", TfrxFormatKind::fkNumeric, "0.0", "", "", Variant(2.24), "2.2"},
        {"integer rounds to even", TfrxFormatKind::fkNumeric, "%d", "", "", Variant(2.5), "2"},
        {"float", TfrxFormatKind::fkNumeric, "%2.2f", "", "", Variant(3.14159), "3.14"},
        {"separators", TfrxFormatKind::fkNumeric, "#,##0.00", ",", " ", Variant(1234.5), "1 234,50"},
        {"date", TfrxFormatKind::fkDateTime, "dd.mm.yyyy", "", "", Variant::FromDateTime(45000), "15.03.2023"},
        {"boolean true", TfrxFormatKind::fkBoolean, "No,Yes", "", "", Variant(true), "Yes"},
        {"boolean false", TfrxFormatKind::fkBoolean, "No,Yes", "", "", Variant(false), "No"},
        {"boolean null", TfrxFormatKind::fkBoolean, "No,Yes", "", "", Variant::Null(), ""},
        {"text", TfrxFormatKind::fkText, "", "", "", Variant(12), "12"},
        {"bad value falls back to text", TfrxFormatKind::fkNumeric, "%2.2f", "", "", Variant("abc"), "abc"},
    };
    for (const Case& c : cases) {
        TfrxMemoView memo(nullptr);
        TfrxFormat* f = memo.DisplayFormat();
        f->SetKind(c.kind);
        f->SetFormatStr(QString::fromUtf8(c.formatStr));
        f->SetDecimalSeparator(QString::fromUtf8(c.decimal));
        f->SetThousandSeparator(QString::fromUtf8(c.thousand));
        EXPECT_EQ(memo.FormatData(c.value), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(MemoExpressions, InlineFormatsAndFormatsPerExpression)
{
    // An inline format starts at the # and is not part of the name evaluated: [Price #n%2.2f] asks
    // for Price and shows 3.50. A comma in place of the point becomes the decimal separator. With
    // a closing bracket in the would-be format, the whole content counts as the expression, hence
    // the odd name stored below with a null value. Day 15 prints alike with d and dd, so the date
    // row holds whichever way the first d is taken.
    struct Case {
        const char* name;
        const char* text;
        int formats;
        const char* shown;
        QStringList evaluated;
    } cases[] = {
        {"numeric inline", "[Price #n%2.2f]", 0, "3.50", {"Price"}},
        {"comma separator inline", "[Price #n%2,2f]", 0, "3,50", {"Price"}},
        {"date inline keeps what follows the letter", "[Day #dd.mm.yyyy]", 0, "15.03.2023", {"Day"}},
        {"a bracket in the format is the expression's", "[Abs(x) #n0.00)]", 0, "", {"Abs(x) #n0.00)"}},
        {"two expressions share one format", "[Price] [Price]", 1, "3.5000 3.5000", {"Price", "Price"}},
        {"the first two of three formats", "[Price] [Price]", 3, "3.5000 3.50", {"Price", "Price"}},
        {"total pages waits for drawing", "[TotalPages#] of [COPYNAME#]", 0, "[TotalPages#] of [CopyName#]", {}},
    };
    for (const Case& c : cases) {
        TScriptReport report;
        report.values[QStringLiteral("Price")] = 3.5;
        report.values[QStringLiteral("Day")] = Variant::FromDateTime(45000);
        report.values[QStringLiteral("Abs(x) #n0.00)")] = Variant::Null();
        TfrxMemoView* memo = NewMemo(report, QString::fromUtf8(c.text));
        const char* strs[] = {"%2.4f", "%2.2f", "%2.0f"};
        // Formats are handed out in the order of the expressions: with three, the first [Price]
        // takes %2.4f and the second %2.2f, and the third goes unused; with one, both take it.
        // strs has three entries, so formats must not exceed 3.
        for (int i = 0; i < c.formats; ++i) {
            TfrxFormat* f = memo->Formats()->Add();
            f->SetKind(TfrxFormatKind::fkNumeric);
            f->SetFormatStr(QString::fromLatin1(strs[i]));
        }
        EXPECT_EQ(Pass(*memo), QString::fromUtf8(c.shown) + QStringLiteral("\r\n")) << c.name;
        // The empty list in the last row shows that the macros for total pages and copy name are
        // not evaluated during the pass. They stay in the text for drawing time, though
        // [COPYNAME#] is respelled as [CopyName#].
        EXPECT_EQ(report.evaluated, c.evaluated) << c.name;
        EXPECT_EQ(memo->Text(), QString::fromUtf8(c.text) + QStringLiteral("\r\n")) << c.name << " after the pass";
    }
}

// Hiding goes by the type of the value and not by its look: the numbers 0 and 0.0 show nothing,
// while the string "0" stays.
TEST(MemoExpressions, HideZerosHidesNumbersOnly)
{
    struct Case {
        Variant value;
        const char* shown;
    } cases[] = {{Variant(0), ""}, {Variant(0.0), ""}, {Variant(QStringLiteral("0")), "0"}, {Variant(5), "5"}};
    for (const Case& c : cases) {
        TScriptReport report;
        report.values[QStringLiteral("V")] = c.value;
        TfrxMemoView* memo = NewMemo(report, QStringLiteral("[V]"));
        memo->SetHideZeros(true);
        EXPECT_EQ(Pass(*memo), QString::fromUtf8(c.shown) + QStringLiteral("\r\n")) << c.shown;
    }
}

TEST(MemoExpressions, SuppressRepeatedBlanksARepeatedText)
{
    TScriptReport report;
    TfrxMemoView* memo = NewMemo(report, QStringLiteral("[V]"));
    memo->SetSuppressRepeated(true);
    QStringList shown;
    // One memo serves all three passes, because the comparison needs what the pass before left
    // behind. AfterPrint may undo the text but must not clear that memory, or the second A would
    // show again.
    for (const char* v : {"A", "A", "B"}) {
        report.values[QStringLiteral("V")] = QString::fromLatin1(v);
        shown << Pass(*memo).trimmed();
    }
    EXPECT_EQ(shown, (QStringList{"A", "", "B"}));
}

TEST(MemoExpressions, FirstTrueHighlightWinsAndIsUndoneAfterThePass)
{
    TScriptReport report;
    report.values[QStringLiteral("First")] = true;
    report.values[QStringLiteral("Second")] = true;
    TfrxMemoView* memo = NewMemo(report, QStringLiteral("x"));
    memo->SetParentFont(false);
    // The sizes 20 and 30 tell which highlight won. Once the first condition holds, the second is
    // not evaluated at all, so order in the collection is priority.
    TfrxHighlight* first = memo->Highlights()->Add();
    first->SetCondition(QStringLiteral("First"));
    first->Font()->SetSize(20);
    first->SetColor(0x00FF00);
    TfrxHighlight* second = memo->Highlights()->Add();
    second->SetCondition(QStringLiteral("Second"));
    second->Font()->SetSize(30);
    const int designedSize = memo->Font()->Size();

    memo->BeforePrint();
    memo->GetData();
    EXPECT_EQ(memo->Font()->Size(), 20);
    EXPECT_EQ(memo->Color(), 0x00FF00);
    EXPECT_FALSE(report.evaluated.contains(QStringLiteral("Second")));
    memo->AfterPrint();
    EXPECT_EQ(memo->Font()->Size(), designedSize);
    EXPECT_EQ(memo->Color(), platform::clNone);
    EXPECT_FALSE(memo->HighlightActivated);
}

// What a highlight replaced is kept in one record across passes: each pass
// gives back the look the object had when that pass began.
TEST(MemoExpressions, EachPassGivesBackTheLookItBeganWith)
{
    TScriptReport report;
    report.values[QStringLiteral("Hot")] = true;
    TfrxMemoView* memo = NewMemo(report, QStringLiteral("x"));
    memo->SetParentFont(false);
    TfrxHighlight* hot = memo->Highlights()->Add();
    hot->SetCondition(QStringLiteral("Hot"));
    hot->Font()->SetSize(30);
    hot->SetColor(0x00FF00);
    // With ApplyFrame the highlight replaces the frame too, so the frame must be saved and given
    // back along with font and colour.
    hot->SetApplyFrame(true);
    hot->Frame()->SetTyp(15);

    // The second row begins with another look than the first. If the record kept its first
    // contents, the second AfterPrint would give back size 10, clNone and frame 0 instead of 14,
    // 0x0000FF and 5.
    const struct {
        int size;
        platform::TColor color;
        quint8 frame;
    } passes[] = {{10, platform::clNone, 0}, {14, 0x0000FF, 5}};
    for (const auto& pass : passes) {
        memo->Font()->SetSize(pass.size);
        memo->SetColor(pass.color);
        memo->Frame()->SetTyp(pass.frame);
        memo->BeforePrint();
        memo->GetData();
        EXPECT_EQ(memo->Font()->Size(), 30);
        EXPECT_EQ(memo->Frame()->Typ(), 15);
        memo->AfterPrint();
        EXPECT_EQ(memo->Font()->Size(), pass.size);
        EXPECT_EQ(memo->Color(), pass.color);
        EXPECT_EQ(memo->Frame()->Typ(), pass.frame);
    }
}

// The remainder keeps the sign of the input, as % does in C++: -400 becomes -40, not 320, and -30
// stays as it is.
TEST(MemoProperties, RotationIsKeptModulo360)
{
    struct Case {
        int in, out;
    } cases[] = {{-30, -30}, {370, 10}, {90, 90}, {-400, -40}};
    for (const Case& c : cases) {
        TfrxMemoView memo(nullptr);
        memo.SetRotation(c.in);
        EXPECT_EQ(memo.Rotation(), c.out) << c.in;
    }
}

TEST(MemoMacros, TotalPagesAndCopyNameAreReplacedAtDrawingTime)
{
    frxCreateSharedObjects();
    // The variable looked up is CopyName followed by the copy number, so CopyNo 2 below finds
    // CopyName2.
    frxSharedVariables().SetVariable(QStringLiteral("CopyName2"), QStringLiteral("Second copy"));
    TfrxMemoView memo(nullptr);
    memo.SetText(QStringLiteral("[totalpages#] pages, [COPYNAME#], [TOTALPAGES#]"));
    memo.TotalPages = 7;
    memo.CopyNo = 2;
    // GetComponentText fills in the total pages but leaves the copy name; ExtractMacros replaces
    // both and stores the result as the memo's text. Macro names match in upper or lower case.
    EXPECT_EQ(memo.GetComponentText(), QStringLiteral("7 pages, [COPYNAME#], 7\r\n"));
    memo.ExtractMacros();
    EXPECT_EQ(memo.Text(), QStringLiteral("7 pages, Second copy, 7\r\n"));

    memo.SetText(QStringLiteral("[TOTALPAGES#]"));
    // TotalPages is still 7 here, so the macro survives because expressions are off and not for
    // want of a value.
    memo.SetAllowExpressions(false);
    memo.ExtractMacros();
    EXPECT_EQ(memo.Text(), QStringLiteral("[TOTALPAGES#]\r\n"));
    // The shared variables outlive this test, so the one set here is removed before other tests
    // run.
    frxSharedVariables().DeleteVariable(QStringLiteral("CopyName2"));
}

TEST(MemoMeasure, HeightAndWidthGrowWithTheText)
{
    TfrxMemoView memo(nullptr);
    memo.SetBounds(0, 0, 300, 20);
    memo.SetText(QStringLiteral("one line"));
    // Exact sizes depend on the fonts of the machine, so measures are compared with each other and
    // not with fixed numbers. The second text has one more line and also a longer one, so both
    // height and width must grow.
    const double oneLine = memo.CalcHeight();
    const double narrow = memo.CalcWidth();
    memo.SetText(QStringLiteral("one line\r\nand a second, longer line"));
    EXPECT_GT(memo.CalcHeight(), oneLine);
    EXPECT_GT(memo.CalcWidth(), narrow);
}

TEST(MemoMeasure, FontFittingStopsAtOnePoint)
{
    TfrxMemoView memo(nullptr);
    memo.SetParentFont(false);
    // A height of 1 is too little at any usable size, so the shrinking done in BeforePrint needs a
    // floor; without it the size would go on down to 0.
    memo.SetBounds(0, 0, 50, 1);
    memo.SetText(QStringLiteral("never fits"));
    memo.SetScaleFontSize(TfrxScaleFontSize::sfsHeight);
    memo.BeforePrint();
    EXPECT_EQ(memo.Font()->Size(), 1);
}

TEST(MemoSplit, PartWhereNoLineFitsReturnsTheFullHeight)
{
    TfrxMemoView memo(nullptr);
    memo.SetBounds(0, 0, 100, 3);
    memo.SetText(QStringLiteral("text\r\nmore"));
    memo.InitPart();
    // Not even one line fits into a height of 3, and the value returned is then the whole height,
    // not 0.
    EXPECT_EQ(memo.DrawPart(), 3);
}

TEST(MemoAutoWidth, RightAlignedTextKeepsItsRightEdge)
{
    TfrxMemoView memo(nullptr);
    memo.SetBounds(100, 0, 200, 20);
    memo.SetAutoWidth(true);
    memo.SetHAlign(TfrxHAlign::haRight);
    memo.SetText(QStringLiteral("short"));
    TfrxDrawText& renderer = frxDrawText();
    // Draw runs here with the renderer already locked by the caller, whereas the test of the
    // aligned sibling calls it without a lock. It has to work both ways.
    renderer.Lock();
    memo.Draw(nullptr, 1, 1, 0, 0);
    renderer.Unlock();
    EXPECT_LT(memo.Width(), 200);
    // The right edge starts at 100 + 200 = 300 and must stay there while the width shrinks, so
    // Left has to move: a width of 40 would need Left at 260.
    EXPECT_DOUBLE_EQ(memo.Left() + memo.Width(), 300);
}

TEST(MemoDiff, TextAttributeForNoOneAndSeveralLines)
{
    // The u attribute is written even when the text is empty. Line breaks inside the text and the
    // less-than sign become numeric character references, while a break at the very end is
    // dropped.
    struct Case {
        const char* text;
        const char* u;
    } cases[] = {{"", " u=\"\""}, {"a<b", " u=\"a&#60;b\""}, {"one\r\ntwo\r\n", " u=\"one&#13;&#10;two\""}};
    TfrxMemoView def(nullptr);
    for (const Case& c : cases) {
        TfrxMemoView memo(nullptr);
        memo.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(memo.Diff(&def), QString::fromUtf8(c.u)) << c.text;
    }
}

TEST(MemoDiff, AttributeOrderAndParagraphHandOver)
{
    TfrxMemoView def(nullptr);
    TfrxMemoView memo(nullptr);
    memo.SetText(QStringLiteral("x"));
    memo.SetWordWrap(false);
    memo.SetHAlign(TfrxHAlign::haCenter);
    memo.SetGapX(3);
    memo.DisplayFormat()->SetKind(TfrxFormatKind::fkNumeric);
    memo.SetLastParaBreak(true);
    // Attributes come out in a fixed order, not in that of the calls above: SetText came first,
    // yet u follows GapX and HAlign. Enum values are written as numbers, haCenter as 2 and
    // fkNumeric as 1.
    EXPECT_EQ(memo.Diff(&def),
              QStringLiteral(" GapX=\"3\" HAlign=\"2\" u=\"x\" WordWrap=\"0\" DisplayFormat.Kind=\"1\""
                             " LastParaBreak=\"1\""));
    // Diff changes the memo: once LastParaBreak is written, it is cleared and FirstParaBreak is
    // set, so a second call gives a different result. A spare call, made for logging say, would
    // use up the mark.
    EXPECT_TRUE(memo.FirstParaBreak());
    EXPECT_FALSE(memo.LastParaBreak());
    EXPECT_EQ(memo.Diff(&def),
              QStringLiteral(" GapX=\"3\" HAlign=\"2\" u=\"x\" WordWrap=\"0\" DisplayFormat.Kind=\"1\""
                             " FirstParaBreak=\"1\""));
}

TEST(MemoMeasure, FrameLinesAndShadowAddTheirAllowance)
{
    // The line allowances are half widths: (w - 1) / 2 for a left or top line and w / 2 for a
    // right or bottom one. Width 3 on top gives 1, width 2 at the bottom gives 1, and left and
    // right lines of 2 give 0.5 + 1 = 1.5. A shadow adds its full width in both directions.
    struct Case {
        const char* name;
        quint8 typ;
        double width;
        bool shadow;
        double extraHeight, extraWidth;
    } cases[] = {
        {"top line 3", ftTop, 3, false, 1, 0},
        {"bottom line 2", ftBottom, 2, false, 1, 0},
        {"left and right lines 2", ftLeft | ftRight, 2, false, 0, 1.5},
        {"shadow 4", 0, 1, true, 4, 4},
    };
    for (const Case& c : cases) {
        // The unframed memo with the same text and bounds is the baseline: the size of the text
        // itself cancels out in the subtraction, which leaves the allowance.
        TfrxMemoView plain(nullptr);
        plain.SetBounds(0, 0, 300, 20);
        plain.SetText(QStringLiteral("measured"));
        TfrxMemoView framed(nullptr);
        framed.SetBounds(0, 0, 300, 20);
        framed.SetText(QStringLiteral("measured"));
        framed.Frame()->SetTyp(c.typ);
        framed.Frame()->SetWidth(c.width);
        framed.Frame()->SetDropShadow(c.shadow);
        // Set in each row, but it counts only with DropShadow on; otherwise the rows for lines
        // would be off by 4.
        framed.Frame()->SetShadowWidth(4);
        EXPECT_NEAR(framed.CalcHeight() - plain.CalcHeight(), c.extraHeight, 0.5) << c.name;
        EXPECT_NEAR(framed.CalcWidth() - plain.CalcWidth(), c.extraWidth, 0.5) << c.name;
    }
}

TEST(MemoDataField, FieldTextDisplayFormatAndHideZeros)
{
    struct Case {
        const char* name;
        Variant value;
        TfrxFormatKind kind;
        bool hideZeros;
        const char* shown;
    } cases[] = {
        {"display text", Variant(2.5), TfrxFormatKind::fkText, false, "2.5"},
        {"numeric format", Variant(2.5), TfrxFormatKind::fkNumeric, false, "2.50"},
        {"zero hidden", Variant(0), TfrxFormatKind::fkText, true, ""},
        {"text zero kept", Variant(QStringLiteral("0")), TfrxFormatKind::fkText, true, "0"},
    };
    for (const Case& c : cases) {
        TScriptReport report;
        auto* ds = new TfrxUserDataSet(&report);
        ds->Fields()->Add(QStringLiteral("price"));
        const Variant value = c.value;
        // The handler answers with its own copy of the row's value, whatever field name it is
        // asked for.
        ds->OnGetValue = [value](const QString&, Variant& v) { v = value; };
        TfrxMemoView* memo = NewMemo(report, QStringLiteral("designed"));
        memo->SetDataSet(ds);
        memo->SetDataField(QStringLiteral("price"));
        memo->DisplayFormat()->SetKind(c.kind);
        // The format string is the same in each row but has no effect for the text kind: 2.5 shows
        // as 2.5 there and as 2.50 for the numeric kind.
        memo->DisplayFormat()->SetFormatStr(QStringLiteral("%2.2f"));
        memo->SetHideZeros(c.hideZeros);
        memo->BeforePrint();
        memo->GetData();
        EXPECT_EQ(memo->Text().trimmed(), QString::fromUtf8(c.shown)) << c.name;
        // The report receives the raw field value, before formatting and zero hiding: the row that
        // shows 2.50 leaves 2.5 here, and the hidden zero leaves 0.
        EXPECT_EQ(report.local, c.value) << c.name;
        memo->AfterPrint();
    }
}

TEST(MemoProperties, AnsiTextGoesThroughTheFontsCharacterSet)
{
    TfrxMemoView memo(nullptr);
    memo.SetParentFont(false);
    // The character set decides how text and bytes are converted, so it must be set before
    // AnsiText or SetAnsiText is used. With 134, 中 becomes the bytes D6 D0, and CE C4 is read back
    // as 文.
    memo.Font()->SetCharset(134);
    memo.SetText(QStringLiteral("中"));
    EXPECT_EQ(memo.AnsiText(), QByteArray("\xD6\xD0\r\n"));
    memo.SetAnsiText(QByteArray("\xCE\xC4"));
    EXPECT_EQ(memo.Text(), QStringLiteral("文\r\n"));
}

TEST(MemoAutoWidth, ASiblingAlignedLeftFollowsTheNewWidth)
{
    TfrxComponent band(nullptr);
    band.SetBounds(0, 0, 400, 20);
    auto* memo = new TfrxMemoView(&band);
    memo->SetBounds(0, 0, 200, 20);
    memo->SetAutoWidth(true);
    memo->SetText(QStringLiteral("short"));
    auto* sibling = new TfrxShapeView(&band);
    sibling->SetBounds(200, 0, 50, 20);
    sibling->SetAlign(TfrxAlign::baLeft);
    // Drawing one memo also moves its neighbours: no other call here asks for alignment. The
    // sibling starts at 200, where the memo ended, and since the memo lies at Left 0, the
    // sibling's new left edge equals the memo's new width.
    memo->Draw(nullptr, 1, 1, 0, 0);
    EXPECT_LT(memo->Width(), 200);
    EXPECT_DOUBLE_EQ(sibling->Left(), memo->Width());
}

TEST(MemoRareMembers, ValuesMadeOnFirstWriteSurviveCopiesAndDefaultsComeBack)
{
    // Rarely set members take no room until written; a copy (made through the
    // streamed form) carries what was written.
    struct Case {
        const char* what;
        std::function<void(TfrxMemoView&)> write;
        // Takes a const reference, so the check reads through the const members and must get
        // defaults where nothing has been written.
        std::function<bool(const TfrxMemoView&)> holds;
    } cases[] = {
        {"an event name", [](TfrxMemoView& m) { m.OnBeforePrint = QStringLiteral("MemoBefore"); },
         [](const TfrxMemoView& m) { return m.OnBeforePrint == "MemoBefore" && m.GetOnBeforePrint() == "MemoBefore"; }},
        {"a preview event", [](TfrxMemoView& m) { m.SetOnPreviewDblClick(QStringLiteral("Dbl")); },
         [](const TfrxMemoView& m) { return m.OnPreviewDblClick == "Dbl"; }},
        {"a hyperlink's texts",
         [](TfrxMemoView& m) {
             m.Hyperlink()->SetDetailReport(QStringLiteral("d.fr3"));
             m.Hyperlink()->SetValuesSeparator(QStringLiteral("|"));
         },
         [](const TfrxMemoView& m) {
             return m.Hyperlink()->DetailReport() == "d.fr3" && m.Hyperlink()->ValuesSeparator() == "|";
         }},
        {"a hint and a tag",
         [](TfrxMemoView& m) {
             m.SetHint(QStringLiteral("tip"));
             m.SetTagStr(QStringLiteral("t"));
         },
         [](const TfrxMemoView& m) { return m.Hint() == "tip" && m.TagStr() == "t"; }},
        {"a style", [](TfrxMemoView& m) { m.SetStyle(QStringLiteral("Header")); },
         [](const TfrxMemoView& m) { return m.Style() == "Header"; }},
        {"a fill colour", [](TfrxMemoView& m) { m.SetColor(0x0000FF); },
         [](const TfrxMemoView& m) { return m.Color() == 0x0000FF && m.FillType() == TfrxFillType::ftBrush; }},
        {"another kind of fill", [](TfrxMemoView& m) { m.SetFillType(TfrxFillType::ftGradient); },
         [](const TfrxMemoView& m) { return m.FillType() == TfrxFillType::ftGradient; }},
        {"a dataset name and field",
         [](TfrxMemoView& m) {
             m.SetDataSetName(QStringLiteral("Rows"));
             m.SetDataField(QStringLiteral("Qty"));
         },
         [](const TfrxMemoView& m) { return m.DataSetName() == "Rows" && m.DataField() == "Qty"; }},
    };
    // Assign copies through the streamed form, which needs the streamed classes registered; the
    // registration is held until the end of the test.
    const platform::TScopedClassRegistration registration{frxStreamedClasses()};
    const TfrxMemoView untouched(nullptr);
    // Reading a member that was never written must still give its default, even through a const
    // object.
    EXPECT_EQ(untouched.Hyperlink()->ValuesSeparator(), QStringLiteral(";"));
    EXPECT_EQ(untouched.FillType(), TfrxFillType::ftBrush);
    EXPECT_EQ(untouched.Color(), platform::clNone);
    EXPECT_TRUE(untouched.LastValue.Get().IsNull());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrxMemoView source(nullptr);
        // The check has to fail on a fresh memo, or passing it later would prove nothing about the
        // write or the copy.
        EXPECT_FALSE(c.holds(source));
        c.write(source);
        ASSERT_TRUE(c.holds(source));
        TfrxMemoView copy(nullptr);
        copy.Assign(&source);
        EXPECT_TRUE(c.holds(copy));
    }
    // A link copied from one never written takes the defaults back.
    TfrxMemoView linked(nullptr);
    linked.Hyperlink()->SetValuesSeparator(QStringLiteral("|"));
    // The source was never written to, so Assign must reset the target and not just copy what is
    // stored; otherwise the | set above would remain.
    linked.Hyperlink()->Assign(untouched.Hyperlink());
    EXPECT_EQ(linked.Hyperlink()->ValuesSeparator(), QStringLiteral(";"));
}
