/*
 * Plays a user who clicks and types in the expression builder and checks the text that comes back.
 * In the scripted tests the prompt service is asked to run the dialog, and the TBuilderUser
 * installed there shows it, runs the test's lambda on it and returns the dialog's own result. The
 * last dataset, last variable folder and table-name option live outside one dialog, so the fixture
 * resets them before a test. One test removes the service to go through a real modal loop, and the
 * last one calls RMBracketName directly.
 */
#include "designer_fixture.h"
#include "dialog_user.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/designer/dialogs/expression_builder.h"
#include "zivurozuzidev/designer/window/designer_component.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using Builder = TRMFormExpressionBuilder;

// The third string has one letter per argument: "NCN" gives ZZBAND three, with a combo box for the
// middle one, and an empty string gives ZZNOW none. The part of the last string before the bar is
// what the parameter page shows as the form of the call.
class TTestFunctions : public TRMCustomFunctionLibrary {
public:
    KELVORA_CLASS(TTestFunctions)
    TTestFunctions()
    {
        AddFunctionDesc("ZZNOW", "测试", "", "ZZNOW()|当前时刻");
        AddFunctionDesc("ZZSUM2", "测试", "NN", "ZZSUM2(<X>,<Y>)|两数之和");
        AddFunctionDesc("ZZBAND", "测试", "NCN", "ZZBAND(<X>,<Band>,<Y>)|按数据栏");
    }
};

const platform::TClassInfo& TTestFunctions::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TTestFunctions"), TRMCustomFunctionLibrary::StaticClassInfo(), {});
    return info;
}

using zzdesigner::Click;
using zzdesigner::ClickItem;

// Searches all levels of the tree, and clicks in the viewport because visualItemRect gives
// viewport coordinates. A failed ASSERT leaves just this helper; the calling script goes on.
void ClickNode(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
}

// Leaves the builder back on the expression, so a script can press btnOK next. The true makes the
// pick itself insert the field; a script that leaves it out has to press btnDataFieldOK.
void Field(Builder& b, const QString& dataset, const QString& field)
{
    Click(b.btnInsertDataField);
    ClickItem(b.lstDatasets, dataset);
    ClickItem(b.lstFields, field, true);
}

void Variable(Builder& b, const QString& folder, const QString& variable)
{
    Click(b.btnInsertVariable);
    ClickItem(b.lstVariableFolder, folder);
    ClickItem(b.lstVariables, variable, true);
}

// Where the builder stands afterwards depends on the function: ZZNOW goes into the expression at
// once, while ZZSUM2 and ZZBAND lead to the parameter page, which the script still has to confirm
// with btnFuncParamOk.
void Function(Builder& b, const QString& name)
{
    Click(b.btnInsertFunction);
    ClickNode(b.TreeViewFunctions, "测试");
    ClickItem(b.lstFunc, name);
    Click(b.btnFunctionOK);
}

// Object names are kind plus zero-based row: "edtArgument" and 1 give "edtArgument1", the edit of
// the second argument. Callers downcast with static_cast, so the kind must fit the control's real
// class.
QWidget* Argument(Builder& b, const char* kind, int row)
{
    return b.FuncParamSB->widget()->findChild<QWidget*>(QStringLiteral("%1%2").arg(kind).arg(row));
}

// Runs the builder as the user does: the script drives the shown dialog,
// then the dialog's own result is the modal result.
class TBuilderUser : public zzdesigner::TScriptedPrompts {
public:
    int ExecDialog(QDialog& dialog) override
    {
        auto& builder = dynamic_cast<Builder&>(dialog);
        builder.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&builder));
        // Taken before the script can change anything. Without datasets the list has no current
        // item and an empty text is recorded.
        opened.push_back({builder.lstDatasets->currentItem() ? builder.lstDatasets->currentItem()->text() : "",
                          builder.lstVariableFolder->currentItem()->text(), builder.chkUseTableName->isChecked()});
        script(builder);
        builder.hide();
        return dialog.result();
    }
    struct TOpened {
        QString DataSet, Folder;
        bool UseTableName;
    };
    std::function<void(Builder&)> script;
    std::vector<TOpened> opened;
};

class ExpressionBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        RMRegisterFunctionLibrary(std::make_unique<TTestFunctions>());
        f.AddPages({"P1"});
        AddDataset("OrdersDS", "Orders", {"qty", "it's", "x\"y"});
        AddDataset("LinesDS", "Lines", {"amount"});
        TRMVariables* variables = f.report->Dictionary()->Variables();
        variables->AddCategory("Other");
        variables->Add("x1", platform::Variant(0));
        variables->AddCategory("Vars");
        // Added after AddCategory("Vars"), these names land in that folder. Plain_1 can stand
        // alone in an expression; the other four need brackets, for a leading digit, an operator
        // word, a leading point, and a blank with Chinese letters.
        for (const char* name : {"Plain_1", "2024", "and", ".5", "合计 金额"})
            variables->Add(QString::fromUtf8(name), platform::Variant(0));
        AddBand<TRMBandMasterData>("主 数据");
        AddBand<TRMBandDetailData>("Lines1");
        AddBand<TRMBandPageHeader>("Head1");
        f.Show();
        auto user = std::make_unique<TBuilderUser>();
        user_ = user.get();
        previous_ = platform::SetPromptService(std::move(user));
        RMLastDataSetName().clear();
        RMLastVariableFolder().clear();
        // The designer's settings outlive a window: an earlier test may have
        // left the table-name option off.
        f.window->SetUseTableName(true);
    }
    // Giving back the earlier service destroys the one in use, so user_ is dead from then on. The
    // global designer pointer is cleared once the window is gone, so that the next test does not
    // find it.
    void TearDown() override
    {
        platform::SetPromptService(std::move(previous_));
        f.window.reset();
        RMSetCurrentDesigner(nullptr);
        RMUnregisterFunctionLibrary("TTestFunctions");
    }
    void AddDataset(const QString& name, const QString& alias, const QStringList& fields)
    {
        auto* dataset = new TRMUserDataset(f.owner.get());
        dataset->SetName(name);
        dataset->SetAliasName(alias);
        for (const QString& field : fields)
            dataset->FieldList().Add(field);
    }
    template <class T>
    void AddBand(const QString& name)
    {
        f.report->Pages().Pages(1)->AddObject(std::make_unique<T>())->SetName(name);
    }
    // The builder run through RMGetExpression with the script; its answer
    // and text.
    std::pair<bool, QString> Run(std::function<void(Builder&)> script, bool isScript = false,
                                 const QString& start = QString())
    {
        // The text goes in as the starting expression and comes out replaced: by what was composed
        // on OK, by an empty string on refusal. Works only while user_ is the installed service.
        user_->script = std::move(script);
        QString expression = start;
        const bool accepted = RMGetExpression(QString(), expression, nullptr, isScript);
        return {accepted, expression};
    }

    TDesignerFixture f;
    TBuilderUser* user_ = nullptr;
    std::unique_ptr<platform::TPromptService> previous_;
};

TEST_F(ExpressionBuilder, ComposesTheTextTheUserPicks)
{
    const struct {
        const char* name;
        // True asks for script text. A field is then wrapped as GetValue('...') with single quotes
        // in its name doubled, it's becoming it''s, where false gives the bracketed form
        // [Orders."qty"].
        bool isScript;
        std::function<void(Builder&)> script;
        bool accepted;
        QString result;
    } cases[] = {
        {"a field with its table", false, [](Builder& b) { Field(b, "Orders", "qty"); Click(b.btnOK); }, true,
         R"([Orders."qty"])"},
        {"a field without its table", false,
         [](Builder& b) {
             Click(b.btnInsertDataField);
             // The box starts ticked, since the loop below turns the option on before each row, so
             // one click unticks it and [Orders."qty"] shrinks to ["qty"].
             Click(b.chkUseTableName);
             ClickItem(b.lstDatasets, "Orders");
             ClickItem(b.lstFields, "qty");
             Click(b.btnDataFieldOK);
             Click(b.btnOK);
         },
         true, R"(["qty"])"},
        {"a script field keeps its quote whole", true,
         [](Builder& b) { Field(b, "Orders", "it's"); Click(b.btnOK); }, true,
         R"(GetValue('Orders."it''s"'))"},
        {"a field whose name would end its reference is refused", false,
         [this](Builder& b) {
             Field(b, "Orders", "x\"y");
             EXPECT_EQ(b.PageControl1->currentWidget(), b.TabSheetDatabase);
             // Boxes add up over the whole table, so exactly one here also shows that the rows
             // before raised no message.
             EXPECT_EQ(user_->boxes.size(), 1);
             Click(b.DataFieldCancelBtn);
             Click(b.btnOK);
         },
         true, ""},
        {"a system variable by its internal name", false,
         [](Builder& b) { Variable(b, "系统变量", "页#"); Click(b.btnOK); }, true, "_RM_Page"},
        {"a plain variable as it stands", false, [](Builder& b) { Variable(b, "Vars", "Plain_1"); Click(b.btnOK); },
         true, "Plain_1"},
        {"a variable with a blank and Chinese", false,
         [](Builder& b) { Variable(b, "Vars", "合计 金额"); Click(b.btnOK); }, true, "[合计 金额]"},
        {"a variable the parser reads as a number", false,
         [](Builder& b) { Variable(b, "Vars", "2024"); Click(b.btnOK); }, true, "[2024]"},
        {"a variable the parser reads as an operator", false,
         [](Builder& b) { Variable(b, "Vars", "and"); Click(b.btnOK); }, true, "[and]"},
        {"a variable starting with a point", false, [](Builder& b) { Variable(b, "Vars", ".5"); Click(b.btnOK); },
         true, "[.5]"},
        {"a function without arguments", false, [](Builder& b) { Function(b, "ZZNOW"); Click(b.btnOK); }, true,
         "ZZNOW"},
        {"two number arguments", false,
         [](Builder& b) {
             Function(b, "ZZSUM2");
             EXPECT_EQ(b.PageControl1->currentWidget(), b.TabSheetFuncParam);
             EXPECT_EQ(b.CopyFuncName->text(), "ZZSUM2(<X>,<Y>)");
             QTest::keyClicks(Argument(b, "edtArgument", 0), "1");
             QTest::keyClicks(Argument(b, "edtArgument", 1), "2");
             Click(b.btnFuncParamOk);
             Click(b.btnOK);
         },
         true, "ZZSUM2(1,2)"},
        {"a band argument left at none, one chosen", false,
         [](Builder& b) {
             Function(b, "ZZBAND");
             auto* bands = static_cast<QComboBox*>(Argument(b, "cmbArgument", 1));
             QStringList items;
             for (int i = 0; i < bands->count(); ++i)
                 items << bands->itemText(i);
             // Head1 is a page header and stays out of the list. Entries add the band's kind to
             // its name, yet the expression gets the name alone.
             EXPECT_EQ(items, QStringList({"[无]", "主 数据 (Master Data)", "Lines1 (Detail Data)"}));
             // Empty arguments keep their commas, so this gives ZZBAND(,,). The second round
             // presses OK without picking anything, because the category and function chosen
             // before are still selected.
             Click(b.btnFuncParamOk);
             Click(b.btnInsertFunction);
             Click(b.btnFunctionOK);
             bands = static_cast<QComboBox*>(Argument(b, "cmbArgument", 1));
             bands->setFocus();
             // The new round starts at [无] again, so one step down lands on 主 数据 and gives
             // ZZBAND(,主 数据,).
             QTest::keyClick(bands, Qt::Key_Down);
             Click(b.btnFuncParamOk);
             Click(b.btnOK);
         },
         true, "ZZBAND(,,)ZZBAND(,主 数据,)"},
        {"an argument built in its own builder", false,
         [](Builder& b) {
             QTest::keyClicks(b.edtExpression, "x+");
             Function(b, "ZZSUM2");
             QTest::keyClicks(Argument(b, "edtArgument", 0), "7");
             Click(static_cast<QPushButton*>(Argument(b, "btnArgument", 1)));
             // The argument's builder is this same dialog one level deeper, so b itself reports
             // the depth and the new heading. The next btnOK ends just that level and writes
             // [Lines."amount"] into row 1, with the 7 still in row 0.
             EXPECT_EQ(b.NestingDepth(), 1);
             EXPECT_EQ(b.lblHeading->text(), "第 2 个参数：ZZSUM2");
             Field(b, "Lines", "amount");
             Click(b.btnOK);
             EXPECT_EQ(b.PageControl1->currentWidget(), b.TabSheetFuncParam);
             EXPECT_EQ(static_cast<QLineEdit*>(Argument(b, "edtArgument", 0))->text(), "7");
             EXPECT_EQ(b.lblHeading->text(), "表达式");
             Click(b.btnFuncParamOk);
             Click(b.btnOK);
         },
         true, R"(x+ZZSUM2(7,[Lines."amount"]))"},
        {"an operator with blanks around it", false,
         [](Builder& b) {
             QTest::keyClicks(b.edtExpression, "a");
             Click(b.findChild<QPushButton*>("btnOperator3"));
             QTest::keyClicks(b.edtExpression, "b");
             Click(b.btnOK);
         },
         true, "a / b"},
        {"cancelled", false, [](Builder& b) { QTest::keyClicks(b.edtExpression, "a"); Click(b.btnCancel); }, false,
         ""},
        {"pasted lines are joined", false,
         [](Builder& b) {
             // The three kinds of line break vanish and no blank takes their place, so c and d run
             // together as cd.
             b.edtExpression->insertPlainText("a +\nb +\r\nc\rd");
             Click(b.btnOK);
         },
         true, "a +b +cd"},
        {"closed on the field page", false,
         [](Builder& b) {
             Click(b.btnInsertDataField);
             // Closing from an inner page refuses the whole dialog instead of stepping back to the
             // expression; Escape inside a nested level, in the next row, does the same.
             b.close();
         },
         false, ""},
        {"closed inside an argument's builder", false,
         [](Builder& b) {
             Function(b, "ZZSUM2");
             Click(static_cast<QPushButton*>(Argument(b, "btnArgument", 0)));
             Click(b.btnInsertVariable);
             QTest::keyClick(&b, Qt::Key_Escape);
         },
         false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.window->SetUseTableName(true);
        const auto [accepted, result] = Run(c.script, c.isScript);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(ExpressionBuilder, TheNextBuilderOpensWhereTheLastClosed)
{
    QString chosen;
    Run([&chosen](Builder& b) {
        chosen = b.lstDatasets->currentItem()->text() == "Lines" ? "Orders" : "Lines";
        Field(b, chosen, chosen == "Lines" ? "amount" : "qty");
        Variable(b, "Vars", "2024");
        Click(b.btnInsertDataField);
        Click(b.chkUseTableName);
        // Cancel gives up the field, but the unticked box counts all the same: the window and the
        // next builder both have it off.
        Click(b.DataFieldCancelBtn);
        Click(b.btnOK);
    });
    Run([](Builder& b) { Click(b.btnCancel); });
    ASSERT_EQ(user_->opened.size(), 2u);
    EXPECT_EQ(user_->opened[0].Folder, "Other");
    EXPECT_TRUE(user_->opened[0].UseTableName);
    EXPECT_EQ(user_->opened[1].DataSet, chosen);
    EXPECT_EQ(user_->opened[1].Folder, "Vars");
    EXPECT_FALSE(user_->opened[1].UseTableName);
    EXPECT_FALSE(f.window->UseTableName());
}

TEST_F(ExpressionBuilder, ClosingTheRealWindowOnAnInnerPageEndsItsLoopAtOnce)
{
    // Without a service the dialog runs its own modal loop. The service from SetUp is destroyed
    // here, so user_ must not be used in this test.
    platform::SetPromptService(nullptr);
    for (const bool nested : {false, true}) {
        // Queued before the blocking call and fired from inside the dialog's loop. If close did
        // not end that loop, RMGetExpression would not return and the test would hang.
        QTimer::singleShot(0, [nested] {
            auto* b = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(b, nullptr);
            auto& builder = static_cast<Builder&>(*b);
            if (nested) {
                Function(builder, "ZZSUM2");
                Click(static_cast<QPushButton*>(Argument(builder, "btnArgument", 0)));
            }
            Click(builder.btnInsertDataField);
            builder.close();
        });
        // A refusal empties the caller's string rather than leaving "keep" in it.
        QString expression = "keep";
        EXPECT_FALSE(RMGetExpression(QString(), expression, nullptr, false));
        EXPECT_EQ(expression, "");
    }
    platform::SetPromptService(std::make_unique<TBuilderUser>());
}

TEST_F(ExpressionBuilder, TheDesignersInsertExpressionRunsTheBuilder)
{
    user_->script = [](Builder& b) {
        // The starting text comes up selected, so the first thing inserted replaces it.
        EXPECT_EQ(b.edtExpression->textCursor().selectedText(), "old");
        Variable(b, "系统变量", "日期");
        Click(b.btnOK);
    };
    // RMGetExpression gives a system variable bare, like _RM_Page in the table above; the brackets
    // are added by the window's InsertExpression.
    EXPECT_EQ(f.window->InsertExpression(nullptr, "old"), "[_RM_Date]");
}

TEST(ExpressionBuilderWithoutData, TheFieldPageInsertsNothing)
{
    TDesignerFixture bare;
    bare.AddPages({"P1"});
    bare.Show();
    auto user = std::make_unique<TBuilderUser>();
    user->script = [](Builder& b) {
        Click(b.btnInsertDataField);
        EXPECT_EQ(b.lstDatasets->count(), 0);
        EXPECT_EQ(b.lstFields->count(), 0);
        // With no field to insert, OK leaves the page as it is, so Cancel is what leads back to
        // the expression.
        Click(b.btnDataFieldOK);
        EXPECT_EQ(b.PageControl1->currentWidget(), b.TabSheetDatabase);
        Click(b.DataFieldCancelBtn);
        QTest::keyClicks(b.edtExpression, "1");
        Click(b.btnOK);
    };
    auto previous = platform::SetPromptService(std::move(user));
    QString expression;
    EXPECT_TRUE(RMGetExpression(QString(), expression, nullptr, false));
    EXPECT_EQ(expression, "1");
    platform::SetPromptService(std::move(previous));
    bare.window.reset();
    RMSetCurrentDesigner(nullptr);
}

TEST(BracketName, NamesTheParserWouldReadOtherwiseAreBracketed)
{
    // Brackets go round names that start with a digit, point or comma, hold a blank or Chinese
    // letters, or are an operator word in upper or lower case. A point inside, as in Orders.qty,
    // does no harm, and Andy stays bare because only the whole word counts.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Total_1", "Total_1"}, {"Orders.qty", "Orders.qty"}, {"2024", "[2024]"}, {"5x", "[5x]"},
        {".5", "[.5]"},         {",a", "[,a]"},              {"AND", "[AND]"},   {"Or", "[Or]"},
        {"not", "[not]"},       {"mod", "[mod]"},            {"Andy", "Andy"},  {"合计", "[合计]"},
        {"a b", "[a b]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RMBracketName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

} // namespace
