/*
 * Checks the ini file classes as scripts see them, both the in-memory one and the one that works
 * on disk. The table cases use an in-memory file and compare the text left in r for PascalScript
 * and JScript. The last test writes a real file in the fixture's temporary folder and reads it
 * back from C++ to see what reached the disk. Relative names in scripts resolve to that same
 * folder, which is what lets both sides meet on one file.
 */
#include "module_script.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/ini_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

class IniModule : public ModuleScriptTest {
protected:
    void SetUp() override { Enrol<TfsClassesModule, TfsIniModule>(); }

    // Reads a file from the folder where scripts put their relative names. A file that cannot be
    // opened gives "(none)", which differs from an empty file, and line ends are reduced to \n so
    // that expectations hold on every platform.
    std::string FileText(const char* name) const
    {
        QFile file(folder.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::ReadOnly))
            return "(none)";
        return QString::fromUtf8(file.readAll()).replace(QLatin1String("\r\n"), QLatin1String("\n")).toStdString();
    }
};

struct IniCase {
    const char* name;
    const char* pascal;
    const char* jscript;
    const char* result;
};

// In the first case the list is stored as Items0, Items1 and Count; passing True removes the key
// Old, and reading with False appends to the x already in m, giving "x,a,b ab2none". BoolToStr
// gives -1 for true and 0 for false, so "-1 -10" is a true value, an existing section and a
// missing key. The stream case reads 3 bytes, "hi!", which the file keeps as the hex digits 68 69
// 21. No script here saves m.ini, so the second language starts without the entries of the first.
const IniCase kCases[] = {
    {"WriteTStrings then ReadTStrings appending",
     "var r: String; i: TMemIniFile; l, m: TStringList;\nbegin\n  i := TMemIniFile.Create('m.ini');\n  l := "
     "TStringList.Create;\n"
     "  l.Add('a'); l.Add('b');\n  i.WriteString('S', 'Old', 'gone');\n  i.WriteTStrings('S', l, True);\n  m := "
     "TStringList.Create;\n  m.Add('x');\n"
     "  i.ReadTStrings('S', m, False);\n  r := m.CommaText + ' ' + i.ReadString('S', 'Items0', '') + i.ReadString('S', "
     "'Items1', '') +"
     " IntToStr(i.ReadInteger('S', 'Count', -1)) + i.ReadString('S', 'Old', 'none');\nend.",
     "var i = new TMemIniFile(\"m.ini\");\nvar l = new TStringList();\nl.Add(\"a\"); "
     "l.Add(\"b\");\ni.WriteString(\"S\", \"Old\", \"gone\");\n"
     "i.WriteTStrings(\"S\", l, true);\nvar m = new TStringList();\nm.Add(\"x\");\ni.ReadTStrings(\"S\", m, false);\n"
     "r = m.CommaText + \" \" + i.ReadString(\"S\", \"Items0\", \"\") + i.ReadString(\"S\", \"Items1\", \"\") + "
     "IntToStr(i.ReadInteger(\"S\", \"Count\", -1)) + i.ReadString(\"S\", \"Old\", \"none\");",
     "x,a,b ab2none"},
    {"ReadTStrings without Count clears and reads nothing",
     "var r: String; i: TMemIniFile; m: TStringList;\nbegin\n  i := TMemIniFile.Create('m.ini');\n  m := "
     "TStringList.Create;\n"
     "  m.Add('x');\n  r := i.ReadTStrings('None', m, True);\n  r := IntToStr(m.Count) + '|' + r;\nend.",
     "var i = new TMemIniFile(\"m.ini\");\nvar m = new TStringList();\nm.Add(\"x\");\nvar t = i.ReadTStrings(\"None\", "
     "m, "
     "true);\nr = IntToStr(m.Count) + \"|\" + IntToStr(t);",
     "0|0"},
    {"ReadSectionValuesEx gives the values only",
     "var r: String; i: TMemIniFile; m: TStringList;\nbegin\n  i := TMemIniFile.Create('m.ini');\n  i.WriteString('C', "
     "'red', 'alpha');\n"
     "  i.WriteString('C', 'blue', 'beta');\n  m := TStringList.Create;\n  m.Add('old');\n  i.ReadSectionValuesEx('C', "
     "m);\n  r := m.CommaText;\n"
     "  i.ReadSectionValues('C', m);\n  r := r + ' ' + m.CommaText;\nend.",
     "var i = new TMemIniFile(\"m.ini\");\ni.WriteString(\"C\", \"red\", \"alpha\");\ni.WriteString(\"C\", \"blue\", "
     "\"beta\");\n"
     "var m = new TStringList();\nm.Add(\"old\");\ni.ReadSectionValuesEx(\"C\", m);\nr = "
     "m.CommaText;\ni.ReadSectionValues(\"C\", m);\nr = r + \" \" + m.CommaText;",
     "alpha,beta red=alpha,blue=beta"},
    {"typed values keep their defaults when absent",
     "var r: String; i: TMemIniFile;\nbegin\n  i := TMemIniFile.Create('m.ini');\n  i.WriteFloat('N', 'f', 2.5);\n  "
     "i.WriteBool('N', 'b', True);\n"
     "  r := FloatToStr(i.ReadFloat('N', 'f', 0)) + ' ' + FloatToStr(i.ReadFloat('N', 'g', 1.5)) + ' ' + "
     "BoolToStr(i.ReadBool('N', 'b', False))"
     " + ' ' + BoolToStr(i.SectionExists('N')) + BoolToStr(i.ValueExists('N', 'z'));\nend.",
     "var i = new TMemIniFile(\"m.ini\");\ni.WriteFloat(\"N\", \"f\", 2.5);\ni.WriteBool(\"N\", \"b\", true);\n"
     "r = FloatToStr(i.ReadFloat(\"N\", \"f\", 0)) + \" \" + FloatToStr(i.ReadFloat(\"N\", \"g\", 1.5)) + \" \" + "
     "BoolToStr(i.ReadBool(\"N\", \"b\", false))"
     " + \" \" + BoolToStr(i.SectionExists(\"N\")) + BoolToStr(i.ValueExists(\"N\", \"z\"));",
     "2.5 1.5 -1 -10"},
    {"binary values go through streams",
     "var r, b: String; i: TMemIniFile; a, c: TMemoryStream;\nbegin\n  i := TMemIniFile.Create('m.ini');\n  a := "
     "TMemoryStream.Create;\n"
     "  a.Write('hi!', 3);\n  i.WriteBinaryStream('B', 'v', a);\n  c := TMemoryStream.Create;\n  r := "
     "IntToStr(i.ReadBinaryStream('B', 'v', c));\n"
     "  c.Position := 0;\n  c.Read(b, 10);\n  r := r + b + i.ReadString('B', 'v', '');\nend.",
     "var i = new TMemIniFile(\"m.ini\");\nvar a = new TMemoryStream();\na.Write(\"hi!\", "
     "3);\ni.WriteBinaryStream(\"B\", \"v\", a);\n"
     "var c = new TMemoryStream();\nr = IntToStr(i.ReadBinaryStream(\"B\", \"v\", c));\nc.Position = 0;\nvar b = "
     "\"\";\nc.Read(b, 10);\n"
     "r = r + b + i.ReadString(\"B\", \"v\", \"\");",
     "3hi!686921"},
};

class IniScripts : public IniModule, public ::testing::WithParamInterface<IniCase> {};

TEST_P(IniScripts, PascalScriptAndJScriptAgree)
{
    const IniCase& c = GetParam();
    // Both languages run in the one script object of the fixture, and the language is added to a
    // failure so that it is clear which of the two differs.
    for (const auto& [language, source] : {std::pair{"PascalScript", c.pascal}, std::pair{"JScript", c.jscript}})
        EXPECT_EQ(Run(language, source), c.result) << language;
}

INSTANTIATE_TEST_SUITE_P(Members, IniScripts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IniCase>& info) {
                             // "typed values keep their defaults when absent" becomes the same
                             // words joined by underscores, since a test name may not contain
                             // spaces.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// A file on disk is written at once, and a stream's lines replace it whole;
// an in-memory file leaves the disk alone.
TEST_F(IniModule, FilesOnDiskFollowTheScript)
{
    // The first value, v, is read by a second object that opens the file while the first is still
    // alive, so the write must already be on disk. FileName gives the full path although the
    // script passed "d.ini". The stream has to go back to position 0 before loading, as saving the
    // list leaves it at the end. Reading x from the new section then adds the final " 1".
    EXPECT_EQ(
        Run("PascalScript",
            "var r: String; i: TIniFile; m: TMemIniFile; s: TMemoryStream; l: TStringList;\nbegin\n"
            "  i := TIniFile.Create('d.ini');\n  i.WriteString('A', 'k', 'v');\n"
            "  m := TMemIniFile.Create('d.ini');\n  r := m.ReadString('A', 'k', '?') + i.FileName;\n"
            "  m.WriteString('A', 'k', 'memory only');\n  s := TMemoryStream.Create;\n  l := TStringList.Create;\n"
            "  l.Add('[New]'); l.Add('x=1');\n  l.SaveToStream(s);\n  s.Position := 0;\n  i.LoadIniFileFromStream(s);\n"
            "  r := r + ' ' + i.ReadString('New', 'x', '?');\nend."),
        "v" + folder.filePath(QStringLiteral("d.ini")).toStdString() + " 1");
    // Section A is gone because loading replaced the contents, and "memory only" is absent because
    // it was written to the in-memory object. An empty line follows the section.
    EXPECT_EQ(FileText("d.ini"), "[New]\nx=1\n\n");
}

} // namespace
