/*
 * Works the report master's dialog with mouse and key events and checks what it leaves in the
 * master, its column tree or the target report. Modal calls never wait for a user: a replacement
 * prompt service shows the dialog, runs the test's step on it and returns the result the step's
 * clicks produced. A test therefore sets the step before the call that opens the dialog, and sets
 * a new one before the next call. Trees are written and compared as short strings, in which A(X Y)
 * B is a node A with children X and Y, followed by B.
 */
#include "grid_fixture.h"
#include "report_master_fixture.h"

#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/designer/wizards/wizard_registry.h"
#include "zivurozuzidev/gridreport/dialogs/grid_simple_wizard.h"
#include "zivurozuzidev/gridreport/dialogs/report_master_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

// The report master's dialog driven through its controls offscreen: the
// dataset choice and Cancel, the node buttons on trees of several shapes,
// a refused width, and the "Simple GridReport" wizard handing over its
// report.
namespace {

using namespace gridtest;

// Runs a modal dialog by handing it to a step that works its controls and
// answers the dialog's result; message boxes are noted and answered OK.
class DialogDriver : public platform::TPromptService {
public:
    // Returning at once keeps a refusal from blocking the test; the collected texts let a test
    // count the refusals afterwards.
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown << text;
        return platform::IDOK;
    }
    // No event loop runs here. The step does its work synchronously, and the result is whatever
    // the button it clicked has set, so a step should end by clicking OK or Cancel.
    int ExecDialog(QDialog& dialog) override
    {
        dialog.show();
        (void)QTest::qWaitForWindowExposed(&dialog);
        // The cast is unchecked: while a step is set, the only dialog that may come through here
        // is a TRMFormReportMaster.
        if (step)
            step(static_cast<TRMFormReportMaster&>(dialog));
        const int result = dialog.result();
        dialog.hide();
        return result;
    }
    std::function<void(TRMFormReportMaster&)> step;
    QStringList shown;
};

// Installs a DialogDriver for the length of a scope and puts the former service back at its end.
// The service owns the driver, so d is a borrowed pointer that must not be used after the scope.
struct ScopedDriver {
    ScopedDriver()
    {
        auto driver = std::make_unique<DialogDriver>();
        // Taken before the move, which leaves the local pointer empty.
        d = driver.get();
        previous = platform::SetPromptService(std::move(driver));
    }
    ~ScopedDriver() { platform::SetPromptService(std::move(previous)); }
    DialogDriver* d = nullptr;
    std::unique_ptr<platform::TPromptService> previous;
};

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void Pick(QListWidget* list, int row)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(list->item(row), nullptr) << row;
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Searches all levels and gives the first exact match, or null. Captions within a test's tree must
// therefore be unique.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& caption)
{
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A click on the node's row.
void ClickRow(QTreeWidget* tree, const QString& caption)
{
    QTreeWidgetItem* item = Find(tree, caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    // A row scrolled out of sight has no point in the viewport that could be clicked.
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Selects the node as a user does.
void Select(QTreeWidget* tree, const QString& caption)
{
    ClickRow(tree, caption);
    // Shows that the click took effect. Where the dialog is expected to refuse the change of node,
    // ClickRow is used alone.
    ASSERT_EQ(tree->currentItem(), Find(tree, caption));
}

void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    // Clears the field by key, as a user would, so an empty text simply leaves it empty.
    QTest::keyClick(edit, Qt::Key_Delete);
    // Chinese arrives through the input method, as one committed text.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

// Reads the tree back from the controls and not from the tree the form was given, so it shows
// edits before OK is clicked.
QString ViewShape(const TRMFormReportMaster& form)
{
    TRMTree tree;
    form.ViewToTree(tree);
    return Shape(tree);
}

// A host report with two datasets owned beside it, as a designer's report.
struct Host {
    Host()
    {
        owner.SetName(QStringLiteral("Module"));
        report.SetShowErrorMsg(false);
        for (auto [dataset, name, fields] :
             {std::tuple{&first, "DS1", QStringList{"name", "qty"}}, std::tuple{&second, "DS2", QStringList{"city", "zip"}}}) {
            dataset->SetName(QString::fromLatin1(name));
            for (const QString& field : fields)
                dataset->FieldList().Add(field);
        }
    }
    // Declared first, so it is built before the members that take its address and destroyed after
    // them.
    platform::TComponent owner{nullptr};
    TRMGridReport report{&owner};
    TRMUserDataset first{&owner};
    TRMUserDataset second{&owner};
};

TEST(ReportMasterDialog, CancelGivesTheMasterBackItsDatasetAndOkTakesTheTree)
{
    Host host;
    ScopedDriver driver;
    TRMGridReportMaster master(nullptr);
    master.SetSourceReport(&host.report);
    TRMDataset* during = nullptr;
    QStringList fields;
    driver.d->step = [&](TRMFormReportMaster& form) {
        ASSERT_EQ(form.lstDataSets->count(), 2);
        Pick(form.lstDataSets, 1);
        // Read while the dialog is still open: the pick reaches the master at once, and Cancel has
        // to undo it, back to null here.
        during = master.DataSet();
        for (int i = 0; i < form.cmbField->count(); ++i)
            fields << form.cmbField->itemText(i);
        Click(form.btnCancel);
    };
    EXPECT_FALSE(master.DesignTemplate());
    EXPECT_EQ(during, &host.second);
    EXPECT_EQ(fields, QStringList({"city", "zip"}));
    EXPECT_EQ(master.DataSet(), nullptr);

    driver.d->step = [&](TRMFormReportMaster& form) {
        form.PageControl1->setCurrentIndex(1);
        Click(form.btnAddItem);
        // Picking a field names a column still called "???".
        EXPECT_EQ(form.edtTitle->text(), QStringLiteral("???"));
        form.cmbField->setFocus();
        QTest::keyClick(form.cmbField, Qt::Key_Down);
        EXPECT_EQ(form.cmbField->currentText(), QStringLiteral("qty"));
        QTest::keyClick(form.cmbField, Qt::Key_Return);
        Click(form.btnAddSubItem);
        Retype(form.edtTitle, QStringLiteral("小计"));
        Click(form.btnOK);
    };
    // Set before the dialog opens, because the column added there takes its title font from it.
    // The sub-item's column does not, as the last check shows.
    master.DefaultFont()->SetName(QStringLiteral("黑体"));
    EXPECT_TRUE(master.DesignTemplate());
    EXPECT_EQ(master.DataSet(), &host.first);
    EXPECT_EQ(Shape(*master.ReportDataTree()), QStringLiteral("qty(小计)"));
    const TRMColumnInfo& column = *master.ReportDataTree()->GetItem(0)->ColumnInfo();
    EXPECT_EQ(column.DataFieldName(), QStringLiteral("qty"));
    EXPECT_EQ(column.TitleFont()->Name(), QStringLiteral("黑体"));
    EXPECT_NE(master.ReportDataTree()->GetItem(0)->GetFirstChild()->ColumnInfo()->TitleFont()->Name(),
              QStringLiteral("黑体"));
}

TEST(ReportMasterDialog, NodeButtonsReshapeTheTree)
{
    struct Case {
        const char* tree;
        const char* selected;
        // A pointer to member, so that the table can name a button before any form exists; it is
        // applied to each case's own form.
        QPushButton* TRMFormReportMaster::*button;
        const char* after;
    };
    using F = TRMFormReportMaster;
    const Case cases[] = {
        {"A B C", "B", &F::btnUp, "B A C"},
        {"A B C", "A", &F::btnUp, "A B C"},
        {"A B C", "B", &F::btnDown, "A C B"},
        {"A B C", "C", &F::btnDown, "A B C"},
        {"A(X Y) B", "X", &F::btnLeft, "A(Y) X B"},
        {"A(P(X)) B", "X", &F::btnLeft, "A(P X) B"},
        {"A B", "A", &F::btnLeft, "A B"},
        {"A B C", "B", &F::btnRight, "A(B) C"},
        {"A(X) B", "B", &F::btnRight, "A(X B)"},
        {"A(X) B", "A", &F::btnRight, "A(X) B"},
        {"A B", "A", &F::btnRight, "A B"},
        {"A(X Y) B", "A", &F::btnDeleteItem, "B"},
        {"A(X Y) B", "Y", &F::btnDeleteItem, "A(X) B"},
        {"A(X) B", "X", &F::btnAddItem, "A(X ?\?\?) B"},
        {"A(X) B", "B", &F::btnAddItem, "A(X) B ?\?\?"},
        {"A B", "A", &F::btnAddSubItem, "A(?\?\?) B"},
        {"", nullptr, &F::btnAddItem, "???"},
        {"", nullptr, &F::btnAddSubItem, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " " + (c.selected != nullptr ? c.selected : "-") + " -> " + c.after);
        TRMTree tree;
        Build(tree, QString::fromUtf8(c.tree));
        TRMFormReportMaster form;
        form.TreeToView(tree);
        form.show();
        // The tree and its buttons are worked on the second tab, which has to be in front before
        // its rows can be clicked.
        form.PageControl1->setCurrentIndex(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        if (c.selected != nullptr)
            Select(form.TreeView1, QString::fromUtf8(c.selected));
        Click(form.*c.button);
        EXPECT_EQ(ViewShape(form), QString::fromUtf8(c.after));
        // Moves keep the moved node current, with its column information.
        if (c.selected != nullptr && Find(form.TreeView1, QString::fromUtf8(c.selected)) != nullptr &&
            c.button != &F::btnAddItem && c.button != &F::btnAddSubItem) {
            // Looked up again by caption, since the move may have changed its place. A deleted
            // node is not found and skips these checks; the add buttons are left out because the
            // new node becomes the one being edited.
            QTreeWidgetItem* item = Find(form.TreeView1, QString::fromUtf8(c.selected));
            EXPECT_EQ(form.TreeView1->currentItem(), item);
            EXPECT_EQ(form.InfoOf(item)->TitleCaption(), QString::fromUtf8(c.selected));
        }
    }
}

TEST(ReportMasterDialog, AWidthThatIsNoWholeNumberIsRefusedWhereItWasTyped)
{
    ScopedDriver driver;
    TRMGridReportMaster master(nullptr);
    Build(*master.ReportDataTree(), QStringLiteral("A B"));
    master.ReportDataTree()->GetItem(0)->ColumnInfo()->SetWidth(30);
    driver.d->step = [&](TRMFormReportMaster& form) {
        form.PageControl1->setCurrentIndex(1);
        Select(form.TreeView1, QStringLiteral("A"));
        // Trailing letters, a negative number and a number above the maximum. Adding an item and
        // clicking OK must each refuse all of them.
        for (const QString& bad : {QStringLiteral("12x"), QStringLiteral("-1"), QStringLiteral("99999999")}) {
            Retype(form.edtWidth, bad);
            Click(form.btnAddItem);
            Click(form.btnOK);
            EXPECT_TRUE(form.isVisible());
        }
        EXPECT_EQ(ViewShape(form), QStringLiteral("A B"));
        EXPECT_EQ(form.InfoOf(Find(form.TreeView1, QStringLiteral("A")))->Width(), 30);
        // Moving to another node stays on the refused one.
        ClickRow(form.TreeView1, QStringLiteral("B"));
        EXPECT_EQ(form.TreeView1->currentItem(), Find(form.TreeView1, QStringLiteral("A")));
        // OK takes over the width still standing in the edit field, without the node being left
        // first.
        Retype(form.edtWidth, QStringLiteral("40"));
        Click(form.btnOK);
    };
    EXPECT_TRUE(master.DesignTemplate());
    // Three bad texts with two clicks each give six messages, and the attempt to move to B gives
    // the seventh.
    ASSERT_EQ(driver.d->shown.size(), 7);
    EXPECT_EQ(driver.d->shown.first(),
              QStringLiteral("宽度“12x”无效：请输入 0 到 %1 之间的整数").arg(RMMaxReportMasterColumnWidth()));
    EXPECT_EQ(master.ReportDataTree()->GetItem(0)->ColumnInfo()->Width(), 40);
}

TEST(SimpleGridWizard, IsRegisteredOnceAndHandsOverTheGridItBuilt)
{
    // Counted before the wizard is registered again below. The list's size must still equal this
    // count of 1 afterwards, so the second registration added nothing.
    int listed = 0;
    for (const TRMWizardClass* wizard : RMWizardList())
        listed += wizard->ClassDescription() == QStringLiteral("Simple GridReport") ? 1 : 0;
    RMRegisterWizard(RMWizardClass<TRMWizardGridSimple>());
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(RMWizardList().size(), size_t(listed));

    ScopedDriver driver;
    TRMGridReport target(nullptr);
    target.SetShowErrorMsg(false);
    // Marks the target's page, so that a cancelled run can be seen to leave it alone and a
    // finished one to replace it.
    target.AddGridReportPage()->Grid()->Cells(1, 1)->SetText(QStringLiteral("旧"));
    driver.d->step = [](TRMFormReportMaster& form) { Click(form.btnCancel); };
    EXPECT_FALSE(RMRunReportWizard(*RMWizardClass<TRMWizardGridSimple>(), target));
    EXPECT_EQ(static_cast<TRMGridReportPage*>(target.Pages().Pages(0))->Grid()->Cells(1, 1)->Text(),
              QStringLiteral("旧"));

    driver.d->step = [](TRMFormReportMaster& form) {
        form.PageControl1->setCurrentIndex(1);
        Click(form.btnAddItem);
        Retype(form.edtTitle, QStringLiteral("品名"));
        // Typed in, not picked. With no dataset set up here, the cell's expression has nothing
        // before the dot.
        form.cmbField->setEditText(QStringLiteral("name"));
        Click(form.btnOK);
    };
    ASSERT_TRUE(RMRunReportWizard(*RMWizardClass<TRMWizardGridSimple>(), target));
    // Fetched anew after the run, which has put the wizard's grid in place of the marked one: the
    // title in row 1, the field in row 2.
    auto* page = dynamic_cast<TRMGridReportPage*>(target.Pages().Pages(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Layout(*page->Grid()), QStringLiteral("品名 | [.\"name\"]"));
    EXPECT_NE(page->GetRowBandView(2), nullptr);
}

} // namespace
