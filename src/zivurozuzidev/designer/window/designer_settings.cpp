/*
 * Carries the designer window's options from the store to the window and back, with a report or
 * the options dialog changing them in between. GridOptions is the state the methods share:
 * LoadDesignerSettings fills it from the store, LoadReportUnits lays a report's own values over
 * it, and DoOnMenuEditOptionsClick edits it. Grid steps from all three pass through GridSize or
 * GridPixels, so the same limits hold for each source. SaveDesignerSettings writes the Save fields
 * of GridOptions, not the working ones. LoadRecentFiles belongs before any save as well, since it
 * reads the auto-open flag and file list that saving writes.
 */
#include "platform/runtime/ini_files.h"
#include "zivurozuzidev/core/core_startup.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/designer/dialogs/insert_fields_form.h"
#include "zivurozuzidev/designer/helpers/designer_helpers.h"
#include "zivurozuzidev/designer/inspector/insp_form.h"
#include "zivurozuzidev/designer/window/designer_component.h"
#include "zivurozuzidev/designer/window/designer_entries.h"
#include "zivurozuzidev/designer/window/designer_form.h"
#include "zivurozuzidev/preview/controls/dock_sites.h"

#include <QLocale>
#include <cmath>

// The designer's options in the settings store (key "\RMReport" under the
// library's key), the report's own grid and unit, and the options dialog.
// The store may be edited by hand: a value out of range reads as its
// default, so a damaged store never leaves the designer unusable.
namespace zivurozuzidev {

namespace {

// Joined to the library's key for the stores opened here, but handed over bare to the placement
// and dock helpers.
const QString kSubKey = QStringLiteral("\\RMReport");
const QString kWindowSection = QStringLiteral("Form\\RMDesignerForm");
const QString kRecentSection = QStringLiteral("Last Open Files");
const QString kInspectorSection = QStringLiteral("Form\\TRMInspForm");
// Bounds both the reading and the writing loop, so the keys run from File1 to File9.
constexpr int kMaxRecentFiles = 9;
// The largest grid steps: a step beyond the widest paper (2 m) is no grid.
constexpr double kMaxGridCM = 200;
// The same 200 cm in inches, about 78.74.
constexpr double kMaxGridIN = 200 / 2.54;
constexpr int kMaxGridPixels = 7559;

double GridSize(double value, double fallback, double maximum)
{
    // Written as a negated test so that NaN, for which every comparison is false, also takes the
    // fallback. A stored 0 gives 0.1, while a stored 250000 becomes 250 cm and is cut to 200.
    if (!(value > 0))
        return fallback;
    return std::min(value, maximum);
}

int GridPixels(int value)
{
    // Zero and negative steps become 4 pixels; a step of 10000 is cut to 7559.
    if (value <= 0)
        return 4;
    return std::min(value, kMaxGridPixels);
}

// Any number but 0 and 1 gives centimetres, so the default of 3 for a missing entry and a damaged
// value such as -7 both end there.
TRMUnitType StoredUnit(int value)
{
    // The stored thousandths of a millimetre open in centimetres.
    switch (value) {
    case 0: return TRMUnitType::rmutScreenPixels;
    case 1: return TRMUnitType::rmutInches;
    default: return TRMUnitType::rmutCentimeters;
    }
}

// The dialog's unit: thousandths of a millimetre stay what they were.
TRMUnitType ChosenUnit(int value)
{
    // Only the dialog's path lets 3 through; the other numbers map as they do for the store.
    return value == 3 ? TRMUnitType::rmutMMThousandths : StoredUnit(value);
}

// Thousandths, halves to the even neighbour.
int Thousandths(double value)
{
    // Relies on the default floating-point rounding mode: 0.0625 gives 62.5 and so 62, and 0.5
    // gives 500. LoadDesignerSettings divides by 1000 to undo this.
    return int(std::nearbyint(value * 1000));
}

} // namespace

// The auto-open flag is read in every mode, but the file list only outside preview design, where
// FOpenFiles otherwise keeps what it held. The menu update runs in both cases.
void TRMDesignerForm::LoadRecentFiles()
{
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + kSubKey);
    FAutoOpenLastFile = ini.ReadBool(kWindowSection, QStringLiteral("AutoOpenLastFile"), false);
    if (!IsPreviewDesign) {
        FOpenFiles.clear();
        for (int i = 1; i <= kMaxRecentFiles; ++i) {
            const QString name = ini.ReadString(kRecentSection, QStringLiteral("File%1").arg(i), QString());
            // The first empty or missing entry ends the list: with File1 and File3 stored but no
            // File2, only File1 is taken. SaveDesignerSettings numbers the entries without gaps.
            if (name.isEmpty())
                break;
            FOpenFiles << name;
        }
    }
    UpdateRecentFiles();
}

void TRMDesignerForm::LoadDesignerSettings()
{
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + kSubKey);
    const QString& s = kWindowSection;
    // The present language serves as the default, so a store without the entry leaves it
    // unchanged.
    RMDesignerGlobals().DesignerLanguage =
        ini.ReadString(s, QStringLiteral("Language"), RMDesignerGlobals().DesignerLanguage);
    // Without an application object there is nothing to hold this option, and the entry is not
    // read.
    if (TRMApplication* application = RMApplication())
        application->SetRMLocalizedPropertyNames(
            ini.ReadBool(s, QStringLiteral("LocalizedPropertyName"), RMLocalizedPropertyNames()));
    TRMDesignerGridOptions& g = GridOptions;
    g.GridAlign = ini.ReadBool(s, QStringLiteral("GridAlign"), true);
    g.ShowGrid = ini.ReadBool(s, QStringLiteral("GridShow"), true);
    // The key is spelled exactly as SaveDesignerSettings writes it; changing one side alone would
    // lose the stored unit.
    g.UnitType = StoredUnit(ini.ReadInteger(s, QStringLiteral("DeignerUnits"), 3));
    RMSetRulerUnit(g.UnitType);
    // Steps are stored as whole thousandths, so 250 reads as 0.25. The divisor must stay
    // floating-point, since an integer division would turn it into 0.
    g.GridSizeCM = GridSize(ini.ReadInteger(s, QStringLiteral("GridSizeCM"), 100) / 1000.0, 0.1, kMaxGridCM);
    g.GridSizeIN = GridSize(ini.ReadInteger(s, QStringLiteral("GridSizeIN"), 100) / 1000.0, 0.1, kMaxGridIN);
    g.GridSizePT = GridPixels(ini.ReadInteger(s, QStringLiteral("GridSizePT"), 4));
    g.GridSizeDialogForm = GridPixels(ini.ReadInteger(s, QStringLiteral("GridSizeDialogForm"), 4));
    // Called once the designer's own values are in place, because saving takes the Save fields.
    // LoadReportUnits makes no such call after taking a report's grid.
    g.Store();
    RMDesignerGlobals().EditAfterInsert = ini.ReadBool(s, QStringLiteral("EditAfterInsert"), false);
    RMSetShowBandTitles(ini.ReadBool(s, QStringLiteral("BandTitles"), true));
    RMSetShowDropDownField(ini.ReadBool(s, QStringLiteral("ShowDropDownField"), true));
    SetUseTableName(ini.ReadBool(s, QStringLiteral("UseTableName"), true));
    FWorkSpaceColor = platform::TColor(ini.ReadInteger(s, QStringLiteral("WorkSpaceColor"), platform::clWhite));
    FInspFormColor = platform::TColor(ini.ReadInteger(s, QStringLiteral("InspFormColor"), platform::clWhite));
    RMRestoreToolWindowPlacement(kSubKey, *FFieldForm);
    if (FInspForm != nullptr)
        RMRestoreToolWindowPlacement(kSubKey, *FInspForm);
    for (TRMDockSite* site : {Dock971, Dock972})
        RMRestoreDockSiteWidth(kSubKey, *site);
    // Comes after the placement is restored, so that in preview design hiding the form is the
    // later step.
    if (IsPreviewDesign)
        FFieldForm->SetVisible(false);
    FFieldForm->SetSplitterPos(
        ini.ReadInteger(QStringLiteral("Form\\TRMInsFieldsForm"), QStringLiteral("SplitPos"), 75));
    if (FInspForm != nullptr) {
        // Without stored values the caption column fits the names and the
        // split stays as the window laid it out.
        const int divider = ini.ReadInteger(kInspectorSection, QStringLiteral("SplitPos"), 0);
        if (divider > 0)
            FInspForm->SetSplitterPos(divider);
        const int split = ini.ReadInteger(kInspectorSection, QStringLiteral("SplitPos1"), 0);
        if (split > 0)
            FInspForm->SetSplitterPos1(split);
    }
}

void TRMDesignerForm::SaveDesignerSettings()
{
    // Until FLoadIniFlag is set nothing is written, so the stored options stay as they are.
    if (!FLoadIniFlag)
        return;
    platform::TRegistryIniFile ini(RMRegistryBaseKey() + kSubKey);
    const QString& s = kWindowSection;
    const TRMDesignerGridOptions& g = GridOptions;
    ini.WriteString(s, QStringLiteral("Language"), RMDesignerGlobals().DesignerLanguage);
    ini.WriteBool(s, QStringLiteral("LocalizedPropertyName"), RMLocalizedPropertyNames());
    ini.WriteBool(s, QStringLiteral("AutoOpenLastFile"), FAutoOpenLastFile);
    // The grid entries come from the Save fields; the working ShowGrid, UnitType and steps may
    // hold a report's values taken by LoadReportUnits.
    ini.WriteBool(s, QStringLiteral("GridShow"), g.SaveShowGrid);
    ini.WriteBool(s, QStringLiteral("GridAlign"), g.SaveGridAlign);
    ini.WriteInteger(s, QStringLiteral("DeignerUnits"), int(g.SaveUnitType));
    ini.WriteInteger(s, QStringLiteral("GridSizeCM"), Thousandths(g.SaveGridSizeCM));
    ini.WriteInteger(s, QStringLiteral("GridSizeIN"), Thousandths(g.SaveGridSizeIN));
    ini.WriteInteger(s, QStringLiteral("GridSizePT"), g.SaveGridSizePT);
    ini.WriteInteger(s, QStringLiteral("GridSizeDialogForm"), g.SaveGridSizeDialogForm);
    ini.WriteBool(s, QStringLiteral("EditAfterInsert"), RMDesignerGlobals().EditAfterInsert);
    ini.WriteBool(s, QStringLiteral("BandTitles"), RMShowBandTitles());
    ini.WriteBool(s, QStringLiteral("ShowDropDownField"), RMShowDropDownField());
    ini.WriteBool(s, QStringLiteral("UseTableName"), UseTableName());
    ini.WriteInteger(s, QStringLiteral("WorkSpaceColor"), int(FWorkSpaceColor));
    ini.WriteInteger(s, QStringLiteral("InspFormColor"), int(FInspFormColor));
    if (FInspForm != nullptr) {
        ini.WriteInteger(kInspectorSection, QStringLiteral("SplitPos"), FInspForm->SplitterPos());
        ini.WriteInteger(kInspectorSection, QStringLiteral("SplitPos1"), FInspForm->SplitterPos1());
    }
    // Preview design does not load the recent files, so writing them from there would replace the
    // stored list with whatever FOpenFiles holds. The field form, hidden in that mode, keeps its
    // stored split too.
    if (!IsPreviewDesign) {
        ini.WriteInteger(QStringLiteral("Form\\TRMInsFieldsForm"), QStringLiteral("SplitPos"), FFieldForm->SplitterPos());
        // Erased first because a shorter list overwrites only its own keys: going from nine files
        // to three would leave File4 to File9 behind, and LoadRecentFiles would read them again.
        ini.EraseSection(kRecentSection);
        for (int i = 0; i < FOpenFiles.size() && i < kMaxRecentFiles; ++i)
            ini.WriteString(kRecentSection, QStringLiteral("File%1").arg(i + 1), FOpenFiles.at(i));
    }
    // The placements last: each writes through a store of its own, which a
    // later write through this one would overwrite with what it read first.
    if (FInspForm != nullptr)
        RMSaveToolWindowPlacement(kSubKey, *FInspForm);
    if (!IsPreviewDesign)
        RMSaveToolWindowPlacement(kSubKey, *FFieldForm);
    RMSaveDockSiteLayout(kSubKey, *Dock971);
    RMSaveDockSiteLayout(kSubKey, *Dock972);
}

// Lays the open report's grid and unit over GridOptions. A report without units of its own changes
// nothing, and the options in force stay.
void TRMDesignerForm::LoadReportUnits()
{
    const TRMReport::TRMDesignerGrid& own = Report()->DesignerGrid;
    if (!own.UnitsPresent)
        return;
    TRMDesignerGridOptions& g = GridOptions;
    g.GridAlign = own.GridAlign;
    g.ShowGrid = own.ShowGrid;
    // Taken as the report has it, without StoredUnit, so a report in thousandths of a millimetre
    // is not turned to centimetres.
    g.UnitType = Report()->UnitType();
    RMSetRulerUnit(g.UnitType);
    g.GridSizeCM = GridSize(own.GridSizeCm, 0.1, kMaxGridCM);
    g.GridSizeIN = GridSize(own.GridSizeInch, 0.1, kMaxGridIN);
    g.GridSizePT = GridPixels(own.GridSizePoints);
    g.GridSizeDialogForm = GridPixels(own.GridSizeDialog);
}

// Fills a value set from the current options, lets the dialog edit it, then checks and applies it.
// Returns true only when the values were applied; a missing dialog, a refused one or an unreadable
// size returns false with the options untouched.
bool TRMDesignerForm::DoOnMenuEditOptionsClick()
{
    if (!RMDesignerEntries().OptionsDialog)
        return false;
    // Kept from before the dialog, because the global setting is overwritten before the comparison
    // near the end.
    const bool bandTitles = RMShowBandTitles();
    const int page = FCurPage;
    TRMDesignerGridOptions& g = GridOptions;
    // One locale both formats and parses the sizes, so a step shown as 0,5 under a decimal comma
    // reads back as one half.
    const QLocale locale;
    TRMDesignerOptionValues v;
    v.ShowGrid = g.ShowGrid;
    v.GridAlign = g.GridAlign;
    v.ShowBandTitles = bandTitles;
    v.LocalizedPropertyNames = RMLocalizedPropertyNames();
    v.ShowDropDownField = RMShowDropDownField();
    v.AutoOpenLastFile = FAutoOpenLastFile;
    v.WorkSpaceColor = FWorkSpaceColor;
    v.InspFormColor = FInspFormColor;
    v.Unit = int(g.UnitType);
    // Only a report page sets this limit, from its longer side: 794 by 1123 pixels gives 1123. The
    // pointer hides the page number of the same name within this statement only.
    if (const auto* page = dynamic_cast<const TRMReportPage*>(Page))
        v.PageLimitPixels = std::max(page->PrinterInfo.ScreenPageWidth, page->PrinterInfo.ScreenPageHeight);
    v.GridSizeCM = locale.toString(g.GridSizeCM);
    v.GridSizeIN = locale.toString(g.GridSizeIN);
    v.GridSizePT = locale.toString(g.GridSizePT);
    v.GridSizeDialogForm = locale.toString(g.GridSizeDialogForm);
    if (!RMDesignerEntries().OptionsDialog(v))
        return false;
    // Every value is read before any is taken, so a size that does not
    // read changes nothing.
    bool okCM = false;
    bool okIN = false;
    bool okPT = false;
    bool okDialog = false;
    const double sizeCM = locale.toDouble(v.GridSizeCM.trimmed(), &okCM);
    const double sizeIN = locale.toDouble(v.GridSizeIN.trimmed(), &okIN);
    const int sizePT = locale.toInt(v.GridSizePT.trimmed(), &okPT);
    const int sizeDialog = locale.toInt(v.GridSizeDialogForm.trimmed(), &okDialog);
    // Checks only that the texts read as numbers; a fraction in a pixel field fails. Zero,
    // negative or huge numbers pass and are brought into range by GridSize and GridPixels below.
    if (!okCM || !okIN || !okPT || !okDialog) {
        ShowError(QStringLiteral("栅格大小必须是数字。"));
        return false;
    }
    // A real copy is needed, since g refers to GridOptions itself and the next lines overwrite it.
    const TRMDesignerGridOptions before = g;
    g.ShowGrid = v.ShowGrid;
    g.GridAlign = v.GridAlign;
    RMSetShowBandTitles(v.ShowBandTitles);
    if (TRMApplication* application = RMApplication())
        application->SetRMLocalizedPropertyNames(v.LocalizedPropertyNames);
    RMSetShowDropDownField(v.ShowDropDownField);
    FAutoOpenLastFile = v.AutoOpenLastFile;
    FWorkSpaceColor = platform::TColor(v.WorkSpaceColor);
    FInspFormColor = platform::TColor(v.InspFormColor);
    g.UnitType = ChosenUnit(v.Unit);
    g.GridSizeCM = GridSize(sizeCM, 0.1, kMaxGridCM);
    g.GridSizeIN = GridSize(sizeIN, 0.1, kMaxGridIN);
    g.GridSizePT = GridPixels(sizePT);
    g.GridSizeDialogForm = GridPixels(sizeDialog);
    // The report stores the grid and the unit when it is saved; the other
    // options are the designer's own and leave the report as it was.
    if (g.ShowGrid != before.ShowGrid || g.GridAlign != before.GridAlign || g.UnitType != before.UnitType ||
        g.GridSizeCM != before.GridSizeCM || g.GridSizeIN != before.GridSizeIN || g.GridSizePT != before.GridSizePT ||
        g.GridSizeDialogForm != before.GridSizeDialogForm)
        SetModified(true);
    RMSetRulerUnit(g.UnitType);
    Report()->SetUnitType(g.UnitType);
    g.Store();
    // Changed band titles need the page set up anew. With FCurPage at -1, the page number passed
    // to SetCurPage no longer equals the current one.
    if (bandTitles != v.ShowBandTitles)
        FCurPage = -1;
    SetCurPage(page);
    return true;
}

} // namespace zivurozuzidev
