/*
 * Checks how a report takes over a template as its parent. The fixture copies base.fr3 into a
 * temporary folder and builds a child report in memory whose names clash with it on purpose; the
 * tests call InheritFromTemplate with a mode, or let the prompt object answer, and then inspect
 * names, references, variables, styles and script text. Some go on to prepare the scripts, where
 * the parent's script becomes the outer scope of the child's. After inheriting, objects are looked
 * up again by name.
 */
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/interfaces/model_prompts.h"
#include "vizadivive/model/model_startup.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_items.h"
#include "vizadivive/script/script_languages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace vizadivive;

// Counts the clash questions and answers them with a fixed choice.
class ClashPrompts : public TfrxModelPrompts {
public:
    TfrxInheritChoice AskInheritChoice(const QString&) override
    {
        ++asked;
        return choice;
    }
    // Cancel makes InheritFromTemplate return false, so a question nobody expected fails a test
    // that asserts success.
    TfrxInheritChoice choice = TfrxInheritChoice::Cancel;
    int asked = 0;
};

QByteArray Saved(TfrxReport& report)
{
    platform::TMemoryStream stream;
    report.SaveToStream(stream);
    return stream.Bytes();
}

// A report about to inherit from base.fr3, which has Page1 with
// PageHeader1 and the text object Title, the variable Company, the style
// Heading and the script function Twice. The report has its
// own Page1 with a band holding a Title and a Total that flows into it, the
// variables Company and Own, the styles Heading and Body.
class Inheritance : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fsInitializeScriptLanguages(); }
    void SetUp() override
    {
        // This is a bare global pointer to a member of the fixture, which is why TearDown sets it
        // back to null before the member is destroyed.
        frxSetModelPrompts(&prompts);
        testsupport::WriteFileBytes(dir.filePath(QStringLiteral("base.fr3")),
                                    testsupport::ReadFileBytes(
                                        testsupport::DataPath(QStringLiteral("vizadivive/report/base.fr3"))));
        report.SetFileName(dir.filePath(QStringLiteral("child.fr3")));
        report.CheckDataPage();
        auto* page = new TfrxReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("MasterData1"));
        title = new TfrxMemoView(band);
        title->SetName(QStringLiteral("Title"));
        title->SetText(QStringLiteral("own title"));
        auto* total = new TfrxMemoView(band);
        total->SetName(QStringLiteral("Total"));
        total->SetFlowTo(title);
        // The inner quotes belong to the value: a variable holds an expression, and 'Own Ltd' is a
        // string literal in it. Comparisons in the tests need them too.
        report.Variables().SetVariable(QStringLiteral("Company"), QStringLiteral("'Own Ltd'"));
        report.Variables().SetVariable(QStringLiteral("Own"), 1);
        report.Styles().Add()->SetName(QStringLiteral("Heading"));
        report.Styles().Add()->SetName(QStringLiteral("Body"));
        report.ScriptText()->SetText(QStringLiteral("var Counter: Integer;\r\nbegin\r\n  Counter := 2;\r\nend."));
    }
    void TearDown() override { frxSetModelPrompts(nullptr); }

    // Null when the name is missing or belongs to an object that is no memo.
    TfrxMemoView* Memo(const char* name)
    {
        return dynamic_cast<TfrxMemoView*>(report.FindObject(QString::fromLatin1(name)));
    }

    // First in the list and so destroyed last: the report below goes away while its classes are
    // still registered.
    platform::TScopedClassRegistration registration{frxStreamedClasses()};
    ClashPrompts prompts;
    QTemporaryDir dir;
    TfrxReport report{nullptr};
    TfrxMemoView* title = nullptr;
};

} // namespace

// In rename mode the template's names win and the report's clashing items move aside, without a
// question. Total flowed into the report's own Title, so afterwards its FlowTo must lead to that
// same text under its new name and not to the inherited Title.
TEST_F(Inheritance, RenameKeepsTheReportsObjectsUnderNewNamesAndRedirectsReferences)
{
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3")), imRename));
    EXPECT_EQ(prompts.asked, 0);
    EXPECT_EQ(report.ParentReport(), QStringLiteral("base.fr3"));
    TfrxMemoView* inherited = Memo("Title");
    ASSERT_NE(inherited, nullptr);
    EXPECT_TRUE(inherited->IsAncestor());
    EXPECT_EQ(inherited->Text().trimmed(), QStringLiteral("[Company]"));
    TfrxMemoView* total = Memo("Total");
    ASSERT_NE(total, nullptr);
    EXPECT_FALSE(total->IsAncestor());
    ASSERT_NE(total->FlowTo(), nullptr);
    EXPECT_NE(total->FlowTo(), inherited);
    EXPECT_EQ(total->FlowTo()->Text().trimmed(), QStringLiteral("own title"));
    EXPECT_NE(total->FlowTo()->Name(), QStringLiteral("Title"));

    // One Page1: the report's band went onto the template's page.
    int pages = 0;
    for (TfrxComponent* c : report.Objects())
        pages += dynamic_cast<TfrxReportPage*>(c) != nullptr ? 1 : 0;
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(report.FindObject(QStringLiteral("MasterData1"))->Parent()->Name(), QStringLiteral("Page1"));

    // The plain name now gives the parent's value; the report's own is kept under the name with
    // _renamed added. Own has no counterpart and stays.
    EXPECT_EQ(report.Variables().GetVariable(QStringLiteral("Company")), platform::Variant(QStringLiteral("'ACME'")));
    EXPECT_EQ(report.Variables().GetVariable(QStringLiteral("Company_renamed")),
              platform::Variant(QStringLiteral("'Own Ltd'")));
    EXPECT_EQ(report.Variables().GetVariable(QStringLiteral("Own")), platform::Variant(1));
    EXPECT_NE(report.Styles().Find(QStringLiteral("Heading_renamed")), nullptr);
    EXPECT_NE(report.Styles().Find(QStringLiteral("Body")), nullptr);
}

// In delete mode the clashing object is dropped, and a reference to it goes over to the inherited
// object of that name: Total ends up flowing into the template's Title.
TEST_F(Inheritance, DeleteDropsTheReportsObjectsNamedLikeTheTemplates)
{
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3")), imDelete));
    TfrxMemoView* inherited = Memo("Title");
    ASSERT_NE(inherited, nullptr);
    EXPECT_TRUE(inherited->IsAncestor());
    int titles = 0;
    for (TfrxComponent* c : report.AllObjects()) {
        auto* memo = dynamic_cast<TfrxMemoView*>(c);
        titles += memo != nullptr && memo->Text().trimmed() == QStringLiteral("own title") ? 1 : 0;
    }
    EXPECT_EQ(titles, 0);
    EXPECT_EQ(Memo("Total")->FlowTo(), inherited);
    EXPECT_EQ(report.Variables().IndexOf(QStringLiteral("Company_renamed")), -1);
    EXPECT_EQ(report.Styles().Find(QStringLiteral("Heading_renamed")), nullptr);
}

// The merged text holds the child's script first, then an opening brace, the heading, the parent's
// script and a closing brace. Braces enclose a comment in Pascal, so the parent's code can be read
// there but is not compiled as part of the child's.
TEST_F(Inheritance, TheParentsScriptStaysAsACommentUnderItsHeading)
{
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3")), imRename));
    const QStringList lines = report.ScriptText()->Text().split(QStringLiteral("\r\n"));
    const int heading =
        static_cast<int>(lines.indexOf(QStringLiteral("**********Script from parent report**********")));
    ASSERT_GT(heading, 0) << report.ScriptText()->Text().toStdString();
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{QStringLiteral("var Counter: Integer;"), QStringLiteral("begin"),
                           QStringLiteral("  Counter := 2;"), QStringLiteral("end.")}));
    EXPECT_EQ(lines[heading - 1], QStringLiteral("{"));
    EXPECT_EQ(lines[heading + 1], QStringLiteral("function Twice(X: Integer): Integer;"));
    EXPECT_TRUE(report.ScriptText()->Text().trimmed().endsWith(QStringLiteral("end.\r\n}")));
}

// One question covers all clashes of a call, though an object, a variable and a style collide
// here. Cancel must leave the parent, the file name and the saved bytes as before, so the same
// report can be tried again; the count then goes from 1 to 2.
TEST_F(Inheritance, ClashesAskUnlessTheModeSaysAndCancelRestoresTheReport)
{
    const QByteArray before = Saved(report);
    prompts.choice = TfrxInheritChoice::Cancel;
    EXPECT_FALSE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3"))));
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_EQ(report.ParentReport(), QString());
    EXPECT_EQ(report.FileName(), dir.filePath(QStringLiteral("child.fr3")));
    EXPECT_EQ(Saved(report), before);

    prompts.choice = TfrxInheritChoice::Delete;
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3"))));
    EXPECT_EQ(prompts.asked, 2);
    EXPECT_EQ(report.Variables().IndexOf(QStringLiteral("Company_renamed")), -1);
}

TEST_F(Inheritance, WithoutClashesNothingIsAskedAndTheOwnFileIsRefused)
{
    // Removes the clashing object. Page1 exists on both sides and still asks nothing, so a shared
    // page name is no clash. Total pointed at the deleted memo and must come out with a null
    // FlowTo.
    delete title;
    report.Variables().Clear();
    report.Styles().Clear();
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3"))));
    EXPECT_EQ(prompts.asked, 0);
    EXPECT_EQ(Memo("Total")->FlowTo(), nullptr);

    TfrxReport base(nullptr);
    ASSERT_TRUE(base.LoadFromFile(dir.filePath(QStringLiteral("base.fr3"))));
    const QByteArray bytes = Saved(base);
    EXPECT_FALSE(base.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3"))));
    EXPECT_EQ(Saved(base), bytes);
}

// Saving, loading and saving again must give the same bytes. The parent's file stays in the folder
// beside child.fr3, and the ancestor mark on Title has to survive the round trip.
TEST_F(Inheritance, AnInheritedReportSavesAndLoadsBack)
{
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3")), imRename));
    report.SaveToFile(report.FileName());
    const QByteArray bytes = testsupport::ReadFileBytes(report.FileName());
    TfrxReport again(nullptr);
    ASSERT_TRUE(again.LoadFromFile(dir.filePath(QStringLiteral("child.fr3"))));
    EXPECT_EQ(again.Errors(), QStringList());
    EXPECT_TRUE(again.FindObject(QStringLiteral("Title"))->IsAncestor());
    EXPECT_EQ(Saved(again), bytes);
}

TEST_F(Inheritance, TheParentsScriptWorksOnTheChildsObjectsAndSeesItsFunctions)
{
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3")), imRename));
    // Added before PrepareScript, because the function has to be known to the child's and to the
    // parent's script once they are compiled.
    report.AddFunction(QStringLiteral("function Thrice(X: Integer): Integer"));
    report.OnUserFunction = [](const QString&, platform::Variant& params) {
        // Arguments arrive as an array; element 0 times 3 gives 6 for Thrice(2). The name is
        // ignored, since no other function is added.
        return platform::VarArrayGet(params, {0}) * platform::Variant(3);
    };
    ASSERT_TRUE(report.PrepareScript()) << report.Errors().join(u'\n').toStdString();
    ASSERT_NE(report.ParentReportObject(), nullptr);
    EXPECT_EQ(report.Script().Parent(), &report.ParentReportObject()->Script());
    EXPECT_EQ(report.Calc(QStringLiteral("Twice(4)")), platform::Variant(8));
    // The parent's object names stand for the child's instances.
    TfsCustomVariable* title = report.ParentReportObject()->Script().FindLocal(QStringLiteral("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(fsObjectOf(title->GetValue()), report.FindObject(QStringLiteral("Title")));
    // Title is found through the parent's script and is not declared twice; Total exists in the
    // child alone, so it is the child's own entry.
    EXPECT_EQ(report.Script().FindLocal(QStringLiteral("Title")), nullptr);
    EXPECT_NE(report.Script().FindLocal(QStringLiteral("Total")), nullptr);
    EXPECT_EQ(report.Calc(QStringLiteral("Own")), platform::Variant(1));
    // The program's own function reaches the parent's script as well.
    EXPECT_NE(report.ParentReportObject()->Script().FindLocal(QStringLiteral("Thrice")), nullptr);
    EXPECT_EQ(report.Calc(QStringLiteral("Thrice(2)")), platform::Variant(6));
}

TEST_F(Inheritance, AParentScriptThatDoesNotCompileIsOneLineNamingTheParent)
{
    testsupport::WriteFileBytes(dir.filePath(QStringLiteral("broken.fr3")),
                                testsupport::ReadFileBytes(dir.filePath(QStringLiteral("base.fr3")))
                                    .replace("Result := X * 2;", "Result := ;"));
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("broken.fr3")), imRename));
    report.Errors().clear();
    EXPECT_FALSE(report.PrepareScript());
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].contains(QStringLiteral("Parent report: broken.fr3 Line: ")))
        << report.Errors()[0].toStdString();
}

TEST_F(Inheritance, AncestorObjectsAreTheParentsOfTheSameName)
{
    EXPECT_EQ(report.GetAncestorObject(QStringLiteral("Title")), nullptr);
    ASSERT_TRUE(report.InheritFromTemplate(dir.filePath(QStringLiteral("base.fr3")), imRename));
    TfrxReport* parent = report.ParentReportObject();
    // The report's own name leads to the parent report itself, other names to its objects
    // regardless of letter case. Without a parent, or for a name only the child has, the result is
    // null.
    EXPECT_EQ(report.GetAncestorObject(report.Name()), parent);
    EXPECT_EQ(report.GetAncestorObject(QStringLiteral("title")), parent->FindObject(QStringLiteral("Title")));
    EXPECT_EQ(report.GetAncestorObject(QStringLiteral("Total")), nullptr);
}
