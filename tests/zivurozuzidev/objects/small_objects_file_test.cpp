/*
 * Each test loads the same template into a report that the fixture has set up over a small
 * database in a temporary folder. Data runs from table A through the query and the dataset into
 * PrepareReport, and the results are taken from the prepared pages in EndPages. These pages are
 * examined in two ways: as objects, between StreamToObjects and RemoveCachePage, or as pictures
 * made by Pages.
 */
#include "platform/data/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/cells/money_view.h"
#include "zivurozuzidev/objects/labels/angled_label_view.h"
#include "zivurozuzidev/objects/labels/check_box_view.h"
#include "zivurozuzidev/objects/objects_startup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The template of tests/data holding one of each small object (diagonal,
// money, check box, angled label) on a data band: it saves back as it was
// read, builds over an SQLite table, and its prepared pages draw the same
// pixels after a trip through a prepared-report file.
namespace {

using namespace zivurozuzidev;

// The macro has to be a string literal, since the path is joined to it at compile time.
const QString kTemplate = QStringLiteral(KELVORA_SOURCE_DIR "/tests/data/zivurozuzidev/objects/small_objects.rls");

class SmallObjectsFile : public ::testing::Test {
protected:
    SmallObjectsFile()
    {
        // Paired with RMObjectsShutdown in the destructor, so each test starts the objects up and
        // shuts them down for itself.
        RMObjectsStartup();
        connection.SetDatabase(folder.filePath(QStringLiteral("rows.db")));
        // amount is a text column, so the figures reach the report as they are written, 12.349
        // with its three decimals. The rows below give paid its three cases: 1, 0 and NULL.
        connection.ExecSQL(QStringLiteral("create table A(name NVARCHAR(20), amount NVARCHAR(20), paid INTEGER)"));
        connection.ExecSQL(QStringLiteral("insert into A values ('办公用品', '1234.5', 1)"));
        connection.ExecSQL(QStringLiteral("insert into A values ('差旅费', '12.349', 0)"));
        connection.ExecSQL(QStringLiteral("insert into A values ('未定', '-5', NULL)"));
        query = std::make_unique<platform::TSQLiteQuery>(connection);
        query->SetSQL(QStringLiteral("select name, amount, paid from A"));
        auto* letter = new TRMDBDataSet(window.get());
        letter->SetName(QStringLiteral("ARMDBDataSet"));
        letter->SetAliasName(QStringLiteral("A"));
        letter->SetDataSet(query.get());
        // Nobody is there to answer a message during a test; the text of a failed build is read
        // from ErrorMsg instead.
        report->SetShowProgress(false);
        report->SetShowErrorMsg(false);
    }
    // This body runs before the members are destroyed, so window and report still exist during the
    // shutdown.
    ~SmallObjectsFile() override { RMObjectsShutdown(); }

    // Every prepared page as the preview draws it.
    static std::vector<QImage> Pages(TRMReport& built)
    {
        built.SetDocMode(TRMDocMode::rmdmPreviewing);
        std::vector<QImage> pages;
        for (int p = 0; p < built.EndPages()->Count(); ++p) {
            TRMEndPage* page = built.EndPages()->Pages(p);
            const int width = page->PrinterInfo.ScreenPageWidth, height = page->PrinterInfo.ScreenPageHeight;
            platform::TBitmap bitmap;
            bitmap.SetSize(width, height);
            // Gives the pixels a page leaves unpainted a known colour, so that two pictures of one
            // page can be compared whole.
            bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
            bitmap.Canvas()->FillRect({0, 0, width, height});
            page->Draw(&built, bitmap.Canvas(), {0, 0, width, height});
            pages.push_back(bitmap.ToImage());
            page->RemoveCachePage();
        }
        return pages;
    }

    // The order of these members matters. They are destroyed from the last to the first: window
    // goes before the query that the dataset points to, the query before its connection, and the
    // folder with the database file goes last.
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    std::unique_ptr<platform::TSQLiteQuery> query;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
};

TEST_F(SmallObjectsFile, SavesBackByteForByte)
{
    QFile file(kTemplate);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    platform::TMemoryStream in(original);
    ASSERT_TRUE(report->LoadFromStream(in));
    ASSERT_TRUE(report->LoadErrors().isEmpty()) << report->LoadErrors().join('\n').toStdString();
    platform::TMemoryStream saved;
    report->SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), original);

    // Saving leaves the position at the end of the stream; without the rewind the second report
    // would find nothing to read. Saving from that second report shows up a value that is written
    // correctly but read back wrongly.
    saved.SetPosition(0);
    TRMReport again(window.get());
    ASSERT_TRUE(again.LoadFromStream(saved));
    platform::TMemoryStream savedAgain;
    again.SaveToStream(savedAgain);
    EXPECT_EQ(savedAgain.Bytes(), original);
}

// Checks the build first by the values in the prepared objects and then by pixels. For the pixels
// the prepared pages go through a stream into a second report that has not loaded the template
// itself.
TEST_F(SmallObjectsFile, BuildsOverItsTableAndItsPreparedPagesRedrawAfterAFileTrip)
{
    ASSERT_TRUE(report->LoadFromFile(kTemplate));
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();

    // The check boxes' values and the money cells' amounts as built.
    QStringList checks, amounts;
    for (int p = 0; p < report->EndPages()->Count(); ++p) {
        TRMEndPage* page = report->EndPages()->Pages(p);
        // Makes the objects of the stored page reachable through Page(). The loop tests Page() for
        // null, so a page without objects adds nothing to the lists.
        page->StreamToObjects(report, true);
        for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i) {
            auto* view = static_cast<TRMView*>(page->Page()->Objects(i));
            if (dynamic_cast<TRMCheckBoxView*>(view) != nullptr)
                checks << view->Memo()->Strings(0);
            else if (dynamic_cast<TRMMoneyView*>(view) != nullptr)
                amounts << view->Memo()->Text().trimmed();
        }
        page->RemoveCachePage();
    }
    // One entry for each table row in the order of insertion: paid 1 gives "1", 0 gives "0", and
    // the NULL of the third row gives "0" as well.
    EXPECT_EQ(checks, QStringList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")}));
    // The memo keeps the amounts as the table has them: 12.349 is not rounded and -5 keeps its
    // sign.
    EXPECT_EQ(amounts, QStringList({QStringLiteral("1234.5"), QStringLiteral("12.349"), QStringLiteral("-5")}));

    const std::vector<QImage> built = Pages(*report);
    platform::TMemoryStream file;
    report->EndPages()->SaveToStream(&file);
    file.SetPosition(0);
    TRMReport loaded(window.get());
    loaded.EndPages()->LoadFromStream(&file);
    EXPECT_TRUE(loaded.LoadErrors().isEmpty()) << loaded.LoadErrors().join('\n').toStdString();
    const std::vector<QImage> again = Pages(loaded);
    // A difference in page count has to end the test here, because the loop uses one index for
    // both lists.
    ASSERT_EQ(again.size(), built.size());
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_TRUE(again[i] == built[i]) << "page " << i;
}

// Main assigns to the template's objects by name, while the checks look at the objects of a
// prepared page. The settings therefore have to survive both the build and the page's own stream.
TEST_F(SmallObjectsFile, ScriptsReachTheObjectsAndTheAnchorNames)
{
    ASSERT_TRUE(report->LoadFromFile(kTemplate));
    // The anchor style is written as a bare name, which the script has to resolve to the same enum
    // value that the check below expects.
    report->Script()->SetText(QStringLiteral("unit Report;\nprocedure Main;\nbegin\n"
                                             "  AngledLabel1.AnchorStyle := rmasTextRight;\n"
                                             "  AngledLabel1.Angle := 90;\n"
                                             "  MoneyMemo1.DecimalNumber := 0;\n"
                                             "  MoneyMemo1.CurrencySymbol := '$';\n"
                                             "end;\nend."));
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    TRMEndPage* page = report->EndPages()->Pages(0);
    page->StreamToObjects(report, true);
    int seen = 0;
    for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i) {
        if (auto* label = dynamic_cast<TRMAngledLabelView*>(page->Page()->Objects(i))) {
            EXPECT_EQ(label->AnchorStyle(), TRMAnchorStyle::rmasTextRight);
            EXPECT_EQ(label->Angle(), 90);
            ++seen;
        } else if (auto* money = dynamic_cast<TRMMoneyView*>(page->Page()->Objects(i))) {
            EXPECT_EQ(money->DecimalNumber(), 0);
            EXPECT_EQ(money->CurrencySymbol(), QStringLiteral("$"));
            ++seen;
        }
    }
    page->RemoveCachePage();
    // One label and one money cell for each of the three rows make six. The count also catches a
    // page without objects, where the checks in the loop would not run at all.
    EXPECT_EQ(seen, 6);
}

} // namespace
