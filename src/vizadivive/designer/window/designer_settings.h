#pragma once

#include "platform/graphics/colors.h"
#include "platform/runtime/ini_files.h"

#include <QString>
#include <QStringList>
#include <memory>

// The designer window's own options, kept in "Form5.TfrxDesignerForm" of the
// report's settings store, and the layout a first start uses.
namespace vizadivive {

inline const QString kDesignerFormSection = QStringLiteral("Form5.TfrxDesignerForm");
inline const QString kInspectorSection = QStringLiteral("Form5.TfrxObjectInspector");

// The grid steps the designer takes, smallest and largest: in centimetres,
// in inches and in pixels (the pixel bounds also hold the dialog pages'
// grid). A smaller step put bands above the page; the options dialog refuses
// others and the settings file reads the default instead.
struct TfrxGridBounds {
    double min, max;
    bool Holds(double value) const { return value >= min && value <= max; }
};
inline constexpr TfrxGridBounds kGridBounds[3] = {{0.01, 5}, {0.01, 2}, {1, 200}};

struct TfrxDesignerSettings {
    double Scale = 1;
    bool ShowGrid = true;
    bool GridAlign = true;
    bool ShowRulers = true;
    bool ShowGuides = true;
    double GridSize1 = 0.1;
    double GridSize2 = 0.1;
    double GridSize3 = 4;
    double GridSize4 = 4;
    int Units = 0;
    QString ScriptFontName = QStringLiteral("Courier New");
    int ScriptFontSize = 10;
    QString MemoFontName = QStringLiteral("Arial");
    int MemoFontSize = 10;
    bool UseObjectFont = true;
    platform::TColor WorkspaceColor = platform::clWindow;
    platform::TColor ToolsColor = platform::clWindow;
    bool GridLCD = false;
    bool EditAfterInsert = false;
    bool LocalizedOI = false;
    QStringList RecentFiles;
    bool FreeBands = false;
    int BandsGap = 4;
    bool ShowBandCaptions = true;
    bool DropFields = true;
    bool ShowStartup = true;
    QStringList WatchList;

    // Missing keys give the defaults; a stored grid step of 0 too.
    static TfrxDesignerSettings Read(const platform::TCustomIniFile& ini);
    // The keys in their fixed order; in an INI file the recent files' comma
    // text is enclosed in double quotes.
    void Write(platform::TCustomIniFile& ini) const;
};

// The standard width of the inspector and the report tree at a first start.
inline constexpr int kFirstStartInspectorWidth = 159;

// The layout of a first start, as an INI file in memory. A wider inspector
// widens its dock site with it and halves the name column's share.
std::unique_ptr<platform::TMemIniFile> frxDefaultDesignerLayout(int inspectorWidth = kFirstStartInspectorWidth);
// Whether the stored state is missing ("Scale" absent or 0) or unusable
// (a "WorkspaceColor" of 0), so that the default layout is read instead.
bool frxDesignerStateUnusable(const platform::TCustomIniFile& ini);

// The inspector's splitter positions as read for an inspector of the given
// width: out-of-range values fall back to their defaults.
int frxReadInspectorSplitPos(const platform::TCustomIniFile& ini, int inspectorWidth);
int frxReadInspectorSplit1Pos(const platform::TCustomIniFile& ini);
void frxWriteInspectorSplits(platform::TCustomIniFile& ini, int splitPos, int split1Pos);

// Whether the designer may write its state: nothing is written when the
// store is an INI file whose folder is missing and cannot be made.
bool frxSettingsStoreWritable(const platform::TCustomIniFile& ini);

// The user-text language, kept apart from the report's settings as value
// "Language" of the user's key "\Software\Dive Vovuvuz\Resources".
// storeFile: the user's settings store when empty.
QString frxReadDesignerLanguage(const QString& storeFile = QString());
void frxWriteDesignerLanguage(const QString& language, const QString& storeFile = QString());
// The ".frc" file of a language beside the program (its name's letter case
// aside), or empty when the name is not a plain file name or no such file is
// there.
QString frxLanguageFile(const QString& language, const QString& programDir);

} // namespace vizadivive
