/*
 * Checks what scripts can do with string lists, lists, streams, components and XML items, and how
 * the binding modules are enrolled. Table cases run one Pascal and one JScript source on a fixture
 * that enrols the classes module, and compare the text Run returns. Separate tests use the
 * fixture's script object and temporary folder to cover file names, host objects and host
 * subclasses. The last test needs no fixture: it edits the registered module list, calls the
 * enrolment twice, builds modules from the list by position, and puts the list back.
 */
#include "module_script.h"
#include "platform/runtime/components.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/object_lists.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "vizadivive/script/binding_modules.h"
#include "vizadivive/script/chart_module.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/dialogs_module.h"
#include "vizadivive/script/forms_module.h"
#include "vizadivive/script/graphics_module.h"
#include "vizadivive/script/ini_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_classes.h"
#include "vizadivive/script/script_languages.h"
#include "vizadivive/script/system_functions.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

using namespace vizadivive;

namespace {

class ClassesModule : public ModuleScriptTest {
protected:
    void SetUp() override { Enrol<TfsClassesModule>(); }
};

// One behaviour written in both languages. A null source skips that language, and a result that
// begins with "error: " is compared as a prefix, so a row may give just the start of a message.
struct ModuleCase {
    const char* name;
    const char* pascal;
    const char* jscript;
    const char* result;
};

// Results are pieces joined without separators, so read them with the source. In the stream row, 4
// bytes are written although 10 were asked for, 3 are read from position 1, then come "bcé" in
// UTF-8 and the size 4. That literal is split after \xA9 because a following 4 would be read as
// part of the hex escape. "3b1a=1..." is the count 3, Names[1], the index 1 and the whole text
// with CRLF line ends. 3000000005 does not fit in 32 bits, so the row fails if Position is
// narrowed on the way.
const ModuleCase kCases[] = {
    {"first line is 0 and reads through the default property",
     "var r: String; l: TStringList; i: Integer;\nbegin\n  l := TStringList.Create;\n  i := l.Add('a');\n"
     "  r := IntToStr(i) + l[0];\n  l.Free;\nend.",
     "var l = new TStringList();\nvar i = l.Add(\"a\");\nr = IntToStr(i) + l[0];\nl.Free();", "0a"},
    {"Values under a new name adds a line",
     "var r: String; l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Add('x=1');\n"
     "  l.Values['k'] := 'v';\n  r := l.Values['k'] + IntToStr(l.Count) + l[1];\nend.",
     "var l = new TStringList();\nl.Add(\"x=1\");\nl.Values[\"k\"] = \"v\";\nr = l.Values[\"k\"] + IntToStr(l.Count) + "
     "l[1];",
     "v2k=v"},
    {"Find sets its var parameter",
     "var r: String; l: TStringList; i: Integer;\nbegin\n  l := TStringList.Create;\n  l.Sorted := True;\n"
     "  l.Add('c'); l.Add('a'); l.Add('b');\n  i := -1;\n  if l.Find('c', i) then r := IntToStr(i) else r := "
     "'no';\nend.",
     "var l = new TStringList();\nl.Sorted = true;\nl.Add(\"c\"); l.Add(\"a\"); l.Add(\"b\");\nvar i = -1;\n"
     "if (l.Find(\"c\", i)) r = IntToStr(i); else r = \"no\";",
     "2"},
    {"Count is served under TStrings, Names and CommaText too",
     "var r: String; l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.CommaText := 'a=1,b=2,c';\n"
     "  r := IntToStr(l.Count) + l.Names[1] + IntToStr(l.IndexOfName('b')) + l.Text;\nend.",
     "var l = new TStringList();\nl.CommaText = \"a=1,b=2,c\";\n"
     "r = IntToStr(l.Count) + l.Names[1] + IntToStr(l.IndexOfName(\"b\")) + l.Text;",
     "3b1a=1\r\nb=2\r\nc\r\n"},
    {"Duplicates reads its ordinal and dupError rejects a repeat",
     "var r: String; l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Sorted := True;\n  l.Duplicates := "
     "dupError;\n"
     "  r := IntToStr(l.Duplicates);\n  l.Add('a');\n  l.Add('a');\nend.",
     "var l = new TStringList();\nl.Sorted = true;\nl.Duplicates = dupError;\nr = IntToStr(l.Duplicates);\n"
     "l.Add(\"a\");\nl.Add(\"a\");",
     "error: String list does not allow duplicates"},
    {"TList keeps object references as integers",
     "var r: String; a: TList; s: TStringList;\nbegin\n  a := TList.Create;\n  s := TStringList.Create;\n  "
     "s.Add('in');\n"
     "  a.Add(nil);\n  a[0] := s;\n  r := IntToStr(a.Count) + TStringList(a[0])[0] + IntToStr(a.IndexOf(s));\nend.",
     "var a = new TList();\nvar s = new TStringList();\ns.Add(\"in\");\na.Add(nil);\na[0] = s;\n"
     "r = IntToStr(a.Count) + TStringList(a[0])[0] + IntToStr(a.IndexOf(s));",
     "1in0"},
    {"a forged number is no object", "var r: String;\nbegin\n  TStringList(12345).Add('x');\nend.",
     "TStringList(12345).Add(\"x\");", "error: Invalid object reference: 12345 is not a live object"},
    {"a freed list is no object",
     "var r: String; l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Free;\n  l.Add('x');\nend.",
     "var l = new TStringList();\nl.Free();\nl.Add(\"x\");", "error: Invalid object reference"},
    {"an object of another class is not misread",
     "var r: String; m: TMemoryStream;\nbegin\n  m := TMemoryStream.Create;\n  TStringList(m).Add('x');\nend.",
     "var m = new TMemoryStream();\nTStringList(m).Add(\"x\");",
     "error: ADD is not served for an object of class TMemoryStream"},
    {"stream Write and Read count bytes",
     "var r, b: String; m: TMemoryStream; n: Integer;\nbegin\n  m := TMemoryStream.Create;\n"
     "  n := m.Write('abc' + Chr(233), 10);\n  m.Position := 1;\n  r := IntToStr(n) + IntToStr(m.Read(b, 10)) + b + "
     "IntToStr(m.Size);\nend.",
     "var m = new TMemoryStream();\nvar b = \"\";\nvar n = m.Write(\"abc\" + Chr(233), 10);\nm.Position = 1;\n"
     "r = IntToStr(n) + IntToStr(m.Read(b, 10)) + b + IntToStr(m.Size);",
     "43bc\xC3\xA9"
     "4"},
    {"Write raises for a character above 255",
     "var r: String; m: TMemoryStream;\nbegin\n  m := TMemoryStream.Create;\n  m.Write('a' + Chr(256), 2);\nend.",
     "var m = new TMemoryStream();\nm.Write(\"a\" + Chr(256), 2);",
     "error: Character 256 at position 2 does not fit in a byte"},
    {"Position after a seek past 2 GB is exact",
     "var r: String; m: TMemoryStream;\nbegin\n  m := TMemoryStream.Create;\n  m.Seek(3000000000, soFromBeginning);\n"
     "  m.Seek(5, soFromCurrent);\n  r := IntToStr(m.Position);\nend.",
     "var m = new TMemoryStream();\nm.Seek(3000000000, soFromBeginning);\nm.Seek(5, soFromCurrent);\nr = "
     "IntToStr(m.Position);",
     "3000000005"},
    {"CopyFrom and string lists through streams",
     "var r: String; a, b: TMemoryStream; l: TStringList;\nbegin\n  a := TMemoryStream.Create;\n  b := "
     "TMemoryStream.Create;\n"
     "  l := TStringList.Create;\n  l.Text := 'one' + #13#10 + 'two';\n  l.SaveToStream(a);\n  a.Position := 0;\n"
     "  b.CopyFrom(a, a.Size);\n  b.Position := 0;\n  l.Clear;\n  l.LoadFromStream(b);\n  r := l[1] + "
     "IntToStr(l.Count);\nend.",
     "var a = new TMemoryStream(), b = new TMemoryStream(), l = new TStringList();\nl.Text = \"one\\r\\ntwo\";\n"
     "l.SaveToStream(a);\na.Position = 0;\nb.CopyFrom(a, a.Size);\nb.Position = 0;\nl.Clear();\nl.LoadFromStream(b);\n"
     "r = l[1] + IntToStr(l.Count);",
     "two2"},
    {"a component without owner, then one with",
     "var r: String; o, c: TComponent;\nbegin\n  o := TComponent.Create(nil);\n  c := TComponent.Create(o);\n"
     "  if o.Owner = nil then r := 'none' else r := 'some';\n  r := r + ' ' + c.Owner.ClassName;\n  o.Free;\nend.",
     "var o = new TComponent(nil);\nvar c = new TComponent(o);\nif (o.Owner == nil) r = \"none\"; else r = \"some\";\n"
     "r = r + \" \" + c.Owner.ClassName;\no.Free();",
     "none TComponent"},
    {"XML items and documents",
     "var r: String; d: TfsXMLDocument; i: TfsXMLItem;\nbegin\n  d := TfsXMLDocument.Create;\n  d.Root.Name := 'top';\n"
     "  i := d.Root.Add;\n  i.Name := 'kid';\n  i.Prop['a'] := 'x<y';\n  r := d.Root.Items[0].Prop['a'] + "
     "IntToStr(d.Root.Find('kid'))"
     " + i.Root.Name + i.Parent.Name;\nend.",
     "var d = new TfsXMLDocument();\nd.Root.Name = \"top\";\nvar i = d.Root.Add();\ni.Name = \"kid\";\ni.Prop[\"a\"] = "
     "\"x<y\";\n"
     "r = d.Root.Items[0].Prop[\"a\"] + IntToStr(d.Root.Find(\"kid\")) + i.Root.Name + i.Parent.Name;",
     "x<y0toptop"},
};

class ClassesModuleScripts : public ClassesModule, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ClassesModuleScripts, PascalScriptAndJScriptAgree)
{
    const ModuleCase& c = GetParam();
    const std::string expected = c.result;
    const bool prefix = expected.rfind("error: ", 0) == 0;
    for (const auto& [language, source] : {std::pair{"PascalScript", c.pascal}, std::pair{"JScript", c.jscript}}) {
        if (!source)
            continue;
        const std::string got = Run(language, source);
        // For a freed list the message may go on with the reference's number, as it does for 12345
        // in the table. That number can differ between runs, so just the expected start is
        // compared.
        if (prefix)
            EXPECT_EQ(got.substr(0, expected.size()), expected) << language;
        else
            EXPECT_EQ(got, expected) << language;
    }
}

INSTANTIATE_TEST_SUITE_P(Members, ClassesModuleScripts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) {
                             // Parameter names may hold letters, digits and underscores, so "Find
                             // sets its var parameter" becomes "Find_sets_its_var_parameter". The
                             // cast to unsigned char is needed because isalnum is undefined for
                             // negative char values.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// File names of scripts resolve against the template's folder, whichever
// separator they use, and never against the current folder.
TEST_F(ClassesModule, RelativeFileNamesResolveAgainstTheTemplateFolder)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sub")));
    // The list is saved with a backslash and read with a slash, so both spellings must lead to the
    // same file. The size 7 is the five letters of "saved" plus the CR and LF that end the line.
    EXPECT_EQ(Run("PascalScript",
                  "var r: String; l: TStringList; f: TFileStream;\nbegin\n  l := TStringList.Create;\n"
                  "  l.Add('saved');\n  l.SaveToFile('sub\\list.txt');\n  f := TFileStream.Create('sub/list.txt', "
                  "fmOpenRead);\n"
                  "  r := IntToStr(f.Size);\n  f.Free;\n  l.Clear;\n  l.LoadFromFile('sub/list.txt');\n  r := r + "
                  "l[0];\nend."),
              "7saved");
    // Looks on disk through Qt, since a script that wrote and read in the wrong folder would still
    // give "7saved".
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("sub/list.txt"))));

    script.SetTemplateFolder(QString());
    EXPECT_EQ(Run("JScript", "var l = new TStringList();\nl.LoadFromFile(\"list.txt\");"),
              "error: 无法打开文件“list.txt”：相对路径须有模板所在的文件夹");
}

// Objects a script did not make and no owner holds stay the host's.
TEST_F(ClassesModule, FreeLeavesTheHostsObjectsAlone)
{
    // The list lives on the stack, so a Free that really destroyed it would delete memory that was
    // never allocated with new.
    platform::TStringList hostList;
    script.SetAddedBy(TfsModuleMarker);
    script.AddObject(QStringLiteral("HostList"), &hostList);
    script.SetAddedBy(TfsNoOwner);
    EXPECT_EQ(Run("PascalScript", "var r: String;\nbegin\n  HostList.Free;\nend."),
              "error: Cannot free TStringList: the script does not own it");
    EXPECT_EQ(hostList.Count(), 0);
}

// A host's own subclass, which no module registers.
class THostList : public platform::TStringList {
public:
    KELVORA_CLASS(THostList)
};

const platform::TClassInfo& THostList::StaticClassInfo()
{
    // Names TStringList as the parent, which is the link that lets a lookup climb from THostList
    // to a class the script knows. The function-local static is built once, on first use, so the
    // returned reference stays valid after the call.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("THostList"), platform::TStringList::StaticClassInfo(), {});
    return info;
}

// An untyped value reaches the members of the nearest class the script knows.
TEST_F(ClassesModule, UntypedObjectsOfUnknownSubclassesUseTheirKnownAncestor)
{
    THostList hostList;
    hostList.Add(QStringLiteral("first"));
    script.SetAddedBy(TfsModuleMarker);
    // The variable is a Variant, so the script has no declared class to go by and must find Add,
    // Count and Host[1] from the object itself. "first" is already in the list, so adding "second"
    // makes the count 2 and puts it at index 1.
    script.AddVariable(QStringLiteral("Host"), QStringLiteral("Variant"), fsObjectValue(&hostList));
    script.SetAddedBy(TfsNoOwner);
    EXPECT_EQ(Run("JScript", "Host.Add(\"second\");\nr = IntToStr(Host.Count) + Host[1];"), "2second");
}

// Start-up enrols the modules right after the system library, in order, once,
// also ahead of an object family's module enrolled before them. The other
// tests of this program build scripts from the bare list, so the test puts
// the list back as it was; enrolment stays done for the process, so a second
// run of the test in it finds that no call enrols again.
TEST(BindingModules, EnrolAfterTheSystemLibraryOnce)
{
    static bool enrolledBefore = false;
    fsInitializeScriptLanguages();
    std::vector<TfsRTTIModuleClass>* modules = fsRegisteredRTTIModules();
    ASSERT_NE(modules, nullptr);
    // A copy, taken before anything is added. It is declared before the guard, so it is still
    // alive when the guard writes it back on any way out, the early return and a failed ASSERT
    // included.
    const std::vector<TfsRTTIModuleClass> saved = *modules;
    const auto restore = qScopeGuard([&] { *modules = saved; });
    struct TFamilyProbe : TfsRTTIModule {
        using TfsRTTIModule::TfsRTTIModule;
    };
    // Stands for an object family that enrolled too early. On a first run it sits at index 1,
    // right after the system library, and enrolment must move in ahead of it.
    modules->push_back([](TfsScript* s) { return std::make_unique<TFamilyProbe>(s); });
    fsInitializeBindingModules();
    fsInitializeBindingModules();
    // exchange sets the flag and returns its old value. On a later run the modules were enrolled
    // already and the list was put back, so it holds the saved entries and the probe.
    if (std::exchange(enrolledBefore, true)) {
        EXPECT_EQ(modules->size(), saved.size() + 1);
        return;
    }
    ASSERT_EQ(saved.size(), 1u) << "the system library alone";
    // One system library, seven binding modules and the probe make 9, so the binding modules take
    // indices 1 to 7 and the probe ends at 8.
    ASSERT_EQ(modules->size(), 1 + 7 + 1);
    TfsScript probe;
    // Builds a fresh module from the factory at that index. The result is a temporary, so a
    // pointer taken from it with get() is valid until the end of the same full expression.
    const auto made = [&](size_t at) { return (*modules)[at](&probe); };
    EXPECT_NE(dynamic_cast<TfsSysFunctions*>(modules->front()(&probe).get()), nullptr);
    EXPECT_NE(dynamic_cast<TfsClassesModule*>(made(saved.size()).get()), nullptr);
    EXPECT_NE(dynamic_cast<TfsGraphicsModule*>(made(saved.size() + 1).get()), nullptr);
    EXPECT_NE(dynamic_cast<TfsFormsModule*>(made(saved.size() + 2).get()), nullptr);
    // The report model's place: empty until the model hands its module over.
    struct TReportModelProbe : TfsRTTIModule {
        using TfsRTTIModule::TfsRTTIModule;
    };
    // Index 4 must give a module even before the report model has one, so the place is kept and
    // the later modules do not shift.
    const std::unique_ptr<TfsRTTIModule> empty = made(saved.size() + 3);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dynamic_cast<TReportModelProbe*>(empty.get()), nullptr);
    // The same index must give the report model's module once it has been handed over, without
    // another enrolment.
    fsSetReportModelModule([](TfsScript* s) { return std::make_unique<TReportModelProbe>(s); });
    EXPECT_NE(dynamic_cast<TReportModelProbe*>(made(saved.size() + 3).get()), nullptr);
    // The guard restores the list alone, so the test withdraws the report model's module itself.
    fsSetReportModelModule(nullptr);
    EXPECT_NE(dynamic_cast<TfsDialogsModule*>(made(saved.size() + 4).get()), nullptr);
    EXPECT_NE(dynamic_cast<TfsIniModule*>(made(saved.size() + 5).get()), nullptr);
    EXPECT_NE(dynamic_cast<TfsChartModule*>(made(saved.size() + 6).get()), nullptr);
    // The probe was pushed second but must now come last, which shows that the modules were
    // inserted in front of it and not appended.
    EXPECT_NE(dynamic_cast<TFamilyProbe*>(made(saved.size() + 7).get()), nullptr);
    EXPECT_NE(platform::GetClass(QStringLiteral("TfsClassesRTTI")), nullptr);
    EXPECT_NE(platform::GetClass(QStringLiteral("TfsGraphicsRTTI")), nullptr);
    EXPECT_NE(platform::GetClass(QStringLiteral("TfsDialogsRTTI")), nullptr);
    EXPECT_NE(platform::GetClass(QStringLiteral("TfsFormsRTTI")), nullptr);
    EXPECT_NE(platform::GetClass(QStringLiteral("TfsIniRTTI")), nullptr);
    EXPECT_NE(platform::GetClass(QStringLiteral("TfsChartRTTI")), nullptr);
}

} // namespace
