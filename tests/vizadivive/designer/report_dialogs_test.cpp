/*
 * Drives the report settings, report data and expression dialogs as a user would, finding widgets
 * by object name and sending them clicks and keys, then checks what reached the report. The
 * fixture swaps the global data tree factory for one that makes a small fake tree, so expression
 * tests know which names are offered. Settings and data tests pass a lambda of steps to a helper
 * that builds the dialog, shows it, runs the steps and presses the closing button. Checks on an
 * untouched report compare its saved bytes, which also catches changes to properties no test
 * names.
 */
#include "editor_dialog_fixture.h"
#include "vizadivive/designer/dialogs/appearance_dialogs.h"
#include "vizadivive/designer/dialogs/report_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

using namespace editortest;

// A data tree with one line per name; the current line is the field name.
class FakeTree : public TfrxEmbeddedDataTree {
public:
    explicit FakeTree(QStringList names) : names_(std::move(names)) {}
    // The list is created here, not in the constructor, so it is null until a dialog supplies a
    // parent. That parent must already have a layout. As a child widget the list is deleted with
    // the parent, and the tree keeps only a plain pointer.
    void SetControlsParent(QWidget* parent) override
    {
        list = new QListWidget(parent);
        list->setObjectName(QStringLiteral("FakeTreeList"));
        list->addItems(names_);
        parent->layout()->addWidget(list);
        // OnDblClick is looked up at the moment of the double click, so the dialog may assign it
        // before or after this call.
        QObject::connect(list, &QListWidget::itemDoubleClicked, [this] {
            if (OnDblClick)
                OnDblClick();
        });
    }
    // The height and the number of updates are only recorded, for the expression test to compare.
    void SetHintPanelHeight(int height) override { hintHeight = height; }
    void UpdateItems() override { ++updates; }
    void UpdateSize() override {}
    // With no list or no current line the answer is an empty string, meaning there is no name to
    // insert.
    QString GetFieldName() override
    {
        return list == nullptr || list->currentItem() == nullptr ? QString() : list->currentItem()->text();
    }
    QPoint LastPosition() const override { return position; }
    void SetLastPosition(QPoint value) override { position = value; }
    QString MimeType() const override { return QStringLiteral("application/x-test-tree"); }

    QListWidget* list = nullptr;
    int hintHeight = 0;
    int updates = 0;
    QPoint position;

private:
    QStringList names_;
};

class ReportDialogs : public ReportFixture {
protected:
    // The member initializer saves the factory in force before the body replaces it. The
    // destructor needs that copy to give later tests in the same process the factory they expect.
    ReportDialogs() : previousTree(frxEmbeddedDataTreeFactory())
    {
        // Each call builds a new tree with the same two lines. Tests rely on the order: row 0 is
        // <A."Name"> and row 1 is <Date>.
        frxEmbeddedDataTreeFactory() = [](TfrxReport*) {
            return std::make_unique<FakeTree>(QStringList{QStringLiteral("<A.\"Name\">"), QStringLiteral("<Date>")});
        };
    }
    ~ReportDialogs() override { frxEmbeddedDataTreeFactory() = previousTree; }

    TfrxDataTreeFactory previousTree;

    // Each call builds a fresh dialog, so what it shows is loaded from the report and not left
    // from an earlier run. The steps run while the dialog is visible, before the closing click. A
    // null close skips that click, for steps that press the button themselves.
    void EditSettings(const std::function<void(TfrxReportEditorForm&)>& steps, const char* close)
    {
        TfrxReportEditorForm dialog;
        dialog.SetDesigner(&designer);
        dialog.TemplatePath = settings.path();
        dialog.show();
        steps(dialog);
        if (close != nullptr)
            Click(dialog, close);
        stillOpen = dialog.isVisible();
    }

    void EditData(const std::function<void(TfrxReportDataForm&)>& steps, const char* close, bool standalone = false)
    {
        TfrxReportDataForm dialog;
        dialog.Report = &report;
        dialog.SetStandalone(standalone);
        // Set before the dialog is shown. The connection test writes its entries to these same two
        // paths, in the same order.
        dialog.Stores = {settings.filePath(QStringLiteral("system.ini")),
                         settings.filePath(QStringLiteral("user.ini"))};
        dialog.show();
        steps(dialog);
        Click(dialog, close);
    }

    bool stillOpen = false;
};

// Texts come back in the order of the rows, so a comparison also checks sorting. With tickedOnly,
// just the rows whose state is fully checked count.
QStringList Entries(QListWidget* list, bool tickedOnly = false)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!tickedOnly || list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// A click toggles the box, so calling this on a ticked entry unticks it. The text must match
// exactly one row; a failed assertion returns from this helper but does not stop the calling test.
void Tick(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself.
    const QRect r = list->visualItemRect(found.first());
    // The check box sits at the left of the item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
}

// Indexes start at 0. Widgets on a page that is not current are hidden, so steps switch the page
// before they type or click there.
void ShowTab(QWidget& dialog, int index)
{
    auto* tabs = Child<QTabWidget>(dialog, "PageControl");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

} // namespace

// Each case performs the same steps twice, first closed by Cancel and then by OK. The cases share
// one report, so a later case starts from what the earlier ones wrote.
TEST_F(ReportDialogs, OkWritesAndCancelLeavesTheReportByteIdentical)
{
    struct Case {
        const char* what;
        std::function<void(const char*)> run;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"settings: copies, double pass, name and version",
         [this](const char* close) {
             EditSettings(
                 [](TfrxReportEditorForm& d) {
                     Type(d, "CopiesE", QStringLiteral("3"));
                     Click(d, "DoublePassCB");
                     ShowTab(d, 1);
                     Type(d, "NameE", QStringLiteral("Sales"));
                     Type(d, "MajorE", QStringLiteral("2"));
                 },
                 close);
         },
         [this] {
             EXPECT_EQ(report.PrintOptions()->Copies, 3);
             EXPECT_TRUE(report.EngineOptions()->DoublePass());
             EXPECT_EQ(report.ReportOptions()->Name(), QStringLiteral("Sales"));
             EXPECT_EQ(report.ReportOptions()->VersionMajor(), QStringLiteral("2"));
         }},
        {"settings: a printer and the password",
         [this](const char* close) {
             EditSettings(
                 [](TfrxReportEditorForm& d) {
                     auto* printers = Child<QListWidget>(d, "PrintersLB");
                     QTest::mouseClick(printers->viewport(), Qt::LeftButton, {},
                                       printers->visualItemRect(printers->item(0)).center());
                     Type(d, "PasswordE", QStringLiteral("lock"));
                 },
                 close);
         },
         [this] {
             // Row 0 of the printer list is expected to be the default printer entry, and its
             // displayed text is what the report stores.
             EXPECT_EQ(report.PrintOptions()->Printer, frxDesignerText(QStringLiteral("prDefault"), QString()));
             EXPECT_EQ(report.ReportOptions()->Password(), QStringLiteral("lock"));
         }},
        {"report data: one dataset left",
         [this](const char* close) {
             // Both datasets start ticked, so this click unticks U and leaves A as the single
             // dataset.
             EditData([](TfrxReportDataForm& d) { Tick(Child<QListWidget>(d, "DatasetsLB"), QStringLiteral("U")); },
                      close);
         },
         [this] {
             EXPECT_EQ(report.DataSets().Count(), 1);
             EXPECT_EQ(report.DataSets().Items(0)->DataSet(), dataA);
         }},
    };
    report.EnabledDataSets().Add(dataA);
    report.EnabledDataSets().Add(dataU);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, because the OK of the case before has already changed the
        // report.
        const QByteArray before = Saved(report);
        c.run("CancelB");
        EXPECT_EQ(Saved(report), before) << "Cancel leaves the report as it was";
        c.run("OKB");
        c.expect();
        // Guards the Cancel check: if the steps changed nothing, Cancel would pass without proving
        // anything.
        EXPECT_NE(Saved(report), before);
    }
}

TEST_F(ReportDialogs, BadCopiesKeepTheDialogOpenAndTheReport)
{
    const QByteArray before = Saved(report);
    EditSettings(
        [](TfrxReportEditorForm& d) {
            // A valid change is made before the bad number. If OK stored fields one by one before
            // checking them all, this one would show up in the saved bytes.
            Click(d, "CollateCB");
            Type(d, "CopiesE", QStringLiteral("two"));
            Click(d, "OKB");
            EXPECT_TRUE(d.isVisible());
            // The offending field gets the focus with its text selected, so typing replaces the
            // bad value at once.
            EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "CopiesE"));
            EXPECT_TRUE(Child<QLineEdit>(d, "CopiesE")->hasSelectedText());
        },
        nullptr);
    EXPECT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(Saved(report), before) << "not even the collation changed";
}

TEST_F(ReportDialogs, PasswordField)
{
    struct Case {
        const char* what;
        QString hidden;
        bool enabled;
        QString shown;
        QString afterOk;
    };
    const Case cases[] = {
        {"a password of the report shows masked and is edited", QString(), true, QStringLiteral("old"),
         QStringLiteral("oldx")},
        {"a hidden password stays empty, disabled and kept", QStringLiteral("given"), false, QString(),
         QStringLiteral("old")},
    };
    for (const Case& c : cases) {
        // Reset on each pass, since the first case leaves "oldx" in the report.
        report.ReportOptions()->SetPassword(QStringLiteral("old"));
        report.ReportOptions()->HiddenPassword = c.hidden;
        EditSettings(
            [&c](TfrxReportEditorForm& d) {
                auto* password = Child<QLineEdit>(d, "PasswordE");
                EXPECT_EQ(password->isEnabled(), c.enabled) << c.what;
                EXPECT_EQ(password->text(), c.shown) << c.what;
                EXPECT_EQ(password->echoMode(), QLineEdit::Password);
                // The caret is moved to the end without selecting, so the key appends: "old"
                // becomes "oldx". With a selection the "x" would replace the whole password.
                if (c.enabled) {
                    password->setFocus();
                    password->end(false);
                    QTest::keyClicks(password, QStringLiteral("x"));
                }
            },
            "OKB");
        // In the hidden case the box is empty when OK is pressed, so "old" surviving shows that
        // the empty text is not written back.
        EXPECT_EQ(report.ReportOptions()->Password(), c.afterOk) << c.what;
    }
}

TEST_F(ReportDialogs, InheritanceChoices)
{
    EditSettings(
        [](TfrxReportEditorForm& d) {
            EXPECT_FALSE(Child<QRadioButton>(d, "DetachRB")->isEnabled()) << "the report is not inherited";
            ShowTab(d, 2);
            Click(d, "InheritRB");
        },
        "OKB");
    EXPECT_EQ(designer.reloads, 1) << "inheriting without a template still reloads";
    EXPECT_EQ(report.ParentReport(), QString());

    // The counter is cleared so that the next check sees reloads from the second dialog alone.
    designer.reloads = 0;
    EditSettings([](TfrxReportEditorForm&) {}, "OKB");
    EXPECT_EQ(designer.reloads, 0) << "\"don't change\" leaves the designer alone";
}

TEST_F(ReportDialogs, TemplateFolderIsBrowsedAndListed)
{
    QDir(settings.path()).mkdir(QStringLiteral("templates"));
    const QString folder = settings.filePath(QStringLiteral("templates"));
    // The names are created out of order and with one other extension, so the expected list proves
    // both the sorting and the filter. The files stay empty because listing needs just their
    // names.
    for (const char* name : {"b.fr3", "a.fr3", "notes.txt"}) {
        QFile f(folder + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EditSettings(
        [&folder](TfrxReportEditorForm& d) {
            // Replaces the folder prompt with a fixed answer. It has to be set before the Browse
            // click that calls it.
            d.BrowseFolder = [&folder](const QString&) { return folder; };
            ShowTab(d, 2);
            Click(d, "BrowseB");
            EXPECT_EQ(Entries(Child<QListWidget>(d, "InheritLV")),
                      (QStringList{QStringLiteral("a.fr3"), QStringLiteral("b.fr3")}));
            EXPECT_EQ(Child<QLineEdit>(d, "PathE")->text(), folder);
        },
        "CancelB");
}

TEST_F(ReportDialogs, ReportDataListsTheReportsOwnDatasets)
{
    TfrxReport other(nullptr);
    auto* foreign = new FieldsDataSet(&other);
    foreign->SetUserName(QStringLiteral("Foreign"));
    // U is added before A so that the sorted list differs from the order of adding.
    report.EnabledDataSets().Add(dataU);
    report.EnabledDataSets().Add(foreign);
    report.EnabledDataSets().Add(dataA);
    // Leaves U as the one dataset in use, which is why it alone starts ticked while A is listed
    // unticked.
    report.DataSets().Clear();
    report.DataSets().Add(dataU);
    EditData(
        [](TfrxReportDataForm& d) {
            auto* list = Child<QListWidget>(d, "DatasetsLB");
            EXPECT_EQ(Entries(list), (QStringList{QStringLiteral("A"), QStringLiteral("U")}))
                << "sorted, without another report's dataset";
            EXPECT_EQ(Entries(list, true), QStringList{QStringLiteral("U")});
            Tick(list, QStringLiteral("A"));
        },
        "OKB");
    ASSERT_EQ(report.DataSets().Count(), 2);
    // A was ticked last yet comes first: the result follows the rows of the list, not the order of
    // the clicks.
    EXPECT_EQ(report.DataSets().Items(0)->DataSet(), dataA) << "in list order";
}

TEST_F(ReportDialogs, StandaloneConnectionsTickOneAtATime)
{
    // The stores must be filled before the dialog opens. An empty return value means the write
    // succeeded.
    ASSERT_TRUE(frxWriteConnections({settings.filePath(QStringLiteral("system.ini")),
                                     settings.filePath(QStringLiteral("user.ini"))},
                                    {{QStringLiteral("Sales"), true, QStringLiteral("db=sales")},
                                     {QStringLiteral("Stock"), false, QStringLiteral("db=stock")}})
                    .isEmpty());
    // Lower case on purpose, while the stored name is "Sales".
    report.ReportOptions()->SetConnectionName(QStringLiteral("sales"));
    EditData(
        [](TfrxReportDataForm& d) {
            auto* list = Child<QListWidget>(d, "DatasetsLB");
            EXPECT_EQ(Entries(list), (QStringList{QStringLiteral("Sales"), QStringLiteral("Stock")}));
            EXPECT_EQ(Entries(list, true), QStringList{QStringLiteral("Sales")}) << "names match in any case";
            Tick(list, QStringLiteral("Stock"));
            EXPECT_EQ(Entries(list, true), QStringList{QStringLiteral("Stock")});
        },
        "OKB", true);
    EXPECT_EQ(report.ReportOptions()->ConnectionName(), QStringLiteral("Stock"));
}

TEST_F(ReportDialogs, ExpressionDialogInsertsTreeNamesAtTheCaret)
{
    TfrxExprEditorForm dialog(nullptr, &report);
    // The cast holds because the fixture's factory produces nothing but FakeTree.
    auto* tree = static_cast<FakeTree*>(dialog.DataTree());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->hintHeight, 60);
    EXPECT_EQ(tree->updates, 1);
    auto* memo = dialog.ExprMemo();
    memo->setPlainText(QStringLiteral("1 + "));
    dialog.show();
    memo->moveCursor(QTextCursor::End);
    QListWidget* list = tree->list;
    const QPoint first = list->visualItemRect(list->item(0)).center();
    // The single click makes row 0 current, and the name is read from the current line when the
    // double click arrives.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("1 + <A.\"Name\">"));
    EXPECT_EQ(dialog.focusWidget(), memo) << "the focus goes back to the expression";

    // A drop of the tree's own kind inserts the name at the caret too.
    list->setCurrentRow(1);
    QMimeData dropped;
    // The data carries no name. The drop is recognised by its MIME type, and the inserted text is
    // the tree's current line.
    dropped.setData(tree->MimeType(), QByteArray());
    // A cursor made from the document stands at position 0, so this point lies at the start of the
    // text. The caret was at the end, so <Date> landing before "1 + " shows that the drop moves
    // the caret first.
    const QPoint at = memo->cursorRect(QTextCursor(memo->document())).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QCoreApplication::sendEvent(memo->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "a tree item with a name is accepted";
    QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QCoreApplication::sendEvent(memo->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QCoreApplication::sendEvent(memo->viewport(), &drop);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("<Date>1 + <A.\"Name\">"));

    // Enter adds no line: it closes with OK.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("<Date>1 + <A.\"Name\">"));
}

TEST_F(ReportDialogs, EditExpressionGivesTheTextOnOkAndNothingOnCancel)
{
    struct Case {
        const char* close;
        QString result;
    };
    const Case cases[] = {{"OKB", QStringLiteral("<A.\"Name\"> + 1")}, {"CancelB", QString()}};
    for (const Case& c : cases) {
        // Queued before the call below, which blocks while the dialog is open; the lambda then
        // runs inside the dialog's own event loop and closes it. Capturing the case by reference
        // works because the call returns before the loop moves on.
        QTimer::singleShot(0, [&c] {
            auto* dialog = dynamic_cast<TfrxExprEditorForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->ExprMemo()->toPlainText(), QStringLiteral("<A.\"Name\">"));
            // The keys are expected to land after the existing text, so the dialog must open with
            // the caret at the end.
            QTest::keyClicks(dialog->ExprMemo(), QStringLiteral(" + 1"));
            Click(*dialog, c.close);
        });
        EXPECT_EQ(frxEditExpression(nullptr, &report, QStringLiteral("<A.\"Name\">")), c.result) << c.close;
    }
}

TEST_F(ReportDialogs, TheDesignersDataTreeSitsBesideTheExpression)
{
    // Brings back the real factory, and must come before the dialog is built. The fixture's
    // destructor then just assigns the same value again.
    frxEmbeddedDataTreeFactory() = previousTree;
    TfrxExprEditorForm dialog(nullptr, &report);
    dialog.resize(700, 500);
    dialog.show();
    auto* data = dialog.findChild<QTreeWidget*>(QStringLiteral("DataTree"));
    ASSERT_NE(data, nullptr) << "the data tree's controls are in the dialog";
    // Fields are nested below their dataset, so the search has to be recursive.
    const auto fields = data->findItems(QStringLiteral("Amount"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(fields.size(), 1);
    // Scrolling expands the parents and brings the line into view; without it the rectangle could
    // be empty and the clicks would miss.
    data->scrollToItem(fields.first());
    const QPoint at = data->visualItemRect(fields.first()).center();
    QTest::mouseClick(data->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(data->viewport(), Qt::LeftButton, {}, at);
    // The tree line reads just Amount, while the inserted text also has the dataset's name, the
    // quotes and the angle brackets.
    EXPECT_EQ(dialog.ExprMemo()->toPlainText(), QStringLiteral("<A.\"Amount\">"));
}
