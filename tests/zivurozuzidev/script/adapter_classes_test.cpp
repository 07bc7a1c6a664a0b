/*
 * Runs small scripts through the interpreter and checks what they leave in R, or the error code
 * and message they end with. A table supplies the bodies for string lists, streams, pointer lists,
 * collections and components, and one test wraps each body in the same program frame. The fixture
 * registers the adapter and sets the template folder before a script runs, because both are global
 * state the scripts depend on. Two further tests cover the limit on unreleased objects and script
 * procedures called as native event handlers.
 */
#include "script_host.h"
#include "platform/runtime/limits.h"

#include "zivurozuzidev/script/adapter_classes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zivurozuzidev;
using platform::Variant;
using zztest::Host;
using zztest::ScriptLibrary;

namespace {

// One program of the table: what it assigns to R, or the error it raises
// (code and message).
struct ListCase {
    // For a program that should finish: code keeps its 0, and the text is what R must hold.
    ListCase(std::string name, std::string body, std::string result)
        : name(std::move(name))
        , body(std::move(body))
        , result(std::move(result))
    {
    }
    // For a program that should fail. The integer in third place selects this overload, and result
    // stays empty because it is not compared.
    ListCase(std::string name, std::string body, int code, std::string message)
        : name(std::move(name))
        , body(std::move(body))
        , code(code)
        , message(std::move(message))
    {
    }

    // Put into the trace, so a failure names its row of the table.
    std::string name;
    // Statements run with L and M, two fresh string lists, S, a fresh memory
    // stream, i and x, two integers, and t and q, two texts.
    std::string body;
    // Compared with R after VarToStr, so a count of 3 is written as "3" and a Boolean as "True" or
    // "False".
    std::string result;
    // 0 means the program ends without an error. In the table, 2 goes with the interpreter's own
    // "not implemented" errors and 6 with exceptions raised while a call is carried out, such as a
    // bad index or a failed read.
    int code = 0;
    // Must match in full, including the missing space before "not implemented".
    std::string message;
};

// Rows are independent, since each gets a program of its own, so they can be added or reordered
// freely. Several bodies free L, M or S and put an object of another class in the variable, which
// works although the declared type differs. When a component in M is owned by L, the body ends by
// giving M a fresh list: the closing L.Free already destroys the owned component, and M.Free would
// otherwise free it a second time.
const std::vector<ListCase>& Cases()
{
    // Some results need working out. Doubling one line reaches 4194304 after 22 passes, and the
    // next pass is refused with the count unchanged. In the integer row the stream holds 01 02 03
    // 04; reading two bytes from position 1 replaces the low bytes of $7F000000, giving $7F000302
    // or 2130707202, and one byte is left for the last read. "102" is a count of 1 followed by the
    // constants 0 and 2. In the descendant row the first form omits Tag because both are 5, so 9
    // survives; the second carries 5.
    static const std::vector<ListCase> cases = {
        {"a list doubled without end stops at the list limit",
         "L.Add('x');\ntry\n  while True do L.AddStrings(L);\nexcept\n  on E: EOutOfMemory do R := E.Message + ' ' + "
         "VarToStr(L.Count);\nend;",
         "脚本的列表有 4194304 项，不能超过 4194304 项 4194304"},
        {"text set as three lines counts three", "L.Text := 'a' + #10 + 'b' + Chr(13) + Chr(10) + 'c';\nR := L.Count;", "3"},
        {"find in a sorted list gives the insertion point",
         "L.Sorted := True;\nL.Add('b');\nL.Add('d');\ni := -1;\n"
         "R := VarToStr(L.Find('c', i)) + ' ' + VarToStr(i) + ' ' + VarToStr(L.Find('d', i)) + ' ' + VarToStr(i);",
         "False 1 True 1"},
        {"values: a missing name reads empty, writing adds the line",
         "L.Add('a=1');\nq := '[' + L.Values['b'] + ']';\nL.Values['b'] := '2';\nL.Values['a'] := '3';\n"
         "R := q + L.CommaText + ' ' + L.Names[1] + ' ' + VarToStr(L.IndexOfName('b'));",
         "[]a=3,b=2 b 1"},
        {"setting Sorted sorts the lines there are", "L.CommaText := 'c,a,b';\nL.Sorted := True;\nR := L.CommaText;",
         "a,b,c"},
        {"duplicates ignored in a sorted list",
         "L.Sorted := True;\nL.Duplicates := dupIgnore;\nL.Add('a');\nL.Add('a');\n"
         "R := VarToStr(L.Count) + VarToStr(L.Duplicates) + VarToStr(dupError);",
         "102"},
        {"default index reads and writes lines", "L.CommaText := 'a,b';\nL[1] := 'B';\nR := L[0] + L.Strings[1];",
         "aB"},
        {"edits in place",
         "L.CommaText := 'a,b,c,d';\nL.Exchange(0, 3);\nL.Move(0, 1);\nL.Insert(0, 'x');\nL.Delete(4);\n"
         "L.Append('y');\nR := L.CommaText + ' ' + VarToStr(L.IndexOf('b')) + ' ' + VarToStr(L.IndexOf('q'));",
         "x,b,d,c,y 1 -1"},
        {"objects with lines",
         "L.AddObject('m', M);\nL.InsertObject(0, 'n', nil);\nL.Objects[0] := L;\n"
         "R := VarToStr(L.IndexOfObject(M)) + ' ' + VarToStr(L.Objects[1] = M) + ' ' + VarToStr(L.Objects[0] = L);",
         "1 True True"},
        {"assign, add strings and equals",
         "L.CommaText := 'a,b';\nM.Assign(L);\nq := VarToStr(M.Equals(L));\nM.AddStrings(L);\n"
         "R := q + ' ' + VarToStr(M.Equals(L)) + ' ' + M.CommaText;",
         "True False a,b,a,b"},
        {"clear and capacity", "L.CommaText := 'a,b';\nL.Clear;\nL.Capacity := 10;\nR := VarToStr(L.Count) + ' ' + VarToStr(L.Capacity);",
         "0 10"},
        {"update brackets nest", "L.BeginUpdate;\nL.BeginUpdate;\nL.Add('a');\nL.EndUpdate;\nL.EndUpdate;\nR := L.Text;",
         "a\r\n"},
        {"the report's name for the list", "M.Free;\nM := TRMUnicodeStringList.Create;\nM.Append('q');\nR := M.ClassName + M[0];",
         "TStringListq"},
        {"constants", "R := VarToStr(taCenter) + VarToStr(ssDouble) + VarToStr(csFixups) + VarToStr(csCheckPropAvail);",
         "2671"},
        {"an index out of range", "R := L[0];", 6, "List index out of bounds (0)"},
        {"a list argument that is none", "L.AddStrings(nil);", 6, "Invalid class typecast"},
        {"the adapter interface is refused", "R := L.StringsAdapter;", 2,
         "Internal interpreter error: TStrings.StringsAdapternot implemented"},

        // Streams: buffers are texts (a byte a character) or integers (up to 8 bytes).
        {"texts through a memory stream",
         "S.WriteBuffer('ABC', 2);\nS.Position := 0;\nt := 'xyz';\nS.ReadBuffer(t, 2);\nR := t + ' ' + VarToStr(S.Size);",
         "AB 2"},
        {"integers by their bytes, little end first",
         "x := $04030201;\nS.Write(x, 4);\nS.Position := 1;\nx := $7F000000;\ni := S.Read(x, 2);\n"
         "R := VarToStr(i) + ' ' + VarToStr(x) + ' ' + VarToStr(S.Read(x, 8));",
         "2 2130707202 1"},
        {"read into a text keeps its tail", "S.WriteBuffer('ab', 2);\nS.Position := 0;\nt := 'xyz';\nS.Read(t, 2);\nR := t;",
         "abz"},
        {"seek from the end with a text origin", "S.WriteBuffer('abc', 3);\nR := VarToStr(S.Seek(-1, '2'));", "2"},
        {"size cuts the stream", "S.WriteBuffer('abc', 3);\nS.Size := 1;\nR := VarToStr(S.Size) + ' ' + VarToStr(S.Position);",
         "1 1"},
        {"lists to streams and back",
         "L.CommaText := 'a,b';\nL.SaveToStream(S);\nS.Position := 0;\nM.LoadFromStream(S);\nR := M.CommaText;", "a,b"},
        {"string streams hold their text",
         "S.Free;\nS := TStringStream.Create('hello');\nq := S.ReadString(2);\nS.WriteString('!');\nR := q + S.DataString;",
         "hehe!lo"},
        {"copy between streams",
         "S.WriteBuffer('abcd', 4);\nS.Position := 1;\nL.Free;\nL := TMemoryStream.Create;\n"
         "R := VarToStr(L.CopyFrom(S, 2)) + VarToStr(L.Size);",
         "22"},
        {"a short read fails", "S.ReadBuffer(t, 1);", 6, "数据流读取错误"},
        {"more bytes than the text holds", "S.Write('ab', 3);", 2,
         "Internal interpreter error: TStream.Writenot implemented"},
        {"more bytes than an integer holds", "x := 1;\nS.Read(x, 9);", 2,
         "Internal interpreter error: TStream.Readnot implemented"},
        {"a character above one byte", "S.WriteBuffer('中', 1);", 6, "Character 20013 at position 1 does not fit in a byte"},
        {"a seek origin that is none", "R := S.Seek(0, 3);", 6, "Invalid seek origin 3"},
        {"a read buffer far beyond the stream", "S.ReadBuffer(t, 1099511627776);", 6, "数据流读取错误"},
        {"relative file names are the template folder's",
         "L.CommaText := 'a,b';\nL.SaveToFile('lines.txt');\nM.LoadFromFile('lines.txt');\nS.Free;\n"
         "S := TFileStream.Create('lines.txt', 0);\nR := M.CommaText + ' ' + VarToStr(S.Size > 2);",
         "a,b True"},
        {"a stream argument that is none", "M.LoadFromStream(L);", 6, "Invalid class typecast"},

        // Pointer lists, collections and components.
        {"pointer lists hold references",
         "L.Free;\nL := TList.Create;\nL.Add(M);\nL.Add(nil);\nL.Count := 4;\n"
         "q := VarToStr(L.Count) + ' ' + VarToStr(L.IndexOf(M)) + ' ' + VarToStr(L[0] = M) + ' '"
         " + VarToStr(L.Items[3] = nil);\nL.Pack;\nR := q + ' ' + VarToStr(L.Count);",
         "4 0 True True 1"},
        {"pointer lists reorder",
         "L.Free;\nL := TList.Create;\nL.Add(M);\nL.Add(S);\nL.Insert(0, nil);\nL.Exchange(0, 2);\nL.Move(0, 2);\n"
         "R := VarToStr(L.Remove(S)) + ' ' + VarToStr(L.Count) + ' ' + VarToStr(L.IndexOf(M)) + ' '"
         " + VarToStr(L.Remove(S));",
         "2 2 0 -1"},
        {"pointer lists are not sorted", "L.Free;\nL := TList.Create;\nL.Sort(nil);", 2,
         "Internal interpreter error: TList.Sortnot implemented"},
        {"a pointer list's count below zero", "L.Free;\nL := TList.Create;\nL.Count := -1;", 6,
         "List count out of bounds (-1)"},
        {"collections make and find their items",
         "L.Free;\nL := TCollection.Create(TCollectionItem);\nL.Add;\nTCollectionItem.Create(L);\nL.Items[1].Index := 0;\n"
         "R := VarToStr(L.Count) + ' ' + VarToStr(L.FindItemID(L[0].ID) = L[0]) + ' ' + L[0].DisplayName"
         " + ' ' + VarToStr(L[0].Collection = L);",
         "2 True TCollectionItem True"},
        {"components own components",
         "L.Free;\nL := TComponent.Create(nil);\nM.Free;\nM := TComponent.Create(L);\nM.Name := 'Inner';\nM.Tag := 7;\n"
         "q := VarToStr(L.ComponentCount) + ' ' + VarToStr(L.FindComponent('inner').Tag) + ' ' + VarToStr(M.Owner = L)"
         " + ' ' + L.Components[0].Name + ' ' + VarToStr(M.HasParent);\nM.Free;\nM := TStringList.Create;"
         "\nR := q + ' ' + VarToStr(L.ComponentCount);",
         "1 7 True Inner False 0"},
        {"a component through a stream and back",
         "L.Free;\nL := TComponent.Create(nil);\nL.Name := 'Box';\nL.Tag := 5;\nS.WriteComponent(L);\nS.Position := 0;\n"
         "M.Free;\nM := TComponent.Create(nil);\nS.ReadComponent(M);\n"
         "R := M.Name + ' ' + VarToStr(M.Tag) + ' ' + VarToStr(S.Position = S.Size);",
         "Box 5 True"},
        {"a resource header goes before the form and is skipped",
         "L.Free;\nL := TComponent.Create(nil);\nL.Tag := 5;\nS.WriteComponentRes('box', L);\nS.Position := 0;\n"
         "M.Free;\nM := TComponent.Create(nil);\nS.ReadComponentRes(M);\nq := VarToStr(M.Tag);\nS.Position := 0;\n"
         "S.ReadResHeader;\nM.Tag := 0;\nS.ReadComponent(M);\nR := q + VarToStr(M.Tag);",
         "55"},
        {"a descendant's form holds what differs from its ancestor",
         "L.Free;\nL := TComponent.Create(nil);\nL.Tag := 5;\nM.Free;\nM := TComponent.Create(nil);\n"
         "M.Tag := 5;\nS.WriteDescendent(L, M);\nM.Tag := 7;\nS.WriteDescendentRes('d', L, M);\nS.Position := 0;\n"
         "M.Tag := 9;\nS.ReadComponent(M);\nq := VarToStr(M.Tag);\nM.Tag := 9;\nS.ReadComponentRes(M);\n"
         "R := q + ' ' + VarToStr(M.Tag);",
         "9 5"},
        {"a damaged resource header", "S.WriteBuffer('xy', 2);\nS.Position := 0;\nS.ReadResHeader;", 6,
         "Invalid stream format"},
        {"a component form read into a list", "L.Free;\nL := TComponent.Create(nil);\nS.WriteComponent(L);\n"
         "S.Position := 0;\nS.ReadComponent(M);", 6, "Invalid class typecast"},
        {"components reorder and keep their design information",
         "L.Free;\nL := TComponent.Create(nil);\nM.Free;\nM := TComponent.Create(L);\nM.Name := 'A';\n"
         "TComponent.Create(L).Name := 'B';\nM.ComponentIndex := 5;\nM.DesignInfo := 65537;\n"
         "R := L.Components[0].Name + ' ' + VarToStr(M.ComponentIndex) + ' ' + VarToStr(M.DesignInfo);\n"
         "M := TStringList.Create;",
         "B 1 65537"},
        {"a component being destroyed finds none of its own",
         "L.Free;\nL := TComponent.Create(nil);\nM.Free;\nM := TComponent.Create(L);\nM.Name := 'A';\n"
         "q := VarToStr(L.FindComponent('A') = M);\nL.Destroying;\nR := q + ' ' + VarToStr(L.FindComponent('A') = nil);\n"
         "M := TStringList.Create;",
         "True True"},
        {"an item moves to another collection",
         "L.Free;\nL := TCollection.Create(TCollectionItem);\nM.Free;\nM := TCollection.Create(TCollectionItem);\n"
         "L.Add;\nL.Add;\nL[0].Collection := M;\nL[0].Collection := L;\n"
         "R := VarToStr(L.Count) + ' ' + VarToStr(M.Count) + ' ' + VarToStr(M[0].Collection = M);",
         "1 1 True"},
        {"an item's collection must be one",
         "L.Free;\nL := TCollection.Create(TCollectionItem);\nL.Add;\nL[0].Collection := S;", 6,
         "Invalid class typecast"},
        {"component state is the platform's", "L.Free;\nL := TComponent.Create(nil);\nR := L.ComponentState;", 2,
         "Internal interpreter error: TComponent.ComponentStatenot implemented"},
    };
    // The table is built on the first call and lives until the program exits, so the reference
    // stays valid.
    return cases;
}

// Gives each test a registered adapter and an empty folder of its own for relative file names.
class ClassesUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs again before each test on the one global adapter, so registering has to be
        // repeatable.
        ZsRegisterRMStringListAdapter(ZsGlobalAdapter());
        ASSERT_TRUE(folder.isValid());
        // Checked for validity first, because an empty or unusable path would send the file rows
        // somewhere else.
        ZsSetTemplateFolder(folder.path());
    }
    // The setting is global and outlives the fixture. Clearing it here, before the folder member
    // is destroyed, keeps later tests from using a deleted directory.
    void TearDown() override { ZsSetTemplateFolder(QString()); }

    // Removed with its contents when the fixture is destroyed, so the files that scripts save need
    // no cleaning up.
    QTemporaryDir folder;

    // As a member it is built before SetUp and destroyed after TearDown, so it is there for the
    // whole test.
    ScriptLibrary library;
};

TEST_F(ClassesUnit, StringListsDoAsTheTableSays)
{
    for (const ListCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new program and host for each row keep variables, R and the last error from carrying
        // over.
        TZsInterpreterProgram program;
        Host host(program);
        // The body sits inside try and finally, so the three objects are freed even when it
        // raises. The error rows thereby also check that an exception passes through finally with
        // its code and message intact. The body is inserted as it stands, without a closing
        // semicolon, which the last statement before finally does not need.
        program.SetSource(QStringLiteral("program P;\nvar L, M: TStringList;\n  S: TStream;\n  i, x: Integer;\n  t, q: string;\n"
                                         "begin\n  L := TStringList.Create;\n  M := TStringList.Create;\n"
                                         "  S := TMemoryStream.Create;\n  try\n") +
                          QString::fromStdString(c.body) +
                          QStringLiteral("\n  finally\n    L.Free;\n    M.Free;\n    S.Free;\n  end;\nend."));
        // Stays 0 when Run returns normally, which is what a row with an expected result requires.
        int code = 0;
        QString message;
        try {
            program.Run();
        } catch (const platform::Exception&) {
            // Code and message come from the program's last error, not from the caught exception,
            // because that is where the interpreter's error code is kept.
            code = program.LastError().ErrCode();
            message = program.LastError().ErrMessage();
        }
        // The message is printed along with the codes, so an unexpected error shows its text. A
        // row that should fail but runs through is caught here, with 0 against its code.
        EXPECT_EQ(code, c.code) << message.toStdString();
        if (c.code != 0)
            EXPECT_EQ(message.toStdString(), c.message);
        else
            EXPECT_EQ(platform::VarToStr(host.r).toStdString(), c.result);
    }
}

// Objects a script makes and never frees stop at the limit with an error the
// script can catch; what it made is freed as a build frees it.
TEST_F(ClassesUnit, ObjectsMadeWithoutEndStopAtTheObjectLimit)
{
    // Has to be taken before the script runs, since the release below covers what was made after
    // this point.
    const quint64 mark = ZsScriptObjectsMark();
    TZsInterpreterProgram program;
    Host host(program);
    program.SetSource(QStringLiteral("program P;\nbegin\n  try\n    while True do TList.Create;\n  except\n"
                                     "    on E: EOutOfMemory do R := E.Message;\n  end;\nend."));
    // Not wrapped in a try: the script must catch the error itself, and one that escaped would
    // fail the test.
    program.Run();
    // R holds only the message text, so it can still be read after the objects are gone.
    ZsFreeScriptObjectsSince(mark);
    EXPECT_EQ(platform::VarToStr(host.r), QStringLiteral("脚本建立而未释放的对象已有 %1 个，不能再建立")
                                              .arg(platform::MaxScriptObjects));
}

// A THelpEvent handler gets command, data and flag; the flag comes back as
// the procedure left it and the result is the procedure's.
TEST_F(ClassesUnit, HelpEventsGiveTheFlagAndResultBack)
{
    TZsInterpreterProgram program;
    // Only the unit's text is set and nothing is run first: the handlers are found later by unit
    // and procedure name. Help depends on both of its inputs, the flag on Data and the result on
    // Command, so a swapped argument would show.
    program.Pas().SetText(QStringLiteral(
        "unit Report;\nfunction Help(Command: Integer; Data: Integer; var CallHelp: Boolean): Boolean;\n"
        "begin\n  CallHelp := Data > 0;\n  Result := Command = 5;\nend;\n"
        "procedure Click(Sender: TObject);\nbegin\n  TStringList(Sender).Add('clicked');\nend;\nend."));
    platform::TStringList sender;
    platform::TMethod help;
    // NewEvent fills in help and returns the object behind it. That object is kept in a local so
    // that it lives through both calls of the handler.
    auto helpEvent = ZsGlobalAdapter().NewEvent(QStringLiteral("Report"), QStringLiteral("Help"),
                                                QStringLiteral("THelpEvent"), &sender, &program,
                                                QStringLiteral("OnHelp"), help);
    // The event type name decides which class is made. A null result fails this check too.
    ASSERT_NE(dynamic_cast<TZsInterpreterClassesEvent*>(helpEvent.get()), nullptr);
    // Command 5 gives True and Data 1 sets the flag. The flag starts as False, so a value that was
    // not copied back would be noticed.
    std::vector<Variant> args = {Variant(5), Variant(1), Variant(false)};
    EXPECT_TRUE(help.Invoke(args) == Variant(true));
    EXPECT_TRUE(args[2] == Variant(true));
    // The reverse case: command 4 gives False, and data 0 clears a flag that starts as True.
    args = {Variant(4), Variant(0), Variant(true)};
    EXPECT_TRUE(help.Invoke(args) == Variant(false));
    EXPECT_TRUE(args[2] == Variant(false));

    platform::TMethod click;
    // The same call with another event type name; here it is enough that an event object comes
    // back.
    auto clickEvent = ZsGlobalAdapter().NewEvent(QStringLiteral("Report"), QStringLiteral("Click"),
                                                 QStringLiteral("TNotifyEvent"), &sender, &program,
                                                 QStringLiteral("OnClick"), click);
    ASSERT_NE(clickEvent, nullptr);
    // The list is handed over as the Sender argument, and the script casts it back to TStringList.
    // This replaces the three earlier arguments, as Click takes one.
    args = {ZsObjectToVariant(&sender)};
    click.Invoke(args);
    // Click returns nothing, so its effect is read from the native list: the added line, ended by
    // a carriage return and line feed. That also shows the script worked on this very object and
    // not on a copy.
    EXPECT_EQ(sender.Text().toStdString(), "clicked\r\n");
}

} // namespace
