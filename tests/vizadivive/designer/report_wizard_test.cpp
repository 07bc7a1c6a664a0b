#include "null_designer.h"
#include "platform/graphics/bitmap.h"
#include "platform/widgets/image_list.h"
#include "platform/runtime/streams.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/designer/window/designer_texts.h"
#include "vizadivive/designer/dialogs/new_item_dialog.h"
#include "vizadivive/designer/dialogs/report_wizard.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/components/dot_matrix.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;
using platform::TDataSet;
using platform::TFieldDef;

// Equals 96 / 25.4 to five places, the pixels in a millimetre at 96 to the inch. A band of 7 * u
// is thus 7 mm or 26.46 pixels high.
constexpr double u = 3.77953;

// Gives the whole report as bytes. Equal bytes before and after an action show that nothing which
// is saved has changed.
QByteArray Saved(TfrxReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

// The designer as the wizards see it: it counts its locks and reloads and
// answers the save question as told.
class WizardDesigner : public testsupport::NullDesigner {
public:
    explicit WizardDesigner(TfrxReport* report) : NullDesigner(nullptr, report) {}
    // Lock and ReloadReport only count here. Tests compare the two counters, so a wizard that
    // locks the designer and leaves without reloading it is noticed.
    void Lock() override { ++locks; }
    void ReloadReport() override { ++reloads; }
    void SetReportDefaults() override { ++defaults; }
    void GetTemplateList(platform::TStrings& list) const override
    {
        for (const QString& t : templates)
            list.Add(t);
    }
    bool CheckPermission(bool) override
    {
        ++questions;
        return allowReplace;
    }

    int locks = 0, reloads = 0, defaults = 0, questions = 0;
    bool allowReplace = true;
    QStringList templates;
};

// Finds a widget by type and object name. The names are a contract with the forms: a widget
// renamed there still compiles and is only noticed when a test runs.
template <typename T>
T* Child(QWidget& w, const char* name)
{
    T* child = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QWidget& w, const char* name)
{
    QWidget* b = Child<QWidget>(w, name);
    // A radio button or check box takes clicks on its mark and text, not on the empty space to the
    // right. The click therefore goes 8 pixels from the left edge, as the centre of a wide box may
    // miss.
    const bool box = qobject_cast<QRadioButton*>(b) != nullptr || qobject_cast<QCheckBox*>(b) != nullptr;
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : b->rect().center());
}

void ClickItem(QWidget& w, const char* listName, const QString& text)
{
    auto* list = Child<QListWidget>(w, listName);
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

// Goes to a page directly instead of through the Back and Next buttons, so that a test can work on
// the pages in the order it needs.
void ShowTab(QWidget& w, const char* tab)
{
    auto* pages = Child<QTabWidget>(w, "Pages");
    pages->setCurrentWidget(Child<QWidget>(w, tab));
}

QStringList Texts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

TEST(WizardColumns, WidthsFitThePage)
{
    // Headers are covered first and only the room left over is shared. In the first case 100 - (30
    // + 40) leaves 30; the second column lacks nothing, so the first grows from 30 to 60. If the
    // headers alone are too wide, both shrink by the same factor: 30 and 40 on a page of 60 are
    // divided by 70 / 60, giving about 25.7 and 34.3.
    const struct {
        const char* what;
        std::vector<double> headers, data;
        double page;
        // Without fitting, the page width plays no part: the case below expects 100 + 40 = 140 on
        // a page of 100.
        bool fit;
        std::vector<double> widths;
    } cases[] = {
        {"the room beyond the headers goes to the column that lacks it", {30, 40}, {100, 20}, 100, true, {60, 40}},
        {"headers wider than the page scale to it",
         {30, 40},
         {100, 20},
         60,
         true,
         {30 / (70.0 / 60), 40 / (70.0 / 60)}},
        {"without fitting each column is its wider width", {30, 40}, {100, 20}, 100, false, {100, 40}},
        {"a page wide enough changes nothing", {30, 40}, {100, 20}, 200, true, {100, 40}},
        // Text fields of the sample store declare thousands of characters.
        {"a short column keeps its data width beside huge ones",
         {30, 30, 30},
         {60, 5000, 5000},
         300,
         true,
         {60, 120, 120}},
        {"a need above an even share is met while the room lasts", {20, 20, 20}, {120, 1000, 1000}, 300, true,
         {120, 90, 90}},
        {"short needs are met first, the rest is shared evenly",
         {20, 20, 20, 20},
         {50, 80, 1000, 3000},
         300,
         true,
         {50, 80, 85, 85}},
    };
    // Small needs come first. For headers of 20 and data of 120, 1000, 1000 on a page of 300, the
    // room is 240 and the first column lacks 100. It gets that in full, though an even share would
    // be 80, and the other two split the remaining 140 into 70 each, which makes 120, 90, 90.
    for (const auto& c : cases) {
        const std::vector<double> widths = frxWizardColumnWidths(c.headers, c.data, c.page, c.fit);
        ASSERT_EQ(widths.size(), c.widths.size()) << c.what;
        for (size_t i = 0; i < widths.size(); ++i)
            EXPECT_DOUBLE_EQ(widths[i], c.widths[i]) << c.what << ", column " << i;
    }
}

TEST(WizardStyles, AFileWithoutSetsFallsBackToTheBuiltInSheet)
{
    QTemporaryDir dir;
    const struct {
        const char* file;
        QStringList sets;
    } cases[] = {
        {nullptr, {"VizaDivive", "Standard", "Soft gray", "Corporate"}},
        {"<?xml version=\"1.0\"?><stylesheet/>", {"VizaDivive", "Standard", "Soft gray", "Corporate"}},
        {"not xml at all <", {"VizaDivive", "Standard", "Soft gray", "Corporate"}},
        {"<?xml version=\"1.0\"?><stylesheet><style Name=\"Mine\"><item Name=\"Title\"/></style></stylesheet>",
         {"Mine"}},
    };
    for (const auto& c : cases) {
        // The cases share one folder, so the file of the case before has to go; the first case
        // needs the folder to have no such file.
        QFile::remove(dir.filePath(QStringLiteral("wizstyle.xml")));
        if (c.file != nullptr) {
            // The file object ends with this block, which closes the file and writes out its
            // content before the sheet is loaded.
            QFile f(dir.filePath(QStringLiteral("wizstyle.xml")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        const auto sheet = frxWizardStyleSheet(dir.path());
        QStringList names;
        for (int i = 0; i < sheet->Count(); ++i)
            names << sheet->GetItems(i)->Name();
        // A missing file, a sheet without sets and broken XML give the same four built-in sets.
        // One set in the file is enough to replace them all.
        EXPECT_EQ(names, c.sets) << (c.file ? c.file : "(none)");
    }
}

// Holds a report with one page named Old and one dataset of three fields, and points the wizard at
// an empty style folder so that it uses the built-in sets.
class ReportWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        frxModelStartup();
        frxDesignerTextsStartup();
        rows.FieldDefs() = {TFieldDef{QStringLiteral("CustNo"), platform::ftInteger, 0},
                            TFieldDef{QStringLiteral("Company"), platform::ftString, 30},
                            TFieldDef{QStringLiteral("City"), platform::ftString, 15}};
        rows.Open();
        customers.SetName(QStringLiteral("CustomersDS"));
        customers.SetUserName(QStringLiteral("Customers"));
        customers.SetDataSet(&rows);
        // With the global list switched off, the datasets offered come from the report's own
        // enabled list, which gets its entry on the next line.
        report.EngineOptions()->SetUseGlobalDataSetList(false);
        report.EnabledDataSets().Add(&customers);
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Old"));
        // The folder name is shared by the wizard forms and not by this fixture alone. TearDown
        // clears it, as the temporary folder is deleted with the fixture.
        TfrxStdWizardForm::StyleSheetFolder() = styles.path();
    }
    void TearDown() override { TfrxStdWizardForm::StyleSheetFolder().clear(); }

    // Runs the wizard form as a user: every field, the given groups, then
    // the layout choices, and Finish.
    void Build(bool dotMatrix, const QStringList& groupFields, bool columnar, const char* style = nullptr)
    {
        TfrxStdWizardForm form(&designer, dotMatrix);
        form.show();
        // Fields have to be added before groups, because the group page offers only fields that
        // were already chosen.
        ShowTab(form, "FieldsTab");
        Click(form, "AddAllFieldsB");
        ShowTab(form, "GroupsTab");
        for (const QString& field : groupFields) {
            ClickItem(form, "AvailableFieldsLB", field);
            Click(form, "AddGroupB");
        }
        ShowTab(form, "LayoutTab");
        // Leaving the layout page untouched gives the tabular form, so only the columnar one needs
        // a click.
        if (columnar)
            Click(form, "ColumnarRB");
        if (style != nullptr) {
            ShowTab(form, "StyleTab");
            ClickItem(form, "StyleLB", QString::fromLatin1(style));
        }
        Click(form, "FinishB");
        EXPECT_FALSE(form.isVisible());
    }

    // Page 0 of a report made by the wizard is the data page, so the bands are on page 1.
    TfrxReportPage* Page() const { return dynamic_cast<TfrxReportPage*>(report.Pages(1)); }

    // Each band of the page as "class top height", in creation order.
    QStringList Bands() const
    {
        QStringList bands;
        for (TfrxComponent* c : Page()->Objects()) {
            // Positions are rounded to two decimals in the same way as in Pixels, so that both
            // sides of a comparison give the same text.
            if (auto* band = dynamic_cast<TfrxBand*>(c))
                bands << QStringLiteral("%1 %2 %3")
                             .arg(band->ClassName())
                             .arg(std::round(band->Top() * 100) / 100)
                             .arg(std::round(band->Height() * 100) / 100);
        }
        return bands;
    }

    // The text objects of a band as "text|field|style".
    QStringList Memos(const char* bandClass, int which = 0) const
    {
        QStringList memos;
        for (TfrxComponent* c : Page()->Objects()) {
            // The counter goes down only for bands of the wanted class, as the class is tested
            // first. With which = 1 the first group header sees 1 > 0 and is skipped, and the
            // second sees 0 > 0 and is read.
            if (c->ClassName() != QLatin1String(bandClass) || which-- > 0)
                continue;
            for (TfrxComponent* o : c->Objects()) {
                auto* memo = dynamic_cast<TfrxCustomMemoView*>(o);
                memos << memo->Text().trimmed() + QLatin1Char('|') + memo->DataField() + QLatin1Char('|') + memo->Style();
            }
            // Needed because the counter is below zero by now and would let every later band of
            // the class through as well.
            break;
        }
        return memos;
    }

    // The order matters for destruction, which runs backwards: the designer goes before the
    // report, the report before the dataset it lists, and that before the rows it reads.
    QTemporaryDir styles;
    TDataSet rows;
    TfrxDBDataset customers{nullptr};
    TfrxReport report{nullptr};
    WizardDesigner designer{&report};
};

// Turns an expected size into the text that Bands gives: 6 * u = 22.67718 becomes 22.68, and 5 * u
// = 18.89765 becomes 18.9.
QString Pixels(double v)
{
    return QString::number(std::round(v * 100) / 100);
}

TEST_F(ReportWizard, FieldAndGroupListsMoveAsTheButtonsSay)
{
    TfrxStdWizardForm form(&designer, false);
    form.show();
    EXPECT_EQ(Child<QComboBox>(form, "DatasetsCB")->currentText(), QStringLiteral("Customers"));
    EXPECT_FALSE(Child<QWidget>(form, "BackB")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(form, "NewTableB")->isVisible());
    Click(form, "NextB");
    auto* fields = Child<QListWidget>(form, "FieldsLB");
    auto* selected = Child<QListWidget>(form, "SelectedFieldsLB");
    EXPECT_EQ(Texts(fields), (QStringList{"CustNo", "Company", "City"}));
    ClickItem(form, "FieldsLB", QStringLiteral("Company"));
    Click(form, "AddFieldB");
    // When a field leaves the list, the one after it becomes current, so repeated clicks on the
    // button walk down the list.
    EXPECT_EQ(fields->currentItem()->text(), QStringLiteral("City"));
    ClickItem(form, "FieldsLB", QStringLiteral("CustNo"));
    Click(form, "AddFieldB");
    // The fields were added as Company, then CustNo. Moving CustNo up swaps them, and it stays
    // current so that it could be moved again.
    ClickItem(form, "SelectedFieldsLB", QStringLiteral("CustNo"));
    Click(form, "FieldUpB");
    EXPECT_EQ(Texts(selected), (QStringList{"CustNo", "Company"}));
    EXPECT_EQ(selected->currentItem()->text(), QStringLiteral("CustNo"));
    Click(form, "NextB");
    // The first available field is already current when the page opens, which is why the group can
    // be added without picking an item.
    EXPECT_EQ(Child<QListWidget>(form, "AvailableFieldsLB")->currentItem()->text(), QStringLiteral("CustNo"));
    Click(form, "AddGroupB");
    EXPECT_EQ(Texts(Child<QListWidget>(form, "GroupsLB")), QStringList{"CustNo"});
    EXPECT_EQ(Texts(Child<QListWidget>(form, "AvailableFieldsLB")), QStringList{"Company"});
    // Changing the chosen fields starts the groups again.
    ShowTab(form, "FieldsTab");
    Click(form, "RemoveAllFieldsB");
    // The fields return in the order of the dataset, not in the order in which they were chosen or
    // removed.
    EXPECT_EQ(Texts(fields), (QStringList{"CustNo", "Company", "City"}));
    EXPECT_EQ(Child<QListWidget>(form, "GroupsLB")->count(), 0);
    ShowTab(form, "StyleTab");
    // The style page is the last one of this form, so Next has nowhere to go.
    EXPECT_FALSE(Child<QWidget>(form, "NextB")->isEnabled());
    EXPECT_EQ(Texts(Child<QListWidget>(form, "StyleLB")),
              (QStringList{"VizaDivive", "Standard", "Soft gray", "Corporate"}));
}

TEST_F(ReportWizard, TabularReportWithTwoGroups)
{
    Build(false, {"City", "Company"}, false, "Corporate");
    // The page named Old is gone: the wizard replaced the report's content with a data page and
    // one report page.
    EXPECT_EQ(report.PagesCount(), 2);
    EXPECT_EQ(report.Pages(0)->Name(), QStringLiteral("Data"));
    EXPECT_EQ(report.Pages(1)->Name(), QStringLiteral("Page1"));
    EXPECT_TRUE(report.FileName().isEmpty());
    ASSERT_EQ(report.DataSets().Count(), 1);
    EXPECT_EQ(report.DataSets().Items(0)->DataSet(), &customers);
    const QString h = Pixels(6 * u);
    // The page header starts at 30 and is 6 * u high, so it ends at 52.68. The two group headers
    // and the master band start there and 30 further down each time: 52.68, 82.68 and 112.68.
    const double afterHeader = 30 + 6 * u;
    EXPECT_EQ(Bands(),
              (QStringList{QStringLiteral("TfrxReportTitle 0 ") + Pixels(7 * u),
                           QStringLiteral("TfrxPageHeader 30 ") + h,
                           QStringLiteral("TfrxGroupHeader %1 %2").arg(Pixels(afterHeader), Pixels(7 * u)),
                           QStringLiteral("TfrxGroupHeader %1 %2").arg(Pixels(afterHeader + 30), Pixels(7 * u)),
                           QStringLiteral("TfrxMasterData %1 %2").arg(Pixels(afterHeader + 60), Pixels(5 * u)),
                           QStringLiteral("TfrxGroupFooter 1000 0"), QStringLiteral("TfrxGroupFooter 970 0"),
                           QStringLiteral("TfrxPageFooter 1000 ") + Pixels(7 * u)}));
    EXPECT_EQ(Memos("TfrxReportTitle"), QStringList{"Report||Title"});
    // City and Company became groups, so CustNo is the one column left in the page header and the
    // master band. The entry without text or field is the line object, known here by its style.
    EXPECT_EQ(Memos("TfrxPageHeader"), (QStringList{"||Header line", "CustNo||Header"}));
    EXPECT_EQ(Memos("TfrxGroupHeader", 0), QStringList{"|City|Group header"});
    EXPECT_EQ(Memos("TfrxGroupHeader", 1), QStringList{"|Company|Group header"});
    EXPECT_EQ(Memos("TfrxMasterData"), QStringList{"|CustNo|Data"});
    // Objects with an empty last part have no style of their own.
    EXPECT_EQ(Memos("TfrxPageFooter"), (QStringList{"||", "[Date] [Time]||", "Page [Page#]||"}));
    auto* group = dynamic_cast<TfrxGroupHeader*>(report.FindObject(QStringLiteral("GroupHeader1")));
    ASSERT_NE(group, nullptr);
    // The condition uses the dataset's user name Customers, the one the wizard shows, and not its
    // component name CustomersDS.
    EXPECT_EQ(group->Condition(), QStringLiteral("Customers.\"City\""));
    // The chosen set becomes the report's styles, and its look is on the objects.
    EXPECT_NE(report.Styles().Find(QStringLiteral("Header line")), nullptr);
    auto* title = dynamic_cast<TfrxCustomMemoView*>(report.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Font()->Color(), platform::clWhite);
    // The counts are compared with each other, so the test does not depend on how often the wizard
    // locks, only on each lock having its reload.
    EXPECT_EQ(designer.locks, designer.reloads);
    EXPECT_EQ(designer.defaults, 1);
}

TEST_F(ReportWizard, ColumnarReportHasLabelsBesideTheValues)
{
    Build(false, {}, true);
    // The columnar form has no page header, so the master band follows the title at 30. Its height
    // is four steps of 5 * u for three fields, 75.59 pixels, one step more than the rows fill.
    EXPECT_EQ(Bands(),
              (QStringList{QStringLiteral("TfrxReportTitle 0 ") + Pixels(7 * u),
                           QStringLiteral("TfrxMasterData 30 ") + Pixels(4 * 5 * u),
                           QStringLiteral("TfrxPageFooter 1000 ") + Pixels(7 * u)}));
    EXPECT_EQ(Memos("TfrxMasterData"),
              (QStringList{"CustNo||Header", "|CustNo|Data", "Company||Header", "|Company|Data", "City||Header",
                           "|City|Data"}));
    std::vector<TfrxComponent*> master;
    for (TfrxComponent* c : Page()->Objects())
        if (c->ClassName() == QLatin1String("TfrxMasterData"))
            master = c->Objects();
    ASSERT_EQ(master.size(), 6u);
    const double labelWidth = master[0]->Width();
    // The objects come in pairs of label and value, so i / 2 is the row. The pair at i = 4 is City
    // in row 2, at 2 * 5 * u = 37.8. Labels share one width, which lines up the values 5 * u to
    // the right of them.
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_DOUBLE_EQ(master[i]->Width(), labelWidth);
        EXPECT_DOUBLE_EQ(master[i + 1]->Left(), labelWidth + 5 * u);
        EXPECT_DOUBLE_EQ(master[i]->Top(), double(i / 2) * 5 * u);
    }
}

TEST_F(ReportWizard, DotMatrixReportUsesItsOwnKindsWithoutStyles)
{
    {
        // The block closes this form before Build opens another one on the same designer.
        TfrxStdWizardForm form(&designer, true);
        form.show();
        EXPECT_EQ(Child<QTabWidget>(form, "Pages")->count(), 4);
    }
    Build(true, {}, false);
    EXPECT_TRUE(report.DotMatrixReport());
    EXPECT_NE(dynamic_cast<TfrxDMPPage*>(report.Pages(1)), nullptr);
    EXPECT_EQ(Memos("TfrxPageHeader"), (QStringList{"CustNo||", "Company||", "City||"}));
    // A look at the whole report and not just one band: a text object of the ordinary kind
    // anywhere on the page would fail here.
    for (TfrxComponent* c : report.AllObjects()) {
        if (dynamic_cast<TfrxCustomMemoView*>(c) != nullptr) {
            EXPECT_NE(dynamic_cast<TfrxDMPMemoView*>(c), nullptr) << c->Name().toStdString();
        }
    }
    EXPECT_EQ(report.Styles().Count(), 0);
}

TEST_F(ReportWizard, ClosingWithoutFinishLeavesTheReport)
{
    const QByteArray before = Saved(report);
    {
        TfrxStdWizardForm form(&designer, false);
        form.show();
        ShowTab(form, "FieldsTab");
        Click(form, "AddAllFieldsB");
        // Fields were already chosen when Escape is pressed, so this shows that choices stay in
        // the form and reach the report only with Finish.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(Saved(report), before);
    EXPECT_EQ(designer.locks, 0);
}

TEST_F(ReportWizard, WizardsWaitForTheSaveQuestion)
{
    const QByteArray before = Saved(report);
    // With the question answered no, Execute has to return false before it touches the report.
    // Each wizard asks once, which makes three questions.
    designer.allowReplace = false;
    TfrxStdWizard standard(&designer);
    TfrxStdEmptyWizard empty(&designer);
    TfrxDMPEmptyWizard dotMatrix(&designer);
    EXPECT_FALSE(standard.Execute());
    EXPECT_FALSE(empty.Execute());
    EXPECT_FALSE(dotMatrix.Execute());
    EXPECT_EQ(designer.questions, 3);
    EXPECT_EQ(Saved(report), before);

    designer.allowReplace = true;
    const struct {
        TfrxCustomWizard* wizard;
        bool dotMatrix;
    } cases[] = {{&empty, false}, {&dotMatrix, true}};
    for (const auto& c : cases) {
        // A file name is set before each run so that the check for an empty one below shows the
        // wizard clearing it.
        report.SetFileName(QStringLiteral("old.fr3"));
        EXPECT_TRUE(c.wizard->Execute());
        EXPECT_EQ(report.PagesCount(), 2);
        EXPECT_NE(dynamic_cast<TfrxDataPage*>(report.Pages(0)), nullptr);
        EXPECT_EQ(report.Pages(1)->Name(), QStringLiteral("Page1"));
        EXPECT_EQ(dynamic_cast<TfrxDMPPage*>(report.Pages(1)) != nullptr, c.dotMatrix);
        EXPECT_EQ(report.DotMatrixReport(), c.dotMatrix);
        EXPECT_TRUE(report.FileName().isEmpty());
    }
    EXPECT_EQ(designer.locks, designer.reloads);
}

// --- the new-item dialog -----------------------------------------------------

// A wizard with its own picture, as a program adds one.
class PictureWizard : public TfrxCustomWizard {
public:
    KELVORA_CLASS(PictureWizard)
    explicit PictureWizard(platform::TComponent* owner) : TfrxCustomWizard(dynamic_cast<TfrxCustomDesigner*>(owner)) {}
    QString GetDescription() const override { return QStringLiteral("Pictured"); }
    bool Execute() override { return false; }
};

const platform::TClassInfo& PictureWizard::StaticClassInfo()
{
    // The static object is built on the first call and the same one is returned afterwards, so
    // Register and Unregister are given the same class info.
    static const platform::TClassInfo info =
        platform::TClassInfo::Component<PictureWizard>(QStringLiteral("PictureWizard"),
                                                       TfrxCustomWizard::StaticClassInfo(), {});
    return info;
}

// Adds the registered wizards to the wizard fixture. They are registered after the base set-up and
// removed before the base tear-down, so the steps undo each other in reverse order.
class NewItemDialog : public ReportWizard {
protected:
    void SetUp() override
    {
        ReportWizard::SetUp();
        frxReportWizardsStartup();
    }
    void TearDown() override
    {
        frxReportWizardsShutdown();
        ReportWizard::TearDown();
    }

    // Opens the dialog, picks the item on the tab and closes with OK.
    void Choose(const char* tab, const char* list, const QString& item, bool inherit = false)
    {
        TfrxNewItemForm form(&designer);
        form.show();
        ShowTab(form, tab);
        // An empty item name leaves the list as the dialog opened it, which lets a case press OK
        // without a choice.
        if (!item.isEmpty())
            ClickItem(form, list, item);
        if (inherit)
            Click(form, "InheritCB");
        Click(form, "OkB");
        EXPECT_FALSE(form.isVisible());
    }

    // Saves a small report whose memo is named Greeting. Finding that name in the report later
    // shows that the template was really loaded.
    QString WriteTemplate(const QString& file, const char* memoText)
    {
        TfrxReport source(nullptr);
        new TfrxDataPage(&source);
        auto* page = new TfrxReportPage(&source);
        page->SetName(QStringLiteral("Page1"));
        auto* memo = new TfrxMemoView(page);
        memo->SetName(QStringLiteral("Greeting"));
        memo->SetText(QString::fromLatin1(memoText));
        source.SaveToFile(file);
        return file;
    }
};

TEST_F(NewItemDialog, ListsTheRegisteredWizardsInOrder)
{
    TfrxNewItemForm form(&designer);
    form.show();
    EXPECT_EQ(Texts(Child<QListWidget>(form, "ItemsLV")),
              (QStringList{frxResources().Get(QStringLiteral("wzStd")),
                           frxResources().Get(QStringLiteral("wzStdEmpty")),
                           frxResources().Get(QStringLiteral("wzDMP")),
                           frxResources().Get(QStringLiteral("wzDMPEmpty"))}));
}

// Every item shows a picture of its own: the wizards', and the templates'.
TEST_F(NewItemDialog, EveryItemShowsItsPicture)
{
    TfrxNewItemForm form(&designer);
    form.show();
    auto* items = Child<QListWidget>(form, "ItemsLV");
    ASSERT_GE(items->count(), 2);
    const auto picture = [items](int row) { return items->item(row)->icon().pixmap(32, 32).toImage(); };
    for (int row = 0; row < items->count(); ++row) {
        const QImage image = picture(row);
        ASSERT_FALSE(image.isNull()) << row;
        // Counts pixels that are not fully transparent. An icon can exist and still be blank, so
        // more than 100 of the 1024 pixels have to be drawn.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(drawn, 100) << items->item(row)->text().toStdString();
    }
    EXPECT_NE(picture(0), picture(1)) << "the wizard and the empty report";
}

TEST_F(NewItemDialog, AWizardsPictureJoinsTheListOnce)
{
    platform::TBitmap picture;
    picture.SetSize(32, 32);
    frxWizardCollection().Register(PictureWizard::StaticClassInfo(), nullptr, false, &picture);
    // The count is taken after registering and before the first opening, because the dialog is
    // what adds the picture to the list.
    const int before = frxResources().WizardImages()->Count();
    for (int opening = 0; opening < 2; ++opening) {
        TfrxNewItemForm form(&designer);
        form.show();
        auto* items = Child<QListWidget>(form, "ItemsLV");
        // The picture wizard was registered after the standard ones, so it is the last item.
        EXPECT_FALSE(items->item(items->count() - 1)->icon().isNull());
        form.reject();
    }
    // Two openings add one picture, not two: the second has to reuse the entry made by the first.
    EXPECT_EQ(frxResources().WizardImages()->Count(), before + 1);
    // The collection is shared and outlives this test, so the extra wizard is taken out by hand;
    // otherwise later tests would find it in their lists.
    frxWizardCollection().Unregister(PictureWizard::StaticClassInfo());
}

TEST_F(NewItemDialog, AnEmptyReportFromTheItemsTabMarksTheDesignerModified)
{
    Choose("ItemsTab", "ItemsLV", frxResources().Get(QStringLiteral("wzStdEmpty")));
    EXPECT_TRUE(designer.Modified());
    EXPECT_EQ(report.Pages(1)->Name(), QStringLiteral("Page1"));
    EXPECT_EQ(designer.locks, designer.reloads);
}

TEST_F(NewItemDialog, TemplatesStartANewReport)
{
    // The folder is made inside the program's own folder, because a parent report is stored by its
    // path from there. The six X letters are replaced by Qt to get a unique name, which is then
    // read back into folder.
    QTemporaryDir beside(TfrxReport::GetApplicationFolder() + QStringLiteral("tplXXXXXX"));
    const QString folder = QFileInfo(beside.path()).fileName();
    const QString good = WriteTemplate(beside.filePath(QStringLiteral("letter.fr3")), "Hello");
    const QString bad = beside.filePath(QStringLiteral("broken.fr3"));
    {
        // The block closes the file, so the cut-off XML is on disk when the dialog tries to load
        // it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<TfrxReport><TfrxReportPage");
    }
    designer.templates = {good, bad};
    // The report as a load gives it back, so that a restored copy compares equal.
    const auto restore = [this](const QByteArray& bytes) {
        platform::TMemoryStream stream;
        stream.Write(bytes.constData(), bytes.size());
        // Writing leaves the stream at its end, so it has to go back to the start before the
        // report can read it.
        stream.SetPosition(0);
        // The case that inherits leaves a parent name behind, and it is cleared before the plain
        // content is loaded.
        report.SetParentReport(QString());
        report.LoadFromStream(stream);
        report.SetFileName(QStringLiteral("current.fr3"));
    };
    // One round trip comes first, so that before holds the bytes of a loaded report. Later
    // restores then end in the same state.
    restore(Saved(report));
    const QByteArray before = Saved(report);

    struct Case {
        const char* what;
        const char* item;
        bool inherit;
        bool allow;
        // The checks differ from case to case, so each case brings its own function. They read the
        // report and the designer by reference, after the dialog has closed.
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"no choice does nothing", "", false, true,
         [&] {
             EXPECT_EQ(Saved(report), before);
             EXPECT_EQ(designer.locks, 0);
         }},
        {"a declined save question keeps the report", "letter.fr3", false, false,
         [&] {
             EXPECT_EQ(Saved(report), before);
             EXPECT_EQ(report.FileName(), QStringLiteral("current.fr3"));
         }},
        {"a failing template keeps the report", "broken.fr3", false, true,
         [&] {
             EXPECT_EQ(Saved(report), before);
             EXPECT_EQ(report.FileName(), QStringLiteral("current.fr3"));
             // Even when loading fails, the designer must not stay locked: a lock taken for the
             // attempt needs its reload too.
             EXPECT_EQ(designer.locks, designer.reloads);
         }},
        {"a copy has no file name", "letter.fr3", false, true,
         [&] {
             ASSERT_NE(report.FindObject(QStringLiteral("Greeting")), nullptr);
             EXPECT_TRUE(report.FileName().isEmpty());
             EXPECT_TRUE(report.ParentReport().isEmpty());
         }},
        {"inheriting names the parent from the program's folder", "letter.fr3", true, true,
         [&] {
             // The parent is kept as folder and file name with a forward slash, not as a full
             // path.
             EXPECT_EQ(report.ParentReport(), folder + QStringLiteral("/letter.fr3"));
             TfrxComponent* greeting = report.FindObject(QStringLiteral("Greeting"));
             ASSERT_NE(greeting, nullptr);
             EXPECT_TRUE(greeting->IsAncestor());
             EXPECT_TRUE(report.FileName().isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Content, counters and answer are set afresh for each case, so none depends on what an
        // earlier one did to the report.
        restore(before);
        designer.locks = designer.reloads = 0;
        designer.allowReplace = c.allow;
        Choose("TemplateTab", "TemplateLV", QString::fromLatin1(c.item), c.inherit);
        c.expect();
    }
}

TEST_F(NewItemDialog, NoTemplatesLeaveTheTabEmpty)
{
    const QByteArray before = Saved(report);
    TfrxNewItemForm form(&designer);
    form.show();
    ShowTab(form, "TemplateTab");
    EXPECT_EQ(Child<QListWidget>(form, "TemplateLV")->count(), 0);
    // The designer has no templates here, so OK is pressed with nothing to choose. That must close
    // quietly, without a lock and with the report as it was.
    Click(form, "OkB");
    EXPECT_EQ(Saved(report), before);
    EXPECT_EQ(designer.locks, 0);
}

} // namespace
