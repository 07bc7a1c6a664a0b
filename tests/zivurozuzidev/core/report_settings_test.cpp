/*
 * Saves settings from one TRMReport and loads them into another, reading the stored sections and
 * keys in between. Registry mode is pointed at an ini file in a temporary folder through
 * RegistryStoreFile, so both kinds of store can be opened with TIniFile. The loading report needs
 * the same options and the same title or file name before the load, since these choose the
 * section.
 */
#include "platform/runtime/ini_files.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

TRMReportPage* AddPage(TRMReport& report)
{
    // The cast is unchecked and holds only as long as this class name creates a TRMReportPage.
    return static_cast<TRMReportPage*>(report.Pages().Add(RMCreatePageByClassName(&report, "TRMReportPage")));
}

} // namespace

TEST(ReportSettings, SectionsPerReportInEitherStore)
{
    QTemporaryDir dir;
    struct TRow {
        bool useRegistry;
        const char* title;
        const char* fileName;
        const char* section;
    };
    // The section is the title, else the file name; separators and control
    // characters never make another section.
    const TRow rows[] = {
        {true, "Sales", "", "Software\\ZivuroZuzidev\\ReportSettings\\Sales"},
        {true, "", "/tmp/orders.rls", "Software\\ZivuroZuzidev\\ReportSettings\\orders.rls"},
        {true, "a\\b", "", "Software\\ZivuroZuzidev\\ReportSettings\\ab"},
        {false, "a/b\t", "", "ab"},
    };
    for (const TRow& row : rows) {
        // The bool becomes 1 or 0 in the name, so the three registry rows share store1.ini and the
        // last row uses store0.ini.
        const QString store = dir.filePath(QStringLiteral("store%1.ini").arg(row.useRegistry));
        // Without this, sections left by earlier registry rows would break the check for exactly
        // one section.
        QFile::remove(store);
        TRMReport report(nullptr);
        report.SaveReportOptions()->SetAutoLoadSaveSetting(true);
        report.SaveReportOptions()->SetUseRegistry(row.useRegistry);
        report.SaveReportOptions()->RegistryStoreFile = store;
        report.SaveReportOptions()->SetIniFileName(store);
        report.Title = QString::fromLatin1(row.title);
        report.SetFileName(QString::fromLatin1(row.fileName));
        // Four different values expose a mix-up of sides: the third is read back as the right
        // margin, the fourth as the bottom one.
        AddPage(report)->SetMargins(1000, 2000, 3000, 4000);
        report.SetnmPrintOffsetTop(700);
        report.SaveReportSetting();
        platform::TIniFile ini(store);
        EXPECT_EQ(ini.ReadSections(), QStringList{QString::fromLatin1(row.section)}) << row.title;
        EXPECT_EQ(ini.ReadInteger(row.section, "mmPrintOffsetTop", 0), 700);
        EXPECT_EQ(ini.ReadInteger(row.section, "Page_0_RightMargin", 0), 3000);

        TRMReport again(nullptr);
        again.SaveReportOptions()->Assign(report.SaveReportOptions());
        again.SaveReportOptions()->RegistryStoreFile = store;
        again.Title = report.Title;
        again.SetFileName(report.FileName());
        AddPage(again);
        again.LoadReportSetting();
        EXPECT_EQ(again.nmPrintOffsetTop(), 700) << row.title;
        EXPECT_EQ(static_cast<TRMReportPage*>(again.Pages().Pages(0))->mmMarginBottom(), 4000) << row.title;
    }
}

TEST(ReportSettings, StoredPageCountLimitsThePagesAndHandlersReplaceTheStore)
{
    QTemporaryDir dir;
    const QString store = dir.filePath("store.ini");
    TRMReport report(nullptr);
    report.SaveReportOptions()->SetAutoLoadSaveSetting(true);
    report.SaveReportOptions()->RegistryStoreFile = store;
    report.Title = "Sales";
    AddPage(report)->SetMargins(1000, 1000, 1000, 1000);
    report.SaveReportSetting();

    TRMReport three(nullptr);
    three.SaveReportOptions()->Assign(report.SaveReportOptions());
    three.SaveReportOptions()->RegistryStoreFile = store;
    three.Title = "Sales";
    for (int i = 0; i < 3; ++i)
        AddPage(three)->SetMargins(9000, 9000, 9000, 9000);
    // The store holds margins for one page, so page 0 goes from 9000 to 1000 while pages 1 and 2
    // keep 9000.
    three.LoadReportSetting();
    EXPECT_EQ(static_cast<TRMReportPage*>(three.Pages().Pages(0))->mmMarginLeft(), 1000);
    EXPECT_EQ(static_cast<TRMReportPage*>(three.Pages().Pages(1))->mmMarginLeft(), 9000);
    EXPECT_EQ(static_cast<TRMReportPage*>(three.Pages().Pages(2))->mmMarginLeft(), 9000);

    // Switched off, nothing is written; a handler runs instead of the store
    // unless the defaults are asked for.
    QFile::remove(store);
    report.SaveReportOptions()->SetAutoLoadSaveSetting(false);
    report.SaveReportSetting();
    EXPECT_FALSE(QFile::exists(store));
    int handled = 0;
    // The handler counts its calls and writes nothing, so a file that appears afterwards comes
    // from the built-in saving.
    report.OnSaveReportSetting = [&handled](TRMReport*) { ++handled; };
    report.SaveReportOptions()->SetAutoLoadSaveSetting(true);
    report.SaveReportSetting();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(QFile::exists(store));
    // The second argument asks for the defaults: the store is written and the handler's count
    // stays at 1.
    report.SaveReportSetting(QString(), true);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(QFile::exists(store));
}
