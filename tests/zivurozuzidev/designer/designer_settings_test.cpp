/*
 * Checks how the designer window reads its options from the settings store and writes them back. A
 * test first puts values into the store, then shows a window through the fixture, which reads
 * them, and looks at the window's fields. Destroying the window writes the values back, so checks
 * of the store come after the window is gone. The store outlives each window and is shared by the
 * tests, so they clear or overwrite the entries they depend on before showing one.
 */
#include "designer_fixture.h"
#include "platform/runtime/ini_files.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::TDesignerFixture;
using zzdesigner::TPromptScope;

const QString kSection = QStringLiteral("Form\\RMDesignerForm");

platform::TRegistryIniFile Store()
{
    return platform::TRegistryIniFile(RMRegistryBaseKey() + QStringLiteral("\\RMReport"));
}

// Each case starts from an empty store with the values of the case.
void Reset(const std::vector<std::pair<QString, QString>>& values)
{
    platform::TRegistryIniFile store = Store();
    // Just the window's options and the recent files are cleared. The tests of the dock site and
    // the inspector use other sections and prepare those themselves.
    store.EraseSection(kSection);
    store.EraseSection(QStringLiteral("Last Open Files"));
    for (const auto& [key, value] : values) {
        // The key alone decides the section: "File1" goes to the recent files, "GridSizeCM" to the
        // window's options.
        const bool recent = key.startsWith("File");
        store.WriteString(recent ? QStringLiteral("Last Open Files") : kSection, key, value);
    }
}

// The stored options as the window reads them, also when edited by hand.
TEST(DesignerSettings, StoredValuesAsTheWindowReadsThem)
{
    // GridSizeCM is stored in thousandths, so 250 reads as 0.25. Zero, negative sizes and "1e12"
    // give the defaults 0.1 and 4, while 2000000000 is a readable number and is cut to the largest
    // size allowed. Unit numbers outside the known ones fall back to centimetres. The key is
    // spelled "DeignerUnits" in the store and has to be written that way here.
    const struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> stored;
        TRMUnitType unit;
        double gridCM;
        int gridPT;
    } cases[] = {
        {"nothing stored", {}, TRMUnitType::rmutCentimeters, 0.1, 4},
        {"units 3", {{"DeignerUnits", "3"}}, TRMUnitType::rmutCentimeters, 0.1, 4},
        {"units 1", {{"DeignerUnits", "1"}}, TRMUnitType::rmutInches, 0.1, 4},
        {"units 0", {{"DeignerUnits", "0"}}, TRMUnitType::rmutScreenPixels, 0.1, 4},
        {"units 9", {{"DeignerUnits", "9"}}, TRMUnitType::rmutCentimeters, 0.1, 4},
        {"grid 250", {{"GridSizeCM", "250"}, {"GridSizePT", "10"}}, TRMUnitType::rmutCentimeters, 0.25, 10},
        {"grid 0", {{"GridSizeCM", "0"}, {"GridSizePT", "0"}}, TRMUnitType::rmutCentimeters, 0.1, 4},
        {"grid -5", {{"GridSizeCM", "-5"}, {"GridSizePT", "-5"}}, TRMUnitType::rmutCentimeters, 0.1, 4},
        {"grid beyond any paper", {{"GridSizeCM", "2000000000"}, {"GridSizePT", "2000000000"}},
         TRMUnitType::rmutCentimeters, 200, 7559},
        {"grid 1e12", {{"GridSizeCM", "1e12"}}, TRMUnitType::rmutCentimeters, 0.1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.stored);
        TDesignerFixture f;
        f.AddPages({"P1"});
        TRMDesignerForm& window = f.Show();
        EXPECT_EQ(window.GridOptions.UnitType, c.unit);
        // UnitType is what the window works with and SaveUnitType what it will store; they agree
        // as long as the report brings no units of its own.
        EXPECT_EQ(window.GridOptions.SaveUnitType, c.unit);
        EXPECT_DOUBLE_EQ(window.GridOptions.GridSizeCM, c.gridCM);
        EXPECT_EQ(window.GridOptions.GridSizePT, c.gridPT);
    }
}

// The recent files up to the first missing one, at most nine, and written
// back in list order; a working size of 0.1234 cm is stored as 123.
TEST(DesignerSettings, RecentFilesAndStoredSizes)
{
    // File2 is missing on purpose: reading stops there, and File3 is not reached.
    Reset({{"File1", "/r/a.rls"}, {"File3", "/r/c.rls"}});
    {
        TDesignerFixture f;
        f.AddPages({"P1"});
        EXPECT_EQ(f.Show().FOpenFiles, QStringList{"/r/a.rls"});
    }
    std::vector<std::pair<QString, QString>> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back({QStringLiteral("File%1").arg(i), QStringLiteral("/r/%1.rls").arg(i)});
    Reset(ten);
    {
        TDesignerFixture f;
        f.AddPages({"P1"});
        TRMDesignerForm& window = f.Show();
        EXPECT_EQ(window.FOpenFiles.size(), 9);
        // The sizes are set on the window and stored when the block ends. 0.1234 becomes 123.4
        // thousandths and is stored as 123; 0.0125 becomes 12.5 and is stored as 12, not 13.
        window.GridOptions.SaveGridSizeCM = 0.1234;
        window.GridOptions.SaveGridSizeIN = 0.0125;
    }
    EXPECT_EQ(Store().ReadInteger(kSection, "GridSizeCM", 0), 123);
    EXPECT_EQ(Store().ReadInteger(kSection, "GridSizeIN", 0), 12);
    EXPECT_EQ(Store().ReadString("Last Open Files", "File9", ""), "/r/9.rls");
    // Reset had written File10 itself, so an empty answer shows that the window removed the old
    // entry and did not merely leave it unread.
    EXPECT_EQ(Store().ReadString("Last Open Files", "File10", ""), "");
}

// A report with its own units in inches opens in inches; the stored unit
// stays centimetres.
TEST(DesignerSettings, AReportsOwnUnitsLastWhileItIsOpen)
{
    Reset({{"DeignerUnits", "2"}});
    {
        TDesignerFixture f;
        f.AddPages({"P1"});
        // The report's units have to be in place before Show, which is when the window chooses
        // between them and the stored ones.
        f.report->DesignerGrid.UnitsPresent = true;
        f.report->DesignerGrid.GridSizeInch = 0.25;
        f.report->SetUnitType(TRMUnitType::rmutInches);
        TRMDesignerForm& window = f.Show();
        EXPECT_EQ(window.GridOptions.UnitType, TRMUnitType::rmutInches);
        EXPECT_DOUBLE_EQ(window.GridOptions.GridSizeIN, 0.25);
        EXPECT_EQ(window.GridOptions.SaveUnitType, TRMUnitType::rmutCentimeters);
    }
    EXPECT_EQ(Store().ReadInteger(kSection, "DeignerUnits", -1), 2);
}

// The inspector's dock site opens as wide as it was left; a stored width
// that would squeeze the inspector or crowd out the page leaves the
// default, and so does a site left collapsed.
TEST(DesignerSettings, TheInspectorsSiteOpensAsWideAsItWasLeft)
{
    const QString section = QStringLiteral("Form\\Dock971");
    Store().EraseSection(section);
    int standard = 0;
    {
        TDesignerFixture f;
        f.AddPages({"P1"});
        // The default width is measured from a window opened without a stored one, so the cases
        // below do not depend on a fixed number.
        standard = f.Show().Dock971->Width();
    }
    // The "too narrow" case stores 60, which has to lie clearly below the default to mean
    // anything.
    ASSERT_GE(standard, 100);
    // The limit follows the screen the test runs on: with 1920 available, half is 960 and a stored
    // 961 is refused. The "widened" case needs a screen whose half is at least the default plus
    // 60.
    const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
    const struct {
        const char* name;
        int stored;
        int opened;
    } cases[] = {
        {"widened", standard + 60, standard + 60},
        {"collapsed", 0, standard},
        {"too narrow", 60, standard},
        {"more than half the screen", half + 1, standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each pass, before the window opens, so nothing the previous window left
        // there counts.
        Store().WriteInteger(section, "Width", c.stored);
        TDesignerFixture f;
        f.AddPages({"P1"});
        EXPECT_EQ(f.Show().Dock971->Width(), c.opened);
    }
}

// The inspector's divider and its split from the description are kept
// between sessions, and so is a hidden inspector.
TEST(DesignerSettings, TheInspectorsSplittersAndPlaceAreKept)
{
    const QString splitters = QStringLiteral("Form\\TRMInspForm");
    const QString place = QStringLiteral("Form\\RMNew_TRMInspForm");
    Store().EraseSection(splitters);
    int divider = 0;
    int upper = 0;
    {
        TDesignerFixture f;
        f.AddPages({"P1"});
        TRMInspForm& insp = *f.Show().FInspForm;
        insp.SetSplitterPos(insp.SplitterPos() + 20);
        // The position is read back instead of calculated, so the test compares with whatever the
        // setter settled on.
        divider = insp.SplitterPos();
        insp.SetSplitterPos1(insp.SplitterPos1() - 30);
        upper = insp.SplitterPos1();
        ASSERT_TRUE(insp.Visible());
        // The window is destroyed by hand because the fixture's destructor erases both inspector
        // sections right after doing so; at the end of the block there would be nothing left to
        // check. The reference insp must not be used from here on.
        f.window.reset();
        EXPECT_EQ(Store().ReadInteger(splitters, "SplitPos", -1), divider);
        EXPECT_EQ(Store().ReadInteger(splitters, "SplitPos1", -1), upper);
        EXPECT_TRUE(Store().ReadBool(place, "isVisible", false));
    }
    // Each window leaves the store as it found it for the next test: the
    // values are put back by hand.
    Store().WriteInteger(splitters, "SplitPos", divider);
    Store().WriteInteger(splitters, "SplitPos1", upper);
    {
        TDesignerFixture f;
        f.AddPages({"P1"});
        TRMInspForm& insp = *f.Show().FInspForm;
        EXPECT_EQ(insp.SplitterPos(), divider);
        EXPECT_EQ(insp.SplitterPos1(), upper);
        EXPECT_TRUE(insp.Visible());
    }
    // The fixture before has erased both sections again, so this flag is the only inspector
    // setting the last window finds.
    Store().WriteBool(place, "isVisible", false);
    {
        TDesignerFixture f;
        f.AddPages({"P1"});
        EXPECT_FALSE(f.Show().FInspForm->Visible());
    }
}

// The options dialog shows centimetres for the stored unit 3 and stores 2;
// a size that does not read changes nothing; Cancel changes nothing.
TEST(DesignerSettings, TheOptionsDialog)
{
    Reset({{"DeignerUnits", "3"}, {"GridShow", "0"}});
    TPromptScope prompts;
    TDesignerFixture f;
    f.AddPages({"P1"});
    TRMDesignerForm& window = f.Show();
    // The installed dialog holds a reference to this function and calls whatever it contains at
    // the time, so each step below only assigns a new user.
    std::function<bool(TRMDesignerOptionValues&)> user;
    const auto dialog = RMDesignerEntries().OptionsDialog;
    // This entry is shared by the whole program and has to be put back before the test returns.
    // The checks up to that point are EXPECT and not ASSERT, since an early return would leave a
    // dialog referring to a destroyed local.
    RMDesignerEntries().OptionsDialog = [&user](TRMDesignerOptionValues& v) { return user(v); };

    user = [](TRMDesignerOptionValues& v) {
        EXPECT_EQ(v.Unit, 2);
        v.ShowGrid = true;
        v.Unit = 1;
        // One unreadable size rejects the whole set: the grid switch and the unit, both valid, are
        // not taken either, and one message box appears.
        v.GridSizeIN = "abc";
        return true;
    };
    EXPECT_FALSE(window.DoOnMenuEditOptionsClick());
    EXPECT_EQ(prompts->boxes.size(), 1);
    EXPECT_FALSE(window.GridOptions.ShowGrid);
    EXPECT_EQ(window.GridOptions.UnitType, TRMUnitType::rmutCentimeters);
    EXPECT_FALSE(window.Modified());

    user = [](TRMDesignerOptionValues& v) {
        // The unit is changed before the refusal, so the check below shows that edited values are
        // dropped when the dialog returns false.
        v.Unit = 1;
        return false;
    };
    EXPECT_FALSE(window.DoOnMenuEditOptionsClick());
    EXPECT_EQ(window.GridOptions.UnitType, TRMUnitType::rmutCentimeters);

    user = [](TRMDesignerOptionValues& v) {
        v.ShowGrid = true;
        v.Unit = 1;
        v.GridSizeIN = "0.5";
        return true;
    };
    EXPECT_TRUE(window.DoOnMenuEditOptionsClick());
    EXPECT_EQ(window.GridOptions.SaveUnitType, TRMUnitType::rmutInches);
    EXPECT_DOUBLE_EQ(window.GridOptions.SaveGridSizeIN, 0.5);
    EXPECT_TRUE(window.GridOptions.SaveShowGrid);
    EXPECT_TRUE(window.Modified());
    RMDesignerEntries().OptionsDialog = dialog;
    // The options reach the store only here; 0.5 inches is stored as 500 thousandths.
    f.window.reset();
    EXPECT_EQ(Store().ReadInteger(kSection, "DeignerUnits", -1), 1);
    EXPECT_EQ(Store().ReadInteger(kSection, "GridSizeIN", -1), 500);
    EXPECT_TRUE(Store().ReadBool(kSection, "GridShow", false));
}

} // namespace
