/*
 * Tests how the designer's window settings travel between ini stores and TfrxDesignerSettings, and
 * how the designer component in force decides restrictions and the template extension. The reading
 * tests pass ini text through Store to the read functions and compare the results with fallbacks
 * or stored values. The round-trip, folder and language tests work on files under a QTemporaryDir,
 * which removes them when the test ends. The component tests share one current component, so a
 * component left alive by one test would upset the next.
 */
#include "vizadivive/designer/window/designer_component.h"
#include "vizadivive/designer/window/designer_settings.h"
#include "vizadivive/designer/window/designer_units.h"

#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace vizadivive;

// Builds an ini held in memory, with no file name behind it, whose content comes from the text
// alone. The caller owns it; a temporary *Store(...) lives until the end of the full expression,
// which is long enough for Read to return its settings by value.
std::unique_ptr<platform::TMemIniFile> Store(const QString& text)
{
    auto ini = std::make_unique<platform::TMemIniFile>(QString());
    ini->SetText(text);
    return ini;
}

TEST(DesignerSettings, FirstStartAndUnusableStatesTakeTheDefaultLayout)
{
    // The third and fourth rows differ only in WorkspaceColor: a stored 0 makes the state
    // unusable, while a missing key does not.
    const struct {
        const char* text;
        bool unusable;
    } cases[] = {
        {"", true},
        {"[Form5.TfrxDesignerForm]\r\nScale=0\r\n", true},
        {"[Form5.TfrxDesignerForm]\r\nScale=1.5\r\nWorkspaceColor=0\r\n", true},
        {"[Form5.TfrxDesignerForm]\r\nScale=1.5\r\n", false},
        {"[Form5.TfrxDesignerForm]\r\nScale=0.5\r\nWorkspaceColor=16777215\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frxDesignerStateUnusable(*Store(QString::fromLatin1(c.text))), c.unusable) << c.text;
}

TEST(DesignerSettings, DefaultLayoutDocksTheToolWindowsAndMaximizes)
{
    auto ini = frxDefaultDesignerLayout();
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Form5.TfrxDesignerForm", "Maximized", "1"},
        {"Form5.TfrxDesignerForm", "EditAfterInsert", "1"},
        {"Form5.TfrxObjectInspector", "Dock5", "LeftDockSite2"},
        {"Form5.TfrxReportTreeForm", "Dock5", "LeftDockSite2"},
        {"Form5.TfrxDataTreeForm", "Dock5", "RightDockSite"},
        {"Form5.TfrxWatchForm", "Dock5", "CodeDockSite"},
        {"ToolBar5.FrameTB", "Left", "651"},
        {"ToolBar5.ExtraToolsTB", "Visible", "0"},
        {"Dock5.RightDockSite", "Width", "160"},
    };
    // The fallback "?" matches none of the expected values, so a missing key fails here instead of
    // passing as a default.
    for (const auto& c : cases)
        EXPECT_EQ(ini->ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("?")),
                  QString::fromLatin1(c.value))
            << c.section << " " << c.key;
    EXPECT_TRUE(TfrxDesignerSettings::Read(*ini).EditAfterInsert);
}

TEST(DesignerSettings, BadOrZeroValuesReadAsDefaults)
{
    // Grid steps outside their bounds read as defaults; the bounds themselves are kept.
    const TfrxDesignerSettings outside = TfrxDesignerSettings::Read(*Store(QStringLiteral(
        "[Form5.TfrxDesignerForm]\r\nGrid1=1e-9\r\nGrid2=2.5\r\nGrid3=201\r\nGrid4=0.5\r\n")));
    // Grid1=1e-9 and Grid2=2.5 fall back to 0.1, Grid3=201 and Grid4=0.5 to 4. The bounds differ
    // by grid: 5 is kept for Grid1 below, yet 2.5 is already too large for Grid2.
    EXPECT_EQ((std::array{outside.GridSize1, outside.GridSize2, outside.GridSize3, outside.GridSize4}),
              (std::array{0.1, 0.1, 4.0, 4.0}));
    const TfrxDesignerSettings edges = TfrxDesignerSettings::Read(
        *Store(QStringLiteral("[Form5.TfrxDesignerForm]\r\nGrid1=5\r\nGrid2=0.01\r\nGrid3=1\r\nGrid4=200\r\n")));
    EXPECT_EQ((std::array{edges.GridSize1, edges.GridSize2, edges.GridSize3, edges.GridSize4}),
              (std::array{5.0, 0.01, 1.0, 200.0}));

    // Mixes unreadable text and zeros with one good value. Grid4=2 must survive beside them, so a
    // bad key costs only its own value and not the whole section.
    auto ini = Store(QStringLiteral("[Form5.TfrxDesignerForm]\r\nScale=abc\r\nGrid1=0\r\nGrid2=0\r\nGrid3=0\r\n"
                                    "Grid4=2\r\nBandsGap=x\r\nShowGrid=maybe\r\n"
                                    "[Form5.TfrxObjectInspector]\r\nSplitPos=155\r\nSplit1Pos=5\r\n"));
    const TfrxDesignerSettings s = TfrxDesignerSettings::Read(*ini);
    EXPECT_EQ(s.Scale, 1);
    EXPECT_EQ(s.GridSize1, 0.1);
    EXPECT_EQ(s.GridSize2, 0.1);
    EXPECT_EQ(s.GridSize3, 4);
    EXPECT_EQ(s.GridSize4, 2);
    EXPECT_EQ(s.BandsGap, 4);
    EXPECT_TRUE(s.ShowGrid);
    EXPECT_EQ(frxReadInspectorSplit1Pos(*ini), 65);
    EXPECT_EQ(frxReadInspectorSplitPos(*ini, 160), 80); // 155 > 160 - 10
    // At 300 the limit is 300 - 10 = 290, so the stored 155 is kept. Otherwise half the width
    // comes back: 160 / 2 = 80 above, and 200 / 2 = 100 for the empty store below.
    EXPECT_EQ(frxReadInspectorSplitPos(*ini, 300), 155);
    EXPECT_EQ(frxReadInspectorSplitPos(*Store(QString()), 200), 100);
}

// Positions far outside any page round to the ends of int, not past them.
TEST(DesignerUnits, RoundingStaysInsideTheIntRange)
{
    // Ties go to the even neighbour, so 2.5 gives 2 and -3.5 gives -4. Converting NaN or a double
    // beyond int's range to int is undefined in C++, so these inputs need results of their own.
    const struct {
        double value;
        int rounded;
    } rows[] = {
        {2.5, 2},
        {-3.5, -4},
        {1e300, std::numeric_limits<int>::max()},
        {-1e300, std::numeric_limits<int>::min()},
        {std::nan(""), 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(frxRound(row.value), row.rounded) << row.value;
}

TEST(DesignerSettings, WrittenStateReadsBackAndRecentFilesAreQuotedInAnIniFile)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the writable check and the write have to succeed
    // from a missing folder.
    const QString file = dir.filePath(QStringLiteral("sub/designer.ini"));
    TfrxDesignerSettings s;
    s.Scale = 1.5;
    s.ShowRulers = false;
    s.GridSize3 = 8;
    s.Units = 2;
    s.MemoFontName = QStringLiteral("宋体");
    s.WorkspaceColor = 0x00FFEEDD;
    // One path holds a space and the other a comma, so a list split at either without regard to
    // quotes would not read back as the same two entries.
    s.RecentFiles = {QStringLiteral("/home/u/My Reports/a.fr3"), QStringLiteral("/tmp/b,c.fr3")};
    s.WatchList = {QStringLiteral("Total"), QStringLiteral("Line + 1")};
    {
        // The inner scope destroys this store before the file is opened again, so the values
        // compared afterwards come from disk.
        platform::TIniFile ini(file);
        ASSERT_TRUE(frxSettingsStoreWritable(ini));
        s.Write(ini);
        ini.UpdateFile();
        EXPECT_TRUE(ini.ReadString(kDesignerFormSection, QStringLiteral("RecentFiles"), QString()).startsWith('"'));
        // Scale first and WatchList last pin the ends of the order in which Write stores its keys.
        EXPECT_EQ(ini.ReadSection(kDesignerFormSection).first(), QStringLiteral("Scale"));
        EXPECT_EQ(ini.ReadSection(kDesignerFormSection).last(), QStringLiteral("WatchList"));
    }
    platform::TIniFile again(file);
    const TfrxDesignerSettings r = TfrxDesignerSettings::Read(again);
    EXPECT_EQ(r.Scale, 1.5);
    EXPECT_FALSE(r.ShowRulers);
    EXPECT_EQ(r.GridSize3, 8);
    EXPECT_EQ(r.Units, 2);
    EXPECT_EQ(r.MemoFontName, QStringLiteral("宋体"));
    EXPECT_EQ(r.WorkspaceColor, platform::TColor(0x00FFEEDD));
    EXPECT_EQ(r.RecentFiles, s.RecentFiles);
    EXPECT_EQ(r.WatchList, s.WatchList);
    EXPECT_FALSE(frxDesignerStateUnusable(again));
}

TEST(DesignerSettings, AnIniFolderThatCannotBeMadeIsNotWritable)
{
    QTemporaryDir dir;
    // A plain file stands where the path needs a folder, so "file/sub" cannot be created by any
    // user, unlike a folder that merely lacks write permission.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::TMemIniFile ini(dir.filePath(QStringLiteral("file/sub/designer.ini")));
    EXPECT_FALSE(frxSettingsStoreWritable(ini));
}

TEST(DesignerSettings, OnlyALanguageFileBesideTheProgramIsUsed)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(program));
    // secret.frc lies one level above the program folder, so "../secret" names a file that exists.
    // An empty result therefore means the name was turned down, not that nothing was there.
    for (const QString& name : {QStringLiteral("bin/German.frc"), QStringLiteral("secret.frc")}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Letter case does not matter. "/tmp/German" ends in the name of a real language file, so
    // cutting a stored path down to its last part would wrongly find it.
    const struct {
        const char* stored;
        bool found;
    } cases[] = {
        {"German", true}, {"german", true},     {"GERMAN", true},      {"French", false},
        {"", false},      {"../secret", false}, {"..\\secret", false}, {"/tmp/German", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frxLanguageFile(QString::fromLatin1(c.stored), program).isEmpty(), !c.found) << c.stored;

    const QString store = dir.filePath(QStringLiteral("user.ini"));
    EXPECT_EQ(frxReadDesignerLanguage(store), QString());
    frxWriteDesignerLanguage(QStringLiteral("German"), store);
    EXPECT_EQ(frxReadDesignerLanguage(store), QStringLiteral("German"));
}

TEST(DesignerComponent, TheLastCreatedIsInForceAndDestroyingAnyLeavesNone)
{
    EXPECT_EQ(frxDesignerComp(), nullptr);
    EXPECT_TRUE(frxDesignerAllows(drDontSaveReport));
    EXPECT_EQ(frxTemplatesExt(frxDesignerComp()), QStringLiteral("fr3"));
    auto first = std::make_unique<TfrxDesigner>(nullptr);
    auto second = std::make_unique<TfrxDesigner>(nullptr);
    EXPECT_EQ(frxDesignerComp(), second.get());
    second->Restrictions = {drDontSaveReport, drDontEditInternalDatasets};
    EXPECT_FALSE(frxDesignerAllows(drDontSaveReport));
    EXPECT_FALSE(frxDesignerAllows(drDontEditInternalDatasets));
    EXPECT_TRUE(frxDesignerAllows(drDontLoadReport));
    // The restrictions sit at bits 6 and 13, giving 64 + 8192 = 8256, so reordering the enum
    // changes this number.
    EXPECT_EQ(second->Restrictions.Bits(), quint16((1u << 6) | (1u << 13)));
    // The first component is not the one in force, yet its destruction clears the current one. The
    // second is still alive with its restrictions set, but they no longer apply.
    first.reset();
    EXPECT_EQ(frxDesignerComp(), nullptr);
    EXPECT_TRUE(frxDesignerAllows(drDontSaveReport));
}

TEST(DesignerComponent, DefaultsAndTemplateExtension)
{
    TfrxDesigner d(nullptr);
    EXPECT_TRUE(d.CloseQuery);
    EXPECT_EQ(d.DefaultScriptLanguage, QStringLiteral("PascalScript"));
    EXPECT_EQ(d.DefaultFont()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(d.DefaultFont()->Size(), 10);
    EXPECT_EQ(d.DefaultPaperSize, 9);
    EXPECT_EQ(d.GradientEnd, platform::TColor(11982554));
    EXPECT_TRUE(d.Restrictions.Empty());
    // A leading dot is dropped only when something follows it, so "." stays as it is.
    const struct {
        const char* stored;
        const char* used;
    } cases[] = {{"fr3", "fr3"}, {".fr3", "fr3"}, {".", "."}, {"", ""}};
    for (const auto& c : cases) {
        d.TemplatesExt = QString::fromLatin1(c.stored);
        EXPECT_EQ(frxTemplatesExt(&d), QString::fromLatin1(c.used)) << c.stored;
    }
    platform::TFont song;
    song.SetName(QStringLiteral("宋体"));
    song.SetHeight(-13);
    d.SetDefaultFont(&song);
    EXPECT_EQ(d.DefaultFont()->Name(), QStringLiteral("宋体"));
    // The component holds a font object of its own. The local one is declared later and so
    // destroyed before the component, which must not be left pointing at it.
    EXPECT_NE(d.DefaultFont(), &song);
}

} // namespace
