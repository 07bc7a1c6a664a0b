#include "cross_test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

// A cross-tab printed by the real engine on small pages built in code: the
// text objects it makes, where they stand, which frame lines they have, and
// how a matrix larger than the page is cut into parts.
namespace {

using namespace crosstest;

Variant V(const char* text)
{
    return Variant(QString::fromUtf8(text));
}

QString Num(double v)
{
    return QString::number(std::round(v * 100) / 100);
}

struct Printed {
    QString text;
    double x, y, w, h;
    quint8 frame;
};

QString FrameText(quint8 typ)
{
    QString out;
    for (auto [bit, letter] : {std::pair{ftLeft, 'L'}, {ftTop, 'T'}, {ftRight, 'R'}, {ftBottom, 'B'}})
        if (typ & bit)
            out += QLatin1Char(letter);
    return out;
}

class CrossPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        report = std::make_unique<TfrxReport>(nullptr);
        store = report->PreviewPages();
        page = new TfrxReportPage(report.get());
        page->SetName(QStringLiteral("Page1"));
        SetPage(200, 100);
        band = NewBand<TfrxReportTitle>(QStringLiteral("Title"), 0, 20);
        cross = NewCross(QStringLiteral("Cross1"));
    }

    void SetPage(double width, double height)
    {
        page->SetPaperWidth(width / fr01cm);
        page->SetPaperHeight(height / fr01cm);
    }

    template <class B>
    B* NewBand(const QString& name, double top, double height)
    {
        auto* b = new B(page);
        b->SetName(name);
        b->SetBounds(0, top, 200, height);
        return b;
    }

    // A cross-tab filled before the run, whose templates are all w × h
    // with their sizes taken as they are.
    TfrxCrossView* NewCross(const QString& name, double w = 40, double h = 20)
    {
        auto* x = new TfrxCrossView(band);
        x->SetName(name);
        x->SetBounds(0, 0, 20, 20);
        x->SetClearBeforePrint(false);
        x->SetAutoSize(false);
        SizeTemplates(*x, w, h);
        return x;
    }

    static void SizeTemplates(TfrxCustomCrossView& x, double w, double h)
    {
        for (const auto* list : {&x.CellMemos(), &x.CellHeaderMemos(), &x.ColumnMemos(), &x.ColumnTotalMemos(),
                                 &x.CornerMemos(), &x.RowMemos(), &x.RowTotalMemos()})
            for (TfrxCustomMemoView* m : *list)
                m->SetBounds(0, 0, w, h);
    }

    void Add(TfrxCustomCrossView& x, const std::vector<Values>& values)
    {
        x.BeginMatrix();
        for (const Values& v : values)
            x.AddValue(v.rows, v.columns, v.cells);
    }

    // A grid of rows × columns, cell (i, j) holding i * 10 + j.
    void Grid(TfrxCustomCrossView& x, int rows, int columns)
    {
        std::vector<Values> values;
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= columns; ++j)
                values.push_back({{Variant(QStringLiteral("r%1").arg(i))}, {Variant(QStringLiteral("c%1").arg(j))},
                                  {i * 10 + j}});
        Add(x, values);
    }

    bool Run()
    {
        if (!report->PrepareScript())
            return false;
        return report->Engine().Run(true, false, nullptr);
    }

    // Every text object of a page at its place on the page.
    std::vector<Printed> Objects(int index)
    {
        std::vector<Printed> out;
        TfrxComponent* built = store->GetPage(index);
        const std::function<void(TfrxComponent*, double, double)> walk = [&](TfrxComponent* parent, double x,
                                                                              double y) {
            for (TfrxComponent* c : parent->Objects()) {
                if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c)) {
                    out.push_back({memo->Text().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("/")),
                                   x + c->Left(), y + c->Top(), c->Width(), c->Height(), memo->Frame()->Typ()});
                } else if (dynamic_cast<TfrxBand*>(c) != nullptr) {
                    walk(c, x + c->Left(), y + c->Top());
                }
            }
        };
        walk(built, 0, 0);
        std::stable_sort(out.begin(), out.end(), [](const Printed& a, const Printed& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        return out;
    }

    // One line per row of objects: "y: text@x …"; with sizes "text@x+w".
    QString Page(int index, bool sizes = false)
    {
        QStringList lines;
        double y = -1;
        QString line;
        for (const Printed& p : Objects(index)) {
            if (p.y != y) {
                if (!line.isEmpty())
                    lines << line;
                y = p.y;
                line = Num(y) + u':';
            }
            line += u' ' + (p.text.isEmpty() ? QStringLiteral("_") : p.text) + u'@' + Num(p.x);
            if (sizes)
                line += u'+' + Num(p.w) + u'x' + Num(p.h);
        }
        if (!line.isEmpty())
            lines << line;
        return lines.join(u'\n');
    }

    // The texts of a page in reading order.
    QStringList Texts(int index)
    {
        QStringList texts;
        for (const Printed& p : Objects(index))
            texts << p.text;
        return texts;
    }

    std::unique_ptr<TfrxReport> report;
    TfrxCustomPreviewPages* store = nullptr;
    TfrxReportPage* page = nullptr;
    TfrxBand* band = nullptr;
    TfrxCrossView* cross = nullptr;
};

// Corner at the top left, the column header beside it, the row header
// below, the cells in between; totals last; the report goes on below.
TEST_F(CrossPrint, AMatrixThatFitsPrintsAsOnePart)
{
    cross->CornerMemos()[3]->SetText(QStringLiteral("row"));
    cross->CornerMemos()[1]->SetText(QStringLiteral("title"));
    SetPage(200, 120);
    Grid(*cross, 2, 2);
    auto* after = NewBand<TfrxReportSummary>(QStringLiteral("After"), 60, 10);
    auto* memo = new TfrxMemoView(after);
    memo->SetBounds(0, 0, 30, 10);
    memo->SetText(QStringLiteral("end"));
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    ASSERT_EQ(store->Count(), 1);
    EXPECT_EQ(Page(0, true), QStringLiteral("0: _@0+40x20 title@40+120x20\n"
                                            "20: row@0+40x20 c1@40+40x20 c2@80+40x20 Grand Total@120+40x20\n"
                                            "40: r1@0+40x20 11@40+40x20 12@80+40x20 23@120+40x20\n"
                                            "60: r2@0+40x20 21@40+40x20 22@80+40x20 43@120+40x20\n"
                                            "80: Grand Total@0+40x20 32@40+40x20 34@80+40x20 66@120+40x20\n"
                                            "100: end@0+30x10"));
}

// A band with no room left on its page goes on to the next one with its
// cross-tab and its page number: nothing of it stays behind, and the page
// number keeps its place beside the matrix's top.
TEST_F(CrossPrint, ABandThatGoesOnToTheNextPageTakesItsCrossTabAlong)
{
    band->SetHeight(90);
    auto* summary = NewBand<TfrxReportSummary>(QStringLiteral("Sum"), 100, 20);
    cross->SetParent(summary);
    auto* memo = new TfrxMemoView(summary);
    memo->SetBounds(160, 0, 40, 20);
    memo->SetText(QStringLiteral("p[Page#]"));
    Grid(*cross, 1, 1);
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    ASSERT_EQ(store->Count(), 2);
    EXPECT_EQ(Texts(0), QStringList());
    EXPECT_EQ(Page(1), QStringLiteral("0: _@0 _@40 p2@160\n"
                                      "20: _@0 c1@40 Grand Total@80\n"
                                      "40: r1@0 11@40 11@80\n"
                                      "60: Grand Total@0 11@40 11@80"));
}

// A cross-tab that prints less than its own height leaves its band where
// the band began: the band's other objects keep their places below it, and
// nothing is pulled above the band (or off the page).
TEST_F(CrossPrint, ACrossTabShorterThanItsDesignKeepsItsBandInPlace)
{
    SetPage(200, 200);
    auto* head = NewBand<TfrxReportTitle>(QStringLiteral("Head"), 0, 30);
    auto* memo = new TfrxMemoView(head);
    memo->SetBounds(0, 0, 30, 10);
    memo->SetText(QStringLiteral("head"));
    band->SetParent(nullptr);
    delete band;
    band = NewBand<TfrxReportSummary>(QStringLiteral("Sum"), 40, 130);
    cross = NewCross(QStringLiteral("Cross1"));
    cross->SetHeight(100);
    auto* below = new TfrxMemoView(band);
    below->SetBounds(0, 105, 30, 10);
    below->SetText(QStringLiteral("below"));
    Grid(*cross, 1, 1);
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    ASSERT_EQ(store->Count(), 1);
    EXPECT_EQ(Page(0), QStringLiteral("0: head@0\n"
                                      "30: _@0 _@40\n"
                                      "50: _@0 c1@40 Grand Total@80\n"
                                      "70: r1@0 11@40 11@80\n"
                                      "90: Grand Total@0 11@40 11@80\n"
                                      "135: below@0"));
}

// Seven columns of 40 on a page 120 wide with a row header of 40: with the
// headers repeated every part shows the row header and the corner and two
// columns; without, later parts start at the page's left edge with three.
TEST_F(CrossPrint, AWideMatrixPrintsInColumnPartsWithOrWithoutRepeatedHeaders)
{
    struct Case {
        bool repeat;
        const char* pages[3];
    };
    const Case cases[] = {
        {true,
         {"0: k@0 c1@40 c2@80\n20: r1@0 11@40 12@80", "0: k@0 c3@40 c4@80\n20: r1@0 13@40 14@80",
          "0: k@0 c5@40 c6@80\n20: r1@0 15@40 16@80"}},
        {false,
         {"0: k@0 c1@40 c2@80\n20: r1@0 11@40 12@80", "0: c3@0 c4@40 c5@80\n20: 13@0 14@40 15@80",
          "0: c6@0\n20: 16@0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        TearDown();
        SetUp();
        SetPage(120, 100);
        cross->SetRepeatHeaders(c.repeat);
        cross->SetShowColumnTotal(false);
        cross->SetShowRowTotal(false);
        cross->SetShowTitle(false);
        cross->CornerMemos()[3]->SetText(QStringLiteral("k"));
        Grid(*cross, 1, 6);
        ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        ASSERT_EQ(store->Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Page(i), QLatin1String(c.pages[i])) << "page " << i + 1;
    }
}

// A column group over a cut: crossing it by 4 pixels it stays whole in the
// first part; by 6 it is split, each share without its frame line at the cut.
TEST_F(CrossPrint, AHeaderCrossingACutIsSplitUnlessItEndsWithinFivePixels)
{
    struct Case {
        double subtotalWidth;
        const char* firstPage;
        const char* secondPage;
    };
    const Case cases[] = {
        {4, "F@40+44 LTRB|G@84+44 LTRB", ""},
        {6, "F@40+46 LTRB|G@86+40 LTB", "G@40+6 TRB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtotalWidth);
        TearDown();
        SetUp();
        SetPage(40 + 86, 100);
        cross->SetColumnLevels(2);
        SizeTemplates(*cross, 40, 20);
        cross->ColumnTotalMemos()[1]->SetBounds(0, 0, c.subtotalWidth, 20);
        cross->SetShowColumnTotal(false);
        cross->SetShowTitle(false);
        Add(*cross, {{{V("r")}, {V("F"), V("a")}, {1}}, {{V("r")}, {V("G"), V("b")}, {2}}});
        ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        ASSERT_EQ(store->Count(), 2);
        const auto groups = [&](int index) {
            QStringList out;
            for (const Printed& p : Objects(index))
                if (p.y == 0 && !p.text.isEmpty())
                    out << p.text + u'@' + Num(p.x) + u'+' + Num(p.w) + u' ' + FrameText(p.frame);
            return out.join(u'|');
        };
        EXPECT_EQ(groups(0), QLatin1String(c.firstPage));
        EXPECT_EQ(groups(1), QLatin1String(c.secondPage));
    }
}

// Rows that do not fit below the title: kept together, the matrix starts on
// the next page; otherwise its rows go on there, the header repeated.
TEST_F(CrossPrint, KeepTogetherStartsTheMatrixOnANewPage)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        TearDown();
        SetUp();
        band->SetHeight(50);
        auto* top = new TfrxMemoView(band);
        top->SetBounds(100, 0, 40, 50);
        top->SetText(QStringLiteral("top"));
        auto* data = NewBand<TfrxMasterData>(QStringLiteral("Data"), 60, 20);
        data->SetRowCount(1);
        cross->SetParent(data);
        cross->SetKeepTogether(keep);
        cross->SetShowTitle(false);
        cross->SetShowColumnTotal(false);
        Grid(*cross, 2, 1);
        ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        ASSERT_EQ(store->Count(), 2);
        if (keep) {
            EXPECT_EQ(Page(0), QStringLiteral("0: top@100"));
            EXPECT_EQ(Page(1), QStringLiteral("0: _@0 c1@40\n20: r1@0 11@40\n40: r2@0 21@40\n60: Grand Total@0 32@40"));
        } else {
            EXPECT_EQ(Page(0), QStringLiteral("0: top@100\n50: _@0 c1@40\n70: r1@0 11@40"));
            EXPECT_EQ(Page(1), QStringLiteral("0: _@0 c1@40\n20: r2@0 21@40\n40: Grand Total@0 32@40"));
        }
    }
}

// A page holds the header and three rows: group W would be split after its
// first row; kept together, it goes whole to the next part.
TEST_F(CrossPrint, KeepRowsTogetherKeepsALevelZeroGroupInOnePart)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        TearDown();
        SetUp();
        SetPage(200, 80);
        cross->SetRowLevels(2);
        SizeTemplates(*cross, 40, 20);
        cross->RowTotalMemos()[1]->SetVisible(false);
        cross->SetShowRowTotal(false);
        cross->SetShowColumnTotal(false);
        cross->SetShowTitle(false);
        cross->SetKeepRowsTogether(keep);
        Add(*cross, {{{V("E"), V("a")}, {V("x")}, {1}},
                     {{V("E"), V("b")}, {V("x")}, {2}},
                     {{V("W"), V("c")}, {V("x")}, {3}},
                     {{V("W"), V("d")}, {V("x")}, {4}}});
        ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        ASSERT_EQ(store->Count(), 2);
        if (keep) {
            EXPECT_EQ(Page(0), QStringLiteral("0: _@0 _@40 x@80\n20: E@0 a@40 1@80\n40: b@40 2@80"));
            EXPECT_EQ(Page(1), QStringLiteral("0: _@0 _@40 x@80\n20: W@0 c@40 3@80\n40: d@40 4@80"));
        } else {
            EXPECT_EQ(Page(0), QStringLiteral("0: _@0 _@40 x@80\n20: E@0 a@40 1@80\n40: b@40 2@80\n60: W@0 c@40 3@80"));
            EXPECT_EQ(Page(1), QStringLiteral("0: _@0 _@40 x@80\n20: W@0 d@40 4@80"));
        }
    }
}

// Two column parts by two row parts, in both page orders; the report goes
// on below the last row part, on the page of its first column part.
TEST_F(CrossPrint, PartsPrintAcrossThenDownOrDownThenAcross)
{
    const QString top = QStringLiteral("0: k@0 c1@40 c2@80\n20: r1@0 11@40 12@80\n40: r2@0 21@40 22@80");
    const QString topRight = QStringLiteral("0: k@0 c3@40\n20: r1@0 13@40\n40: r2@0 23@40");
    const QString bottom = QStringLiteral("0: k@0 c1@40 c2@80\n20: r3@0 31@40 32@80");
    const QString bottomRight = QStringLiteral("0: k@0 c3@40\n20: r3@0 33@40");
    const QString end = QStringLiteral("\n40: end@0");
    for (bool downFirst : {false, true}) {
        SCOPED_TRACE(downFirst);
        TearDown();
        SetUp();
        SetPage(120, 60);
        cross->SetDownThenAcross(downFirst);
        cross->SetShowColumnTotal(false);
        cross->SetShowRowTotal(false);
        cross->SetShowTitle(false);
        cross->CornerMemos()[3]->SetText(QStringLiteral("k"));
        Grid(*cross, 3, 3);
        auto* summary = NewBand<TfrxReportSummary>(QStringLiteral("Sum"), 100, 10);
        auto* memo = new TfrxMemoView(summary);
        memo->SetBounds(0, 0, 30, 10);
        memo->SetText(QStringLiteral("end"));
        ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        ASSERT_EQ(store->Count(), 4);
        const QStringList expected = downFirst ? QStringList{top, bottom + end, topRight, bottomRight}
                                               : QStringList{top, topRight, bottom + end, bottomRight};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Page(i), expected[i]) << "page " << i + 1;
    }
}

// 5, 5, 7 in a row: the two fives print as one cell twice as wide; the
// same values in the total row stay apart.
TEST_F(CrossPrint, JoinEqualCellsMergesAdjacentEqualCellsOutsideTotals)
{
    cross->SetJoinEqualCells(true);
    cross->SetShowTitle(false);
    Add(*cross, {{{V("r")}, {V("c1")}, {5}}, {{V("r")}, {V("c2")}, {5}}, {{V("r")}, {V("c3")}, {7}}});
    SetPage(200, 120);
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(Page(0, true), QStringLiteral("0: _@0+40x20 c1@40+40x20 c2@80+40x20 c3@120+40x20 Grand Total@160+40x20\n"
                                            "20: r@0+40x20 5@40+80x20 7@120+40x20 17@160+40x20\n"
                                            "40: Grand Total@0+40x20 5@40+40x20 5@80+40x20 7@120+40x20 17@160+40x20"));
}

// Cell templates without lines: Border draws only the matrix's outer edge.
TEST_F(CrossPrint, BorderFramesOnlyTheOuterEdgeOfTheCells)
{
    for (bool border : {true, false}) {
        SCOPED_TRACE(border);
        TearDown();
        SetUp();
        for (TfrxCustomMemoView* m : cross->CellMemos())
            m->Frame()->SetTyp(0);
        cross->SetBorder(border);
        Grid(*cross, 2, 2);
        SetPage(200, 120);
        ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        QStringList frames;
        for (const Printed& p : Objects(0))
            if (p.x >= 40 && p.y >= 40)
                frames << p.text + u':' + FrameText(p.frame);
        EXPECT_EQ(frames.join(u' '), border ? QStringLiteral("11:LT 12:T 23:TR 21:L 22: 43:R 32:LB 34:B 66:RB")
                                            : QStringLiteral("11: 12: 23: 21: 22: 43: 32: 34: 66:"));
    }
}

// With hidden zeros a cell holding 0 and an empty cell both print empty.
TEST_F(CrossPrint, HiddenZerosLeaveZeroAndEmptyCellsBlank)
{
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        TearDown();
        SetUp();
        cross->CellMemos()[0]->SetHideZeros(hide);
        cross->SetShowTitle(false);
        cross->SetShowColumnTotal(false);
        cross->SetShowRowTotal(false);
        Add(*cross, {{{V("r")}, {V("a")}, {0}}, {{V("r")}, {V("b")}, {3}}, {{V("s")}, {V("c")}, {1}}});
        ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
        EXPECT_EQ(Page(0), hide ? QStringLiteral("0: _@0 a@40 b@80 c@120\n20: r@0 _@40 3@80 _@120\n40: s@0 _@40 _@80 1@120")
                                : QStringLiteral("0: _@0 a@40 b@80 c@120\n20: r@0 0@40 3@80 _@120\n40: s@0 _@40 _@80 1@120"));
    }
}

// A width of 0 from the width event hides the column; the others close up.
TEST_F(CrossPrint, AZeroWidthFromTheWidthEventHidesTheColumn)
{
    cross->SetAutoSize(true);
    cross->SetMaxWidth(40);
    cross->SetMinWidth(40);
    cross->SetShowTitle(false);
    cross->SetShowColumnTotal(false);
    cross->SetShowRowTotal(false);
    cross->OnBeforeCalcWidth = [](int column, const Variant&, double& width) {
        if (column == 1)
            width = 0;
    };
    Grid(*cross, 1, 3);
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    QStringList placed;
    for (const Printed& p : Objects(0))
        if (!p.text.isEmpty())
            placed << p.text + u'@' + Num(p.x) + u'+' + Num(p.w);
    EXPECT_EQ(placed.join(u' '), QStringLiteral("c1@40+40 c3@80+40 r1@0+40 11@40+40 13@80+40"));
}

// On a page of endless width nothing is cut and the page grows to the matrix.
TEST_F(CrossPrint, AnEndlessWidthPageTakesTheWholeMatrix)
{
    SetPage(120, 100);
    page->SetEndlessWidth(true);
    cross->SetShowTitle(false);
    cross->SetShowColumnTotal(false);
    cross->SetShowRowTotal(false);
    Grid(*cross, 1, 6);
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    ASSERT_EQ(store->Count(), 1);
    EXPECT_EQ(Page(0), QStringLiteral("0: _@0 c1@40 c2@80 c3@120 c4@160 c5@200 c6@240\n"
                                      "20: r1@0 11@40 12@80 13@120 14@160 15@200 16@240"));
    EXPECT_GE(store->GetPageSize(0).x(), 280);
}

// The next cross-tab prints to the right of this one's cells, at its top.
TEST_F(CrossPrint, NextCrossPrintsBesideTheFirst)
{
    SetPage(300, 100);
    auto* second = NewCross(QStringLiteral("Cross2"));
    for (TfrxCrossView* x : {cross, second}) {
        x->SetShowTitle(false);
        x->SetShowColumnTotal(false);
        x->SetShowRowTotal(false);
    }
    cross->SetNextCross(second);
    cross->SetNextCrossGap(10);
    Grid(*cross, 1, 2);
    Add(*second, {{{V("q")}, {V("z")}, {9}}});
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    ASSERT_EQ(store->Count(), 1);
    EXPECT_EQ(Page(0), QStringLiteral("0: _@0 c1@40 c2@80 _@130 z@170\n20: r1@0 11@40 12@80 q@130 9@170"));
}

// A column wider than the page is cut at the page's edge and named in the
// report's errors.
TEST_F(CrossPrint, AColumnWiderThanThePageIsClippedAndReported)
{
    SetPage(60, 100);
    cross->SetShowTitle(false);
    cross->SetShowColumnTotal(false);
    cross->SetShowRowTotal(false);
    Grid(*cross, 1, 2);
    ASSERT_TRUE(Run());
    ASSERT_EQ(store->Count(), 2);
    EXPECT_EQ(Page(0, true), QStringLiteral("0: _@0+40x20 c1@40+20x20\n20: r1@0+40x20 11@40+20x20"));
    EXPECT_EQ(Page(1, true), QStringLiteral("0: _@0+40x20 c2@40+20x20\n20: r1@0+40x20 12@40+20x20"));
    EXPECT_EQ(report->Errors(), QStringList({QStringLiteral("Cross1: 交叉表的第 1 栏比页面宽，已在页边截断"),
                                             QStringLiteral("Cross1: 交叉表的第 2 栏比页面宽，已在页边截断")}));
}

// On a dot-matrix page the templates are dot-matrix text objects without
// gaps, and every printed object stands one character cell in from its
// place, one cell narrower and lower.
TEST_F(CrossPrint, OnADotMatrixPageObjectsStandOneCharacterCellIn)
{
    report = std::make_unique<TfrxReport>(nullptr);
    store = report->PreviewPages();
    page = new TfrxDMPPage(report.get());
    page->SetName(QStringLiteral("Page1"));
    band = NewBand<TfrxReportTitle>(QStringLiteral("Title"), 0, 34);
    cross = NewCross(QStringLiteral("Cross1"), 48, 34);
    EXPECT_TRUE(cross->DotMatrix());
    EXPECT_EQ(cross->GapX(), 0);
    EXPECT_EQ(cross->GapY(), 0);
    ASSERT_NE(dynamic_cast<TfrxDMPMemoView*>(cross->CellMemos()[0]), nullptr);
    cross->SetShowTitle(false);
    cross->SetShowColumnTotal(false);
    cross->SetShowRowTotal(false);
    Grid(*cross, 1, 1);
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    EXPECT_EQ(Page(0, true), QStringLiteral("17: _@9.6+38.4x17 c1@57.6+38.4x17\n51: r1@9.6+38.4x17 11@57.6+38.4x17"));
    for (TfrxComponent* b : store->GetPage(0)->Objects())
        for (TfrxComponent* c : b->Objects())
            EXPECT_EQ(c->ClassName(), QStringLiteral("TfrxDMPMemoView"));
}

// A printed cell is a full copy of its template: every property a template
// stores reaches it, its formats and highlights too; only its place and
// text are its own.
TEST_F(CrossPrint, APrintedCellCarriesEveryPropertyOfItsTemplate)
{
    TfrxCustomMemoView& t = *cross->CellMemos()[0];
    t.Font()->SetName(QStringLiteral("Courier New"));
    t.Font()->SetSize(13);
    t.Font()->SetStyle(platform::fsItalic);
    t.SetColor(platform::clAqua);
    t.Frame()->SetWidth(2.5);
    t.Frame()->SetColor(platform::clBlue);
    t.Frame()->SetStyle(TfrxFrameStyle::fsDash);
    t.SetGapX(7);
    t.SetGapY(5);
    t.SetWordWrap(false);
    t.SetCharSpacing(1.5);
    t.SetLineSpacing(4);
    t.SetVAlign(TfrxVAlign::vaBottom);
    t.SetUnderlines(true);
    t.SetAllowHTMLTags(true);
    t.SetHideZeros(true);
    t.SetTagStr(QStringLiteral("tag"));
    t.SetHint(QStringLiteral("hint"));
    t.Formats()->Add()->SetFormatStr(QStringLiteral("%d"));
    t.Formats()->Add()->SetFormatStr(QStringLiteral("%2.2f"));
    t.Highlights()->Add()->SetCondition(QStringLiteral("Value > 1"));
    t.Highlights()->Add()->SetCondition(QStringLiteral("Value > 2"));
    cross->SetBorder(false);
    cross->SetShowTitle(false);
    cross->SetShowColumnTotal(false);
    cross->SetShowRowTotal(false);
    QString templateXml;
    QString cellXml;
    QStringList conditions;
    cross->OnBeforePrintCell = [&](TfrxCustomMemoView* memo, int, int, int, const Variant&, const Variant&,
                                   const Variant&) {
        platform::TMemoryStream scratch;
        TfrxXMLSerializer serializer(&scratch);
        const QRegularExpression own(QStringLiteral(R"( (Name|Left|Top|Width|Height|Text)="[^"]*")"));
        templateXml = serializer.ObjToXML(&t).remove(own);
        cellXml = serializer.ObjToXML(memo).remove(own);
        for (int i = 0; i < memo->Highlights()->Count(); ++i)
            conditions << memo->Highlights()->Items(i)->Condition();
        conditions << memo->Formats()->Items(memo->Formats()->Count() - 1)->FormatStr();
    };
    Add(*cross, {{{V("r")}, {V("c")}, {5}}});
    ASSERT_TRUE(Run()) << report->Errors().join(u'\n').toStdString();
    EXPECT_FALSE(templateXml.isEmpty());
    EXPECT_EQ(cellXml, templateXml);
    EXPECT_EQ(conditions, QStringList({"Value > 1", "Value > 2", "%2.2f"}));
}

} // namespace
