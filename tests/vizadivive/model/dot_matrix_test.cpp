/*
 * Covers the dot-matrix page, text, line and command objects, whose geometry is held to a
 * character grid of 9.6 by 17 units. The fixture registers the streamable classes and builds a
 * report, page and band, and the tests add their objects to that band. Setters are checked for the
 * snapped value they leave, and paper size, cut text, frames and measured sizes are expected to
 * follow the same grid. Font styles pass from the page to the objects that follow it, and a
 * template is loaded and saved to show that a stored report comes through unchanged.
 */
#include "expect_raises.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "view_test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/report.h"

#include <QRect>
#include <QRegularExpression>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Members are initialised in the order they stand, and that order matters: the classes are
// registered before the report is made, and report, page and band each serve as owner of the next.
// Destruction runs backwards, so the registration is undone last.
class DotMatrix : public ::testing::Test {
protected:
    // The lambda is called on the spot. It copies the list of ordinary streamed classes and adds
    // the dot-matrix ones, so that templates using both can be loaded.
    platform::TScopedClassRegistration registration{[] {
        std::vector<const platform::TClassInfo*> classes = frxStreamedClasses();
        for (const platform::TClassInfo* c : frxDotMatrixClasses())
            classes.push_back(c);
        return classes;
    }()};
    TfrxReport report{nullptr};
    TfrxDMPPage* page = new TfrxDMPPage(&report);
    TfrxMasterData* band = new TfrxMasterData(page);
};

// Saves through memory and returns the raw bytes, for comparison with the file a report was loaded
// from.
QByteArray Saved(TfrxComponent& root)
{
    platform::TMemoryStream stream;
    root.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

// Text and command positions go to a cell edge: 15 / 9.6 = 1.56 rounds to 2 cells, 19.2, while
// truncating for right alignment leaves 1 cell, 9.6. Line positions go to the middle of the cell
// they fall in: 15 lies in cell 1, so the result is 9.6 + 4.8 = 14.4, mirrored for negative
// values.
TEST_F(DotMatrix, BoundsSnapToTheCharacterGrid)
{
    struct Case {
        const char* what;
        TfrxView* object;
        TfrxAlign align;
        // Pointers to members let one loop drive every bound. They name functions of
        // TfrxComponent, but the snapping expected is that of the object's own class.
        void (TfrxComponent::*set)(double);
        double (TfrxComponent::*get)() const;
        double value;
        double snapped;
    };
    auto* memo = new TfrxDMPMemoView(band);
    auto* line = new TfrxDMPLineView(band);
    auto* command = new TfrxDMPCommand(band);
    using C = TfrxComponent;
    const Case cases[] = {
        {"text left rounds", memo, TfrxAlign::baNone, &C::SetLeft, &C::Left, 15, 19.2},
        {"text left truncates when aligned right", memo, TfrxAlign::baRight, &C::SetLeft, &C::Left, 15, 9.6},
        {"text top rounds to rows", memo, TfrxAlign::baNone, &C::SetTop, &C::Top, 25, 17},
        {"text width rounds", memo, TfrxAlign::baNone, &C::SetWidth, &C::Width, 100, 96},
        {"text height rounds", memo, TfrxAlign::baNone, &C::SetHeight, &C::Height, 26, 34},
        {"line top runs through the middle of a row", line, TfrxAlign::baNone, &C::SetTop, &C::Top, 25, 25.5},
        {"line left runs through the middle of a cell", line, TfrxAlign::baNone, &C::SetLeft, &C::Left, 15, 14.4},
        {"negative line left", line, TfrxAlign::baNone, &C::SetLeft, &C::Left, -15, -14.4},
        {"negative line top", line, TfrxAlign::baNone, &C::SetTop, &C::Top, -25, -25.5},
        {"line left aligned right", line, TfrxAlign::baRight, &C::SetLeft, &C::Left, 26, 24},
        {"line width truncates when aligned to the width", line, TfrxAlign::baWidth, &C::SetWidth, &C::Width, 28, 19.2},
        {"line width rounds", line, TfrxAlign::baNone, &C::SetWidth, &C::Width, 28, 28.8},
        {"line height is free", line, TfrxAlign::baNone, &C::SetHeight, &C::Height, 25, 25},
        {"command left rounds", command, TfrxAlign::baNone, &C::SetLeft, &C::Left, 15, 19.2},
        {"command top rounds", command, TfrxAlign::baNone, &C::SetTop, &C::Top, 9, 17},
        {"command width is free", command, TfrxAlign::baNone, &C::SetWidth, &C::Width, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The alignment must be set first, because it chooses between rounding and truncating when
        // the bound is written. Rows share three objects, so this also replaces the alignment left
        // by the row before.
        c.object->SetAlign(c.align);
        (c.object->*c.set)(c.value);
        EXPECT_NEAR((c.object->*c.get)(), c.snapped, 1e-9);
    }
}

// A snapped value snaps to itself, for every writer and alignment, so a
// loaded template keeps its geometry.
TEST_F(DotMatrix, SnappingTwiceChangesNothing)
{
    std::vector<TfrxView*> objects = {new TfrxDMPMemoView(band), new TfrxDMPLineView(band), new TfrxDMPCommand(band)};
    using C = TfrxComponent;
    const std::pair<void (C::*)(double), double (C::*)() const> bounds[] = {{&C::SetLeft, &C::Left},
                                                                            {&C::SetTop, &C::Top},
                                                                            {&C::SetWidth, &C::Width},
                                                                            {&C::SetHeight, &C::Height}};
    for (TfrxView* object : objects) {
        for (TfrxAlign align : {TfrxAlign::baNone, TfrxAlign::baRight, TfrxAlign::baWidth}) {
            object->SetAlign(align);
            for (const auto& [set, get] : bounds) {
                // The step is not an even fraction of 9.6 or 17, so the values fall on many places
                // inside a cell, on both sides of zero. It gives 1715 values for each of the 36
                // combinations of object, alignment and bound.
                for (double x = -200; x <= 400; x += 0.35) {
                    (object->*set)(x);
                    const double once = (object->*get)();
                    (object->*set)(once);
                    // Exact equality is needed. Truncation is the delicate case: if a stored 19.2
                    // divided by 9.6 came out just under 2, it would be cut to 1 and the object
                    // would move by a cell.
                    ASSERT_EQ((object->*get)(), once)
                        << object->ClassName().toStdString() << " align " << int(align) << " from " << x;
                }
            }
        }
    }
}

TEST_F(DotMatrix, SetBoundsDirectDoesNotSnap)
{
    auto* memo = new TfrxDMPMemoView(band);
    // Through the ordinary setters these four values would become 19.2, 17, 96 and 34, as the grid
    // test shows.
    memo->SetBoundsDirect(15, 25, 100, 26);
    EXPECT_EQ(memo->Left(), 15);
    EXPECT_EQ(memo->Top(), 25);
    EXPECT_EQ(memo->Width(), 100);
    EXPECT_EQ(memo->Height(), 26);
}

TEST_F(DotMatrix, CommandTextBecomesTheCharactersToSend)
{
    auto* command = new TfrxDMPCommand(band);
    // Two notations are read: decimal codes each led by #, and hexadecimal pairs without it. The
    // first two rows spell the same escape and @. In 1B4 the lone last digit is dropped without an
    // error.
    const std::pair<const char*, QString> cases[] = {
        {"#27#64", QStringLiteral("\x1b@")},
        {"1B40", QStringLiteral("\x1b@")},
        {"1B4", QStringLiteral("\x1b")},
        {"#13#10#255", QStringLiteral("\r\n") + QChar(0xFF)},
        {"", QString()},
    };
    for (const auto& [text, characters] : cases) {
        command->SetCommand(QString::fromLatin1(text));
        EXPECT_EQ(command->ToChr(), characters) << text;
    }
    // Conversion happens in ToChr, so SetCommand takes these texts without complaint. They fail
    // for a missing number, a character that is no digit of the base, or a value outside 0 to 255.
    for (const char* bad : {"#", "#27#", "#2x", "1G", "#256", "#-1"}) {
        command->SetCommand(QString::fromLatin1(bad));
        EXPECT_THROW(command->ToChr(), platform::EConvertError) << bad;
    }
}

TEST_F(DotMatrix, PageDefaultsAreWholeCellsInsideTheSheet)
{
    page->SetDefaults();
    EXPECT_EQ(page->PaperSize(), 9);
    // Trunc(210 mm = 793.7 units / 9.6) = 82 cells; Trunc(297 mm / 17) = 66 rows.
    EXPECT_NEAR(page->PaperWidth(), 82 * 9.6 / fr01cm, 1e-6);
    EXPECT_NEAR(page->PaperWidth(), 208.28, 0.005);
    EXPECT_NEAR(page->PaperHeight(), 66 * 17 / fr01cm, 1e-6);
    EXPECT_NEAR(page->LeftMargin(), 9.6 / fr01cm, 1e-9);
    EXPECT_NEAR(page->RightMargin(), 9.6 / fr01cm, 1e-9);
    EXPECT_NEAR(page->TopMargin(), 17 / fr01cm, 1e-9);
    EXPECT_NEAR(page->BottomMargin(), 17 / fr01cm, 1e-9);
    // 82 cells of 9.6 make 787.2, which comes out as a width of 787.
    EXPECT_EQ(page->Width(), 787);

    // 100 mm is about 378 units or 39.4 cells, so 39 remain. Setting the result again must not
    // lose another cell, and choosing paper size 9 once more brings back the 82.
    page->SetPaperWidth(100);
    EXPECT_NEAR(page->PaperWidth(), 39 * 9.6 / fr01cm, 1e-6);
    page->SetPaperWidth(page->PaperWidth());
    EXPECT_NEAR(page->PaperWidth(), 39 * 9.6 / fr01cm, 1e-6);
    page->SetPaperSize(9);
    EXPECT_NEAR(page->PaperWidth(), 82 * 9.6 / fr01cm, 1e-6);
}

TEST_F(DotMatrix, OutboundTextIsCutAtTheBounds)
{
    auto* memo = new TfrxDMPMemoView(band);
    memo->SetText(QStringLiteral("first line\r\nsecond\r\nthird"));
    // Room for five cells and two rows. The first two lines are cut to 5 characters each, and the
    // third finds no row left.
    memo->SetWidth(5 * 9.6);
    memo->SetHeight(34);
    EXPECT_EQ(memo->GetoutBoundText(), QStringLiteral("first\r\nsecon\r\n"));
    // 100 / 17 = 5.9 snaps to 6 rows, more than the three lines need. The word third is exactly 5
    // characters long and comes out whole, with a line break after it like the others.
    memo->SetHeight(100);
    EXPECT_EQ(memo->GetoutBoundText(), QStringLiteral("first\r\nsecon\r\nthird\r\n"));
}

TEST_F(DotMatrix, TextObjectsUseTheMonospacedFontOfTheirStyle)
{
    auto* memo = new TfrxDMPMemoView(band);
    EXPECT_EQ(memo->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(memo->Font()->Size(), 12);
    EXPECT_EQ(memo->GapX(), 0);
    EXPECT_EQ(memo->LineSpacing(), 1);
    EXPECT_TRUE(memo->ParentFont());
    // A style set on the object itself cuts it off from the page, so ParentFont turns false. Only
    // italic reaches the ordinary font style; condensed has no counterpart there.
    memo->SetFontStyle(fsxItalic | fsxCondensed);
    EXPECT_FALSE(memo->ParentFont());
    EXPECT_EQ(memo->Font()->Style(), platform::fsItalic);
}

TEST_F(DotMatrix, PageFontStyleReachesTheObjectsThatFollowIt)
{
    auto* follows = new TfrxDMPMemoView(band);
    auto* own = new TfrxDMPMemoView(band);
    auto* line = new TfrxDMPLineView(band);
    // This comes before the page's style is set, so the object has already stopped following when
    // the page changes.
    own->SetFontStyle(fsxUnderline);
    page->SetFontStyle(fsxBold | fsxWide);
    EXPECT_EQ(page->Font()->Style(), platform::fsBold);
    // FontStyle keeps both flags, while the ordinary font shows only bold, just as on the page.
    EXPECT_EQ(follows->FontStyle(), fsxBold | fsxWide);
    EXPECT_TRUE(follows->ParentFont());
    EXPECT_EQ(follows->Font()->Style(), platform::fsBold);
    EXPECT_EQ(follows->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(line->FontStyle(), fsxBold | fsxWide);
    EXPECT_EQ(own->FontStyle(), fsxUnderline);
    EXPECT_EQ(own->Font()->Style(), platform::fsUnderline);
    // Following again takes over the page's current style at once, without the page being set a
    // second time.
    own->SetParentFont(true);
    EXPECT_EQ(own->FontStyle(), fsxBold | fsxWide);
}

TEST_F(DotMatrix, TemplatesLoadAndSaveBackByteForByte)
{
    const QByteArray fixture =
        testsupport::ReadFileBytes(testsupport::DataPath(QStringLiteral("vizadivive/model/dot_matrix.fr3")));
    // Stops here if the file gave no bytes, since the checks below would then say nothing about
    // loading.
    ASSERT_FALSE(fixture.isEmpty());
    TfrxReport loaded(nullptr);
    platform::TMemoryStream in(fixture);
    loaded.LoadFromStream(in);
    EXPECT_EQ(loaded.Errors(), QStringList());
    // Both sides are compared as text so that a mismatch prints readably. A bound that moved while
    // loading would show up here as a changed number.
    EXPECT_EQ(QString::fromUtf8(Saved(loaded)), QString::fromUtf8(fixture));

    auto* dmpPage = dynamic_cast<TfrxDMPPage*>(loaded.FindObject(QStringLiteral("Page1")));
    ASSERT_NE(dmpPage, nullptr);
    EXPECT_EQ(dmpPage->FontStyle(), fsxBold | fsx12cpi);
    EXPECT_NEAR(dmpPage->PaperWidth(), 82 * 9.6 / fr01cm, 1e-6);
    auto* memo = dynamic_cast<TfrxDMPMemoView*>(loaded.FindObject(QStringLiteral("DMPMemo1")));
    ASSERT_NE(memo, nullptr);
    EXPECT_NEAR(memo->Left(), 19.2, 1e-9);
    EXPECT_TRUE(memo->TruncOutboundText());
    // This is the page's own style. The second memo has another one and ParentFont false, so
    // loading must keep the two cases apart.
    EXPECT_EQ(memo->FontStyle(), fsxBold | fsx12cpi);
    EXPECT_EQ(memo->Text(), QStringLiteral("Total\r\n"));
    auto* own = dynamic_cast<TfrxDMPMemoView*>(loaded.FindObject(QStringLiteral("DMPMemo2")));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->FontStyle(), fsxUnderline | fsxCondensed);
    EXPECT_FALSE(own->ParentFont());
    auto* line = dynamic_cast<TfrxDMPLineView*>(loaded.FindObject(QStringLiteral("DMPLine1")));
    ASSERT_NE(line, nullptr);
    // One and a half cells and one and a half rows, which is a place the line's setters leave as
    // it is.
    EXPECT_NEAR(line->Left(), 14.4, 1e-9);
    EXPECT_NEAR(line->Top(), 25.5, 1e-9);
    auto* command = dynamic_cast<TfrxDMPCommand*>(loaded.FindObject(QStringLiteral("DMPCommand1")));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->ToChr(), QStringLiteral("\x1b@"));
}

// The frame falls between character cells, half a cell outside the bounds,
// and the text object's measurements are whole rows and cells.
TEST_F(DotMatrix, FramesLieBetweenCellsAndSizesAreWholeCells)
{
    // The memo's place on the page includes that of its band, so a top of 0 lets its own bounds be
    // used in the sums below.
    band->SetTop(0);
    auto* memo = new TfrxDMPMemoView(band);
    memo->SetBounds(19.2, 17, 96, 17);
    memo->Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
    testdouble::TCallLog canvas;
    // Scale 1 and offset 0 keep the drawn coordinates equal to report units, apart from rounding.
    memo->BeginDraw(&canvas, 1, 1, 0, 0);
    // Kept to check that DrawFrame, which draws outside the bounds, leaves X as BeginDraw set it.
    const int drawnX = memo->X;
    memo->DrawFrame();
    ASSERT_FALSE(canvas.calls.isEmpty());
    // These start values give way to the first coordinate read. Only the box around all logged
    // lines is gathered, so the order and number of the frame's lines do not matter.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    const QRegularExpression line(QStringLiteral(R"(line (-?\d+),(-?\d+)-(-?\d+),(-?\d+))"));
    for (const QString& call : canvas.calls) {
        const QRegularExpressionMatch m = line.match(call);
        // A logged call of another kind fails here, so the frame has to consist of lines alone.
        ASSERT_TRUE(m.hasMatch()) << call.toStdString();
        for (int i : {1, 3}) {
            left = std::min(left, m.captured(i).toInt());
            right = std::max(right, m.captured(i).toInt());
        }
        for (int i : {2, 4}) {
            top = std::min(top, m.captured(i).toInt());
            bottom = std::max(bottom, m.captured(i).toInt());
        }
    }
    // Round(19.2 - 4.8), Round(17 - 8.5), Round(19.2 + 96 + 4.8), Round(34 + 8.5): halves to even.
    EXPECT_EQ(QRect(QPoint(left, top), QPoint(right, bottom)), QRect(QPoint(14, 8), QPoint(120, 42)));
    EXPECT_EQ(memo->X, drawnX);

    memo->SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    const double height = memo->CalcHeight();
    const double width = memo->CalcWidth();
    EXPECT_GT(height, 0);
    EXPECT_GT(width, 0);
    // std::remainder gives the distance to the nearest multiple, above or below. With fmod a
    // height a hair under a whole row would give almost 17 and fail.
    EXPECT_NEAR(std::remainder(height, 17), 0, 1e-9) << height;
    EXPECT_NEAR(std::remainder(width, 9.6), 0, 1e-9) << width;
}
