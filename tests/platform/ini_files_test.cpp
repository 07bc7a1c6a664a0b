/*
 * Checks how settings files are parsed, when writes reach the disk and how registry paths map to
 * sections. The parsing test works on text in memory; the others write into temporary folders and
 * compare bytes or open the store again through a second object. A TMemIniFile holds its changes
 * until UpdateFile, so the order of edits, update and reading matters.
 */
#include "platform/runtime/ini_files.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(IniFiles, ReadingTheLinesOfAFile)
{
    TMemIniFile ini(QString{});
    // The text opens with a byte order mark and mixes both kinds of line end; neither may end up
    // in a name or value.
    ini.SetText(QString(QChar(0xFEFF))
                + QStringLiteral("stray=1\r\n; note\r\n[Main]\r\nName = a=b\r\nCount=$1F\r\n"
                                 "Flag=0\nbroken line\n[main]\nname=second\n[Other]\n"));
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {"Main", "Name", QStringLiteral("second")}, // sections and keys ignore case; the last wins
        {"MAIN", "count", QStringLiteral("$1F")},
        {"Main", "stray", QStringLiteral("none")}, // lines before the first section are dropped
        {"Main", "broken line", QStringLiteral("none")},
        {"Other", "x", QStringLiteral("none")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadString(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("none")), c.expected);
    }
    // The leading $ marks a hexadecimal number: $1F is 16 + 15 = 31. A text that is no number
    // gives the default instead, 7 in the next line.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Count"), 0), 31);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Name"), 7), 7);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Main"), QStringLiteral("Flag"), true));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Main"), QStringLiteral("Other")}));
    // The repeated section is merged into the first, and a repeated key keeps its first place and
    // spelling though its value is the later one.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("main")),
              (QStringList{QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("Flag")}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("other")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Other"), QStringLiteral("x")));
}

TEST(IniFiles, WritesStayOneLineAndReachTheFile)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so writing has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/s.ini"));
    {
        // The block ends the object's life before the file's bytes are read.
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Form"), QStringLiteral("Caption"), QStringLiteral("two\r\nlines"));
        ini.WriteBool(QStringLiteral("Form"), QStringLiteral("Visible"), true);
        ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), -5);
        ini.DeleteKey(QStringLiteral("Form"), QStringLiteral("visible"));
    }
    // The carriage return and the line feed each become a space, hence two between the words.
    // Visible is gone though it was deleted in another letter case.
    const QByteArray written("[Form]\r\nCaption=two  lines\r\nLeft=-5\r\n\r\n");
    EXPECT_EQ(testsupport::ReadFileBytes(path), written);
    TMemIniFile mem(path);
    mem.EraseSection(QStringLiteral("FORM"));
    EXPECT_EQ(testsupport::ReadFileBytes(path), written); // not written before UpdateFile
    mem.UpdateFile();
    // The file had only this section, so nothing is left in it.
    EXPECT_EQ(testsupport::ReadFileBytes(path), QByteArray());
}

TEST(IniFiles, RegistryKeysAreSectionsOfTheSettingsStore)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("registry.ini"));
    // The key's path, without its outer backslashes, is put before each section name, so two keys
    // can both have a section Designer in one store.
    TRegistryIniFile key(QStringLiteral("\\Software\\Dive Vovuvuz"), store);
    key.WriteString(QStringLiteral("Designer"), QStringLiteral("Width"), QStringLiteral("800"));
    TRegistryIniFile other(QStringLiteral("\\Software\\Else\\"), store);
    other.WriteString(QStringLiteral("Designer"), QStringLiteral("Width"), QStringLiteral("1"));
    // Read through a new object while the key still lives, so the write must already be in the
    // file.
    EXPECT_EQ(TMemIniFile(store).ReadString(QStringLiteral("Software\\Dive Vovuvuz\\Designer"), QStringLiteral("Width"),
                                            QString()),
              QStringLiteral("800"));
    // Only sections under the key are listed, with its path taken off.
    EXPECT_EQ(TRegistryIniFile(QStringLiteral("\\Software\\Dive Vovuvuz"), store).ReadSections(),
              QStringList{QStringLiteral("Designer")});
}
