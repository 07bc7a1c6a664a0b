/*
 * Checks how the inspector's editors show stored report properties as text, take typed text back,
 * draw samples, list choices and open dialogs. The fixture builds a small report, and its lookup
 * function gets an editor from the shared registry and aims it at one object and property. Tests
 * then act through that editor and mostly read the result from the object. Calls back to the
 * designer go through a shared set of entries, which set-up saves and tear-down puts back.
 */
#include "vizadivive/designer/inspector/report_property_editors.h"

#include "expect_raises.h"
#include "printer_system_fake.h"
#include "standard_editors.h"
#include "test_window.h"
#include "vizadivive/designer/code/code_templates.h"
#include "vizadivive/designer/inspector/component_editors.h"
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/engine/page_settings_dialog.h"
#include "vizadivive/engine/printers.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/texts/resources.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// A report page with a master data band holding Memo1, and a user dataset
// "Rows" in the report's list.
class ReportPropertyEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        designertest::StartStandardEditors();
        frxRegisterScriptTemplates();
        page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        memo = new TfrxMemoView(band);
        memo->SetName(QStringLiteral("Memo1"));
        rows = new TfrxUserDataSet(&report);
        rows->SetName(QStringLiteral("Rows"));
        rows->Fields()->Add(QStringLiteral("Name"));
        report.DataSets().Add(rows);
        // The entries live in one shared object, so a copy is kept before a test replaces any of
        // them. The new Units entry holds a pointer to this fixture and must be gone before the
        // fixture is.
        saved = frxEditorEntries();
        // The entry reads units when it is called, so a test changes the unit by assigning the
        // field and need not install the entry again.
        frxEditorEntries().Units = [this](TfrxCustomDesigner*) { return units; };
    }
    void TearDown() override { frxEditorEntries() = saved; }

    // The editor the registry gives the object's property, aimed at it.
    std::unique_ptr<TfrxPropertyEditor> EditorOf(platform::TObject* object, const char* name)
    {
        const platform::TPropInfo* prop = object->ClassInfo().FindProperty(QString::fromLatin1(name));
        EXPECT_NE(prop, nullptr) << name;
        // The registry is searched by property type, object and name together. A negative index
        // means no entry; an entry that is found can still lack an editor class.
        const int item = frxPropertyEditors().GetPropertyEditor(&prop->PropType(), object, prop->Name());
        EXPECT_GE(item, 0) << name;
        if (prop == nullptr || item < 0)
            return nullptr;
        // EditorClass is called like a function. The new editor has no object until AddTarget
        // gives it one, so that call must come before values are read.
        auto editor = frxPropertyEditors().GetPropertyEditorItem(item).EditorClass(&designer);
        editor->AddTarget(object, prop);
        return editor;
    }

    // Members are built in this order and destroyed in reverse. The class registration therefore
    // outlives the report, and the designer, which points to the report, goes before it.
    platform::TScopedClassRegistration registration{designertest::DesignerClasses()};
    TfrxReport report{nullptr};
    designertest::TTestDesigner designer{&report};
    TfrxReportPage* page = nullptr;
    TfrxMemoView* memo = nullptr;
    TfrxUserDataSet* rows = nullptr;
    int units = duCM;
    TfrxEditorEntries saved;
};

TEST_F(ReportPropertyEditorsTest, PositionsAndPaperSizesShowInTheDesignersUnits)
{
    // Positions are stored in pixels, 96 to the inch, and paper measures in millimetres: a Width
    // of 96 is 2.54 cm, a PaperWidth of 210 is 210 / 25.4 = 8.27 inches. A character cell is 9.6
    // pixels wide and 17 high, so 96 reads as 10 columns and 34 as 2 rows. A margin of 25.4 mm
    // equals 96 pixels, which gives 10 across and 96 / 17 = 5.65 down.
    struct Row {
        int units;
        bool paper;
        const char* property;
        double stored;
        const char* shown;
    } table[] = {
        {duCM, false, "Width", 96, "2.54"},
        {duInches, false, "Width", 96, "1"},
        {duPixels, false, "Left", 10.5, "10.50"},
        {duChars, false, "Left", 96, "10"},
        {duChars, false, "Top", 34, "2"},
        {duCM, true, "PaperWidth", 210, "21"},
        {duInches, true, "PaperWidth", 210, "8.27"},
        {duChars, true, "LeftMargin", 25.4, "10"},
        {duChars, true, "TopMargin", 25.4, "5.65"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.shown);
        units = row.units;
        platform::TObject* object = row.paper ? static_cast<platform::TObject*>(page) : memo;
        auto editor = EditorOf(object, row.property);
        ASSERT_NE(editor, nullptr);
        object->ClassInfo().FindProperty(QString::fromLatin1(row.property))->SetFloat(*object, row.stored);
        EXPECT_EQ(editor->GetValue(), QString::fromLatin1(row.shown));
    }

    // The way back uses the same factors: 5 cm is 5 * 96 / 2.54 = 188.976 pixels, and 1.5 inches
    // are 1.5 * 25.4 = 38.1 mm. The texts also show that a comma works as the decimal sign and
    // that outer spaces are ignored.
    struct Typed {
        int units;
        bool paper;
        const char* property;
        const char* text;
        double stored;
    } typed[] = {
        {duCM, false, "Width", "5", 188.976},
        {duChars, false, "Height", "2", 34},
        {duInches, true, "PaperWidth", "1,5", 38.1},
        {duCM, true, "PaperHeight", " 29.7 ", 297},
    };
    for (const Typed& row : typed) {
        SCOPED_TRACE(row.text);
        units = row.units;
        platform::TObject* object = row.paper ? static_cast<platform::TObject*>(page) : memo;
        auto editor = EditorOf(object, row.property);
        ASSERT_NE(editor, nullptr);
        editor->SetValue(QString::fromLatin1(row.text));
        EXPECT_NEAR(object->ClassInfo().FindProperty(QString::fromLatin1(row.property))->GetFloat(*object), row.stored,
                    0.001);
    }
}

TEST_F(ReportPropertyEditorsTest, ADatasetRewritesTheTextOfABoundTextObject)
{
    // The field name is set while the memo has no dataset. Choosing the dataset later can then
    // join the two into the text expression.
    memo->SetDataField(QStringLiteral("Name"));
    auto editor = EditorOf(memo, "DataSet");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue(), frxResources().Get(QStringLiteral("prNotAssigned")));
    editor->GetValues();
    EXPECT_EQ(editor->Values().Count(), 1);
    editor->SetValue(QStringLiteral("Rows"));
    EXPECT_EQ(memo->DataSet(), rows);
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("[Rows.\"Name\"]"));
    EXPECT_EQ(editor->GetValue(), QStringLiteral("Rows"));

    testsupport::ExpectRaises<platform::Exception>([&] { editor->SetValue(QStringLiteral("Nothing")); },
                                                   QStringLiteral("无效属性值"));
    EXPECT_EQ(memo->DataSet(), rows);
    // Empty text detaches the dataset, whereas an unknown name is an error that leaves the old one
    // in place.
    editor->SetValue(QString());
    EXPECT_EQ(memo->DataSet(), nullptr);

    // The field list comes from the object's dataset.
    memo->SetDataSet(rows);
    auto field = EditorOf(memo, "DataField");
    ASSERT_NE(field, nullptr);
    field->GetValues();
    ASSERT_EQ(field->Values().Count(), 1);
    EXPECT_EQ(field->Values().Strings(0), QStringLiteral("Name"));
}

TEST_F(ReportPropertyEditorsTest, TheMemoDialogSetsTheText)
{
    auto editor = EditorOf(memo, "Memo");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetAttributes(), unsigned(paDialog | paReadOnly));
    EXPECT_FALSE(editor->Edit());
    // The entry stands in for the text dialog: it changes the text through the reference, and
    // returning true makes the editor write that text to the memo.
    frxEditorEntries().EditText = [](TfrxCustomDesigner*, TfrxComponent*, QString& text) {
        text = QStringLiteral("Hello");
        return true;
    };
    EXPECT_TRUE(editor->Edit());
    EXPECT_EQ(memo->Text().trimmed(), QStringLiteral("Hello"));
}

TEST_F(ReportPropertyEditorsTest, AnEventGetsItsHandlerWrittenOnceAndThenOpened)
{
    // The script needs a program before a handler can be put into it; the cleared script further
    // down shows the failure without one.
    frxMakeEmptyProgram(*report.ScriptText(), report.ScriptLanguage());
    QList<QPoint> carets;
    int switches = 0;
    frxEditorEntries().SwitchToCodeWindow = [&](TfrxCustomDesigner*) { ++switches; };
    frxEditorEntries().SetPos = [&](TfrxCustomDesigner*, int x, int y) { carets << QPoint(x, y); };
    auto editor = EditorOf(memo, "OnBeforePrint");
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(dynamic_cast<TfrxEventProperty*>(editor.get()), nullptr);

    // The first Edit writes a handler named after the object and the event, stores that name in
    // the property and returns true. The second finds the name already set, so it returns false
    // and adds no lines, but still switches to the code window.
    EXPECT_TRUE(editor->Edit());
    EXPECT_EQ(memo->GetOnBeforePrint(), QStringLiteral("Memo1OnBeforePrint"));
    EXPECT_EQ(switches, 1);
    const int line =
        frxFindProcLine(*report.ScriptText(), report.ScriptLanguage(), QStringLiteral("Memo1OnBeforePrint"));
    ASSERT_GE(line, 0);
    const int lines = report.ScriptText()->Count();
    EXPECT_FALSE(editor->Edit());
    EXPECT_EQ(report.ScriptText()->Count(), lines);
    EXPECT_EQ(switches, 2);
    ASSERT_EQ(carets.size(), 2);
    // The caret goes to column 1, three rows past the index that frxFindProcLine gave: a procedure
    // found at index 4 puts it on row 7.
    EXPECT_EQ(carets[1], QPoint(1, line + 3));
    editor->GetValues();
    EXPECT_GE(editor->Values().IndexOf(QStringLiteral("Memo1OnBeforePrint")), 0);

    // A script with no place for a handler: the event stays empty and the designer says so.
    memo->SetOnBeforePrint(QString());
    report.ScriptText()->Clear();
    testsupport::ExpectRaises<platform::Exception>([&] { editor->Edit(); },
                                                   frxResources().Get(QStringLiteral("dsCantFindProc")));
    EXPECT_EQ(memo->GetOnBeforePrint(), QString());

    // The script may not be edited: nothing happens.
    TfrxDesigner component(nullptr);
    // The component is not handed to the editor, which must learn of the restriction through
    // shared state. The script is still empty and Edit would raise as before, so a plain false
    // shows that the restriction is tested first.
    component.Restrictions.Include(drDontEditReportScript);
    EXPECT_FALSE(editor->Edit());
}

TEST_F(ReportPropertyEditorsTest, BooleansToggleAndListedPropertiesAreHidden)
{
    memo->SetWordWrap(false);
    auto editor = EditorOf(memo, "WordWrap");
    ASSERT_NE(dynamic_cast<TfrxBooleanProperty*>(editor.get()), nullptr);
    EXPECT_EQ(editor->GetValue(), QStringLiteral("False"));
    EXPECT_TRUE(editor->Edit());
    EXPECT_TRUE(memo->WordWrap());

    // A band's "Vertical" is hidden: its item has no editor class.
    auto* band = page->FindObject(QStringLiteral("MasterData1"));
    const platform::TPropInfo* vertical = band->ClassInfo().FindProperty(QStringLiteral("Vertical"));
    // The two checks below tell a hidden property from an unregistered one: the registry does
    // return an entry, but with no editor class in it.
    const int item = frxPropertyEditors().GetPropertyEditor(&vertical->PropType(), band, QStringLiteral("Vertical"));
    ASSERT_GE(item, 0);
    EXPECT_EQ(frxPropertyEditors().GetPropertyEditorItem(item).EditorClass, nullptr);
}

TEST_F(ReportPropertyEditorsTest, BrushFrameStyleAndBooleanValuesAreDrawn)
{
    QImage image(160, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    canvas.Brush()->SetColor(platform::clWhite);

    memo->SetWordWrap(true);
    auto boolean = EditorOf(memo, "WordWrap");
    boolean->SetItemHeight(17);
    boolean->OnDrawItem(canvas, platform::Rect(0, 0, 160, 17));

    memo->Frame()->SetStyle(TfrxFrameStyle::fsDouble);
    auto frameStyle = EditorOf(memo->Frame(), "Style");
    ASSERT_NE(dynamic_cast<TfrxFrameStyleProperty*>(frameStyle.get()), nullptr);
    EXPECT_EQ(frameStyle->GetExtraLBSize(), 36);
    frameStyle->SetItemHeight(17);
    canvas.Brush()->SetColor(platform::clWhite);
    frameStyle->OnDrawItem(canvas, platform::Rect(0, 20, 160, 37));

    memo->SetBrushStyle(platform::TBrushStyle::bsSolid);
    TfrxBrushProperty brush(&designer);
    brush.AddTarget(memo, memo->ClassInfo().FindProperty(QStringLiteral("BrushStyle")));
    brush.SetItemHeight(17);
    canvas.Brush()->SetColor(platform::clWhite);
    brush.OnDrawItem(canvas, platform::Rect(0, 40, 160, 57));
    canvas.ReleaseDevice();

    // The check mark's first polyline passes (4, 7); the box outline is grey.
    EXPECT_EQ(image.pixel(0, 1), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(4, 7), qRgb(0, 0, 0));
    // The double frame's two lines: y - 2 and y on the middle line 28, from x = 1.
    EXPECT_EQ(image.pixel(10, 26), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 27), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 28), qRgb(0, 0, 0));
    // The solid brush sample from (0, 41) to (12, 53) is black inside.
    EXPECT_EQ(image.pixel(6, 47), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(13, 47), qRgb(255, 255, 255));
}

TEST_F(ReportPropertyEditorsTest, PapersAndPrintersComeFromThePrinterList)
{
    testsupport::FakePrinterSystem system;
    system.destinations = {"Office", "Lab"};
    system.defaultDestination = "Office";
    platform::PrinterCapabilities caps;
    caps.papers = {{"A4", QPageSize(QPageSize::A4)}, {"Letter", QPageSize(QPageSize::Letter)}};
    caps.dpiX = caps.dpiY = 300;
    caps.defaultPaper = QPageSize(QPageSize::A4);
    system.capabilities["Office"] = caps;
    system.capabilities["Lab"] = caps;
    frxSetPrinterSystem(&system);
    // The fake is a local object reached through a shared pointer. The guard is declared after it
    // and so runs first, clearing the pointer even when an assertion leaves the test early.
    const auto restore = qScopeGuard([] { frxSetPrinterSystem(nullptr); });

    // The page stores a paper number while the editor shows a name: 9 reads as A4, and choosing
    // Letter stores 1.
    page->SetPaperSize(9);
    auto paper = EditorOf(page, "PaperSize");
    ASSERT_NE(dynamic_cast<TfrxPaperProperty*>(paper.get()), nullptr);
    EXPECT_EQ(paper->GetValue(), QStringLiteral("A4"));
    paper->GetValues();
    EXPECT_EQ(paper->Values().Count(), 3); // the custom size and the printer's two
    paper->SetValue(QStringLiteral("Letter"));
    EXPECT_EQ(page->PaperSize(), 1);
    // A number the printer does not have shows as the custom size.
    page->SetPaperSize(70);
    EXPECT_EQ(paper->GetValue(), frxResources().Get(QStringLiteral("prCustom")));

    auto printer = EditorOf(report.PrintOptions(), "Printer");
    ASSERT_NE(dynamic_cast<TfrxPrinterProperty*>(printer.get()), nullptr);
    printer->GetValues();
    ASSERT_EQ(printer->Values().Count(), 3);
    EXPECT_EQ(printer->Values().Strings(0), frxResources().Get(QStringLiteral("prDefault")));
}

} // namespace
