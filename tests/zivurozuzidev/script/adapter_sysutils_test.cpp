/*
 * Runs small Pascal programs through the script host and compares the value they leave in R, or
 * the error they stop with, to fixed expectations for the SysUtils routines. The base fixture
 * installs a resource string lookup; the derived one adds a temporary folder against which
 * relative file names in a script are resolved. Both settings live outside the fixtures, so
 * teardown takes them back. Tables of cases go through RunTable, while a test that carries a value
 * from one program into the next calls RunProgram itself.
 */
#include "script_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zivurozuzidev;
using zztest::Case;
using zztest::Main;
using zztest::Outcome;
using zztest::RunProgram;
using zztest::RunTable;
using zztest::ScriptLibrary;

namespace {

// Ties the resource string lookup to the life of one test. The library is a member, so it exists
// before SetUp and until after TearDown. A derived fixture that overrides these steps has to call
// them.
class SysUtilsUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text is built from the id, so a case shows which id arrived: in '5资源79' the 5 and
        // the 9 are help contexts and 资源7 comes from CreateRes(7).
        ZsSetResourceStringLookup([](int id) { return QStringLiteral("资源%1").arg(id); });
    }
    void TearDown() override { ZsSetResourceStringLookup({}); }

    ScriptLibrary library;
};

TEST_F(SysUtilsUnit, RunsTheTextDateAndExceptionRoutines)
{
    // Some expected values need counting. ExceptionErrorMessage with room for 5 and
    // StrBufSize('abc') both give 4, as the closing null takes one place. FormatBuf uses 3
    // characters of '%d!!!', so 12345 becomes '12345!', of which a buffer of 4 keeps '1234'.
    // AdjustLineBreaks turns the lone LF and the lone CR into two characters each, so 3 letters
    // and 4 break characters make 7. In 'a😀b' the emoji fills units 2 and 3: 4 units are 3
    // characters, and character 3 starts at unit 4.
    RunTable({
        // Exceptions.
        {"Create gives an object whose members change in place",
         Main("var e: Exception; s: string;\n",
              "  e := Exception.Create('x');\n  s := e.Message;\n  e.Message := 'y';\n  e.HelpContext := 7;\n"
              "  R := s + e.Message + IntToStr(e.HelpContext);"),
         "xy7"},
        {"CreateHelp and CreateRes",
         Main("",
              "  R := IntToStr(Exception.CreateHelp('m', 5).HelpContext) + Exception.CreateRes(7).Message"
              " + IntToStr(Exception.CreateResHelp(8, 9).HelpContext);"),
         "5资源79"},
        {"a created exception raises with its class and message",
         Main("",
              "  try\n    raise Exception.Create('boom');\n  except\n    on E: Exception do R := E.Message;\n"
              "  end;"),
         "boom"},
        {"a raised exception object goes with its raise",
         Main("var e: Exception; s: string;\n",
              "  e := Exception.Create('boom');\n  try\n    raise e;\n  except\n    on X: Exception do s := X.Message;\n"
              "  end;\n  try\n    s := s + e.Message;\n  except\n    s := s + ' gone';\n  end;\n  R := s;"),
         "boom gone"},
        {"StrToInt raises EConvertError, caught by class",
         Main("",
              "  try\n    StrToInt('a');\n  except\n    on E: EMathError do R := 'math';\n"
              "    on E: EConvertError do R := E.Message;\n  end;"),
         "'a' is not a valid integer value"},
        {"Create on EConvertError is not found", Main("", "  R := EConvertError.Create('a');"), 104,
         "Error in unit 'P' on line 3 : Undeclared Identifier 'Create'", 3},
        {"ExceptObject is the handled exception",
         Main("",
              "  try\n    Abort;\n  except\n    R := ExceptObject.ClassName + ' ' + ExceptObject.Message;\n"
              "  end;"),
         "EAbort Operation aborted"},
        {"ExceptObject outside a handler is nil", Main("", "  R := ExceptObject = nil;"), "True"},
        {"ExceptionErrorMessage counts what fits",
         Main("var n: Integer;\n",
              "  try\n    Abort;\n  except\n    n := ExceptionErrorMessage(ExceptObject, ExceptAddr, '', 5);\n"
              "  end;\n  R := n;"),
         "4"},
        {"Win32Check passes true and raises EOSError for false",
         Main("var s: string;\n",
              "  s := VarToStr(Win32Check(True));\n  try\n    Win32Check(False);\n  except\n"
              "    on E: EOSError do R := s + ' EOSError';\n  end;"),
         "True EOSError"},

        // Text-pointer routines work on private copies.
        {"scans and ends",
         Main("",
              "  R := StrScan('a.b.c', '.') + '|' + StrRScan('a.b.c', '.') + '|' + StrScan('abc', 'x') + '|'"
              " + StrEnd('abc') + '|' + StrECopy('a', 'b') + '|' + StrPos('abcabc', 'ca');"),
         ".b.c|.c||||cabc"},
        {"StrUpper leaves its variable",
         Main("var s, t: string;\n", "  s := 'abc';\n  t := StrUpper(s);\n  R := s + t;"), "abcABC"},
        {"copies grow as the result needs",
         Main("",
              "  R := StrCat('ab', 'cde') + '|' + StrLCat('ab', 'cde', 4) + '|' + StrMove('ab', 'wxyz', 3) + '|'"
              " + StrCopy('', 'long text') + '|' + StrLCopy('x', 'abcdef', 3) + '|' + IntToStr(StrBufSize('abc'));"),
         "abcde|abcd|wxy|long text|abc|4"},
        {"comparisons",
         Main("",
              "  R := IntToStr(AnsiStrComp('a', 'b')) + IntToStr(AnsiStrIComp('A', 'a'))"
              " + IntToStr(CompareText('abc', 'ABC')) + VarToStr(CompareStr('a', 'b') < 0)"
              " + IntToStr(StrLComp('abcx', 'abcy', 3));"),
         "-100True0"},
        {"quoted texts",
         Main("var s, t: string;\n",
              "  s := '\"ab\"\"c\"rest';\n  t := AnsiExtractQuotedStr(s, '\"');\n"
              "  R := t + '|' + s + '|' + ExtractQuotedString('''x''y', '''') + '|' + QuotedStr('it''s');"),
         "ab\"c|rest|x|'it''s'"},
        {"trims, line breaks, identifiers and delimiters",
         Main("",
              "  R := '[' + Trim('  a b  ') + '][' + TrimLeft(' a ') + '][' + TrimRight(' a ') + ']'"
              " + IntToStr(Length(AdjustLineBreaks('a' + Chr(10) + 'b' + Chr(13) + 'c'))) + "
              "VarToStr(IsValidIdent('a.b'))"
              " + IntToStr(LastDelimiter('/\\', 'a/b\\c')) + ExtractFileDrive('c:\\x') + UpperCase('äb');"),
         "[a b][a ][ a]7False4c:äB"},
        {"surrogate pairs count as one character",
         Main("",
              "  R := IntToStr(ByteToCharLen('a😀b', 4)) + IntToStr(ByteType('a😀', 3))"
              " + IntToStr(CharToByteIndex('a😀b', 3));"),
         "324"},

        // Numbers and formats.
        {"Format with an array", Main("", "  R := Format('%d-%s', [1, 'x']);"), "1-x"},
        {"FmtStr and FormatBuf write their first argument",
         Main("var s, b: string; n: Integer;\n",
              "  FmtStr(s, '%s=%d', ['n', 42]);\n  n := FormatBuf(b, 4, '%d!!!', 3, [12345]);\n"
              "  R := s + ' ' + b + ' ' + IntToStr(n);"),
         "n=42 1234 4"},
        {"numbers",
         Main("",
              "  R := IntToHex(255, 4) + ' ' + FloatToStr(1.5) + ' ' + FormatFloat('0.00', 3.14159) + ' '"
              " + CurrToStr(StrToCurr('2.5')) + ' ' + IntToStr(StrToIntDef('x', -1)) + ' '"
              " + FloatToStrF(1234.5, 3, 15, 1);"),
         "00FF 1.5 3.14 2.5 -1 1,234.5"},

        // Dates.
        {"DecodeDate into three variables",
         Main("var y, m, d: Word;\n",
              "  DecodeDate(EncodeDate(2024, 2, 29), y, m, d);\n"
              "  R := IntToStr(y) + '-' + IntToStr(m) + '-' + IntToStr(d);"),
         "2024-2-29"},
        {"DecodeTime",
         Main("var h, m, s, ms: Word;\n",
              "  DecodeTime(EncodeTime(13, 45, 30, 250), h, m, s, ms);\n"
              "  R := IntToStr(h) + ':' + IntToStr(m) + ':' + IntToStr(s) + '.' + IntToStr(ms);"),
         "13:45:30.250"},
        {"DayOfWeek of a Sunday", Main("", "  R := DayOfWeek(EncodeDate(2024, 3, 3));"), "1"},
        {"dates as text",
         Main("var s: string;\n",
              "  DateTimeToString(s, 'yyyy-mm-dd', EncodeDate(2023, 12, 31));\n"
              "  R := s + ' ' + DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1)) + ' ' + VarToStr(IsLeapYear(1900))"
              " + ' ' + FormatDateTime('hh:nn', StrToTime('7:05:00'));"),
         "2023-12-31 2024/2/29 False 07:05"},
        {"packed file dates round-trip",
         Main("",
              "  R := FormatDateTime('yyyy-mm-dd hh:nn:ss',"
              " FileDateToDateTime(DateTimeToFileDate(EncodeDate(2020, 5, 17) + EncodeTime(8, 30, 14, 0))));"),
         "2020-05-17 08:30:14"},

        // Locale and constants.
        {"locale texts from the fixed profile",
         Main("",
              "  GetFormatSettings;\n  R := GetLocaleStr(0, $0E, '?') + GetLocaleChar(0, $1D, '?')"
              " + GetLocaleStr(0, $FFFF, 'none');"),
         "./none"},
        {"constants",
         Main("", "  R := IntToStr(faAnyFile) + ' ' + IntToStr(fmShareDenyNone) + ' ' + IntToStr(faDirectory);"),
         "511 64 16"},

        // Errors.
        {"CreateFmt is refused", Main("", "  Exception.CreateFmt('x', [1]);"), 2,
         "Error in unit 'P' on line 3 : Internal interpreter error: Exception.CreateFmtnot implemented", 3},
        {"a count above 8 is out of range", Main("var i: Integer;\n", "  FileRead(1, i, 9);"), 6,
         "External error in unit 'P' on line 4 : Range check error", 4},
        {"too many arguments", Main("", "  UpperCase('a', 'b');"), 181,
         "Error in unit 'P' on line 3 : Too many actual parameters", 3},
        {"a search record must be a record", Main("var i: Integer;\n", "  FindNext(i);"), 109,
         "Error in unit 'P' on line 4 : Record, object or class type required", 4},
        {"StrToFloat passes its error on", Main("", "  StrToFloat('x');"), 6,
         "External error in unit 'P' on line 3 : 'x' is not a valid floating point value", 3},
    });
}

// Members that would hand out raw memory, native code or handles.
TEST_F(SysUtilsUnit, RefusesWhatNeedsRawMemoryOrNativeCode)
{
    // A row pairs a call with the name of the refused member. Members of Exception carry the class
    // name in front, plain routines stand alone.
    const char* const refused[][2] = {
        {"AllocMem(10)", "AllocMem"},
        {"CompareMem(nil, nil, 1)", "CompareMem"},
        {"LoadPackage('x.bpl')", "LoadPackage"},
        {"UnloadPackage(1)", "UnloadPackage"},
        {"Exception.CreateResFmt(1, [1])", "Exception.CreateResFmt"},
        {"Exception.CreateFmtHelp('x', [1], 2)", "Exception.CreateFmtHelp"},
        {"Exception.CreateResFmtHelp(1, [1], 2)", "Exception.CreateResFmtHelp"},
    };
    zztest::ExpectRefused("", refused);
}

// Files in a folder of their own, which stands for the template's folder.
class SysUtilsFiles : public SysUtilsUnit {
protected:
    // Lays out what the tests count on: a.txt with 3 bytes, b.txt empty, c.dat outside the '*.txt'
    // pattern and the folder sub. A failed assertion here, or inside Write, makes GoogleTest skip
    // the test body, but TearDown still runs.
    void SetUp() override
    {
        SysUtilsUnit::SetUp();
        ASSERT_TRUE(dir.isValid());
        ZsSetTemplateFolder(dir.path());
        Write("a.txt", "abc");
        Write("b.txt", "");
        Write("c.dat", "x");
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
    }
    // Script files are closed while their folder still exists, since dir is removed when the
    // fixture is destroyed, after this method. The folder setting is cleared too, or it would go
    // on naming a removed path.
    void TearDown() override
    {
        ZsCloseScriptFiles();
        ZsSetTemplateFolder({});
        SysUtilsUnit::TearDown();
    }
    // Returns void because ASSERT_TRUE leaves with a plain return. That ends Write but not its
    // caller, so SetUp goes on with its next step. The QFile closes on leaving, which puts the
    // bytes on disk before a script looks.
    void Write(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives 'missing', so it is not mistaken for an empty one.
    QByteArray Read(const char* name)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }

    QTemporaryDir dir;
};

// The rows share one folder, so a row can see what another has left: c.dat is renamed to d.dat and
// deleted, and n.bin stays for the check after the table.
TEST_F(SysUtilsFiles, WorkInTheTemplatesFolder)
{
    // A failed FileOpen gives 4294967295, which is -1 as an unsigned 32-bit number, while
    // FileRead, FileWrite and FileSeek give -1 itself. The seek to 5000000000 lies above 2^32, so
    // an offset cut to 32 bits would come back as 705032704; the one byte written there puts the
    // end at 5000000001. FindFirst returns 2 when nothing matches and 0 for a hit.
    RunTable({
        {"a FindFirst and FindNext loop",
         Main("var F: TSearchRec; n: Integer; s: string;\n",
              "  n := FindFirst('*.txt', faAnyFile, F);\n  while n = 0 do\n  begin\n"
              "    s := s + F.Name + ':' + IntToStr(F.Size) + ':' + IntToStr(F.Attr and faDirectory) + ':'"
              " + VarToStr(F.Time > 0) + ';';\n    n := FindNext(F);\n  end;\n  FindClose(F);\n  R := s;"),
         "a.txt:3:0:True;b.txt:0:0:True;"},
        {"folders only when asked for",
         Main("var F: TSearchRec;\n",
              "  R := IntToStr(FindFirst('su*', 0, F)) + ' ' + IntToStr(FindFirst('su*', faDirectory, F)) + ' '"
              " + F.Name + ' ' + IntToStr(F.Attr and faDirectory);\n  FindClose(F);"),
         "2 0 sub 16"},
        {"an integer written and read back with count 4",
         Main("var h, i, j, n: Integer;\n",
              "  h := FileCreate('n.bin');\n  i := 305419896;\n  FileWrite(h, i, 4);\n  FileClose(h);\n"
              "  h := FileOpen('n.bin', fmOpenRead);\n  n := FileRead(h, j, 4);\n  FileClose(h);\n"
              "  R := IntToStr(n) + ' ' + IntToStr(j);"),
         "4 305419896"},
        {"a missing file", Main("", "  R := FileOpen('missing.bin', fmOpenRead);"), "4294967295"},
        {"forged handles are bad handles",
         Main("var j: Integer;\n",
              "  FileClose(0);\n  R := IntToStr(FileRead(0, j, 4)) + ' ' + IntToStr(FileWrite(1, j, 4)) + ' '"
              " + IntToStr(FileSeek(2, 0, 0)) + ' ' + IntToStr(FileRead(4294967295, j, 4));"),
         "-1 -1 -1 -1"},
        {"FileSeek beyond 4 GiB",
         Main("var h: Integer; b: Byte; s: string;\n",
              "  h := FileCreate('big.bin');\n  s := IntToStr(FileSeek(h, 5000000000, 0));\n"
              "  FileWrite(h, b, 1);\n  R := s + ' ' + IntToStr(FileSeek(h, 0, 2));\n  FileClose(h);"),
         "5000000000 5000000001"},
        {"names, attributes, renames and folders",
         Main("",
              "  R := VarToStr(FileExists('a.txt')) + VarToStr(FileExists('sub')) + ' '"
              " + IntToStr(FileGetAttr('sub') and faDirectory) + ' ' + VarToStr(RenameFile('c.dat', 'd.dat'))"
              " + VarToStr(FileExists('d.dat')) + VarToStr(DeleteFile('d.dat')) + VarToStr(FileExists('d.dat'))"
              " + ' ' + VarToStr(CreateDir('new')) + VarToStr(RemoveDir('new')) + ' '"
              " + ExtractFileName(FileSearch('a.txt', 'x;y')) + ' ' + VarToStr(FileAge('a.txt') > 0);"),
         "TrueFalse 16 TrueTrueTrueFalse TrueTrue a.txt True"},
        {"the current file system only", Main("", "  R := IntToStr(DiskSize(3)) + ' ' + VarToStr(DiskSize(0) > 0);"),
         "-1 True"},
    });
    // 305419896 is hexadecimal 12345678, stored low byte first. Reading it back in the script
    // would succeed with another byte order too, so the file itself is compared.
    EXPECT_EQ(Read("n.bin"), QByteArray("\x78\x56\x34\x12", 4));
    // The script gave a relative name, so nothing may appear in the working directory of the test
    // process.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("n.bin"))));
}

// The first program leaves a file open and returns its number in R. That number becomes part of
// the second program's source, which is why the first outcome is asserted before it is used.
TEST_F(SysUtilsFiles, CloseWhatIsLeftOpenAndNeedAFolderForRelativeNames)
{
    const Outcome open = RunProgram(Main("", "  R := FileCreate('left.bin');"));
    ASSERT_EQ(open.code, 0) << open.message;
    // The program that opened it is gone: its number is a bad handle now.
    EXPECT_EQ(RunProgram(Main("var j: Integer;\n", "  R := FileRead(" + open.result + ", j, 1);")).result, "-1");

    // The files stay in place and just the setting goes, so the error below comes from the missing
    // base folder and not from a missing a.txt.
    ZsSetTemplateFolder({});
    const Outcome out = RunProgram(Main("", "  R := FileExists('a.txt');"));
    // FileExists raises here instead of answering False. Code 6 is also what the first table
    // expects when a routine passes its own error on, as StrToFloat('x') does.
    EXPECT_EQ(out.code, 6);
    EXPECT_NE(out.message.find("相对路径须有模板所在的文件夹"), std::string::npos) << out.message;
}

} // namespace
