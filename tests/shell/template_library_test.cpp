/*
 * Checks a library of report templates against real files: after an add, modify, copy or delete,
 * the files in a kind's folder and the alias and version entries in that kind's report.ini must
 * agree. Tests start from a fresh temporary folder with small seed files, drive the library
 * through Apply or Delete, then read the folder and the INI file back themselves. Failed
 * operations get the same look, since they must leave earlier files and entries as they were. The
 * last test takes the same path through the dialog, with its messages recorded and its refresh
 * calls counted.
 */
#include "shell/report_info_dialog.h"
#include "shell/shell_prompts.h"
#include "shell/template_library.h"
#include "shell/unicode_ini_file.h"
#include "test_support.h"
#include "unchangeable_file.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace shell;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// The two sections of report.ini. In both, the key is the template's file name with its extension,
// such as "x.rls".
const QString kAlias = QStringLiteral("ReportAliasName");
const QString kVersion = QStringLiteral("ReportVersion");

// GoogleTest builds a new fixture object for each test, so no files carry over from one to the
// next. Members are destroyed in reverse order: the library goes first, then the texts it was
// given, and the temporary folder is deleted last.
class TemplateLibraryTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so no test runs
    // with a null library.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The slash at the end matters, because file names are appended straight to this string:
        // "bin/" plus "test.fr3".
        exeFolder = dir.filePath(QStringLiteral("bin/"));
        QDir().mkpath(exeFolder);
        // Each seed holds "seed " plus its own name, so the bytes of a new template tell which
        // seed it was copied from. The kinds differ in companions: test.fr3 comes with an .sdb,
        // test.rls with a .data, and test.grf alone.
        for (const char* seed : {"test.grf", "test.fr3", "test.fr3.sdb", "test.rls", "test.rls.data"})
            WriteFileBytes(exeFolder + QLatin1String(seed), QByteArray("seed ") + seed);
        library = std::make_unique<TemplateLibrary>(dir.filePath(QStringLiteral("report")), exeFolder, texts);
    }

    QString Path(TemplateKind kind, const char* name) const { return library->TemplatePath(kind, QLatin1String(name)); }
    QString Ini(TemplateKind kind, const QString& section, const char* key) const
    {
        return TUnicodeIniFile(library->ReportIni(kind))
            .ReadString(section, QLatin1String(key), QStringLiteral("<none>"));
    }
    // Keeps the order in which the section lists its keys, which the modify test relies on to see
    // that an entry has moved.
    QStringList Keys(TemplateKind kind, const QString& section) const
    {
        QStringList keys;
        TUnicodeIniFile(library->ReportIni(kind)).ReadSection(section, keys);
        return keys;
    }
    // The old name is empty because an add has no source template. The default alias is not ASCII,
    // so a plain call also checks that such text survives the trip through report.ini. Callers
    // test the result themselves.
    LibraryResult Add(TemplateKind kind, const char* name, const char* alias = "别名", const char* version = "2")
    {
        return library->Apply(kind, TemplateOperation::Add, QString(), QString::fromUtf8(name),
                              QString::fromUtf8(alias), QString::fromUtf8(version));
    }

    QTemporaryDir dir;
    QString exeFolder;
    TUserTexts texts;
    std::unique_ptr<TemplateLibrary> library;
};

TEST_F(TemplateLibraryTest, ListingTakesTheEngineExtensionInAnyCase)
{
    const QString folder = library->Folder(TemplateKind::VizaDivive);
    // A folder with a matching extension must stay out of the list, and so must e.fr3.sdb, where
    // .fr3 is not the last extension.
    QDir().mkpath(folder + QStringLiteral("/d.fr3"));
    for (const char* name : {"b.fr3", "a.FR3", "c.txt", "e.fr3.sdb"})
        WriteFileBytes(folder + QLatin1Char('/') + QLatin1String(name), "x");
    EXPECT_EQ(get_fr3_file_list(folder + QLatin1Char('/')),
              (QStringList{QStringLiteral("a.FR3"), QStringLiteral("b.fr3")}));
    // No report.ini has been written, so there is no alias to show and the caption falls back to
    // the file name without its extension.
    EXPECT_EQ(library->ListCaption(TemplateKind::VizaDivive, QStringLiteral("a.FR3")), QStringLiteral("a"));
    EXPECT_TRUE(get_grf_file_list(folder).isEmpty());
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(get_rls_file_list(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST_F(TemplateLibraryTest, ListsAreSortedByNameWithoutRegardToCase)
{
    const QString folder = library->Folder(TemplateKind::ZivuroZuzidev);
    QDir().mkpath(folder);
    // Created in an order that is neither sorted nor reverse sorted.
    for (const char* name : {"Sales 2024 copy.rls", "b.rls", "sales 2024.RLS", "Zeta.rls", "A.rls", "a.rls", "_x.rls"})
        WriteFileBytes(folder + QLatin1Char('/') + QLatin1String(name), "x");
    // Letter case decides only between names that are otherwise equal, so "A.rls" comes before
    // "a.rls". "_" (0x5F) sorts after "Z" (0x5A) but would come before "a" (0x61), so the order is
    // that of upper-case letters. "sales 2024.RLS" precedes "Sales 2024 copy.rls" although a space
    // (0x20) is below a dot (0x2E): a compare of whole names by character code would swap the two.
    EXPECT_EQ(library->ListFiles(TemplateKind::ZivuroZuzidev),
              (QStringList{QStringLiteral("A.rls"), QStringLiteral("a.rls"), QStringLiteral("b.rls"),
                           QStringLiteral("sales 2024.RLS"), QStringLiteral("Sales 2024 copy.rls"),
                           QStringLiteral("Zeta.rls"), QStringLiteral("_x.rls")}));
}

TEST_F(TemplateLibraryTest, AddCopiesTheSeedWithItsCompanionsAndWritesTheEntries)
{
    ASSERT_TRUE(Add(TemplateKind::ZivuroZuzidev, "x.rls").ok);
    EXPECT_EQ(ReadFileBytes(Path(TemplateKind::ZivuroZuzidev, "x.rls")), QByteArray("seed test.rls"));
    // The seed test.rls has a .data but no .sdb, so the new template gets just the .data. A
    // companion without a seed is skipped and does not make the add fail.
    EXPECT_EQ(ReadFileBytes(Path(TemplateKind::ZivuroZuzidev, "x.rls.data")), QByteArray("seed test.rls.data"));
    EXPECT_FALSE(QFile::exists(Path(TemplateKind::ZivuroZuzidev, "x.rls.sdb")));
    EXPECT_EQ(Ini(TemplateKind::ZivuroZuzidev, kAlias, "x.rls"), QStringLiteral("别名"));
    EXPECT_EQ(Ini(TemplateKind::ZivuroZuzidev, kVersion, "x.rls"), QStringLiteral("2"));
    EXPECT_EQ(library->ListCaption(TemplateKind::ZivuroZuzidev, QStringLiteral("x.rls")), QStringLiteral("别名"));

    // An empty alias is replaced by the file name and an empty version by "1", so neither entry is
    // written blank.
    ASSERT_TRUE(Add(TemplateKind::GridReport, "g.grf", "", "").ok);
    EXPECT_EQ(Ini(TemplateKind::GridReport, kAlias, "g.grf"), QStringLiteral("g.grf"));
    EXPECT_EQ(Ini(TemplateKind::GridReport, kVersion, "g.grf"), QStringLiteral("1"));

    // A taken name is refused, so an add cannot overwrite an existing template.
    const LibraryResult again = Add(TemplateKind::ZivuroZuzidev, "x.rls");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("该文件名已经存在"));

    // The extension test ignores letter case, like the listing.
    EXPECT_TRUE(Add(TemplateKind::VizaDivive, "upper.FR3").ok);
    // The companion's ending is appended to the name as typed: "upper.FR3" gives "upper.FR3.sdb",
    // with the capitals kept.
    EXPECT_TRUE(QFile::exists(Path(TemplateKind::VizaDivive, "upper.FR3.sdb")));
}

TEST_F(TemplateLibraryTest, NamesThatAreNotBareFileNamesAreRefused)
{
    // The order of the library's checks shows in the messages. "x.fr3=" also has a wrong
    // extension, yet the complaint is about "=", so the characters are checked before the
    // extension. Names starting with "[" or ";" get that same message, because such a line would
    // read as a section header or a comment. Expected texts are beginnings, as some messages go on
    // after them.
    const struct {
        const char* name;
        const char* messageStart;
    } cases[] = {
        {"../escape.fr3", "报表名称(英文): ../escape.fr3 — 只能是文件名"},
        {"..\\escape.fr3", "报表名称(英文): ..\\escape.fr3 — 只能是文件名"},
        {"sub/x.fr3", "报表名称(英文): sub/x.fr3 — 只能是文件名"},
        {"/tmp/abs.fr3", "报表名称(英文): /tmp/abs.fr3 — 只能是文件名"},
        {"..", "报表名称(英文): .. — 只能是文件名"},
        {"C:x.fr3", "报表名称(英文): C:x.fr3 — 只能是文件名"},
        // Names that would break their report.ini lines.
        {"a=b.fr3", "报表名称(英文): a=b.fr3 — 不能含有\"=\""},
        {"x.fr3=", "报表名称(英文): x.fr3= — 不能含有\"=\""},
        {"[s].fr3", "报表名称(英文): [s].fr3 — 不能含有\"=\""},
        {";c.fr3", "报表名称(英文): ;c.fr3 — 不能含有\"=\""},
        {"x.txt", "文件名后缀必须为 .fr3 ,当前为 .txt"},
        {"noext", "文件名后缀必须为 .fr3 ,当前为 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LibraryResult r = Add(TemplateKind::VizaDivive, c.name);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.messageStart))) << r.message.toStdString();
    }
    // The loop compares beginnings, and the text expected for "noext" is also the beginning of the
    // message for "x.txt". The exact compare shows that nothing follows when the name has no
    // extension.
    EXPECT_EQ(Add(TemplateKind::VizaDivive, "noext").message, QStringLiteral("文件名后缀必须为 .fr3 ,当前为 "));
    // Refusal has to come before any work on disk: after twelve refused names there is neither a
    // report.ini nor a listed template.
    EXPECT_FALSE(QFile::exists(library->ReportIni(TemplateKind::VizaDivive)));
    EXPECT_TRUE(library->ListFiles(TemplateKind::VizaDivive).isEmpty());

    // Only at the start are "[" and ";" special in an INI line.
    ASSERT_TRUE(Add(TemplateKind::VizaDivive, "a[b];c.fr3", "A").ok);
    EXPECT_EQ(library->ListCaption(TemplateKind::VizaDivive, QStringLiteral("a[b];c.fr3")), QStringLiteral("A"));
    // A listing of the kind's own folder would miss a file written outside it, so two of the
    // places the refused names point to are looked at directly.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("report/escape.fr3"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs.fr3")));
}

TEST_F(TemplateLibraryTest, ModifyMovesTheFilesFirstAndTheEntriesAfter)
{
    const TemplateKind viza = TemplateKind::VizaDivive;
    ASSERT_TRUE(Add(viza, "x.fr3", "X", "1").ok);
    ASSERT_TRUE(Add(viza, "other.fr3", "O", "1").ok);
    // The fr3 seed brings just an .sdb, so the .data is written by hand. The rename below then has
    // both companions to carry.
    WriteFileBytes(Path(viza, "x.fr3.data"), "old text");

    // Only the alias: files stay, the entries move to the ends of their sections.
    ASSERT_TRUE(library
                    ->Apply(viza, TemplateOperation::Modify, QStringLiteral("x.fr3"), QStringLiteral("x.fr3"),
                            QStringLiteral("X2"), QStringLiteral("3"))
                    .ok);
    // x.fr3 was added first and now comes last, so its entry was removed and written again at the
    // end, not changed in place.
    EXPECT_EQ(Keys(viza, kAlias), (QStringList{QStringLiteral("other.fr3"), QStringLiteral("x.fr3")}));
    EXPECT_EQ(Ini(viza, kAlias, "x.fr3"), QStringLiteral("X2"));

    ASSERT_TRUE(library
                    ->Apply(viza, TemplateOperation::Modify, QStringLiteral("x.fr3"), QStringLiteral("y.fr3"),
                            QStringLiteral("Y"), QStringLiteral("4"))
                    .ok);
    // After a rename, no file under the old name may remain, or a later template called x.fr3
    // could pick up a stale companion.
    for (const char* gone : {"x.fr3", "x.fr3.data", "x.fr3.sdb"})
        EXPECT_FALSE(QFile::exists(Path(viza, gone))) << gone;
    EXPECT_EQ(ReadFileBytes(Path(viza, "y.fr3.data")), QByteArray("old text"));
    EXPECT_TRUE(QFile::exists(Path(viza, "y.fr3.sdb")));
    EXPECT_EQ(Ini(viza, kAlias, "x.fr3"), QStringLiteral("<none>"));
    EXPECT_EQ(Ini(viza, kVersion, "y.fr3"), QStringLiteral("4"));

    // Renaming onto another template would overwrite its entries.
    const LibraryResult clash = library->Apply(viza, TemplateOperation::Modify, QStringLiteral("y.fr3"),
                                               QStringLiteral("other.fr3"), QStringLiteral("Z"), QStringLiteral("9"));
    EXPECT_FALSE(clash.ok);
    EXPECT_EQ(clash.message, QStringLiteral("该文件名已经存在"));
    // The refused rename must touch neither side: the target keeps its alias "O", and the source
    // keeps its own alias and file.
    EXPECT_EQ(Ini(viza, kAlias, "other.fr3"), QStringLiteral("O"));
    EXPECT_EQ(Ini(viza, kAlias, "y.fr3"), QStringLiteral("Y"));
    EXPECT_TRUE(QFile::exists(Path(viza, "y.fr3")));
}

TEST_F(TemplateLibraryTest, CopyAndDeleteCarryTheCompanions)
{
    const TemplateKind zz = TemplateKind::ZivuroZuzidev;
    ASSERT_TRUE(Add(zz, "a.rls").ok);
    // The rls seed has no .sdb, so one is made by hand to see that a copy takes along whatever
    // companions the source has, not just the seeded ones.
    WriteFileBytes(Path(zz, "a.rls.sdb"), "store of a");
    ASSERT_TRUE(library
                    ->Apply(zz, TemplateOperation::Copy, QStringLiteral("a.rls"), QStringLiteral("b.rls"),
                            QStringLiteral("B"), QStringLiteral("1"))
                    .ok);
    EXPECT_EQ(ReadFileBytes(Path(zz, "b.rls.sdb")), QByteArray("store of a"));
    // Changing the copy's store and then reading the source's shows that the two are separate
    // files, not two names for the same data.
    WriteFileBytes(Path(zz, "b.rls.sdb"), "store of b");
    EXPECT_EQ(ReadFileBytes(Path(zz, "a.rls.sdb")), QByteArray("store of a"));

    ASSERT_TRUE(library->Delete(zz, QStringLiteral("a.rls")).ok);
    for (const char* gone : {"a.rls", "a.rls.data", "a.rls.sdb"})
        EXPECT_FALSE(QFile::exists(Path(zz, gone))) << gone;
    // The delete must clear both sections. A key left in one of them would still describe a
    // template that is gone.
    EXPECT_EQ(Keys(zz, kAlias), QStringList{QStringLiteral("b.rls")});
    EXPECT_EQ(Keys(zz, kVersion), QStringList{QStringLiteral("b.rls")});

    const TemplateKind grid = TemplateKind::GridReport;
    ASSERT_TRUE(Add(grid, "g.grf").ok);
    // A GridReport template does not own an .sdb file, so deleting g.grf has to leave this one
    // alone even though its name matches.
    WriteFileBytes(Path(grid, "g.grf.sdb"), "not a companion");
    ASSERT_TRUE(library->Delete(grid, QStringLiteral("g.grf")).ok);
    EXPECT_FALSE(QFile::exists(Path(grid, "g.grf")));
    EXPECT_TRUE(QFile::exists(Path(grid, "g.grf.sdb")));
}

TEST_F(TemplateLibraryTest, FailedFileWorkIsReportedAndWritesNoEntries)
{
    const TemplateKind viza = TemplateKind::VizaDivive;
    // Without its seed an add cannot start. The message must name the missing file, and no alias
    // may be written for a template that was never created.
    QFile::remove(exeFolder + QStringLiteral("test.fr3"));
    const LibraryResult noSeed = Add(viza, "n.fr3");
    EXPECT_FALSE(noSeed.ok);
    EXPECT_TRUE(noSeed.message.contains(QStringLiteral("test.fr3")));
    EXPECT_EQ(Ini(viza, kAlias, "n.fr3"), QStringLiteral("<none>"));

    // A copy from a source that does not exist must fail without leaving a target file or an entry
    // behind.
    const LibraryResult noSource = library->Apply(viza, TemplateOperation::Copy, QStringLiteral("gone.fr3"),
                                                  QStringLiteral("c.fr3"), QStringLiteral("C"), QStringLiteral("1"));
    EXPECT_FALSE(noSource.ok);
    EXPECT_EQ(Ini(viza, kAlias, "c.fr3"), QStringLiteral("<none>"));
    EXPECT_FALSE(QFile::exists(Path(viza, "c.fr3")));

    // A companion that cannot be moved (its target is a folder) undoes the
    // move of the template itself.
    ASSERT_TRUE(QDir().mkpath(Path(viza, "")));
    // The template, its store and its entry are made by hand, because the seed test.fr3 was
    // removed above and Add would fail.
    WriteFileBytes(Path(viza, "m.fr3"), "m");
    WriteFileBytes(Path(viza, "m.fr3.sdb"), "store");
    write_ini_string(library->ReportIni(viza), kAlias, QStringLiteral("m.fr3"), QStringLiteral("M"));
    // The folder has a subfolder in it, so it cannot be removed as an empty folder to make way for
    // the moved companion. The move from m.fr3.sdb to r.fr3.sdb is bound to fail.
    ASSERT_TRUE(QDir().mkpath(Path(viza, "r.fr3.sdb/inside")));
    const LibraryResult blocked = library->Apply(viza, TemplateOperation::Modify, QStringLiteral("m.fr3"),
                                                 QStringLiteral("r.fr3"), QStringLiteral("R"), QStringLiteral("1"));
    EXPECT_FALSE(blocked.ok);
    EXPECT_TRUE(QFile::exists(Path(viza, "m.fr3")));
    EXPECT_FALSE(QFile::exists(Path(viza, "r.fr3")));
    EXPECT_EQ(Ini(viza, kAlias, "m.fr3"), QStringLiteral("M"));
    EXPECT_EQ(Ini(viza, kAlias, "r.fr3"), QStringLiteral("<none>"));

    // A copy whose companion is a FIFO said so at once instead of waiting
    // in open() for a writer that never comes, and took back the template
    // already copied.
    WriteFileBytes(Path(viza, "p.fr3"), "p");
    write_ini_string(library->ReportIni(viza), kAlias, QStringLiteral("p.fr3"), QStringLiteral("P"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(viza, "p.fr3.sdb")).constData(), 0600), 0);
    const LibraryResult fifo = library->Apply(viza, TemplateOperation::Copy, QStringLiteral("p.fr3"),
                                              QStringLiteral("q.fr3"), QStringLiteral("Q"), QStringLiteral("1"));
    EXPECT_FALSE(fifo.ok);
    EXPECT_TRUE(fifo.message.contains(QStringLiteral("命名管道"))) << fifo.message.toStdString();
    EXPECT_TRUE(fifo.message.contains(Path(viza, "p.fr3.sdb"))) << fifo.message.toStdString();
    EXPECT_FALSE(QFile::exists(Path(viza, "q.fr3")));
    EXPECT_EQ(Ini(viza, kAlias, "q.fr3"), QStringLiteral("<none>"));
}

// The files of a folder, hidden ones included.
QStringList FilesIn(const QString& folder)
{
    // Hidden files are included so that a file set aside under a dot name and forgotten would show
    // up. Sorting by name makes two listings comparable as plain lists.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(TemplateLibraryTest, ADeleteThatCannotRemoveEveryFileChangesNothing)
{
    const TemplateKind viza = TemplateKind::VizaDivive;
    ASSERT_TRUE(Add(viza, "a.fr3", "A", "1").ok);
    WriteFileBytes(Path(viza, "a.fr3.data"), "old text");
    const QStringList before = FilesIn(library->Folder(viza));
    ASSERT_EQ(before,
              (QStringList{QStringLiteral("a.fr3"), QStringLiteral("a.fr3.data"), QStringLiteral("a.fr3.sdb"),
                           QStringLiteral("report.ini")}));
    {
        // As root, just the .sdb is locked, so the template and its .data could be removed before
        // the failure and would have to come back. For other users the whole folder is read-only
        // and none of the three can go.
        testsupport::Unchangeable stuck(Path(viza, "a.fr3.sdb"));
        if (!stuck.Ok())
            GTEST_SKIP() << "the file system cannot make a file unchangeable";
        const LibraryResult r = library->Delete(viza, QStringLiteral("a.fr3"));
        stuck.Release();
        EXPECT_FALSE(r.ok);
        // The template's path is also the beginning of its companions' paths, so this holds
        // whichever of the three files the message names.
        EXPECT_TRUE(r.message.contains(Path(viza, "a.fr3"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("未做任何更改。"))) << r.message.toStdString();
    }
    EXPECT_EQ(FilesIn(library->Folder(viza)), before);
    EXPECT_EQ(ReadFileBytes(Path(viza, "a.fr3")), QByteArray("seed test.fr3"));
    EXPECT_EQ(ReadFileBytes(Path(viza, "a.fr3.data")), QByteArray("old text"));
    EXPECT_EQ(ReadFileBytes(Path(viza, "a.fr3.sdb")), QByteArray("seed test.fr3.sdb"));
    EXPECT_EQ(Ini(viza, kAlias, "a.fr3"), QStringLiteral("A"));
    EXPECT_EQ(Ini(viza, kVersion, "a.fr3"), QStringLiteral("1"));

    // Once the file can go, everything goes, and nothing waits aside.
    ASSERT_TRUE(library->Delete(viza, QStringLiteral("a.fr3")).ok);
    // report.ini stays when its last template goes; just the entries are taken out of it.
    EXPECT_EQ(FilesIn(library->Folder(viza)), QStringList{QStringLiteral("report.ini")});
    EXPECT_EQ(Ini(viza, kAlias, "a.fr3"), QStringLiteral("<none>"));
}

TEST_F(TemplateLibraryTest, AnOperationWhoseEntriesCannotBeWrittenUndoesItsFiles)
{
    const TemplateKind zz = TemplateKind::ZivuroZuzidev;
    ASSERT_TRUE(Add(zz, "b.rls", "B", "1").ok);
    const QStringList before = FilesIn(library->Folder(zz));
    const QByteArray iniBytes = ReadFileBytes(library->ReportIni(zz));
    // What fails depends on the user. Root locks report.ini alone, so the template files can be
    // changed and must be put back once the entries fail. For others the folder is read-only, and
    // the file work cannot be done either.
    testsupport::Unchangeable stuck(library->ReportIni(zz));
    if (!stuck.Ok())
        GTEST_SKIP() << "the file system cannot make a file unchangeable";
    // Both forms of Modify are needed: to "c.rls" it has files to move back, while to "b.rls" the
    // name stays the same and just the entries would change.
    const struct {
        TemplateOperation operation;
        const char* name;
    } cases[] = {
        {TemplateOperation::Add, "c.rls"},
        {TemplateOperation::Copy, "c.rls"},
        {TemplateOperation::Modify, "c.rls"},
        {TemplateOperation::Modify, "b.rls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operation));
        const LibraryResult r = library->Apply(zz, c.operation, QStringLiteral("b.rls"), QLatin1String(c.name),
                                               QStringLiteral("C"), QStringLiteral("2"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("未做任何更改。"))) << r.message.toStdString();
        // Run inside the loop, so each case also proves that the one before it left no c.rls or
        // temporary file to disturb it.
        EXPECT_EQ(FilesIn(library->Folder(zz)), before);
        EXPECT_EQ(ReadFileBytes(library->ReportIni(zz)), iniBytes);
    }
    stuck.Release();
    EXPECT_EQ(ReadFileBytes(Path(zz, "b.rls.data")), QByteArray("seed test.rls.data"));
    // The same add works once the lock is gone, so the lock caused the failures above and no
    // leftover c.rls blocks the name.
    EXPECT_TRUE(library
                    ->Apply(zz, TemplateOperation::Add, QString(), QStringLiteral("c.rls"), QStringLiteral("C"),
                            QStringLiteral("2"))
                    .ok);
}

// Collects the texts in order instead of showing them, so the test needs no user to close a
// message box.
class RecordingPrompts : public ShellPrompts {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

TEST_F(TemplateLibraryTest, DialogConfirmsThroughTheLibraryAndStaysOpenOnAMessage)
{
    RecordingPrompts prompts;
    // The refresh callback holds a reference to this counter, so it is declared before the dialog
    // and outlives it.
    int refreshed = 0;
    Tfrm_reportinfo dialog(*library, texts, prompts, [&](const QString&) { ++refreshed; });
    // Alias and version are passed empty. The dialog fills them in with the file name and "1", as
    // the checks after the first click show.
    dialog.Prepare(TemplateKind::VizaDivive, TemplateOperation::Add, QStringLiteral("t.txt"), QString(), QString(),
                   QStringLiteral("新增 VizaDivive"));
    EXPECT_EQ(dialog.Mode(), 21);
    // click() runs the connected code before it returns, so the results can be checked on the next
    // line without an event loop or a visible window.
    dialog.btn_ok->click();
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("文件名后缀必须为 .fr3 ,当前为 .txt")});
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(dialog.edt_CnName->text(), QStringLiteral("t.txt"));
    EXPECT_EQ(dialog.edt_version->text(), QStringLiteral("1"));

    // The dialog is used again after the refusal without a new Prepare, so the kind and operation
    // must have survived the failed attempt. The cleared alias falls back to the file name, as in
    // a direct add.
    dialog.edt_EnName->setText(QStringLiteral("t.fr3"));
    dialog.edt_CnName->clear();
    dialog.btn_ok->click();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Ini(TemplateKind::VizaDivive, kAlias, "t.fr3"), QStringLiteral("t.fr3"));

    // The tens digit is the kind and the units digit the operation, both counted from 1:
    // VizaDivive is 2 and Copy is 3, which gives 23.
    const int modes[3][3] = {{11, 12, 13}, {21, 22, 23}, {31, 32, 33}};
    const TemplateKind kinds[3] = {TemplateKind::GridReport, TemplateKind::VizaDivive, TemplateKind::ZivuroZuzidev};
    const TemplateOperation ops[3] = {TemplateOperation::Add, TemplateOperation::Modify, TemplateOperation::Copy};
    for (int k = 0; k < 3; ++k)
        for (int o = 0; o < 3; ++o)
            EXPECT_EQ(ModeNumber(kinds[k], ops[o]), modes[k][o]);
}

} // namespace
