/*
 * Tests a tree of report columns from three sides: editing it in memory, carrying it through a
 * binary stream or file, and turning it into a one-page grid report. Trees are written in the
 * fixture's short notation and compared as that notation or as their saved bytes. Damaged files
 * are put together from small byte helpers, so that the damage sits in a chosen place. Where input
 * is refused, the master first gets a good tree or report, which must still be there after the
 * exception. For a built report, tree and dataset are set before CreateReport and the page is read
 * afterwards.
 */
#include "grid_fixture.h"
#include "report_master_fixture.h"

#include "expect_raises.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/gridreport/model/report_master.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// The report master: its tree of column definitions, the ".rmm" file (and
// hostile ones, which change nothing) and the grid report built from a tree.
namespace {

using namespace gridtest;
using testsupport::ExpectRaises;

// Serves as the equality check for trees: two trees count as equal when everything the file keeps
// about them is the same, fonts and colours included, which Shape would not show.
QByteArray Bytes(const TRMTree& tree)
{
    platform::TMemoryStream stream;
    tree.SaveToStream(stream);
    return stream.Bytes();
}

// Walks one small tree through lookup, insertion, copying and removal; the later expectations
// depend on the edits before them, so the order of the steps matters.
TEST(ReportMasterTree, NodesKnowTheirPlaceAndCopiesAreDeep)
{
    TRMTree tree;
    Build(tree, QStringLiteral("Name(First Last) Age"));
    TRMTreeNode* name = tree.GetItem(0);
    TRMTreeNode* last = name->GetItem(1);
    // Level counts from 0, so a child of a top-level node is at 1, while Depth counts the levels
    // themselves and gives 2 for the same tree.
    EXPECT_EQ(last->Level(), 1);
    EXPECT_EQ(last->Index(), 1);
    EXPECT_EQ(last->GetSiblingCount(), 2);
    EXPECT_EQ(last->GetPrevSibling(), name->GetFirstChild());
    EXPECT_EQ(last->GetNextSibling(), nullptr);
    EXPECT_EQ(tree.GetItem(1)->GetLastSibling(), tree.GetItem(1));
    // An index past the end or below zero gives null instead of raising.
    EXPECT_EQ(tree.GetItem(2), nullptr);
    EXPECT_EQ(name->GetItem(-1), nullptr);
    EXPECT_EQ(tree.Depth(), 2);
    EXPECT_EQ(tree.LeafCount(), 3);

    // Insert puts the new node in front of the given one, at the same level. Add appends at the
    // end of the given node's level, so City lands after Age and not beside Name, and Title lands
    // after Last.
    tree.Insert(last, QString())->ColumnInfo()->SetTitleCaption(QStringLiteral("Middle"));
    tree.Add(name, QString())->ColumnInfo()->SetTitleCaption(QStringLiteral("City"));
    tree.Add(last, QString())->ColumnInfo()->SetTitleCaption(QStringLiteral("Title"));
    EXPECT_EQ(Shape(tree), QStringLiteral("Name(First Middle Last Title) Age City"));

    TRMTree copy;
    // Taken before the removals below, so the copy must keep the nodes that the original loses.
    copy.Assign(tree);
    // Delete unlinks Middle and hands its ownership to the caller; dropping the returned pointer
    // would free the node at once.
    std::unique_ptr<TRMTreeNode> unlinked = name->GetItem(1)->Delete();
    ASSERT_NE(unlinked, nullptr);
    EXPECT_EQ(unlinked->ParentNode(), nullptr);
    EXPECT_EQ(Shape(tree), QStringLiteral("Name(First Last Title) Age City"));
    // Removing a group takes its children along. Index 7 is past the end and removes nothing.
    tree.DeleteChild(0);
    tree.DeleteChild(7);
    EXPECT_EQ(Shape(tree), QStringLiteral("Age City"));
    EXPECT_EQ(Shape(copy), QStringLiteral("Name(First Middle Last Title) Age City"));
    // Title is the fourth child in the copy. Its parent and owner must point into the copy, since
    // pointers left on the original tree would dangle once that tree is gone.
    EXPECT_EQ(copy.GetItem(0)->GetItem(3)->ParentNode(), copy.GetItem(0));
    EXPECT_EQ(copy.GetItem(0)->GetItem(3)->OwnerTree(), &copy);
}

TEST(ReportMasterFile, TreesReadBackAsSavedAndAnEmptyTreeIsOneByte)
{
    // The first byte tells whether any nodes follow: 0 ends the file there, 1 is followed by the
    // node count of the top-level group.
    EXPECT_EQ(Bytes(TRMTree()), QByteArray(1, '\0'));

    TRMGridReportMaster master(nullptr);
    TRMTree& tree = *master.ReportDataTree();
    // Mixes groups, a plain leaf and a third level, so that reading has to go down and come back
    // up between siblings.
    Build(tree, QStringLiteral("姓名(名 姓) 年龄 地址(省(市 区) 邮编)"));
    // Refers into the node itself, so the setters below change the tree that is saved, and each
    // value differs from its neighbours to show up swapped fields.
    TRMColumnInfo& first = *tree.GetItem(0)->GetFirstChild()->ColumnInfo();
    first.TitleFont()->SetName(QStringLiteral("宋体"));
    first.TitleFont()->SetSize(12);
    first.TitleFont()->SetStyle(3);
    first.DataFont()->SetColor(0x0000FF);
    first.SetTitleHAlign(TRMHAlign::rmhRight);
    first.SetDataVAlign(TRMVAlign::rmvBottom);
    first.SetTitleFillColor(0x00FFFF);
    first.SetDataFillColor(platform::clWhite);
    first.SetWidth(88);
    first.SetDisplayFormat(QStringLiteral("N0.00"));
    const QByteArray saved = Bytes(tree);

    TRMGridReportMaster other(nullptr);
    // The target holds a column beforehand, which shows that loading replaces the tree and does
    // not append to it.
    Build(*other.ReportDataTree(), QStringLiteral("旧"));
    platform::TMemoryStream stream(saved);
    other.LoadFromStream(stream);
    EXPECT_EQ(Shape(*other.ReportDataTree()), Shape(tree));
    // Saving again compares every stored property at once; the single checks below only name a few
    // of them.
    EXPECT_EQ(Bytes(*other.ReportDataTree()), saved);
    const TRMColumnInfo& read = *other.ReportDataTree()->GetItem(0)->GetFirstChild()->ColumnInfo();
    EXPECT_EQ(read.TitleFont()->Name(), QStringLiteral("宋体"));
    EXPECT_EQ(read.Width(), 88);
    EXPECT_EQ(read.DataFieldName(), QStringLiteral("名"));
    // The display format and the node text stay in memory only.
    EXPECT_TRUE(read.DisplayFormat().isEmpty());
    EXPECT_TRUE(other.ReportDataTree()->GetItem(0)->Text().isEmpty());
    // Looks three levels down, because each node read must be tied to the tree that finally holds
    // it and not to one used only while reading.
    EXPECT_EQ(other.ReportDataTree()->GetItem(2)->GetFirstChild()->GetFirstChild()->OwnerTree(),
              other.ReportDataTree());

    // An empty tree is valid input and clears what was loaded before, unlike a file without a
    // single byte, which is refused.
    platform::TMemoryStream empty(QByteArray(1, '\0'));
    other.LoadFromStream(empty);
    EXPECT_EQ(other.ReportDataTree()->Count(), 0);
}

// A node record with no children and empty texts.
QByteArray LeafRecord(qint32 children = 0)
{
    platform::TMemoryStream stream;
    // The writes follow the record's layout, so their order must stay in step with the reader. The
    // child count comes first and may be a lie: with 1 the record promises a child group that the
    // caller has to append, or leaves out to make a damaged file.
    RMWriteInt32(stream, children);
    TRMColumnInfo info;
    RMWriteString(stream, QString());
    RMWriteFont(stream, *info.TitleFont());
    RMWriteByte(stream, 1);
    RMWriteByte(stream, 1);
    RMWriteInt32(stream, 0);
    RMWriteString(stream, QString());
    RMWriteFont(stream, *info.DataFont());
    RMWriteByte(stream, 1);
    RMWriteByte(stream, 1);
    RMWriteInt32(stream, 0);
    RMWriteInt32(stream, 0);
    return stream.Bytes();
}

QByteArray Int32Bytes(qint32 value)
{
    platform::TMemoryStream stream;
    RMWriteInt32(stream, value);
    return stream.Bytes();
}

// Each level one node whose one child is the next level.
QByteArray Chain(int depth)
{
    // Chain(2) is the byte 1, a count of 1, a record with one child, another count of 1 and a
    // record with none. Only the deepest record has no children.
    QByteArray bytes(1, '\1');
    for (int level = 0; level < depth; ++level)
        bytes += Int32Bytes(1) + LeafRecord(level + 1 < depth ? 1 : 0);
    return bytes;
}

TEST(ReportMasterFile, DamagedAndHostileFilesAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    // The smallest good file with a node; cutting or patching it gives two of the damaged ones.
    const QByteArray one = QByteArray(1, '\1') + Int32Bytes(1) + LeafRecord();
    QByteArray badAlign = one;
    // A default font is written on its own just to measure its length, as the alignment byte sits
    // behind a font in the record.
    platform::TMemoryStream font;
    RMWriteFont(font, platform::TFont());
    // The title's horizontal alignment: after the count, the children, the caption and the font.
    badAlign[1 + 4 + 4 + 2 + font.Size()] = char(9);
    // Each reason is the tail of the message. A group states its size twice, in the parent's
    // record and in front of its nodes, and the two must agree. A count is checked against the
    // bytes left, so 2147483647 is refused for its size and not tried.
    const Case cases[] = {
        {"count beyond the bytes", QByteArray(1, '\1') + Int32Bytes(0x7FFFFFFF),
         QStringLiteral("节点数 2147483647 超出文件的剩余长度")},
        {"negative count", QByteArray(1, '\1') + Int32Bytes(-1), QStringLiteral("节点数 -1 超出文件的剩余长度")},
        {"negative children", QByteArray(1, '\1') + Int32Bytes(1) + LeafRecord(-5),
         QStringLiteral("子节点数 -5 无效")},
        {"children promised but missing", QByteArray(1, '\1') + Int32Bytes(1) + LeafRecord(1),
         QStringLiteral("数据流读取错误")},
        {"children count differs from the group", QByteArray(1, '\1') + Int32Bytes(1) + LeafRecord(2) + Int32Bytes(1) +
                                                       LeafRecord(),
         QStringLiteral("子节点数与记录不符")},
        {"cut short", one.left(one.size() - 3), QStringLiteral("数据流读取错误")},
        {"alignment out of range", badAlign, QStringLiteral("水平对齐值 9 无效")},
        {"nested 10,000 deep", Chain(10'000), QStringLiteral("标题层次超过 256 层")},
        {"empty file", QByteArray(), QStringLiteral("数据流读取错误")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRMGridReportMaster master(nullptr);
        Build(*master.ReportDataTree(), QStringLiteral("A(B C)"));
        // Taken before loading, so a reader that filled the live tree step by step and then raised
        // would be caught.
        const QByteArray before = Bytes(*master.ReportDataTree());
        platform::TMemoryStream stream(c.bytes);
        ExpectRaises<ERMInvalidFileFormat>([&] { master.LoadFromStream(stream); },
                                           QStringLiteral("报表定义文件已损坏，无法读取：") + c.reason);
        EXPECT_EQ(Bytes(*master.ReportDataTree()), before);
    }
    // The deepest allowed nesting reads.
    TRMGridReportMaster master(nullptr);
    // The limit itself is still allowed; the deep case above lies far beyond it.
    platform::TMemoryStream deepest(Chain(RMMaxReportMasterDepth));
    master.LoadFromStream(deepest);
    EXPECT_EQ(master.ReportDataTree()->Depth(), RMMaxReportMasterDepth);
}

TEST(ReportMasterFile, FilesTakeTheDefaultExtensionAndAMissingOneChangesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TRMGridReportMaster master(nullptr);
    Build(*master.ReportDataTree(), QStringLiteral("A B"));
    master.SaveToFile(folder.filePath(QStringLiteral("columns")));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("columns.rmm"))));

    TRMGridReportMaster other(nullptr);
    Build(*other.ReportDataTree(), QStringLiteral("X"));
    // No file has this name, and the call neither raises nor clears the tree, so X is still there
    // for the next check.
    other.LoadFromFile(folder.filePath(QStringLiteral("missing")));
    EXPECT_EQ(Shape(*other.ReportDataTree()), QStringLiteral("X"));
    // Loading adds the extension just as saving does; otherwise this would find no file and leave
    // X in place.
    other.LoadFromFile(folder.filePath(QStringLiteral("columns")));
    EXPECT_EQ(Shape(*other.ReportDataTree()), QStringLiteral("A B"));
}

// A dataset that reports a fixed width for every field.
class WideDataset : public TRMUserDataset {
public:
    WideDataset(platform::TComponent* owner, int width) : TRMUserDataset(owner), width_(width)
    {
        FieldList().Add(QStringLiteral("a"));
        FieldList().Add(QStringLiteral("b"));
        FieldList().Add(QStringLiteral("c"));
    }
    // Ignores the field name, so a test sets the width of all columns with one number.
    int FieldWidth(const QString&) override { return width_; }

private:
    int width_;
};

// A built page boiled down to text and counts, so that a whole case fits in one table row.
struct Built {
    QString layout;
    int rows = 0;
    int cols = 0;
    QString bands;
};

// Bands are listed from row 1, as row 0 lies outside the report's own rows. A data band shows its
// dataset, a row without a band a dash, and other bands their class name without its first three
// letters.
Built Describe(TRMGridReportMaster& master)
{
    auto& report = static_cast<TRMGridReport&>(*master.Report());
    EXPECT_EQ(report.Pages().Count(), 1);
    auto* page = dynamic_cast<TRMGridReportPage*>(report.Pages().Pages(0));
    Built built;
    built.layout = Layout(*page->Grid());
    built.rows = page->Grid()->RowCount();
    built.cols = page->Grid()->ColCount();
    QStringList bands;
    for (int row = 1; row < page->RowBandCount(); ++row) {
        const TRMView* band = page->GetRowBandView(row);
        if (band == nullptr)
            bands << QStringLiteral("-");
        else if (const auto* data = dynamic_cast<const TRMBandMasterData*>(band))
            bands << QStringLiteral("data:") + data->DataSetName();
        else
            bands << QString::fromLatin1(band->ClassInfo().ClassName().toLatin1()).mid(3);
    }
    built.bands = bands.join(QLatin1Char(' '));
    return built;
}

// A tree with d levels and n leaves gives d + 2 rows and n + 1 columns, counting row 0 and column
// 0. X(Y(P Q) Z) has 3 levels and 3 leaves, hence 5 rows and 4 columns. A group spans the columns
// of its leaves, and a leaf that ends early spans down to the last title row, as Z[3-3,2-3] does.
TEST(GridReportMaster, TreesBecomeTitleRowsOverOneDataRow)
{
    struct Case {
        const char* tree;
        const char* layout;
        int rows;
        int cols;
        const char* bands;
    };
    const Case cases[] = {
        {"A B C", "A B C | [DS.\"a\"] [DS.\"b\"] [DS.\"c\"]", 3, 4, "BandColumnHeader data:DS"},
        {"Name(First Last) Age",
         "Name[1-2,1-1] - Age[3-3,1-2] | First Last - | [DS.\"first\"] [DS.\"last\"] [DS.\"age\"]", 4, 4,
         "BandColumnHeader BandColumnHeader data:DS"},
        {"X(Y(P Q) Z)",
         "X[1-3,1-1] - - | Y[1-2,2-2] - Z[3-3,2-3] | P Q - | [DS.\"p\"] [DS.\"q\"] [DS.\"z\"]", 5, 4,
         "BandColumnHeader BandColumnHeader BandColumnHeader data:DS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        platform::TComponent owner(nullptr);
        // Declared before the master, so it is destroyed after it and outlives every use.
        WideDataset dataset(nullptr, 0);
        dataset.SetName(QStringLiteral("DS"));
        TRMGridReportMaster master(&owner);
        master.SetDataSet(&dataset);
        Build(*master.ReportDataTree(), QString::fromUtf8(c.tree));
        ASSERT_TRUE(master.CreateReport());
        const Built built = Describe(master);
        EXPECT_EQ(built.layout, QString::fromUtf8(c.layout));
        EXPECT_EQ(built.rows, c.rows);
        EXPECT_EQ(built.cols, c.cols);
        EXPECT_EQ(built.bands, QString::fromUtf8(c.bands));
    }
}

TEST(GridReportMaster, CellsTakeTheColumnsLookAndTheDatasetsName)
{
    platform::TComponent host(nullptr);
    host.SetName(QStringLiteral("Module"));
    WideDataset dataset(&host, 5);
    dataset.SetName(QStringLiteral("Orders"));
    TRMGridReportMaster master(nullptr);
    master.SetAutoAppendBlank(true);
    master.SetAutoHCenter(true);
    // Build appends to what the tree holds, so clearing first makes sure that the columns start at
    // A.
    master.ReportDataTree()->Clear();
    Build(*master.ReportDataTree(), QStringLiteral("A B C"));
    TRMTree& tree = *master.ReportDataTree();
    TRMColumnInfo& a = *tree.GetItem(0)->ColumnInfo();
    a.DataFont()->SetSize(10);
    a.SetDataHAlign(TRMHAlign::rmhRight);
    a.SetTitleFillColor(0x00FF00);
    TRMColumnInfo& b = *tree.GetItem(1)->ColumnInfo();
    // A width set on the column wins over the one the dataset reports, so it has to be 77 in both
    // builds below.
    b.SetWidth(77);
    // A field that is already one bracketed expression goes into the cell unchanged, while a plain
    // name is wrapped in brackets with the dataset's name. An empty field leaves the data cell
    // empty.
    b.SetDataFieldName(QStringLiteral("[Orders.\"b\" * 2]"));
    tree.GetItem(2)->ColumnInfo()->SetDataFieldName(QString());

    // Without a dataset the reference has an empty name and widths stay.
    ASSERT_TRUE(master.CreateReport());
    auto* page = dynamic_cast<TRMGridReportPage*>(master.Report()->Pages().Pages(0));
    EXPECT_EQ(Layout(*page->Grid()), QStringLiteral("A B C | [.\"a\"] [Orders.\"b\" * 2] ."));
    EXPECT_EQ(page->Grid()->ColWidths(1), page->Grid()->DefaultColWidth());
    EXPECT_EQ(page->Grid()->ColWidths(2), 77);

    master.SetDataSet(&dataset);
    ASSERT_TRUE(master.CreateReport());
    // The page is looked up again after the build instead of reusing the pointer from the first
    // one.
    page = dynamic_cast<TRMGridReportPage*>(master.Report()->Pages().Pages(0));
    TRMGridEx& grid = *page->Grid();
    // Cells takes the column first and then the row: row 1 holds the titles and row 2 the data.
    // The dataset belongs to a named owner, so the reference carries both names.
    EXPECT_EQ(grid.Cells(1, 2)->Text(), QStringLiteral("[Module.Orders.\"a\"]"));
    // The dataset reports 5 letters, and the column becomes as wide as five letters a in its own
    // data font, here of size 10.
    EXPECT_EQ(grid.ColWidths(1), RMScreenTextWidth(QStringLiteral("aaaaa"), *a.DataFont()));
    EXPECT_EQ(grid.ColWidths(2), 77);
    EXPECT_EQ(grid.Cells(1, 2)->HAlign(), TRMHAlign::rmhRight);
    EXPECT_EQ(grid.Cells(1, 2)->Font()->Size(), 10);
    EXPECT_EQ(grid.Cells(1, 1)->FillColor(), 0x00FF00);
    EXPECT_EQ(grid.Cells(2, 1)->FillColor(), platform::clNone);
    EXPECT_TRUE(page->AutoHCenter());
    EXPECT_TRUE(static_cast<TRMBandMasterData*>(page->GetRowBandView(2))->AutoAppendBlank());
    // Building twice must not leave the first page behind.
    EXPECT_EQ(master.Report()->Pages().Count(), 1);
}

TEST(GridReportMaster, AnEmptyTreeGivesABarePageAndAHugeFieldStaysWithinThePrintedWidth)
{
    TRMGridReportMaster master(nullptr);
    ASSERT_TRUE(master.CreateReport());
    auto* page = dynamic_cast<TRMGridReportPage*>(master.Report()->Pages().Pages(0));
    EXPECT_EQ(page->Grid()->ColCount(), 10);
    EXPECT_EQ(page->Count(), 0);

    // Declared after the master and so destroyed before it, which works because the master drops a
    // dataset that is freed.
    WideDataset memo(nullptr, 50'000'000);
    memo.SetName(QStringLiteral("Memo"));
    master.SetDataSet(&memo);
    Build(*master.ReportDataTree(), QStringLiteral("A"));
    ASSERT_TRUE(master.CreateReport());
    page = dynamic_cast<TRMGridReportPage*>(master.Report()->Pages().Pages(0));
    // As wide as the page prints: wider, its centred text would lie
    // outside the printed page.
    const int printable =
        page->PrinterInfo.ScreenPageWidth - page->spMargin(pmLeft) - page->spMargin(pmRight);
    // Guards the comparison below: with a tiny or negative printable width it would prove little.
    ASSERT_GT(printable, 500);
    EXPECT_EQ(page->Grid()->ColWidths(1), printable);

    // Three text columns of a database's 20,000 letters share the page.
    WideDataset text(nullptr, 20'000);
    text.SetName(QStringLiteral("Text"));
    master.SetDataSet(&text);
    // Without this the old column A would stay and four columns would share the page.
    master.ReportDataTree()->Clear();
    Build(*master.ReportDataTree(), QStringLiteral("A B C"));
    ASSERT_TRUE(master.CreateReport());
    page = dynamic_cast<TRMGridReportPage*>(master.Report()->Pages().Pages(0));
    // Integer division gives each column its share, so a printable width of 700 would make 233 for
    // each of the three.
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(page->Grid()->ColWidths(col), printable / 3) << col;
}

TEST(GridReportMaster, TreesThatCannotBeBuiltLeaveTheReportAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(TRMTree&)> make;
        QString message;
    };
    // The field name is put between quotes inside brackets, so a quote, bracket or line break in
    // it would break the reference. "[x] + [y]" starts and ends with a bracket but is not a single
    // expression, and is refused too.
    const Case cases[] = {
        {"a quote in a field",
         [](TRMTree& tree) {
             Build(tree, QStringLiteral("A 数量"));
             tree.GetItem(1)->ColumnInfo()->SetDataFieldName(QStringLiteral("q\"ty"));
         },
         QStringLiteral("列“数量”的字段名“q\"ty”含有引号、方括号或换行，无法作为字段")},
        {"a line break in a field",
         [](TRMTree& tree) {
             Build(tree, QStringLiteral("A"));
             tree.GetItem(0)->ColumnInfo()->SetDataFieldName(QStringLiteral("a\nb"));
         },
         QStringLiteral("列“A”的字段名“a\nb”含有引号、方括号或换行，无法作为字段")},
        {"two references", [](TRMTree& tree) {
             Build(tree, QStringLiteral("A"));
             tree.GetItem(0)->ColumnInfo()->SetDataFieldName(QStringLiteral("[x] + [y]"));
         },
         QStringLiteral("列“A”的字段名“[x] + [y]”含有引号、方括号或换行，无法作为字段")},
        {"a width beyond the paper",
         [](TRMTree& tree) {
             Build(tree, QStringLiteral("A"));
             tree.GetItem(0)->ColumnInfo()->SetWidth(RMMaxReportMasterColumnWidth() + 1);
         },
         QStringLiteral("列“A”的宽度 %1 超过最大值 %2")
             .arg(RMMaxReportMasterColumnWidth() + 1)
             .arg(RMMaxReportMasterColumnWidth())},
        {"more cells than a grid holds",
         [](TRMTree& tree) {
             // One title row, one data row and row 0 make 3 rows, and 40,000 leaves with column 0
             // make 40,001 columns: 120,003 cells, over the limit of 100,000.
             for (int i = 0; i < 40'000; ++i)
                 tree.AddChild(nullptr, QString());
         },
         QStringLiteral("报表定义需要 3 行 40001 列的表格，超过表格最多 100000 个单元格")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRMGridReportMaster master(nullptr);
        Build(*master.ReportDataTree(), QStringLiteral("Old"));
        ASSERT_TRUE(master.CreateReport());
        // Clearing the tree does not touch the report already built from it, which is why Old can
        // still be found at the end.
        master.ReportDataTree()->Clear();
        c.make(*master.ReportDataTree());
        ExpectRaises<ERMReportMasterError>([&] { master.CreateReport(); }, c.message);
        auto* page = dynamic_cast<TRMGridReportPage*>(master.Report()->Pages().Pages(0));
        EXPECT_EQ(Layout(*page->Grid()), QStringLiteral("Old | [.\"old\"]"));
    }
}

TEST(GridReportMaster, AFreedDatasetIsForgotten)
{
    TRMGridReportMaster master(nullptr);
    auto dataset = std::make_unique<WideDataset>(nullptr, 3);
    master.SetDataSet(dataset.get());
    // Frees the dataset while the master still refers to it; the getter must then give null and
    // not the old address.
    dataset.reset();
    EXPECT_EQ(master.DataSet(), nullptr);
}

} // namespace
