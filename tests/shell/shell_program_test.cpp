#include "platform/data/sqlite_query.h"
#include "platform/runtime/formatting.h"
#include "shell/main_window.h"
#include "shell/program_startup.h"
#include "shell/report_info_dialog.h"
#include "shell/sample_text_box.h"
#include "test_support.h"
#include "private_config_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <functional>
#include <string_view>
#include <gtest/gtest.h>

// The shell as the program starts it (every module's start-up, the real
// engines, store and grid-designer launcher), driven by mouse and keys: the
// sample box with texts of any line length, the messages about bad sample
// texts, the template dialog's version and the command line's exit codes.
namespace {

using namespace shell;

// Records the messages and runs the template dialog for real.
class RecordingPrompts : public ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool Confirm(const QString&, const QString&) override { return true; }
    QStringList messages;
};

// A sample of rows written as one line, as a minified export gives it.
QString OneLineSample(int rows)
{
    QString text = QStringLiteral(R"({"AField":[{"type":"ftInteger","name":"id","size":0,"required":false},)"
                                  R"({"type":"ftString","name":"name","size":40,"required":false}],"AData":[)");
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral(R"(%1{"id":%2,"name":"客户%2 的一行示例数据"})").arg(i == 0 ? "" : ",").arg(i);
    return text + QStringLiteral("]}");
}

// The text in a template's store, read past the window.
QString StoredText(const QString& templatePath)
{
    platform::TSQLiteConnection connection;
    connection.SetDatabase(templatePath + QStringLiteral(".sdb"));
    platform::TSQLiteQuery query(connection);
    query.SetSQL(QStringLiteral("select reportvalue from report"));
    query.Open();
    return query.Eof() ? QStringLiteral("<none>") : query.FieldByName(QStringLiteral("reportvalue")).AsString();
}

class ShellProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ProgramStartup(); }
    static void TearDownTestSuite() { ProgramShutdown(); }

    void SetUp() override
    {
        configHome.Enter(dir.filePath(QStringLiteral("config")));
        ASSERT_TRUE(QDir().mkpath(exe + QStringLiteral("report/vizadivive")));
        ASSERT_TRUE(testsupport::WriteFileBytes(exe + QStringLiteral("config.ini"), "[config]\n"));
    }
    void TearDown() override
    {
        window.reset();
    }

    // A template beside the program, with its sample text in the old ".data"
    // file that the first selection moves into the store.
    QString PutTemplate(const QString& name, const QByteArray& sample = "{}")
    {
        const QString path = exe + QStringLiteral("report/vizadivive/") + name;
        EXPECT_TRUE(testsupport::WriteFileBytes(
            path, R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport><TfrxReportPage Name="Page1"/></TfrxReport>)"));
        EXPECT_TRUE(testsupport::WriteFileBytes(path + QStringLiteral(".data"), sample));
        return path;
    }

    // The main window on the program folder, shown on the VizaDivive tab.
    TfrmMain& Show(const QStringList& arguments = {})
    {
        ShellServices services;
        auto recorder = std::make_unique<RecordingPrompts>();
        prompts = recorder.get();
        services.prompts = std::move(recorder);
        services.exitProcess = [this](int code) { exitCodes << code; };
        window = std::make_unique<TfrmMain>(ShellEnvironment{exe, arguments}, std::move(services));
        if (arguments.isEmpty()) {
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            window->activateWindow();
            Find<QTabWidget>("Pg1")->setCurrentIndex(1);
        }
        return *window;
    }

    template <typename T>
    T* Find(const char* name) const
    {
        return window->findChild<T*>(QLatin1String(name));
    }

    void ClickRow(int row)
    {
        auto* list = Find<QListWidget>("lb_vizadivive");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // A real paste: the text goes through the clipboard and Ctrl+V.
    void Paste(TSampleTextBox* box, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }

    void Save() { QTest::mouseClick(Find<QPushButton>("btn_data_vizadivive"), Qt::LeftButton); }

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("bin/"));
    testsupport::TPrivateConfigHome configHome;
    std::unique_ptr<TfrmMain> window;
    RecordingPrompts* prompts = nullptr;
    QList<int> exitCodes;
};

// A minified sample of thousands of rows is one line far too long to lay out:
// the box keeps it whole without showing it, and the store gets exactly what
// was pasted; a paste the box can show is shown and edited as before.
TEST_F(ShellProgram, ASampleOfAnyLineLengthIsPastedSavedAndShownAgain)
{
    const QString first = PutTemplate(QStringLiteral("a.fr3"));
    PutTemplate(QStringLiteral("b.fr3"));
    TfrmMain& main = Show();
    (void)main;
    auto* box = Find<TSampleTextBox>("mmo_data_vizadivive");
    ASSERT_NE(box, nullptr);
    ClickRow(0);
    const QString huge = OneLineSample(4000);
    ASSERT_GT(huge.size(), TSampleTextBox::MaxShownLineLength);
    box->selectAll();
    Paste(box, huge);
    EXPECT_TRUE(box->Keeping());
    EXPECT_LT(box->document()->characterCount(), 1000) << "the box lays out a summary, not the text";
    EXPECT_TRUE(box->toPlainText().contains(platform::FormatFloat(QStringLiteral("#,##0"), double(huge.size()))))
        << box->toPlainText().toStdString();
    Save();
    EXPECT_EQ(StoredText(first), huge);

    // Another template and back: the stored text comes back kept, not laid out.
    ClickRow(1);
    EXPECT_FALSE(box->Keeping());
    ClickRow(0);
    EXPECT_TRUE(box->Keeping());
    EXPECT_EQ(box->Text(), huge);
    EXPECT_LT(box->document()->characterCount(), 1000);

    // Ctrl+C gives the whole text back; Delete empties the box for typing.
    QApplication::clipboard()->clear();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), huge);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_FALSE(box->Keeping());
    QTest::keyClicks(box, QStringLiteral("{\"x\":1}"));
    EXPECT_EQ(box->Text(), QStringLiteral("{\"x\":1}"));

    // A paste of many short lines the box can show is shown and edited.
    const QString lines = QStringLiteral("{\"AData\":[\n{\"n\":1},\n{\"n\":2}\n]}");
    box->selectAll();
    Paste(box, lines);
    EXPECT_FALSE(box->Keeping());
    EXPECT_EQ(box->toPlainText(), lines);
    Save();
    EXPECT_EQ(StoredText(first), lines);
}

// Pasting into a kept text replaces it whole; pasting into a shown text that
// would make a line too long keeps the joined text, nothing of it lost.
TEST_F(ShellProgram, PastesIntoAKeptOrAShownTextLoseNothing)
{
    const QString path = PutTemplate(QStringLiteral("a.fr3"));
    Show();
    auto* box = Find<TSampleTextBox>("mmo_data_vizadivive");
    ClickRow(0);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("[head]"));
    const QString tail = QString(TSampleTextBox::MaxShownLineLength, QLatin1Char('x'));
    Paste(box, tail);
    EXPECT_TRUE(box->Keeping());
    EXPECT_EQ(box->Text(), QStringLiteral("[head]") + tail);
    const QString other = OneLineSample(3000);
    Paste(box, other);
    EXPECT_EQ(box->Text(), other);
    Save();
    EXPECT_EQ(StoredText(path), other);
}

// An edit that replaces the whole text of the box, one it keeps unshown or
// one that a paste makes too long to show, is taken back by Ctrl+Z, after
// whatever was typed since; saving then stores the text that came back.
TEST_F(ShellProgram, CtrlZBringsBackAWholeTextAnEditReplaced)
{
    const QString path = PutTemplate(QStringLiteral("a.fr3"));
    Show();
    auto* box = Find<TSampleTextBox>("mmo_data_vizadivive");
    ClickRow(0);
    const QString huge = OneLineSample(4000);
    const QString tail = QString(TSampleTextBox::MaxShownLineLength, QLatin1Char('x'));
    const struct {
        const char* name;
        QString start;
        std::function<void()> edit;
        int undos;
    } rows[] = {
        {"Delete", huge, [&] { QTest::keyClick(box, Qt::Key_Delete); }, 1},
        {"Backspace", huge, [&] { QTest::keyClick(box, Qt::Key_Backspace); }, 1},
        {"Ctrl+X", huge, [&] { QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier); }, 1},
        {"a short paste", huge, [&] { Paste(box, QStringLiteral("{\"x\":1}")); }, 1},
        {"Delete, then a letter typed", huge,
         [&] {
             QTest::keyClick(box, Qt::Key_Delete);
             QTest::keyClick(box, Qt::Key_A);
         },
         2},
        {"a paste that makes a shown line too long", QStringLiteral("[head]"),
         [&] {
             box->moveCursor(QTextCursor::End);
             Paste(box, tail);
         },
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        box->setFocus();
        box->selectAll();
        Paste(box, row.start);
        ASSERT_TRUE(box->Text() == row.start);
        row.edit();
        ASSERT_FALSE(box->Text() == row.start);
        for (int i = 0; i < row.undos; ++i)
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(box->Text() == row.start) << box->Text().left(80).toStdString();
        EXPECT_EQ(box->Keeping(), row.start == huge);
    }
    // Deleted and brought back, the kept text is what the store gets.
    box->selectAll();
    Paste(box, huge);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    Save();
    EXPECT_TRUE(StoredText(path) == huge);
}

// Opening a template with a large sample shows its rows being stored in a
// progress bar of the status line.
TEST_F(ShellProgram, OpeningALargeSampleShowsItsProgress)
{
    PutTemplate(QStringLiteral("a.fr3"), OneLineSample(20000).toUtf8());
    Show();
    ClickRow(0);
    auto* list = Find<QListWidget>("lb_vizadivive");
    bool barSeen = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* bar = Find<QProgressBar>("pbSampleRows"); bar != nullptr && bar->isVisible())
            barSeen = true;
        // The designer opens when the rows are stored: closing it ends the test.
        if (QWidget* designer = QApplication::activeModalWidget(); designer != nullptr && designer != window.get())
            designer->close();
    });
    watch.start();
    QTest::keyClick(list, Qt::Key_Return);
    watch.stop();
    EXPECT_TRUE(barSeen);
    EXPECT_FALSE(Find<QProgressBar>("pbSampleRows")->isVisible()) << "the bar goes when the wait ends";
}

// Why a sample text builds no tables, in the window's language.
TEST_F(ShellProgram, ABadSampleTextIsExplainedInChinese)
{
    PutTemplate(QStringLiteral("a.fr3"));
    Show();
    auto* box = Find<TSampleTextBox>("mmo_data_vizadivive");
    const struct {
        const char* text;
        const char* expected;
    } rows[] = {
        {R"({"AField": [{"type": ftString}]})", "第 1 行,第 23 列: 无法识别 \"ftString\""},
        {"{\"AData\": [1, 2}", "第 1 行,第 16 列: 此处不应有 \"}\",此处应为\",\" 或 \"]\""},
        {"{\"AData\": [\n", "第 1 行,第 12 列: 文本在此意外结束,此处应为一个值"},
        {"{\"a\" 1}", "第 1 行,第 6 列: 此处不应有 \"1\",此处应为\":\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ClickRow(0);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        Paste(box, QString::fromUtf8(row.text));
        prompts->messages.clear();
        Save();
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_TRUE(prompts->messages[0].contains(QString::fromUtf8(row.expected))) << prompts->messages[0].toStdString();
    }
}

// A text that ends too soon is faulted at the same line and column when it
// is saved, blank lines after it and all, and when the template opens on the
// stored text, which is read trimmed.
TEST_F(ShellProgram, SavingAndOpeningPlaceAFaultAlike)
{
    PutTemplate(QStringLiteral("a.fr3"));
    Show();
    auto* box = Find<TSampleTextBox>("mmo_data_vizadivive");
    ClickRow(0);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    Paste(box, QStringLiteral("{\"AData\": [\n  {\"n\": 1}\n\n"));
    prompts->messages.clear();
    Save();
    ClickRow(0);
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* designer = QApplication::activeModalWidget(); designer != nullptr && designer != window.get())
            designer->close();
    });
    closer.start();
    QTest::keyClick(Find<QListWidget>("lb_vizadivive"), Qt::Key_Return);
    closer.stop();
    ASSERT_EQ(prompts->messages.size(), 2) << prompts->messages.join(QLatin1Char('\n')).toStdString();
    for (const QString& message : prompts->messages)
        EXPECT_TRUE(message.contains(QStringLiteral("第 2 行,第 11 列")) && message.contains(QStringLiteral("文本在此意外结束")))
            << message.toStdString();
}

// The version kept for a template in report.ini is what its Modify and Copy
// dialogs show.
TEST_F(ShellProgram, TheTemplateDialogShowsTheKeptVersion)
{
    PutTemplate(QStringLiteral("a.fr3"));
    ASSERT_TRUE(testsupport::WriteFileBytes(exe + QStringLiteral("report/vizadivive/report.ini"),
                                            "[ReportAliasName]\na.fr3=甲\n[ReportVersion]\na.fr3=2.5\n"));
    Show();
    ClickRow(0);
    for (const char* button : {"btn_edit_vizadivive", "btn_copy_vizadivive"}) {
        SCOPED_TRACE(button);
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Tfrm_reportinfo*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->findChild<QLineEdit*>(QStringLiteral("edt_version"))->text();
            dialog->reject();
        });
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
        EXPECT_EQ(shown, QStringLiteral("2.5"));
    }
}

// A sample text typed and not saved is asked about before another template
// takes the box, the window closes or the template is renamed (its store
// goes with it); each answer does what it says, and a text saved or left as
// it was asks nothing.
TEST_F(ShellProgram, AnUnsavedSampleTextIsAskedAboutBeforeItIsLost)
{
    enum class Trigger { SelectAnother, Close, Rename };
    const struct {
        Trigger trigger;
        const char* button; // in the question; null when none is expected
        bool saved; // the typed text is in a's store (renamed or not) afterwards
        bool leaves; // b's text is shown, the window closed, or a renamed to c
    } rows[] = {
        {Trigger::SelectAnother, "btnSave", true, true},
        {Trigger::SelectAnother, "btnDontSave", false, true},
        {Trigger::SelectAnother, "btnCancel", false, false},
        {Trigger::Close, "btnSave", true, true},
        {Trigger::Close, "btnDontSave", false, true},
        {Trigger::Close, "btnCancel", false, false},
        {Trigger::Rename, "btnSave", true, true},
        {Trigger::Rename, "btnDontSave", false, true},
        {Trigger::Rename, "btnCancel", false, false},
        {Trigger::SelectAnother, nullptr, false, true},
        {Trigger::Close, nullptr, false, true},
        {Trigger::Rename, nullptr, false, true},
    };
    const QString a = PutTemplate(QStringLiteral("a.fr3"), R"({"a":1})");
    PutTemplate(QStringLiteral("b.fr3"), R"({"b":2})");
    const QString c = exe + QStringLiteral("report/vizadivive/c.fr3");
    const QString typed = QStringLiteral(R"({"a":9})");
    const char* const triggers[] = {"select b, ", "close, ", "rename to c, "};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << triggers[int(row.trigger)] << (row.button ? row.button : "no edit"));
        // A row that renamed a names it a again.
        for (const QString& file : QDir(QFileInfo(c).path()).entryList({QStringLiteral("c.fr3*")}))
            ASSERT_TRUE(QFile::rename(QFileInfo(c).dir().filePath(file),
                                      a + file.mid(QStringLiteral("c.fr3").size())));
        Show();
        auto* box = Find<TSampleTextBox>("mmo_data_vizadivive");
        ClickRow(0);
        // Each row starts from a's first text, stored.
        box->SetText(QStringLiteral(R"({"a":1})"));
        Save();
        if (row.button != nullptr) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
        }
        QStringList questions;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* info = qobject_cast<Tfrm_reportinfo*>(modal)) {
                info->findChild<QLineEdit*>(QStringLiteral("edt_EnName"))->setText(QStringLiteral("c.fr3"));
                QTest::mouseClick(info->findChild<QPushButton*>(QStringLiteral("btn_ok")), Qt::LeftButton);
                return;
            }
            if (modal == nullptr || modal->objectName() != QLatin1String("SaveQuestion"))
                return;
            answer.stop();
            questions << static_cast<QMessageBox*>(modal)->text();
            // The first question of each kind as the user sees it (X server runs only).
            if (QGuiApplication::platformName() == QLatin1String("xcb") && row.button != nullptr
                && std::string_view(row.button) == "btnSave"
                && QTest::qWaitForWindowExposed(modal))
                QGuiApplication::primaryScreen()->grabWindow(0).save(QDir::current().filePath(
                    row.trigger == Trigger::Close ? QStringLiteral("sample_question_close_xcb.png")
                                                  : QStringLiteral("sample_question_select_xcb.png")));
            auto* button = modal->findChild<QAbstractButton*>(QLatin1String(row.button ? row.button : "btnCancel"));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            // The rename dialog comes next, unless the question was cancelled.
            answer.start();
        });
        answer.start();
        if (row.trigger == Trigger::SelectAnother)
            ClickRow(1);
        else if (row.trigger == Trigger::Close)
            window->close();
        else
            QTest::mouseClick(Find<QPushButton>("btn_edit_vizadivive"), Qt::LeftButton);
        answer.stop();
        const bool renamed = row.trigger == Trigger::Rename && row.leaves;
        EXPECT_EQ(QFileInfo::exists(c), renamed);

        if (row.button == nullptr) {
            EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
        } else {
            EXPECT_EQ(questions, QStringList{QStringLiteral("模板 \"a.fr3\" 的表结构已修改,尚未保存。要保存吗?")});
        }
        EXPECT_EQ(StoredText(renamed ? c : a), row.saved ? typed : QStringLiteral(R"({"a":1})"));
        if (row.trigger == Trigger::Close) {
            EXPECT_EQ(window->isVisible(), !row.leaves);
        } else if (row.trigger == Trigger::Rename) {
            auto* list = Find<QListWidget>("lb_vizadivive");
            EXPECT_EQ(list->currentItem()->text().contains(QStringLiteral("c.fr3")), row.leaves);
        } else {
            auto* list = Find<QListWidget>("lb_vizadivive");
            EXPECT_EQ(list->currentRow(), row.leaves ? 1 : 0);
            EXPECT_TRUE(list->currentItem()->isSelected());
        }
        if (!row.leaves) {
            EXPECT_EQ(box->Text(), typed);
        } else if (row.trigger == Trigger::SelectAnother) {
            EXPECT_EQ(box->Text(), QStringLiteral(R"({"b":2})"));
        } else if (row.trigger == Trigger::Rename) {
            EXPECT_EQ(box->Text(), StoredText(c));
        }
        window.reset();
    }
}

// A caller learns from the exit code whether the grid-report designer
// started: a missing template or a missing designer is a failure.
TEST_F(ShellProgram, TheGridReportCommandLineFailsWithoutItsDesigner)
{
    const QString grid = exe + QStringLiteral("report/gridreport/g.grf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(grid).path()));
    ASSERT_TRUE(testsupport::WriteFileBytes(grid, "grid"));
    const struct {
        QString file;
        const char* message;
    } rows[] = {
        {grid, "grdesigner6.exe"},
        {exe + QStringLiteral("missing.grf"), "report not exit"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        exitCodes.clear();
        TfrmMain& main = Show({QStringLiteral("gridreport"), row.file});
        main.show();
        main.Timer_showreport->setInterval(0);
        QTRY_COMPARE(exitCodes, QList<int>{1});
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_TRUE(prompts->messages[0].contains(QLatin1String(row.message))) << prompts->messages[0].toStdString();
    }
}

} // namespace
