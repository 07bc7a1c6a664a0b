/*
 * Turns the designer's options into keys of a settings store and back, and supplies the values
 * used when a store has none. Read and Write form a pair over one section, and they must agree on
 * how numbers and lists are put into text, which for the recent files depends on the kind of
 * store. The remaining functions work on the same store without a settings object: they build a
 * first-start layout, test whether stored state is usable, check the inspector's splitter
 * positions and test whether the store's folder can be made. The language name takes a separate
 * path, from a registry-style key to a file name looked up in the program's folder.
 */
#include "vizadivive/designer/window/designer_settings.h"

#include "platform/runtime/formatting.h"
#include "platform/runtime/string_list.h"

#include <QDir>
#include <QFileInfo>

namespace vizadivive {

namespace {

const QString& S()
{
    return kDesignerFormSection;
}

// The number is kept as text. A missing key reads as an empty string, which is no number, so
// absent and unreadable values both end in the fallback.
double ReadFloat(const platform::TCustomIniFile& ini, const QString& key, double fallback)
{
    return platform::StrToFloatDef(ini.ReadString(S(), key, QString()), fallback);
}

// An out-of-range step is replaced by the default, not clamped to the nearest bound: a Grid1 of 0
// lies below 0.01 and gives 0.1, and a Grid3 of 300 lies above 200 and gives 4. Both bounds
// themselves are accepted.
double ReadStep(const platform::TCustomIniFile& ini, const QString& key, double fallback, TfrxGridBounds bounds)
{
    const double v = ReadFloat(ini, key, fallback);
    return bounds.Holds(v) ? v : fallback;
}

void WriteFloat(platform::TCustomIniFile& ini, const QString& key, double v)
{
    ini.WriteString(S(), key, platform::FloatToStr(v, platform::TFormatSettings::Defaults()));
}

// Decides by the object's type, not by its file name. Read and Write use it to agree on the outer
// quotes of the recent files, and frxSettingsStoreWritable uses it to know whether a folder is
// needed.
bool IsIniFile(const platform::TCustomIniFile& ini)
{
    return dynamic_cast<const platform::TMemIniFile*>(&ini) != nullptr;
}

} // namespace

TfrxDesignerSettings TfrxDesignerSettings::Read(const platform::TCustomIniFile& ini)
{
    TfrxDesignerSettings s;
    // The fallback of 1 applies to a missing key only; a stored 0 comes through as 0.
    // frxDesignerStateUnusable is the test that recognises that case.
    s.Scale = ReadFloat(ini, QStringLiteral("Scale"), 1);
    s.ShowGrid = ini.ReadBool(S(), QStringLiteral("ShowGrid"), true);
    s.GridAlign = ini.ReadBool(S(), QStringLiteral("GridAlign"), true);
    s.ShowRulers = ini.ReadBool(S(), QStringLiteral("ShowRulers"), true);
    s.ShowGuides = ini.ReadBool(S(), QStringLiteral("ShowGuides"), true);
    s.GridSize1 = ReadStep(ini, QStringLiteral("Grid1"), 0.1, kGridBounds[0]);
    s.GridSize2 = ReadStep(ini, QStringLiteral("Grid2"), 0.1, kGridBounds[1]);
    s.GridSize3 = ReadStep(ini, QStringLiteral("Grid3"), 4, kGridBounds[2]);
    s.GridSize4 = ReadStep(ini, QStringLiteral("Grid4"), 4, kGridBounds[2]);
    s.Units = ini.ReadInteger(S(), QStringLiteral("Units"), 0);
    // The font names fall back to the member's own initial value, so their defaults are written
    // down once, in the struct.
    s.ScriptFontName = ini.ReadString(S(), QStringLiteral("ScriptFontName"), s.ScriptFontName);
    s.ScriptFontSize = ini.ReadInteger(S(), QStringLiteral("ScriptFontSize"), 10);
    s.MemoFontName = ini.ReadString(S(), QStringLiteral("MemoFontName"), s.MemoFontName);
    s.MemoFontSize = ini.ReadInteger(S(), QStringLiteral("MemoFontSize"), 10);
    s.UseObjectFont = ini.ReadBool(S(), QStringLiteral("UseObjectFont"), true);
    s.WorkspaceColor =
        platform::TColor(ini.ReadInteger(S(), QStringLiteral("WorkspaceColor"), int(platform::clWindow)));
    s.ToolsColor = platform::TColor(ini.ReadInteger(S(), QStringLiteral("ToolsColor"), int(platform::clWindow)));
    s.GridLCD = ini.ReadBool(S(), QStringLiteral("GridLCD"), false);
    s.EditAfterInsert = ini.ReadBool(S(), QStringLiteral("EditAfterInsert"), false);
    platform::TStringList recent;
    // Only an enclosing pair is removed, and just in the kind of store where Write adds one. The
    // length test matters for a text of a single quote character, which both starts and ends with
    // a quote but is no pair.
    QString comma = ini.ReadString(S(), QStringLiteral("RecentFiles"), QString());
    // An INI file keeps the comma text inside one pair of double quotes.
    if (IsIniFile(ini) && comma.size() >= 2 && comma.startsWith(QLatin1Char('"')) && comma.endsWith(QLatin1Char('"')))
        comma = comma.mid(1, comma.size() - 2);
    recent.SetCommaText(comma);
    for (int i = 0; i < recent.Count(); ++i)
        s.RecentFiles << recent.Strings(i);
    s.FreeBands = ini.ReadBool(S(), QStringLiteral("FreeBands"), false);
    s.BandsGap = ini.ReadInteger(S(), QStringLiteral("BandsGap"), 4);
    s.ShowBandCaptions = ini.ReadBool(S(), QStringLiteral("ShowBandCaptions"), true);
    s.DropFields = ini.ReadBool(S(), QStringLiteral("DropFields"), true);
    s.ShowStartup = ini.ReadBool(S(), QStringLiteral("ShowStartup"), true);
    // One watch per line as first kept; comma text as written now, since an
    // INI value cannot hold a line break.
    const QString watches = ini.ReadString(S(), QStringLiteral("WatchList"), QString());
    // A line break marks the older form. Splitting "a\r\nb" at the line feed leaves "a\r" and "b",
    // so the loop cuts the carriage return off each entry that ends in one. Empty lines stay as
    // empty watches.
    if (watches.contains(QLatin1Char('\n'))) {
        s.WatchList = watches.split(QLatin1Char('\n'));
        for (QString& w : s.WatchList)
            if (w.endsWith(QLatin1Char('\r')))
                w.chop(1);
    } else if (!watches.isEmpty()) {
        // Reached only for text without a line feed. Empty text skips this branch as well and
        // leaves the list empty.
        platform::TStringList list;
        list.SetCommaText(watches);
        for (int i = 0; i < list.Count(); ++i)
            s.WatchList << list.Strings(i);
    }
    return s;
}

void TfrxDesignerSettings::Write(platform::TCustomIniFile& ini) const
{
    WriteFloat(ini, QStringLiteral("Scale"), Scale);
    ini.WriteBool(S(), QStringLiteral("ShowGrid"), ShowGrid);
    ini.WriteBool(S(), QStringLiteral("GridAlign"), GridAlign);
    ini.WriteBool(S(), QStringLiteral("ShowRulers"), ShowRulers);
    ini.WriteBool(S(), QStringLiteral("ShowGuides"), ShowGuides);
    WriteFloat(ini, QStringLiteral("Grid1"), GridSize1);
    WriteFloat(ini, QStringLiteral("Grid2"), GridSize2);
    WriteFloat(ini, QStringLiteral("Grid3"), GridSize3);
    WriteFloat(ini, QStringLiteral("Grid4"), GridSize4);
    ini.WriteInteger(S(), QStringLiteral("Units"), Units);
    ini.WriteString(S(), QStringLiteral("ScriptFontName"), ScriptFontName);
    ini.WriteInteger(S(), QStringLiteral("ScriptFontSize"), ScriptFontSize);
    ini.WriteString(S(), QStringLiteral("MemoFontName"), MemoFontName);
    ini.WriteInteger(S(), QStringLiteral("MemoFontSize"), MemoFontSize);
    ini.WriteBool(S(), QStringLiteral("UseObjectFont"), UseObjectFont);
    ini.WriteInteger(S(), QStringLiteral("WorkspaceColor"), int(WorkspaceColor));
    ini.WriteInteger(S(), QStringLiteral("ToolsColor"), int(ToolsColor));
    ini.WriteBool(S(), QStringLiteral("GridLCD"), GridLCD);
    ini.WriteBool(S(), QStringLiteral("EditAfterInsert"), EditAfterInsert);
    ini.WriteBool(S(), QStringLiteral("LocalizedOI"), LocalizedOI);
    // The names go through a string list so that its comma text does the separating, the same form
    // Read takes apart with SetCommaText.
    platform::TStringList recent;
    for (const QString& f : RecentFiles)
        recent.Add(f);
    QString comma = recent.CommaText();
    // This must mirror the stripping in Read. When the comma text is empty the pair of quotes is
    // stored alone, and Read turns it back into empty text.
    if (IsIniFile(ini))
        comma = QLatin1Char('"') + comma + QLatin1Char('"');
    ini.WriteString(S(), QStringLiteral("RecentFiles"), comma);
    ini.WriteBool(S(), QStringLiteral("FreeBands"), FreeBands);
    ini.WriteInteger(S(), QStringLiteral("BandsGap"), BandsGap);
    ini.WriteBool(S(), QStringLiteral("ShowBandCaptions"), ShowBandCaptions);
    ini.WriteBool(S(), QStringLiteral("DropFields"), DropFields);
    ini.WriteBool(S(), QStringLiteral("ShowStartup"), ShowStartup);
    // Unlike the recent files, this comma text gets no outer quotes in either kind of store, and
    // Read removes none.
    platform::TStringList watches;
    for (const QString& w : WatchList)
        watches.Add(w);
    ini.WriteString(S(), QStringLiteral("WatchList"), watches.CommaText());
}

// The literal uses semicolons for line ends, and each one becomes a line break before parsing, so
// no value in it may contain a semicolon.
std::unique_ptr<platform::TMemIniFile> frxDefaultDesignerLayout(int inspectorWidth)
{
    // The docking data of the two dock sites is left out: the sites read
    // theirs from another key, so only their widths matter.
    static const char* const kLayout =
        "[Form5.TfrxObjectInspector];Width=159;SplitPos=75;Split1Pos=65;Dock5=LeftDockSite2;"
        "[Form5.TfrxDesignerForm];EditAfterInsert=1;Maximized=1;"
        "[Form5.TfrxDataTreeForm];Width=143;Dock5=RightDockSite;"
        "[Form5.TfrxReportTreeForm];Width=159;Dock5=LeftDockSite2;"
        "[Form5.TfrxWatchForm];Height=100;Dock5=CodeDockSite;"
        "[ToolBar5.StandardTB];Float=0;Visible=1;Left=0;Top=0;Width=576;Height=27;Dock5=DockTop;"
        "[ToolBar5.TextTB];Float=0;Visible=1;Left=0;Top=27;Width=651;Height=27;Dock5=DockTop;"
        "[ToolBar5.FrameTB];Float=0;Visible=1;Left=651;Top=27;Width=305;Height=27;Dock5=DockTop;"
        "[ToolBar5.AlignTB];Visible=1;"
        "[ToolBar5.ExtraToolsTB];Visible=0;"
        "[Dock5.LeftDockSite2];Width=160;"
        "[Dock5.RightDockSite];Width=160;";
    // The store has no file name, so it lives in memory only, and frxSettingsStoreWritable answers
    // true for it without touching the disk.
    auto ini = std::make_unique<platform::TMemIniFile>(QString());
    ini->SetText(QString::fromLatin1(kLayout).replace(QLatin1Char(';'), QStringLiteral("\r\n")));
    // These values are written after the text is loaded so that they replace the ones in the
    // literal. A width of 200 gives both forms 200, the splitter 100 and the dock site 201, one
    // more than its content as with the standard 159 and 160. A width of 159 or less leaves the
    // literal as it is.
    if (inspectorWidth > kFirstStartInspectorWidth) {
        for (const char* form : {"Form5.TfrxObjectInspector", "Form5.TfrxReportTreeForm"})
            ini->WriteInteger(QString::fromLatin1(form), QStringLiteral("Width"), inspectorWidth);
        ini->WriteInteger(kInspectorSection, QStringLiteral("SplitPos"), inspectorWidth / 2);
        ini->WriteInteger(QStringLiteral("Dock5.LeftDockSite2"), QStringLiteral("Width"), inspectorWidth + 1);
    }
    return ini;
}

bool frxDesignerStateUnusable(const platform::TCustomIniFile& ini)
{
    // The fallback here is 0, not the 1 that Read uses, so a missing or unreadable scale counts
    // the same as a stored 0. A missing colour reads as clWindow and is judged by that value.
    return ReadFloat(ini, QStringLiteral("Scale"), 0) == 0
        || ini.ReadInteger(S(), QStringLiteral("WorkspaceColor"), int(platform::clWindow)) == 0;
}

int frxReadInspectorSplitPos(const platform::TCustomIniFile& ini, int inspectorWidth)
{
    // For a width of 159 the half is 79 and the largest accepted position is 149: a stored 149 is
    // kept, while 150 gives 79. This keeps at least 10 pixels to the right of the splitter.
    const int half = inspectorWidth / 2;
    const int v = ini.ReadInteger(kInspectorSection, QStringLiteral("SplitPos"), half);
    return v > inspectorWidth - 10 ? half : v;
}

int frxReadInspectorSplit1Pos(const platform::TCustomIniFile& ini)
{
    // The fallback matches the Split1Pos of the first-start layout. A stored 9 gives 65, a stored
    // 10 is kept.
    const int v = ini.ReadInteger(kInspectorSection, QStringLiteral("Split1Pos"), 65);
    return v < 10 ? 65 : v;
}

void frxWriteInspectorSplits(platform::TCustomIniFile& ini, int splitPos, int split1Pos)
{
    ini.WriteInteger(kInspectorSection, QStringLiteral("SplitPos"), splitPos);
    ini.WriteInteger(kInspectorSection, QStringLiteral("Split1Pos"), split1Pos);
}

bool frxSettingsStoreWritable(const platform::TCustomIniFile& ini)
{
    // Stores that are not INI files, and INI files without a name, need no folder and are writable
    // at once.
    if (!IsIniFile(ini) || ini.FileName().isEmpty())
        return true;
    // The question has a side effect: missing folders on the path are created here. mkpath also
    // answers true when the folder already exists.
    return QDir().mkpath(QFileInfo(ini.FileName()).absolutePath());
}

QString frxReadDesignerLanguage(const QString& storeFile)
{
    // When no language was stored the result is empty, which frxLanguageFile in turn answers with
    // an empty path.
    const platform::TRegistryIniFile key(QStringLiteral("\\Software\\Dive Vovuvuz"), storeFile);
    return key.ReadString(QStringLiteral("Resources"), QStringLiteral("Language"), QString());
}

void frxWriteDesignerLanguage(const QString& language, const QString& storeFile)
{
    platform::TRegistryIniFile key(QStringLiteral("\\Software\\Dive Vovuvuz"), storeFile);
    key.WriteString(QStringLiteral("Resources"), QStringLiteral("Language"), language);
}

QString frxLanguageFile(const QString& language, const QString& programDir)
{
    // The stored name comes from outside: it may only name a file in the
    // program's own folder.
    if (language.isEmpty() || language.contains(QLatin1Char('/')) || language.contains(QLatin1Char('\\'))
        || language.startsWith(QLatin1Char('.')))
        return {};
    const QString wanted = language + QStringLiteral(".frc");
    const QDir dir(programDir);
    // The exact spelling is tried first, so where a disk holds two files that differ only in case,
    // the one named exactly as asked wins over the scan below.
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    // The language list names files in lower case with a capital first
    // letter, whatever their names' case on the disk.
    const QStringList files = dir.entryList({QStringLiteral("*.frc")}, QDir::Files);
    // Reached when the exact name is not there: "German" finds "german.frc" on a disk that tells
    // cases apart. The path returned carries the file's real spelling, so it can be opened.
    for (const QString& file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return {};
}

} // namespace vizadivive
