/*
 * Drives the dictionary dialog over a report with two datasets and checks both what its widgets
 * show and what reaches the report. The tests fill the report's variables, aliases or styles first
 * and then construct the form, which loads them and edits its own working lists; these are read
 * through the form's accessors, while the fixture reads the report's. Widgets are clicked only
 * after the form is shown and the right tab is current, because the click helper asserts
 * visibility. Most tests own the form directly; the designer command test instead queues scripts
 * that run while the command has its dialog open.
 */
#include "dialog_user.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/dictionary.h"
#include "zivurozuzidev/core/model/named_items.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/designer/dialogs/dictionary_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::Click;

// A report with one page and two user datasets. The aliases "A" and "B" matter more than the
// dataset names: the form lists sources by alias and writes references such as A."qty", so
// expectations never mention OrdersDS or ItemsDS.
struct TDictionaryFixture : zzdesigner::TDesignerFixture {
    TDictionaryFixture()
    {
        AddPages({"P1"});
        auto* dataset = new TRMUserDataset(owner.get());
        dataset->SetName(QStringLiteral("OrdersDS"));
        dataset->SetAliasName(QStringLiteral("A"));
        dataset->FieldList().Add(QStringLiteral("qty"));
        // The dot inside this field name makes a naive split of A."单价.含税" at the last dot go
        // wrong, so the tests that use it also cover quoting.
        dataset->FieldList().Add(QStringLiteral("单价.含税"));
        auto* other = new TRMUserDataset(owner.get());
        other->SetName(QStringLiteral("ItemsDS"));
        other->SetAliasName(QStringLiteral("B"));
        other->FieldList().Add(QStringLiteral("name"));
    }
    TRMVariables& Vars() const { return *report->Dictionary()->Variables(); }
    // Serialises the whole dictionary, so comparing two results covers all that the stream
    // carries, not just the variables. QByteArray copies the memory, which lets the result outlive
    // the local stream.
    QByteArray Saved() const
    {
        platform::TMemoryStream stream;
        report->Dictionary()->SaveToStream(stream);
        return QByteArray(stream.Memory(), int(stream.Size()));
    }
    // Lists names in stored order. A category is stored as an entry whose name starts with a
    // space, followed by its variables, so " Cat", "One" reads as category Cat holding One.
    QStringList Names(const TRMVariables& vars) const
    {
        QStringList names;
        for (int i = 0; i < vars.Count(); ++i)
            names << vars.GetName(i);
        return names;
    }
    // Flattens the tree to its first column, indenting children by two spaces. It goes two levels
    // deep, which is enough for categories and their variables.
    static QStringList Tree(const QTreeWidget& tree)
    {
        QStringList lines;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* top = tree.topLevelItem(i);
            lines << top->text(0);
            for (int c = 0; c < top->childCount(); ++c)
                lines << QStringLiteral("  ") + top->child(c)->text(0);
        }
        return lines;
    }
    // Finds the first node at any depth whose first column equals the text, or null if there is
    // none. The match is exact, so a node whose label has changed must be looked up by its new
    // label.
    static QTreeWidgetItem* Node(QTreeWidget& tree, const QString& text)
    {
        const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST(DictionaryForm, FieldValuesSplitBeforeTheirQuotedField)
{
    // The split falls at the dot before the opening quote: My.Data."x" gives My.Data and x,
    // although an earlier dot exists. Without quotes A.qty still splits, while [Sum]*2 is an
    // expression and is rejected.
    const struct {
        QString value, dataset, field;
        bool split;
    } cases[] = {
        {"A.\"qty\"", "A", "qty", true},
        {"A.\"单价.含税\"", "A", "单价.含税", true},
        {"My.Data.\"x\"", "My.Data", "x", true},
        {"A.qty", "A", "qty", true},
        {"[Sum]*2", "", "", false},
    };
    for (const auto& c : cases) {
        QString dataset, field;
        EXPECT_EQ(RMSplitFieldValue(c.value, dataset, field), c.split) << c.value.toStdString();
        // The outputs are compared only after a successful split; their content after a rejected
        // value is left open.
        if (c.split) {
            EXPECT_EQ(dataset, c.dataset) << c.value.toStdString();
            EXPECT_EQ(field, c.field) << c.value.toStdString();
        }
    }
}

// Variables before any category get a "Category1" to stand in; a dotted
// field value shows its data source and field.
TEST(DictionaryForm, VariablesTreeAndValues)
{
    TDictionaryFixture f;
    // Price and Twice go in before AddCategory, so they belong to no category in the report; Sum
    // follows Totals and therefore belongs to it.
    f.Vars().Add("Price", QStringLiteral("A.\"单价.含税\""));
    f.Vars().Add("Twice", QStringLiteral("[A.\"qty\"]*2"));
    f.Vars().AddCategory("Totals");
    f.Vars().Add("Sum", QStringLiteral("B.\"name\""));
    TRMDictionaryForm form(*f.report);
    form.show();
    EXPECT_EQ(TDictionaryFixture::Tree(*form.treeVariables),
              QStringList({"Category1", "  Price", "  Twice", "Totals", "  Sum"}));
    // Price holds nothing but a field reference, so it appears in the dataset and field controls
    // and the expression edit stays empty.
    form.treeVariables->setCurrentItem(TDictionaryFixture::Node(*form.treeVariables, "Price"));
    EXPECT_EQ(form.cmbDataSets->currentText(), "A");
    ASSERT_NE(form.lstFields->currentItem(), nullptr);
    EXPECT_EQ(form.lstFields->currentItem()->text(), "单价.含税");
    EXPECT_TRUE(form.edtExpression->text().isEmpty());
    // Twice contains a field but is a product, so its full text goes to the expression edit and
    // the field list falls back to row 0.
    form.treeVariables->setCurrentItem(TDictionaryFixture::Node(*form.treeVariables, "Twice"));
    EXPECT_EQ(form.edtExpression->text(), "[A.\"qty\"]*2");
    EXPECT_EQ(form.lstFields->currentRow(), 0);
    // Choosing a field binds the variable to it.
    form.treeVariables->setCurrentItem(TDictionaryFixture::Node(*form.treeVariables, "Sum"));
    // Sum starts on B, whose only field is "name". The combo has to move to A first, or the list
    // would have no "qty" and ClickItem would fail its assertion.
    form.cmbDataSets->setCurrentText("A");
    zzdesigner::ClickItem(form.lstFields, "qty");
    EXPECT_EQ(platform::VarToStr(form.Variables().GetVariable("Sum")), "A.\"qty\"");
}

TEST(DictionaryForm, RenamesAreCheckedAndTrimmed)
{
    TDictionaryFixture f;
    f.Vars().AddCategory("Cat");
    f.Vars().Add("One", QString());
    f.Vars().Add("Two", QString());
    // Installed ahead of the form so that the refusal messages are collected in boxes and can be
    // counted below.
    zzdesigner::TPromptScope prompts;
    TRMDictionaryForm form(*f.report);
    // The rows run in order on one form, each starting from the name the previous one left: One
    // becomes ONE, then Three. A name may differ from its own old one by case alone, outer spaces
    // are trimmed, and a duplicate, an empty name, a quote, brackets or a line break is refused
    // with the old text kept.
    const struct {
        const char* from;
        QString to;
        bool taken;
        const char* shown;
    } cases[] = {
        {"One", "Two", false, "One"},
        {"One", "ONE", true, "ONE"},
        {"ONE", "  Three ", true, "Three"},
        {"Three", "", false, "Three"},
        {"Three", "a\"b", false, "Three"},
        {"Three", "a[b]", false, "Three"},
        {"Three", "a\nb", false, "Three"},
        {"Cat", "Two", true, "Two"},
    };
    for (const auto& c : cases) {
        QTreeWidgetItem* node = TDictionaryFixture::Node(*form.treeVariables, c.from);
        ASSERT_NE(node, nullptr) << c.from;
        EXPECT_EQ(form.Rename(node, c.to), c.taken) << c.from << " → " << c.to.toStdString();
        EXPECT_EQ(node->text(0), c.shown) << c.from;
    }
    // Category Two and variable Two can coexist because the category's stored name has the leading
    // space. The five boxes match the five refused rows, so an accepted rename shows no message.
    EXPECT_EQ(f.Names(form.Variables()), QStringList({" Two", "Three", "Two"}));
    EXPECT_EQ(prompts->boxes.size(), 5);
}

// New names, deleting a category with its variables, and nothing reaching
// the report before OK.
TEST(DictionaryForm, EditingReachesTheReportOnlyOnOk)
{
    TDictionaryFixture f;
    f.Vars().AddCategory("Cat");
    f.Vars().Add("One", QStringLiteral("1"));
    f.Vars().AddCategory("Other");
    f.Vars().Add("Two", QStringLiteral("2"));
    // Taken before any form exists; the later comparisons against it are byte for byte.
    const QByteArray before = f.Saved();
    {
        TRMDictionaryForm form(*f.report);
        form.show();
        Click(form.btnNewCategory);
        // The selection decides where the new variable goes: Variable1 lands after One, at the end
        // of Cat's run and before " Other", not at the end of the list where Category1 was put.
        form.treeVariables->setCurrentItem(TDictionaryFixture::Node(*form.treeVariables, "Cat"));
        Click(form.btnNewVar);
        EXPECT_EQ(f.Names(form.Variables()), QStringList({" Cat", "One", "Variable1", " Other", "Two", " Category1"}));
        // Deleting a category removes its entry and those up to the next category, here " Other"
        // and "Two"; Category1 behind them stays.
        form.treeVariables->setCurrentItem(TDictionaryFixture::Node(*form.treeVariables, "Other"));
        Click(form.btnDel);
        EXPECT_EQ(f.Names(form.Variables()), QStringList({" Cat", "One", "Variable1", " Category1"}));
        Click(form.btnCancel);
    }
    EXPECT_EQ(f.Saved(), before) << "Cancel keeps the dictionary";
    {
        TRMDictionaryForm form(*f.report);
        form.show();
        // The clear button is on the second tab and would fail the visibility check in Click if
        // the tab were not switched. It empties the variables too, although they are edited on
        // another tab.
        form.PageControl1->setCurrentIndex(1);
        Click(form.btnClearDictionary);
        EXPECT_EQ(form.Variables().Count(), 0);
        Click(form.btnCancel);
    }
    EXPECT_EQ(f.Saved(), before) << "Clear then Cancel keeps the dictionary";
    {
        TRMDictionaryForm form(*f.report);
        form.show();
        Click(form.btnOK);
    }
    EXPECT_EQ(f.Saved(), before) << "OK without changes changes nothing";
    {
        TRMDictionaryForm form(*f.report);
        form.show();
        form.PageControl1->setCurrentIndex(1);
        Click(form.btnClearDictionary);
        Click(form.btnOK);
    }
    EXPECT_EQ(f.Vars().Count(), 0);
}

// Aliases: adding a data source, naming a field, excluding one, removing
// the data source again, and packing away what no longer exists.
TEST(DictionaryForm, FieldAliases)
{
    TDictionaryFixture f;
    // This alias matches neither dataset, which gives the pack button something to remove. It has
    // to be in the report before the form loads it.
    f.report->Dictionary()->FieldAliases()->Add("Gone", QString());
    TRMDictionaryForm form(*f.report);
    form.show();
    form.PageControl1->setCurrentIndex(1);
    QStringList all;
    for (int i = 0; i < form.lstAllDataSets->count(); ++i)
        all << form.lstAllDataSets->item(i)->text();
    EXPECT_EQ(all, QStringList({"A", "B"}));
    // The double click moves A out of the list of available sources and into the alias tree,
    // leaving only B to choose.
    zzdesigner::ClickItem(form.lstAllDataSets, "A", true);
    EXPECT_EQ(form.lstAllDataSets->count(), 1);
    QTreeWidgetItem* source = TDictionaryFixture::Node(*form.treeFieldAliases, "A");
    ASSERT_NE(source, nullptr);
    source->setExpanded(true);
    QTreeWidgetItem* qty = TDictionaryFixture::Node(*form.treeFieldAliases, "qty");
    ASSERT_NE(qty, nullptr);
    form.treeFieldAliases->setCurrentItem(qty);
    form.edtFieldAlias->setFocus();
    QTest::keyClicks(form.edtFieldAlias, "Quantity");
    // Return commits the alias. The label then becomes "qty {Quantity}", so an exact search for
    // "qty" would no longer find the node; the pointer fetched earlier is used instead.
    QTest::keyClick(form.edtFieldAlias, Qt::Key_Return);
    EXPECT_EQ(qty->text(0), "qty {Quantity}");
    EXPECT_EQ(platform::VarToStr(form.FieldAliases().GetVariable("A.\"qty\"")), "Quantity");
    QTreeWidgetItem* price = TDictionaryFixture::Node(*form.treeFieldAliases, "单价.含税");
    form.treeFieldAliases->setCurrentItem(price);
    Click(form.chkFieldNoSelect);
    // An excluded field is an entry with an empty alias, which differs from a field without an
    // entry. That is why the index and the value are both checked.
    EXPECT_GE(form.FieldAliases().IndexOfName("A.\"单价.含税\""), 0);
    EXPECT_TRUE(platform::VarToStr(form.FieldAliases().GetVariable("A.\"单价.含税\"")).isEmpty());

    // Packing drops "Gone" but keeps the entries of A, whose dataset still exists.
    Click(form.btnPackDictionary);
    EXPECT_LT(form.FieldAliases().IndexOfName("Gone"), 0);
    EXPECT_GE(form.FieldAliases().IndexOfName("A.\"qty\""), 0);
    Click(form.btnOK);
    EXPECT_EQ(platform::VarToStr(f.report->Dictionary()->FieldAliases()->GetVariable("A.\"qty\"")), "Quantity");

    // A second form loads what OK stored. Deleting source A takes its field entries along, so no
    // alias is left and A is offered again beside B.
    TRMDictionaryForm again(*f.report);
    again.show();
    again.PageControl1->setCurrentIndex(1);
    again.treeFieldAliases->setCurrentItem(TDictionaryFixture::Node(*again.treeFieldAliases, "A"));
    Click(again.btnFieldDeleteOne);
    EXPECT_EQ(again.FieldAliases().Count(), 0);
    EXPECT_EQ(again.lstAllDataSets->count(), 2);
}

} // namespace

namespace {

using namespace zivurozuzidev;

// From the designer: a category and a variable bound to a field of "A",
// OK; the report has them and the designer is modified. Cancel changes
// nothing.
TEST(DictionaryForm, DesignerCommand)
{
    TDictionaryFixture f;
    f.Show();
    // Cleared first, so that a set flag afterwards can come only from the command.
    f.window->SetModified(false);
    zzdesigner::TDialogUserScope user;
    // The script must be queued before the command starts, since the command blocks until the
    // dialog ends and a dialog without a script is rejected. The cast to a reference throws if
    // some other dialog was opened.
    user->scripts.push_back([](QDialog& dialog) {
        auto& form = dynamic_cast<TRMDictionaryForm&>(dialog);
        Click(form.btnNewCategory);
        Click(form.btnNewVar);
        form.cmbDataSets->setCurrentText("A");
        zzdesigner::ClickItem(form.lstFields, "qty");
        Click(form.btnOK);
    });
    EXPECT_TRUE(RMEditDictionary(*f.window));
    EXPECT_TRUE(f.window->Modified());
    EXPECT_EQ(f.Names(f.Vars()), QStringList({" Category1", "Variable1"}));
    EXPECT_EQ(platform::VarToStr(f.Vars().GetVariable("Variable1")), "A.\"qty\"");
    platform::TStringList listed;
    // The category is passed here without the leading space that its stored name carries.
    f.report->Dictionary()->GetVariablesList(QStringLiteral("Category1"), listed);
    EXPECT_EQ(listed.Count(), 1);

    f.window->SetModified(false);
    // The deletion touches only the form's list, so after Cancel both entries are still in the
    // report, the command returns false and the modified flag stays clear.
    user->scripts.push_back([](QDialog& dialog) {
        auto& form = dynamic_cast<TRMDictionaryForm&>(dialog);
        Click(form.btnDel);
        Click(form.btnCancel);
    });
    EXPECT_FALSE(RMEditDictionary(*f.window));
    EXPECT_FALSE(f.window->Modified());
    EXPECT_EQ(f.Vars().Count(), 2);
}

} // namespace

namespace {

using namespace zivurozuzidev;

// A style added, aligned, filled and given a font reaches the report on
// OK; a deleted one goes.
TEST(DictionaryForm, TextStyles)
{
    TDictionaryFixture f;
    f.report->TextStyles()->Add()->SetStyleName(QStringLiteral("Old"));
    zzdesigner::TDialogUserScope user;
    // One colour serves one colour dialog; a further one would find the queue empty and be
    // cancelled.
    user->colors = {platform::clYellow};
    user->font = [](platform::TFont& font) {
        font.SetName(QStringLiteral("宋体"));
        font.SetStyle(platform::fsBold);
    };
    TRMDictionaryForm form(*f.report);
    form.show();
    form.PageControl1->setCurrentIndex(2);
    ASSERT_EQ(form.trvStyles->count(), 1);
    form.trvStyles->setCurrentRow(0);
    // Old is deleted before the new style is added, so the count of one afterwards stands for
    // Style1 alone.
    Click(form.btnDeleteStyle);
    Click(form.btnAddStyle);
    ASSERT_EQ(form.trvStyles->count(), 1);
    EXPECT_EQ(form.trvStyles->item(0)->text(), "Style1");
    form.trvStyles->setCurrentRow(0);
    form.cmbHAlign->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself to make the form take over the alignment.
    emit form.cmbHAlign->activated(2);
    Click(form.FBtnFillColor);
    Click(form.Button1);
    EXPECT_EQ(f.report->TextStyles()->Count(), 1) << "nothing before OK";
    Click(form.btnOK);
    ASSERT_EQ(f.report->TextStyles()->Count(), 1);
    const TRMTextStyle* style = f.report->TextStyles()->GetColumn(0);
    EXPECT_EQ(style->StyleName(), "Style1");
    EXPECT_EQ(style->HAlign(), TRMHAlign::rmhRight);
    EXPECT_EQ(style->FillColor(), platform::clYellow);
    EXPECT_EQ(style->Font()->Style(), platform::fsBold);
}

// Keys in the variables tree: Insert on the empty tree makes a category,
// Insert on it a variable, Ctrl+Insert another category, Delete removes.
TEST(DictionaryForm, TreeKeys)
{
    TDictionaryFixture f;
    TRMDictionaryForm form(*f.report);
    form.show();
    // A tree without variables shows one placeholder node, which is not an entry in the list.
    EXPECT_EQ(TDictionaryFixture::Tree(*form.treeVariables), QStringList({"[无]"}));
    form.treeVariables->setFocus();
    const auto key = [&form](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        // A new node opens for its name: Enter keeps the proposed one.
        if (QWidget* editor = form.focusWidget(); editor != nullptr && editor != form.treeVariables)
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(form.treeVariables, k, m);
    };
    // The first Insert acts on the placeholder and makes Category1, the second acts on that
    // category and makes Variable1. Ctrl then forces a category even though a variable is current.
    key(Qt::Key_Insert);
    key(Qt::Key_Insert);
    key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(f.Names(form.Variables()), QStringList({" Category1", "Variable1", " Category2"}));
    form.treeVariables->setCurrentItem(TDictionaryFixture::Node(*form.treeVariables, "Category1"));
    // Removing Category1 takes Variable1 with it, so only Category2 remains.
    key(Qt::Key_Delete);
    EXPECT_EQ(f.Names(form.Variables()), QStringList({" Category2"}));
}

} // namespace
