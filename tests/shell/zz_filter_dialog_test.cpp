/*
 * Drives a report build that stops at a modal dialog and compares the prepared texts with those
 * expected. The fixture's constructor lays out a one-band report and binds the sample datasets to
 * it. Build then starts a timer and calls PrepareReport, which does not return until the dialog is
 * closed, so the timer's callback plays the user from inside the dialog's own event loop. The
 * tests reach the band's dataset B as queries[1], the same object the report reads, and so can set
 * its filter before the build and check it afterwards.
 */
#include "platform/widgets/dialogs.h"
#include "shell/program_startup.h"
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"
#include "shell/zivurozuzidev_report.h"
#include "letter_store.h"
#include "zz_prepared_texts.h"
#include "test_support.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// A master band that asks for its rows' filter, built from the letter
// datasets in the running program: the data-filter dialog the preview
// library registered comes up, what the user enters picks the rows of the
// prepared pages, and a cancelled dialog leaves the filter the dataset had.
namespace {

using namespace shell;
using namespace zivurozuzidev;

class QuietPrompts : public ShellPrompts {
public:
    // Notes the text and returns at once, as a message box would wait for a user who is not there.
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

class ZzFilterDialog : public ::testing::Test, protected shelltest::TLetterStore {
protected:
    // Runs once before the first fixture is constructed; the constructor and the dialog rely on
    // the program being started.
    static void SetUpTestSuite() { ProgramStartup(); }
    static void TearDownTestSuite() { ProgramShutdown(); }

    ZzFilterDialog()
    {
        TRMReport& report = port.Report();
        auto* page = static_cast<TRMReportPage*>(
            report.Pages().Add(std::make_unique<TRMReportPage>(&report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
        page->SetName(QStringLiteral("Page1"));
        auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
        band->SetName(QStringLiteral("MasterData1"));
        band->SetDataSetName(QStringLiteral("B"));
        // Makes the build ask for the filter; without it Build would find no dialog and its check
        // of asked would fail.
        band->SetShowDBFilter(true);
        band->SetnmTop(20000);
        band->SetnmHeight(6000);
        auto* memo = static_cast<TRMMemoView*>(page->AddObject(std::make_unique<TRMMemoView>()));
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetnmLeft(1000);
        // The memo spans 20000 to 25000, inside the band's 20000 to 26000, so it is printed with
        // the band for each row.
        memo->SetnmTop(20000);
        memo->SetnmWidth(40000);
        memo->SetnmHeight(5000);
        memo->Memo()->SetText(QStringLiteral("[B.\"name\"]"));
        report.SetShowProgress(false);

        QFile fixture(testsupport::DataPath(QStringLiteral("zivurozuzidev/letters.json")));
        // ASSERT macros cannot be used in a constructor, so a failure here is recorded and
        // construction goes on.
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        const QString samples = dir.filePath(QStringLiteral("samples.rls"));
        store->SaveText(samples, QString::fromUtf8(fixture.readAll()));
        BuildHooks hooks;
        // Letters count from 0, so B is letter 1. The report gets a plain pointer; queries keeps
        // the ownership.
        hooks.rows = [this](int letter) { port.BindDataSet(letter, queries[std::size_t(letter)].get()); };
        const BuildResult built = store->build_sample_tables(store->ReadStoredText(samples), hooks, prompts);
        EXPECT_FALSE(built.Stopped()) << built.message.toStdString();
    }

    // Builds the report while user answers the dialog that comes up.
    QStringList Build(std::function<void(QDialog&)> user)
    {
        // The build pumps events before the dialog comes up: the user
        // waits for it.
        bool asked = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog->objectName() != QStringLiteral("frmRMDBFilter"))
                return;
            // Stopped before the user acts, so that events handled during the clicks cannot start
            // the answer a second time.
            watch.stop();
            asked = true;
            user(*dialog);
            // A dialog the user's steps left open is cancelled, or PrepareReport would never
            // return.
            if (dialog->isVisible())
                dialog->reject();
        });
        watch.start();
        TRMReport& report = port.Report();
        EXPECT_TRUE(report.PrepareReport()) << report.ErrorMsg().toStdString();
        watch.stop();
        EXPECT_TRUE(asked);
        return shelltest::PreparedTexts(report);
    }

    static void Click(QDialog& dialog, const char* name)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    QTemporaryDir dir;
    QuietPrompts prompts;
    // Declared in the derived class, so it is destroyed before the base's queries, whose pointers
    // it was given.
    ZivuroZuzidevShellReport port;
};

TEST_F(ZzFilterDialog, TheRowsEnteredPickThePreparedRows)
{
    const QStringList texts = Build([](QDialog& d) {
        auto* fields = d.findChild<QComboBox*>(QStringLiteral("cmbFields"));
        fields->setCurrentIndex(fields->findText(QStringLiteral("n")));
        auto* relation = d.findChild<QComboBox*>(QStringLiteral("cmbRelation"));
        relation->setCurrentIndex(relation->findText(QStringLiteral("大于")));
        d.findChild<QLineEdit*>(QStringLiteral("edtValue"))->setText(QStringLiteral("2"));
        Click(d, "btnAddOne");
        auto* logic = d.findChild<QComboBox*>(QStringLiteral("cmbBool"));
        logic->setCurrentIndex(logic->findText(QStringLiteral("并且")));
        fields->setCurrentIndex(fields->findText(QStringLiteral("name")));
        relation->setCurrentIndex(relation->findText(QStringLiteral("不等于")));
        d.findChild<QLineEdit*>(QStringLiteral("edtValue"))->setText(QStringLiteral("four"));
        // The second condition is still in the entry fields, not added with btnAddOne, so OK has
        // to take it in too. Of the five rows, n above 2 keeps three, four and five, and the name
        // condition then drops four.
        Click(d, "btnOK");
    });
    EXPECT_EQ(texts, QStringList({QStringLiteral("three"), QStringLiteral("five")}));
    // After the build the dataset shows all its rows again.
    platform::TDataSet& b = *queries[1];
    EXPECT_FALSE(b.Filtered());
    EXPECT_EQ(b.RecordCount(), 5);
}

TEST_F(ZzFilterDialog, ACancelledDialogLeavesTheEarlierFilter)
{
    platform::TDataSet& b = *queries[1];
    b.SetFilter(QStringLiteral("n < 3"));
    b.SetFiltered(true);
    const QStringList texts = Build([](QDialog& d) {
        // Typed only to be discarded: the rows must still come from n < 3, which gives one and
        // two.
        d.findChild<QLineEdit*>(QStringLiteral("edtValue"))->setText(QStringLiteral("one"));
        Click(d, "btnCancel");
    });
    EXPECT_EQ(texts, QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(b.Filter(), QStringLiteral("n < 3"));
    EXPECT_TRUE(b.Filtered());
}

} // namespace
