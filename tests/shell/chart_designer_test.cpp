/*
 * Exercises the chart editor and the chart object's other ties to the designer. The fixture places
 * a chart on the band and opens the designer. Two tests open the editor with a real double-click
 * and answer it from a timer inside its modal loop; others show it through OpenEditor() and work
 * on it directly. The editor changes its own copy of the chart, so tests compare that copy, the
 * tree and the series items with each other, and the report's chart with what OK or Cancel should
 * leave. The last test closes the designer and inspects an exported PDF.
 */
#include "band_designer.h"
#include "child_peak.h"
#include "vizadivive/designer/window/designer_form.h"
#include "vizadivive/designer/workspace/designer_workspace.h"
#include "vizadivive/designer/inspector/inspector.h"
#include "vizadivive/designer/inspector/property_editors.h"
#include "vizadivive/exports/pdf_export.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/object_editors/chart_editor.h"
#include "vizadivive/objects/chart_view.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

// The chart editor in the running program: a double-click on a chart opens
// it; series are added from the gallery, renamed, moved and deleted with
// tree, chart and items in step; the value rows follow the series' kind;
// pending values reach the item before another node is shown; Cancel leaves
// the object as it was and OK writes it back; a PDF export draws the chart
// as a picture.
namespace {

using namespace vizadivive;

// Two charts are in play: chart is the object in the report, and editor->Chart() is the copy the
// editor works on. Edits show in the second at once or when pending values are written, and in the
// first only after OK.
class ChartDesigner : public shelltest::BandDesigner {
protected:
    // The base makes the report and band, so it runs first. The band grows from 200 to 260 because
    // the chart reaches 20 + 200 = 220 below its top. The chart is in place before Open(), so the
    // designer starts with it.
    void SetUp() override
    {
        BandDesigner::SetUp();
        band->SetBounds(0, 100, 700, 260);
        chart = new TfrxChartView(band);
        chart->SetName(QStringLiteral("Chart1"));
        chart->SetBounds(20, 20, 300, 200);
        Open();
    }
    // The editor was given the form, so it goes first; the base then destroys the form and after
    // it the report.
    void TearDown() override
    {
        editor.reset();
        BandDesigner::TearDown();
    }

    // The editor as a double-click leaves it, shown without its own loop.
    void OpenEditor()
    {
        editor = std::make_unique<TfrxChartEditorForm>(form.get(), form.get());
        // Start() comes after Assign() so that the editor sets itself up from the chart's content.
        // show() instead of a modal run returns at once, which lets the tests work with the editor
        // line by line.
        editor->Chart()->Assign(chart);
        editor->Start();
        editor->show();
    }
    template <class W>
    W* Find(const char* name) const
    {
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not fit a
        // function that returns one. On a wrong name the failure is recorded and the caller
        // receives null.
        W* w = editor->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTreeWidget* Tree() const { return Find<QTreeWidget>("SeriesTree"); }
    void ClickNode(QTreeWidgetItem* node)
    {
        QTreeWidget* tree = Tree();
        // Brings the node into view first, since visualItemRect() gives viewport coordinates and a
        // node scrolled out of sight could not be clicked there. For the same reason the click
        // goes to the viewport, not to the tree.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // Adds a series of the gallery row through the add button.
    void Add(int row)
    {
        // The click on AddB runs the gallery modally, so its answer has to be queued beforehand.
        // row is copied because the function runs later. Callers pass a kind's number as the row,
        // so the gallery must list the kinds in that order.
        QTimer::singleShot(0, [row] {
            auto* gallery = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(gallery, nullptr);
            EXPECT_EQ(gallery->objectName(), QStringLiteral("ChartGalleryForm"));
            auto* list = gallery->findChild<QListWidget*>(QStringLiteral("GalleryLB"));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
            QTest::mouseClick(gallery->findChild<QPushButton*>(QStringLiteral("OKB")), Qt::LeftButton);
        });
        QTest::mouseClick(Find<QToolButton>("AddB"), Qt::LeftButton);
    }
    int VisibleValueRows() const
    {
        int rows = 0;
        // Counts how many of Values1CB to Values6CB are shown; each true adds 1. Visibility is
        // taken relative to the editor, so it does not matter whether its window has been exposed
        // yet.
        for (int k = 1; k <= 6; ++k)
            rows += editor->findChild<QComboBox*>(QStringLiteral("Values%1CB").arg(k))->isVisibleTo(editor.get());
        return rows;
    }
    QStringList Nodes() const
    {
        // The series are the children of the tree's single root node; the result lists their
        // captions in displayed order.
        QStringList out;
        QTreeWidgetItem* root = Tree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            out << root->child(i)->text(0);
        return out;
    }
    // The scratch chart's series names and, per item, its first source.
    QStringList State() const
    {
        QStringList out;
        TfrxChartView& c = *editor->Chart();
        // Series and item are paired by index, so the lists must be equally long, which the test
        // using this asserts beforehand. Sources are numbered from 1. A series Series1 whose first
        // source is Line gives "Series1=Line".
        for (int i = 0; i < c.Chart()->SeriesCount(); ++i)
            out << c.Chart()->Series(i)->Name() + u'=' + c.SeriesData()->Series(i)->Source(1);
        return out;
    }

    // Points into the report and is valid until the base's TearDown() destroys it.
    TfrxChartView* chart = nullptr;
    std::unique_ptr<TfrxChartEditorForm> editor;
};

TEST_F(ChartDesigner, ADoubleClickOnAChartOpensTheEditorAndOkWritesItBack)
{
    // Fixed before the dialog opens: a point 50 units into the chart from its top left corner.
    const QPoint at = At(chart->AbsLeft() + 50, chart->AbsTop() + 50);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = dialog->objectName() == QStringLiteral("ChartEditorForm");
        // The gallery opens on top of the editor, so a second timer is queued from within the
        // first. It has to be set before the click on AddB, which does not return until the
        // gallery is closed.
        QTimer::singleShot(0, [] {
            auto* gallery = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(gallery, nullptr);
            auto* list = gallery->findChild<QListWidget*>(QStringLiteral("GalleryLB"));
            list->setCurrentRow(int(TfrxChartSeries::csBar));
            QTest::mouseClick(gallery->findChild<QPushButton*>(QStringLiteral("OKB")), Qt::LeftButton);
        });
        QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("AddB")), Qt::LeftButton);
        auto* fixed = dialog->findChild<QRadioButton*>(QStringLiteral("FixedDataRB"));
        QTest::mouseClick(fixed, Qt::LeftButton);
        // Typed into the combo box's line edit, so the text need not be among its entries.
        // Values1CB ends up as Source(1) and Values2CB as Source(2).
        QTest::keyClicks(dialog->findChild<QComboBox*>(QStringLiteral("Values1CB"))->lineEdit(),
                         QStringLiteral("a;b"));
        QTest::keyClicks(dialog->findChild<QComboBox*>(QStringLiteral("Values2CB"))->lineEdit(),
                         QStringLiteral("1;2"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKB")), Qt::LeftButton);
    });
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(opened);
    // Series and item are counted separately, because the editor has to write both back; the
    // counts are asserted before index 0 is read.
    ASSERT_EQ(chart->Chart()->SeriesCount(), 1);
    EXPECT_EQ(chart->Chart()->Series(0)->ClassName(), QStringLiteral("TBarSeries"));
    ASSERT_EQ(chart->SeriesData()->Count(), 1);
    EXPECT_EQ(chart->SeriesData()->Series(0)->DataType(), TfrxSeriesDataType::dtFixedData);
    EXPECT_EQ(chart->SeriesData()->Series(0)->Source(1), QStringLiteral("a;b"));
    EXPECT_EQ(chart->SeriesData()->Series(0)->Source(2), QStringLiteral("1;2"));
    EXPECT_TRUE(form->Modified());
}

TEST_F(ChartDesigner, TheEditorsInspectorSplitsNamesAndValuesAtHalfItsWidth)
{
    const double s = form->Workspace()->Scale();
    const QPoint at(qRound((chart->AbsLeft() + 50) * s), qRound((chart->AbsTop() + 50) * s));
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = dialog->objectName() == QStringLiteral("ChartEditorForm");
        auto* inspector = dialog->findChild<TfrxObjectInspector*>(QStringLiteral("ObjectInspector"));
        ASSERT_NE(inspector, nullptr);
        // The two pixels of tolerance cover rounding: half of an odd width such as 301 is taken as
        // 150.
        EXPECT_NEAR(inspector->SplitterPos(), inspector->width() / 2, 2);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
    });
    QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(opened);
}

TEST_F(ChartDesigner, CancelAfterAddingSeriesLeavesTheObjectUnchanged)
{
    // AddSeries() adds the matching series item as well, which is why SeriesData() is expected to
    // hold one entry at the end.
    chart->AddSeries(TfrxChartSeries::csLine)->SetTitle(QStringLiteral("kept"));
    OpenEditor();
    Add(int(TfrxChartSeries::csPie));
    Add(int(TfrxChartSeries::csBar));
    // One series copied from the object plus the two just added. The check shows that there was
    // something for Cancel to discard.
    EXPECT_EQ(editor->Chart()->Chart()->SeriesCount(), 3);
    QTest::mouseClick(Find<QPushButton>("CancelB"), Qt::LeftButton);
    ASSERT_EQ(chart->Chart()->SeriesCount(), 1);
    EXPECT_EQ(chart->Chart()->Series(0)->Title(), QStringLiteral("kept"));
    EXPECT_EQ(chart->SeriesData()->Count(), 1);
}

TEST_F(ChartDesigner, ValueRowsFollowTheKindAndPiesSwitchAxesAndWallsOff)
{
    OpenEditor();
    // The series pile up in one chart, so the order of the cases counts. Axes and walls go on,
    // off, on, off, on, on, following the kind added last: Gantt turns them on again although a
    // pie is still in the chart.
    const struct {
        TfrxChartSeries kind;
        int rows;
        const char* secondCaption;
        bool axes;
    } cases[] = {
        {TfrxChartSeries::csLine, 4, "Y", true},
        {TfrxChartSeries::csPie, 3, "Pie", false},
        {TfrxChartSeries::csGantt, 5, "Start", true},
        {TfrxChartSeries::csPie, 3, "Pie", false},
        {TfrxChartSeries::csBar, 4, "Y", true},
        {TfrxChartSeries::csArrow, 6, "X0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(frxChartSeriesName(c.kind).toStdString());
        Add(int(c.kind));
        EXPECT_EQ(VisibleValueRows(), c.rows);
        EXPECT_EQ(Find<QLabel>("Values2L")->text(), QLatin1String(c.secondCaption));
        EXPECT_EQ(editor->Chart()->Chart()->AxisVisible(), c.axes);
        EXPECT_EQ(editor->Chart()->Chart()->View3DWalls(), c.axes);
    }
}

TEST_F(ChartDesigner, SelectingTheRootWritesAPendingValueFirst)
{
    OpenEditor();
    Add(int(TfrxChartSeries::csBar));
    // The pointer is kept because CurrentItem() is null once the root is selected, and the item's
    // values are read after that.
    TfrxSeriesItem* item = editor->CurrentItem();
    ASSERT_NE(item, nullptr);
    QTest::keyClicks(Find<QComboBox>("Values2CB")->lineEdit(), QStringLiteral("<R.\"x\">"));
    QLineEdit* topN = Find<QLineEdit>("TopNE");
    // Selecting the text first makes the typed 3 replace what is there; otherwise it would be
    // added to it.
    topN->selectAll();
    QTest::keyClicks(topN, QStringLiteral("3"));
    EXPECT_TRUE(editor->Modified());
    // The editor already counts as modified while the item still has no source: the typed text is
    // so far held by the control alone. Moving to another node is what writes it.
    EXPECT_EQ(item->Source(2), QString());
    ClickNode(Tree()->topLevelItem(0));
    EXPECT_EQ(editor->CurrentItem(), nullptr);
    EXPECT_EQ(item->Source(2), QStringLiteral("<R.\"x\">"));
    EXPECT_EQ(item->TopN(), 3);
    EXPECT_FALSE(Find<QWidget>("SourcePanel")->isVisibleTo(editor.get()));
    EXPECT_TRUE(Find<QLabel>("HintL")->isVisibleTo(editor.get()));
}

TEST_F(ChartDesigner, AddDeleteUpAndDownKeepTreeSeriesAndItemsInStep)
{
    OpenEditor();
    for (TfrxChartSeries kind : {TfrxChartSeries::csLine, TfrxChartSeries::csBar, TfrxChartSeries::csPie}) {
        Add(int(kind));
        ASSERT_EQ(editor->Chart()->SeriesData()->Count(), editor->Chart()->Chart()->SeriesCount());
        QTest::mouseClick(Find<QRadioButton>("FixedDataRB"), Qt::LeftButton);
        // Each series gets its own kind's name as first source. If a move carried the series but
        // not its item, the pairs in State() would no longer match.
        QTest::keyClicks(Find<QComboBox>("Values1CB")->lineEdit(), frxChartSeriesName(kind));
    }
    // Writes the values still pending for the pie. Those of the first two were written when the
    // next series was added.
    ClickNode(Tree()->topLevelItem(0));
    EXPECT_EQ(Nodes(), (QStringList{"折线图 - Series1", "柱形图 - Series2", "饼图 - Series3"}));
    EXPECT_EQ(State(), (QStringList{"Series1=Line", "Series2=Bar", "Series3=Pie"}));

    ClickNode(Tree()->topLevelItem(0)->child(2));
    EXPECT_FALSE(Find<QToolButton>("DownB")->isEnabled());
    // Pie changes places with Bar, from Line, Bar, Pie to Line, Pie, Bar. The moved node must stay
    // current, or the next click on UpB would move a different series.
    QTest::mouseClick(Find<QToolButton>("UpB"), Qt::LeftButton);
    EXPECT_EQ(Nodes(), (QStringList{"折线图 - Series1", "饼图 - Series3", "柱形图 - Series2"}));
    EXPECT_EQ(State(), (QStringList{"Series1=Line", "Series3=Pie", "Series2=Bar"}));
    EXPECT_EQ(Tree()->currentItem()->text(0), QStringLiteral("饼图 - Series3"));
    QTest::mouseClick(Find<QToolButton>("UpB"), Qt::LeftButton);
    EXPECT_FALSE(Find<QToolButton>("UpB")->isEnabled());
    // The second UpB made the order Pie, Line, Bar and left nothing above Pie. One step down gives
    // Line, Pie, Bar again.
    QTest::mouseClick(Find<QToolButton>("DownB"), Qt::LeftButton);
    EXPECT_EQ(State(), (QStringList{"Series1=Line", "Series3=Pie", "Series2=Bar"}));

    ClickNode(Tree()->topLevelItem(0)->child(0));
    QTest::mouseClick(Find<QToolButton>("DeleteB"), Qt::LeftButton);
    EXPECT_EQ(Nodes(), (QStringList{"饼图 - Series3", "柱形图 - Series2"}));
    EXPECT_EQ(State(), (QStringList{"Series3=Pie", "Series2=Bar"}));
    // After a deletion the root is selected and not a neighbour, so there is no current item that
    // further typing could reach.
    EXPECT_EQ(Tree()->currentItem(), Tree()->topLevelItem(0));
    EXPECT_EQ(editor->CurrentItem(), nullptr);
}

TEST_F(ChartDesigner, SeriesNodesAreRenamedAndTheRootIsNot)
{
    OpenEditor();
    Add(int(TfrxChartSeries::csBar));
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    ClickNode(node);
    QTest::keyClick(tree, Qt::Key_F2);
    // F2 opens the tree's in-place editor, which is a line edit below the tree. It holds the bare
    // name, without the kind shown before it in the caption.
    auto* edit = tree->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Series1"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Sales"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits after the key
    EXPECT_EQ(node->text(0), QStringLiteral("柱形图 - Sales"));
    EXPECT_EQ(editor->Chart()->Chart()->Series(0)->Name(), QStringLiteral("Sales"));

    ClickNode(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_F2);
    // The line edit from the first rename may still exist, waiting to be deleted, so the test asks
    // that none is visible instead of that none is found.
    const QList<QLineEdit*> edits = tree->findChildren<QLineEdit*>();
    for (QLineEdit* e : edits)
        EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Chart"));
}

TEST_F(ChartDesigner, TheEmbeddedInspectorShowsTheChartOrTheSeriesLessTheHiddenProperties)
{
    OpenEditor();
    auto* inspector = editor->findChild<TfrxObjectInspector*>(QStringLiteral("ObjectInspector"));
    ASSERT_NE(inspector, nullptr);
    // Reads the names from the inspector's current property list, which changes with the selected
    // node, so it is called again after each selection. An inspector without a list gives an empty
    // result.
    const auto names = [inspector] {
        QStringList out;
        TfrxPropertyList* list = inspector->PropertyList();
        for (int i = 0; list != nullptr && i < list->Count(); ++i)
            out << list->Items(i).Editor->GetName();
        return out;
    };
    QStringList shown = names();
    for (const char* name : {"AxisVisible", "Legend", "Title", "View3D", "View3DOptions", "View3DWalls"})
        EXPECT_TRUE(shown.contains(QLatin1String(name))) << name;
    for (const char* name : {"Color", "BevelInner", "BevelOuter", "Name", "Tag"})
        EXPECT_FALSE(shown.contains(QLatin1String(name))) << name;
    // The added series becomes the selected node, and the inspector must switch from the chart's
    // properties to those of the series.
    Add(int(TfrxChartSeries::csBar));
    shown = names();
    for (const char* name : {"Active", "Marks", "SeriesColor", "Title"})
        EXPECT_TRUE(shown.contains(QLatin1String(name))) << name;
    for (const char* name : {"Name", "Tag"})
        EXPECT_FALSE(shown.contains(QLatin1String(name))) << name;

    // The designer's own inspector shows the chart object less its series data.
    form->SelectedObjects() = {chart};
    const std::unique_ptr<TfrxPropertyList> view = frxBuildPropertyList({chart}, form.get());
    QStringList own;
    for (int i = 0; i < view->Count(); ++i)
        own << view->Items(i).Editor->GetName();
    EXPECT_TRUE(own.contains(QStringLiteral("IgnoreNulls")));
    EXPECT_TRUE(own.contains(QStringLiteral("HighlightColor")));
    EXPECT_FALSE(own.contains(QStringLiteral("BrushStyle")));
}

TEST_F(ChartDesigner, TheContextMenuSwitches3DAndAxes)
{
    auto* locked = new TfrxChartView(band);
    locked->SetName(QStringLiteral("Locked"));
    locked->SetRestrictions(rfDontModify);
    form->SelectedObjects() = {chart, locked};
    QMenu menu;
    auto componentEditor = frxComponentEditors().GetComponentEditor(chart, form.get(), &menu);
    ASSERT_TRUE(componentEditor);
    componentEditor->GetMenuItems();
    QStringList captions;
    for (QAction* a : menu.actions())
        captions << a->text();
    // Makes sure that the indexes 2 and 3 used below exist.
    ASSERT_GE(captions.size(), 4);
    EXPECT_EQ(captions[2], QStringLiteral("3D 查看"));
    EXPECT_EQ(captions[3], QStringLiteral("显示轴"));
    EXPECT_TRUE(menu.actions().at(2)->isChecked());
    // Execute() takes the command's own number, not its place in the menu: 1 is the entry at index
    // 2 and 2 the one at index 3. Both charts start with 3D and axes on, so switching off would
    // show on the restricted one as well.
    EXPECT_TRUE(componentEditor->Execute(1, false));
    EXPECT_TRUE(componentEditor->Execute(2, false));
    EXPECT_FALSE(chart->Chart()->View3D());
    EXPECT_FALSE(chart->Chart()->AxisVisible());
    EXPECT_TRUE(locked->Chart()->View3D());
    EXPECT_TRUE(locked->Chart()->AxisVisible());
}

TEST_F(ChartDesigner, APdfExportDrawsTheChartAsAPicture)
{
    // The export needs no designer. The editor was never opened in this test, so its reset does
    // nothing; it keeps the order of TearDown(), editor before form.
    editor.reset();
    form.reset();
    chart->AddSeries(TfrxChartSeries::csBar)->SetSeriesColor(platform::clRed);
    TfrxSeriesItem* item = chart->SeriesData()->Series(0);
    item->SetDataType(TfrxSeriesDataType::dtFixedData);
    // Labels and values are lists separated by semicolons and matched by position: a is 3, b is 5
    // and c is 4, so three red bars are drawn.
    item->SetSource(1, QStringLiteral("a;b;c"));
    item->SetSource(2, QStringLiteral("3;5;4"));
    // No data set is given to the band, so its row count decides how often it prints; one row puts
    // the chart on the page once. The cast holds because the fixture created the band as a
    // TfrxMasterData.
    static_cast<TfrxMasterData*>(band)->SetRowCount(1);
    ASSERT_TRUE(report->PrepareReport());
    QTemporaryDir dir;
    auto filter = TfrxPDFExport::CreateNoRegister();
    filter->ShowDialog = false;
    filter->ShowProgress = false;
    filter->FileName = dir.filePath(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(report->PreviewPages()->Export(filter.get()));
    // Runs a command-line tool and returns what it printed. The exit code is checked here, so the
    // qpdf call below tests the file although its output is ignored. EXPECT is used since the
    // function returns a value.
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(testsupport::WaitForExit(process, 60)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    run(QStringLiteral("qpdf"), {QStringLiteral("--check"), filter->FileName});
    // SkipEmptyParts drops the empty piece after the last line break, which would otherwise count
    // as another line.
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), filter->FileName})
                                   .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 3) << images.join(u'\n').toStdString(); // two heading lines and the chart
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), filter->FileName, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    // At 96 dots per inch one unit is one pixel, so the chart covers 300 * 200 = 60000 pixels and
    // 2000 is about a thirtieth of it. That is more than stray red dots would give, yet leaves
    // room for the layout to change.
    EXPECT_GT(red, 2000) << "the bars are on the page";
}

} // namespace
