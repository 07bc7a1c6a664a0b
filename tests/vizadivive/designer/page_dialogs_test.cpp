/*
 * Tests the page, data band and group dialogs against a real report page, with a fake printer so
 * that paper and tray lists do not depend on the machine. A fixture method opens a dialog on the
 * page, band or group, runs a test's steps as simulated input and clicks a closing button; the
 * test then reads the report objects or compares the saved report byte by byte. Lengths are stored
 * in millimetres but typed and shown in the designer's unit, centimetres unless a test changes it.
 * Table-driven tests reuse one report, so they reset whatever an earlier case would otherwise pass
 * on.
 */
#include "editor_dialog_fixture.h"
#include "printer_system_fake.h"
#include "vizadivive/designer/dialogs/page_dialogs.h"
#include "vizadivive/engine/engine_startup.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/engine/shared_controls.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

namespace {

using namespace editortest;

// One printer with A4 and A5 and an upper tray.
class PageDialogs : public ReportFixture {
protected:
    // Describes the printer completely, installs it and then starts the engine; the destructor
    // undoes the last two steps in reverse order.
    PageDialogs()
    {
        system.destinations = {QStringLiteral("Office")};
        system.defaultDestination = QStringLiteral("Office");
        platform::PrinterCapabilities caps;
        caps.papers = {{QStringLiteral("A4"), QPageSize(QPageSize::A4)},
                       {QStringLiteral("A5"), QPageSize(QPageSize::A5)}};
        caps.inputSlots = {{QStringLiteral("Upper"), QStringLiteral("Upper tray")}};
        caps.dpiX = caps.dpiY = 300;
        caps.defaultPaper = QPageSize(QPageSize::A4);
        system.capabilities[QStringLiteral("Office")] = caps;
        frxSetPrinterSystem(&system);
        frxEngineStartup();
        // Paper 9 is A4 here. With the 10 mm margins set below, 210 - 10 - 10 leaves 190 mm of
        // printable width, the figure behind the expected column widths.
        page->SetSizeAndDimensions(9, 210, 297);
        page->SetLeftMargin(10);
        page->SetRightMargin(10);
        page->SetTopMargin(10);
        page->SetBottomMargin(10);
        group = new TfrxGroupHeader(page);
        group->SetName(QStringLiteral("GroupHeader1"));
        group->SetBounds(0, 50, 700, 20);
    }
    ~PageDialogs() override
    {
        // The engine is shut down while the fake printer system is still installed. The global
        // pointer is cleared afterwards, because the member it points to is about to be destroyed.
        frxEngineShutdown();
        frxSetPrinterSystem(nullptr);
    }

    // Opens the page dialog on the designer's page, runs the steps and closes.
    void EditPage(const std::function<void(TfrxPageEditorForm&)>& steps, const char* close)
    {
        // The designer and the units are set before show, so the dialog has them when it fills its
        // fields.
        TfrxPageEditorForm dialog;
        dialog.SetDesigner(&designer);
        dialog.SetUnits(units);
        dialog.show();
        steps(dialog);
        // A null name means that no button is clicked here, for tests whose steps press OK
        // themselves and look at the dialog afterwards.
        if (close != nullptr)
            Click(dialog, close);
        stillOpen = dialog.isVisible();
    }

    // Works like EditPage for the fixture's master band, but takes no units and needs a button
    // name.
    void EditBand(const std::function<void(TfrxDataBandEditorForm&)>& steps, const char* close)
    {
        TfrxDataBandEditorForm dialog;
        dialog.SetDesigner(&designer);
        dialog.SetDataBand(master);
        dialog.show();
        steps(dialog);
        Click(dialog, close);
    }

    void EditGroup(const std::function<void(TfrxGroupEditorForm&)>& steps, const char* close)
    {
        TfrxGroupEditorForm dialog;
        dialog.SetDesigner(&designer);
        dialog.SetGroupHeader(group);
        dialog.show();
        steps(dialog);
        Click(dialog, close);
    }

    testsupport::FakePrinterSystem system;
    TfrxGroupHeader* group = nullptr;
    // Handed to the page dialog by the next EditPage call, so a test changes it before opening the
    // dialog.
    TfrxDesignerUnits units = TfrxDesignerUnits::duCM;
    bool stillOpen = false;
};

// Gives an empty string when the edit is missing; Child has already recorded the failure by then.
QString Text(QWidget& dialog, const char* name)
{
    auto* edit = Child<QLineEdit>(dialog, name);
    return edit == nullptr ? QString() : edit->text();
}

// The memo holds one column position per line. An empty memo gives a list with one empty string,
// not an empty list.
QStringList Positions(QWidget& dialog)
{
    return Child<QPlainTextEdit>(dialog, "ColumnPositionsM")->toPlainText().split(u'\n');
}

// Copies the lines into a Qt list, so that they can be counted like the positions shown in the
// dialog.
QStringList Stored(const platform::TStrings& lines)
{
    QStringList out;
    for (int i = 0; i < lines.Count(); ++i)
        out << lines.Strings(i);
    return out;
}

// Presses the Up key for a positive count and the Down key for a negative one, so -2 lowers the
// value by two. The count is relative to what the dialog opened with, not an absolute number of
// columns.
void StepColumns(QWidget& dialog, int steps)
{
    auto* upDown = Child<QSpinBox>(dialog, "UpDown1");
    upDown->setFocus();
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(upDown, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

} // namespace

// Runs the same steps twice for each case, first closing with Cancel and then with OK. The OK run
// proves that the steps really change something, without which the unchanged bytes after Cancel
// would mean little.
TEST_F(PageDialogs, OkWritesAndCancelLeavesTheReportByteIdentical)
{
    struct Case {
        const char* what;
        std::function<void()> run; // closes with the close button given below
        std::function<void()> expect;
    };
    // The run functions capture this variable by reference, so setting it before a call selects
    // the button that closes the dialog.
    const char* close = nullptr;
    const Case cases[] = {
        {"page: landscape with a wider left margin",
         [&] {
             EditPage(
                 [](TfrxPageEditorForm& d) {
                     Click(d, "LandscapeRB");
                     Type(d, "MarginLeftE", QStringLiteral("2"));
                 },
                 close);
         },
         [this] {
             // Landscape turns the 210 by 297 mm page on its side, giving a width of 297, and the
             // typed 2 cm is stored as 20 mm.
             EXPECT_EQ(page->Orientation(), poLandscape);
             EXPECT_EQ(page->PaperWidth(), 297);
             EXPECT_EQ(page->LeftMargin(), 20);
         }},
        {"data band: a filter",
         [&] {
             EditBand([](TfrxDataBandEditorForm& d) { Type(d, "FilterE", QStringLiteral("<A.\"Amount\"> > 0")); },
                      close);
         },
         [this] { EXPECT_EQ(master->Filter(), QStringLiteral("<A.\"Amount\"> > 0")); }},
        {"group: an expression with its options",
         [&] {
             EditGroup(
                 [](TfrxGroupEditorForm& d) {
                     Click(d, "ExpressionRB");
                     Type(d, "ExpressionE", QStringLiteral("[A.\"Region\"] + 1"));
                     Click(d, "OutlineCB");
                     Click(d, "DrillCB");
                 },
                 close);
         },
         [this] {
             EXPECT_EQ(group->Condition(), QStringLiteral("[A.\"Region\"] + 1"));
             // The test types no outline text; ticking OutlineCB is enough to make it equal to the
             // condition.
             EXPECT_EQ(group->OutlineText(), group->Condition()) << "the outline shows the condition";
             EXPECT_TRUE(group->DrillDown());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, because the OK run of the case before has already changed the
        // report.
        const QByteArray before = Saved(report);
        close = "CancelB";
        c.run();
        EXPECT_EQ(Saved(report), before) << "Cancel leaves the report as it was";
        close = "OKB";
        c.run();
        c.expect();
        EXPECT_NE(Saved(report), before);
    }
}

// Each case puts an unreadable length into one field and presses OK. The dialog has to stay open
// with the focus on that field, give one message and leave the saved report unchanged.
TEST_F(PageDialogs, BadLengthsKeepTheDialogOpenAndThePage)
{
    struct Case {
        const char* field;
        std::function<void(TfrxPageEditorForm&)> steps;
    };
    const Case cases[] = {
        {"WidthE", [](TfrxPageEditorForm& d) { Type(d, "WidthE", QStringLiteral("wide")); }},
        {"MarginBottomE", [](TfrxPageEditorForm& d) { Type(d, "MarginBottomE", QStringLiteral("1,2,3")); }},
        {"ColumnWidthE", [](TfrxPageEditorForm& d) { Type(d, "ColumnWidthE", QStringLiteral("x")); }},
        {"ColumnPositionsM",
         [](TfrxPageEditorForm& d) {
             // Only the second line is bad, so a readable first position must not be enough for
             // the list to be accepted.
             auto* memo = Child<QPlainTextEdit>(d, "ColumnPositionsM");
             memo->setPlainText(QStringLiteral("0\nabout five"));
         }},
    };
    for (const Case& c : cases) {
        prompts.errors.clear();
        const QByteArray before = Saved(report);
        EditPage(
            [&c](TfrxPageEditorForm& d) {
                // A valid change made before the bad one. If OK wrote values before checking all
                // of them, the orientation would differ in the saved bytes.
                Click(d, "LandscapeRB");
                c.steps(d);
                Click(d, "OKB");
                EXPECT_TRUE(d.isVisible()) << c.field;
                // The dialog's own focusWidget() is used because, unlike the application's, it
                // also gives an answer when the window is not active.
                QWidget* focused = d.focusWidget();
                EXPECT_EQ(focused == nullptr ? QString() : focused->objectName(), QLatin1String(c.field));
            },
            nullptr);
        EXPECT_EQ(prompts.errors.size(), 1) << c.field << ": the conversion message";
        EXPECT_EQ(Saved(report), before) << c.field << ": nothing of the page changed";
    }
}

TEST_F(PageDialogs, PaperSizesAndOrientation)
{
    struct Case {
        const char* what;
        int paper;
        double width, height;
        // An empty text stands for the custom entry, which is expected at index 0.
        QString size; // shown in SizeCB
        // The expected texts are in centimetres: a side of 297 mm is shown as 29.70, while 210 mm
        // gives a plain 21 without decimals.
        QString widthShown, heightShown; // after a click on landscape
    };
    const Case cases[] = {
        {"A4 turns to the printer's A4 landscape", 9, 210, 297, QStringLiteral("A4"), QStringLiteral("29.70"),
         QStringLiteral("21")},
        {"a custom size swaps its sides", 256, 100, 200, QString(), QStringLiteral("20"), QStringLiteral("10")},
        {"a paper the printer lacks opens as custom with its own size", 8, 297, 420, QString(), QStringLiteral("42"),
         QStringLiteral("29.70")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before closed with OK in landscape, so the page is turned back before the next
        // size is set. Otherwise the click on LandscapeRB would change nothing.
        page->SetOrientation(poPortrait);
        page->SetSizeAndDimensions(c.paper, c.width, c.height);
        EditPage(
            [&c](TfrxPageEditorForm& d) {
                auto* size = Child<QComboBox>(d, "SizeCB");
                if (c.size.isEmpty())
                    EXPECT_EQ(size->currentIndex(), 0) << "the custom entry";
                else
                    EXPECT_EQ(size->currentText(), c.size);
                // The page holds millimetres and the dialog shows centimetres, hence the division
                // by 10.
                EXPECT_EQ(Text(d, "WidthE"), frxFloatToText(c.width / 10)) << "opens on the page's own size";
                Click(d, "LandscapeRB");
                EXPECT_EQ(Text(d, "WidthE"), c.widthShown);
                EXPECT_EQ(Text(d, "HeightE"), c.heightShown);
            },
            "OKB");
        EXPECT_EQ(page->Orientation(), poLandscape);
        EXPECT_EQ(frxFloatToText(page->PaperWidth() / 10), c.widthShown);
    }
}

// Typing a width moves the selection from A4 to the custom entry at once, before OK. The page then
// stores paper 256, and the typed 15 cm becomes 150 mm.
TEST_F(PageDialogs, TypingASizeChoosesTheCustomPaper)
{
    EditPage(
        [](TfrxPageEditorForm& d) {
            auto* size = Child<QComboBox>(d, "SizeCB");
            EXPECT_EQ(size->currentText(), QStringLiteral("A4"));
            Type(d, "WidthE", QStringLiteral("15"));
            EXPECT_EQ(size->currentIndex(), 0);
        },
        "OKB");
    EXPECT_EQ(page->PaperSize(), 256);
    EXPECT_EQ(page->PaperWidth(), 150);
}

TEST_F(PageDialogs, ColumnsShareThePrintableWidth)
{
    struct Case {
        int columns;
        TfrxDesignerUnits units;
        QString width;
        QStringList positions;
        double storedWidth;
    };
    const Case cases[] = {
        {3,
         TfrxDesignerUnits::duCM,
         QStringLiteral("6.33"),
         {QStringLiteral("0"), QStringLiteral("6.33"), QStringLiteral("12.67")},
         63.3},
        {3,
         TfrxDesignerUnits::duPixels,
         QStringLiteral("239.37"),
         {QStringLiteral("0"), QStringLiteral("239.37"), QStringLiteral("478.73")},
         63.33},
        {2, TfrxDesignerUnits::duCM, QStringLiteral("9.50"), {QStringLiteral("0"), QStringLiteral("9.50")}, 95},
    };
    for (const Case& c : cases) {
        units = c.units;
        EditPage(
            [&c](TfrxPageEditorForm& d) {
                // The page starts with 0 columns, so the number of key presses equals the number
                // of columns wanted.
                StepColumns(d, c.columns);
                EXPECT_EQ(Text(d, "ColumnWidthE"), c.width);
                EXPECT_EQ(Positions(d), c.positions);
            },
            "OKB");
        EXPECT_EQ(page->Columns(), c.columns);
        // The tolerance of 0.01 is narrow enough to tell 63.3 from 63.33, the difference that the
        // choice of unit makes.
        EXPECT_NEAR(page->ColumnWidth(), c.storedWidth, 0.01);
        EXPECT_EQ(Stored(*page->ColumnPositions()).size(), c.columns);
        // Puts the count back to 0 for the next case; without this its three steps would end at 6
        // columns.
        page->SetColumns(0);
    }
}

// Stepping from 2 down to 0 shows the full printable width, 190 mm or 19 cm, and the single
// position 0, as one column would. The page still stores the count as 0.
TEST_F(PageDialogs, ZeroColumnsComputeAsOne)
{
    page->SetColumns(2);
    EditPage(
        [](TfrxPageEditorForm& d) {
            StepColumns(d, -2);
            EXPECT_EQ(Text(d, "ColumnWidthE"), QStringLiteral("19"));
            EXPECT_EQ(Positions(d), QStringList{QStringLiteral("0")});
        },
        "OKB");
    EXPECT_EQ(page->Columns(), 0);
}

// Two subreports on the master band point to pages of their own. The dialog is opened on the main
// page only, yet paper, orientation and tray have to change on all three pages.
TEST_F(PageDialogs, SubReportPagesChangeAlike)
{
    std::vector<TfrxReportPage*> subPages;
    for (int i = 0; i < 2; ++i) {
        auto* subPage = new TfrxReportPage(&report);
        subPage->SetName(QStringLiteral("SubPage%1").arg(i + 1));
        auto* sub = new TfrxSubreport(master);
        sub->SetName(QStringLiteral("Subreport%1").arg(i + 1));
        sub->SetSubPage(subPage);
        subPages.push_back(subPage);
    }
    EditPage(
        [](TfrxPageEditorForm& d) {
            Choose(d, "SizeCB", QStringLiteral("A5"));
            Click(d, "LandscapeRB");
            Choose(d, "Tray1CB", QStringLiteral("Upper tray"));
        },
        "OKB");
    for (TfrxReportPage* p : {page, subPages[0], subPages[1]}) {
        EXPECT_EQ(p->PaperSize(), 11) << p->Name().toStdString();
        EXPECT_EQ(p->Orientation(), poLandscape);
        // A5 measures 148 by 210 mm upright, so in landscape its width is 210.
        EXPECT_EQ(p->PaperWidth(), 210);
        EXPECT_EQ(p->Bin(), page->Bin());
        // Matching bins alone could also mean that the tray was never changed, so the value 7 is
        // ruled out as well.
        EXPECT_NE(p->Bin(), 7);
    }
}

// The list starts with the entry for no dataset, followed by dataA at index 1 and dataU at index
// 2. Row counts belong to the unassigned case: five rows are kept there, while choosing a dataset
// sets the count back to 0.
TEST_F(PageDialogs, DataBandDatasetAndRows)
{
    struct Case {
        const char* what;
        std::function<void(TfrxDataBandEditorForm&)> steps;
        TfrxDataSet* dataSet;
        int rows;
    };
    const Case cases[] = {
        {"nothing assigned with five rows",
         [](TfrxDataBandEditorForm& d) {
             auto* list = Child<QListWidget>(d, "DatasetsLB");
             EXPECT_EQ(list->item(0)->text(), QStringLiteral("[未指定]"));
             // An item view receives its mouse input through the viewport, and visualItemRect
             // gives coordinates within that viewport.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
             Type(d, "RecordsE", QStringLiteral("5"));
         },
         nullptr, 5},
        {"choosing a dataset resets the rows",
         [](TfrxDataBandEditorForm& d) {
             // Typed before the dataset is chosen, so that the reset to 0 has a value to clear.
             Type(d, "RecordsE", QStringLiteral("5"));
             auto* list = Child<QListWidget>(d, "DatasetsLB");
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
             EXPECT_EQ(Child<QSpinBox>(d, "RecordsUD")->value(), 0);
         },
         dataU, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from dataA, so both expected results, no dataset and dataU, are real
        // changes.
        master->SetDataSet(dataA);
        EditBand(c.steps, "OKB");
        EXPECT_EQ(master->DataSet(), c.dataSet) << c.what;
        EXPECT_EQ(master->RowCount(), c.rows) << c.what;
    }
    // The band's dataset is selected on show; a double-click closes with OK.
    master->SetDataSet(dataU);
    // Opened directly because EditBand always clicks a button, while here the double-click itself
    // has to close the dialog.
    TfrxDataBandEditorForm dialog;
    dialog.SetDataBand(master);
    dialog.show();
    auto* list = Child<QListWidget>(dialog, "DatasetsLB");
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("U"));
    const QPoint first = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    // An item view accepts a double-click only on the item that was pressed before it, so the
    // single click above has to come first.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(master->DataSet(), dataA);
}

// The form of the condition decides the mode. A."Region" opens as dataset A and field Region,
// whereas [A."Region"] + 1 opens as an expression and leaves both boxes empty. An empty condition
// opens in field mode on A and Name, so OK turns it into A."Name" although the user changed
// nothing.
TEST_F(PageDialogs, GroupConditionsOpenInTheirMode)
{
    struct Case {
        QString condition;
        const char* mode;
        QString dataSet, field, expression;
    };
    const Case cases[] = {
        {QStringLiteral("A.\"Region\""), "DataFieldRB", QStringLiteral("A"), QStringLiteral("Region"), QString()},
        {QStringLiteral("[A.\"Region\"] + 1"), "ExpressionRB", QString(), QString(),
         QStringLiteral("[A.\"Region\"] + 1")},
        {QString(), "DataFieldRB", QStringLiteral("A"), QStringLiteral("Name"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition.toStdString());
        group->SetCondition(c.condition);
        EditGroup(
            [&c](TfrxGroupEditorForm& d) {
                EXPECT_TRUE(Child<QRadioButton>(d, c.mode)->isChecked());
                EXPECT_EQ(Child<QComboBox>(d, "DataSetCB")->currentText(), c.dataSet);
                EXPECT_EQ(Child<QComboBox>(d, "DataFieldCB")->currentText(), c.field);
                EXPECT_EQ(Text(d, "ExpressionE"), c.expression);
                // The expression edit is enabled only in expression mode, which in these cases
                // means whenever an expression is expected.
                EXPECT_EQ(Child<QWidget>(d, "ExpressionE")->isEnabled(), c.expression.isEmpty() == false);
            },
            "OKB");
        EXPECT_EQ(group->Condition(), c.condition.isEmpty() ? QStringLiteral("A.\"Name\"") : c.condition)
            << "OK writes the condition shown";
    }
    // A field chosen from the list of another dataset.
    EditGroup(
        [](TfrxGroupEditorForm& d) {
            Click(d, "DataFieldRB");
            Choose(d, "DataSetCB", QStringLiteral("A"));
            Choose(d, "DataFieldCB", QStringLiteral("Amount"));
        },
        "OKB");
    // The last case of the loop left the condition as A."Name", so this result can only come from
    // the field chosen here.
    EXPECT_EQ(group->Condition(), QStringLiteral("A.\"Amount\""));
}
