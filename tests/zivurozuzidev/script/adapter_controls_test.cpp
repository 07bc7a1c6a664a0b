/*
 * Runs short scripts against live platform controls and checks what they return, or the code and
 * text of the error they raise. The fixture builds a form, one hook hands its controls to the
 * interpreter by name, and another collects whatever a script assigns to R. Table tests send rows
 * through RunRows and Run on one form, so a row sees what earlier rows did to the controls. Event
 * tests first run a script that binds procedures, then send Qt input and read the results the
 * procedures add. The last test needs no form and checks points and rectangles.
 */
#include "script_host.h"

#include "platform/graphics/bitmap.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/std_controls.h"
#include "zivurozuzidev/script/adapter_controls.h"

#include <QApplication>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zivurozuzidev;
using platform::Variant;
using zztest::ScriptLibrary;

namespace {

// What a script gave: what it assigned to R, or its error's code and text.
struct Outcome {
    // The last value given to R, as text. It stays empty when R was never assigned, which looks
    // the same as an assigned empty string.
    std::string result;
    // Zero means that no error was raised; RunRows uses this to decide which text to compare.
    int code = 0;
    std::string message;
};

// A row of a table: statements run in the procedure Main of unit U (their
// first line is line 4), and what they give.
struct Row {
    // Three arguments make a row that must succeed: code stays 0, so the result is what gets
    // compared.
    Row(std::string name, std::string body, std::string result)
        : name(std::move(name)), body(std::move(body)), result(std::move(result))
    {
    }
    // Four arguments make a row that must fail with this code and exactly this text, unit and line
    // included; result stays empty and is not looked at.
    Row(std::string name, std::string body, int code, std::string message)
        : name(std::move(name)), body(std::move(body)), code(code), message(std::move(message))
    {
    }
    // Goes into the test trace, so that a failure inside a long table tells which row it came
    // from.
    std::string name;
    std::string body;
    std::string result;
    int code = 0;
    std::string message;
};

// An offscreen form the scripts reach by name, with the controls the
// tables use: Edit1, Label1, Panel1 holding Edit2 and Label2, an empty
// Panel3, ListBox1 with three items, ComboBox1, Memo1, ScrollBar1 and
// Button1. Scripts call the host's R to give a result.
class ControlScripts : public ::testing::Test {
protected:
    ControlScripts()
    {
        // Runs before any script, since scripts name the control classes. It is called again for
        // every fixture, which must not enter a class twice; the start-up test below checks that.
        zsControlAdaptersStartup();
        // The form has no owner, so the unique_ptr is what deletes it. The controls get the form
        // as their owner and are kept here as plain pointers.
        form = std::make_unique<platform::TForm>(nullptr);
        form->SetName(QStringLiteral("Form"));
        form->SetBounds(40, 40, 400, 300);
        edit1 = Add<platform::TEdit>("Edit1", form.get(), 8, 8, 120, 21);
        label1 = Add<platform::TLabel>("Label1", form.get(), 140, 8, 60, 17);
        panel1 = Add<platform::TPanel>("Panel1", form.get(), 8, 40, 200, 100);
        edit2 = Add<platform::TEdit>("Edit2", panel1, 10, 10, 80, 21);
        label2 = Add<platform::TLabel>("Label2", panel1, 10, 50, 60, 17);
        // Keeps the 60 by 17 bounds whatever the caption is. The ControlAtPos row probes Panel1 at
        // 12, 55, which lies inside 10 to 70 across and 50 to 67 down.
        label2->SetAutoSize(false);
        // No pointer is kept because scripts reach this panel by name; the drag test works out its
        // place from Panel1 instead.
        Add<platform::TPanel>("Panel3", form.get(), 220, 40, 60, 60);
        listBox1 = Add<platform::TListBox>("ListBox1", form.get(), 8, 150, 120, 100);
        // The list rows count on three items: index 2 can be selected, and a point below the items
        // gives 3, the count, when ItemAtPos is not asked for an existing item.
        listBox1->Items()->SetCommaText(QStringLiteral("one,two,three"));
        Add<platform::TComboBox>("ComboBox1", form.get(), 140, 150, 100, 21);
        Add<platform::TMemo>("Memo1", form.get(), 250, 150, 100, 60);
        scrollBar1 = Add<platform::TScrollBar>("ScrollBar1", form.get(), 140, 220, 17, 60);
        scrollBar1->SetKind(platform::sbVertical);
        button1 = Add<platform::TButton>("Button1", form.get(), 290, 8, 75, 25);
        // Answers for the form and the components it owns. For other names done is left as it
        // came, so the hook claims nothing it does not know.
        program.OnGetValue = [this](IZsInterpreter*, const QString& name, Variant& value, TZsInterpreterArgs& args,
                                    bool& done) {
            // A filled Obj means that a member of some object is being read, not a free-standing
            // name. Answering it here could mistake the member for a component with the same name.
            if (!args.Obj.IsEmpty())
                return;
            // The form is not one of its own components, so FindComponent would not return it and
            // its name is matched separately.
            if (name == QLatin1String("Form")) {
                value = ZsObjectToVariant(form.get());
                done = true;
            } else if (platform::TComponent* c = form->FindComponent(name)) {
                value = ZsObjectToVariant(c);
                done = true;
            }
        };
        // Takes assignments to R and nothing else. Values are appended, not replaced, so a test
        // that sends several events can check them in order by index.
        program.OnSetValue = [this](IZsInterpreter*, const QString& name, const Variant& value,
                                    TZsInterpreterArgs& args, bool& done) {
            if (args.Obj.IsEmpty() && name == QLatin1String("R")) {
                // Turned into text at once, so a script may assign a number or a Boolean and the
                // test still compares strings.
                results << platform::VarToStr(value);
                done = true;
            }
        };
    }

    // Owner and parent are separate here: Edit2 sits in Panel1 but is owned by the form, and that
    // ownership is what lets FindComponent reach it by name.
    template <class C>
    C* Add(const char* name, platform::TWinControl* parent, int left, int top, int width, int height)
    {
        auto* c = new C(form.get());
        c->SetName(QString::fromLatin1(name));
        // The bounds set next are relative to this parent: Edit2 at 10, 10 in Panel1 lies at 18,
        // 50 on the form.
        c->SetParent(parent);
        c->SetBounds(left, top, width, height);
        return c;
    }

    // Runs the unit; the error's code and text if it raised one.
    Outcome Run(const std::string& declarations, const std::string& body)
    {
        // Emptied first, so that a value from an earlier row cannot pass for this one's. Event
        // tests also rely on index 0 being the first value assigned after this point.
        results.clear();
        program.Pas().SetText(QString::fromStdString("unit U;\n" + declarations + "procedure Main;\n" + body));
        Outcome out;
        try {
            program.CallFunction(QStringLiteral("Main"));
        } catch (const EZsInterpreterError& e) {
            // The interpreter's own errors carry their code and their text with them.
            out.code = e.ErrCode();
            out.message = e.Message().toStdString();
        } catch (const platform::Exception&) {
            // Other platform exceptions, such as an invalid typecast or a list index out of
            // bounds, know nothing of the script. The interpreter's last error has the code and
            // the text with unit and line, so both are read from there.
            out.code = program.LastError().ErrCode();
            out.message = program.LastError().Message().toStdString();
        }
        // A script that raises after assigning R still leaves its value here, so callers look at
        // the code first.
        out.result = results.isEmpty() ? std::string() : results.back().toStdString();
        return out;
    }

    // Each row's statements in Main after its variables; the first
    // statement is on line 4 after the declarations.
    void RunRows(const std::string& vars, const std::vector<Row>& rows)
    {
        // The form is not rebuilt between rows, so their order counts. The ItemRect row needs the
        // three items that a later row clears, and the scaling row expects a Panel1 width of 400
        // because the row before it aligned that panel to the whole client area.
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            const Outcome out = Run("", vars + "begin " + r.body + "\nend;\nend.");
            // The message is printed when the codes differ, which shows what went wrong in a row
            // that was meant to succeed.
            EXPECT_EQ(out.code, r.code) << out.message;
            // A failing row has no expected result and a succeeding one no expected message, so
            // just the half that applies is compared.
            if (r.code != 0)
                EXPECT_EQ(out.message, r.message);
            else
                EXPECT_EQ(out.result, r.result);
        }
    }

    void Show()
    {
        form->Show();
        // Keyboard focus belongs to a widget in the active window, so SetFocus and key events need
        // this once the form is visible.
        QApplication::setActiveWindow(form->Widget());
    }

    // Declared first and therefore destroyed last, after the program and after the form with its
    // controls.
    ScriptLibrary library;
    std::unique_ptr<platform::TForm> form;
    platform::TEdit* edit1;
    platform::TLabel* label1;
    platform::TPanel* panel1;
    platform::TEdit* edit2;
    platform::TLabel* label2;
    platform::TListBox* listBox1;
    platform::TScrollBar* scrollBar1;
    platform::TButton* button1;
    // Declared after the form, so it is destroyed before it, and the controls that its hook hands
    // out outlive it.
    TZsInterpreterProgram program;
    QStringList results;
};

// Kept to one line because a line break here would shift the expected line numbers of both tables
// and of the refusal tests. The names are locals of Main, so nothing in them survives from one row
// to the next.
const char kVars[] = "var E: TEdit; L: TStringList; rc: TRect; p: TPoint; s, t: string; n, i: Integer; v: Variant;\n";

// The standard controls by script, with the edge cases of their unit.
TEST_F(ControlScripts, StandardControlsAreMadeAndDriven)
{
    const std::string line6 = "Error in unit 'U' on line 6 : ";
    // ItemRect returns a copy: setting rc.Top to 500 leaves the item's own top at n, hence the
    // difference 0. A point at 5, 95 is below the three items and gives -1 when an existing item
    // is required, otherwise 3. GetSelTextBuf with size 4 keeps room for a terminator, so it
    // stores "abc" and returns 3, while t, assigned from s earlier, keeps its ten letters. The
    // constants row joins ten one-digit values, so the position of a wrong digit tells which
    // constant changed.
    RunRows(kVars,
            {
                {"an edit made without owner is the script's",
                 "E := TEdit.Create(nil);\nR := E.ClassName + ' ' + VarToStr(E.Owner = nil) + ' ' + "
                 "TCustomEdit.Create(nil).ClassName + ' ' + TCustomMemo.Create(Form).ClassName;",
                 "TEdit True TCustomEdit TCustomMemo"},
                {"an edit made with the form as owner",
                 "E := TEdit.Create(Form);\nE.Parent := Panel3;\nR := VarToStr(E.Owner = Form) + ' ' + "
                 "IntToStr(Panel3.ControlCount);",
                 "True 1"},
                {"a font is no owner", "\n\nE := TEdit.Create(TFont.Create);", 6,
                 "External error in unit 'U' on line 6 : Invalid class typecast"},
                {"Selected needs its index", "\n\nR := ListBox1.Selected;", 104, line6 + "Undeclared Identifier 'Selected'"},
                {"SetParams needs three values", "\n\nScrollBar1.SetParams(1, 2);", 182, line6 + "Not enough parameters"},
                {"ItemRect gives a fresh record each time",
                 "rc := ListBox1.ItemRect(1);\nn := rc.Top;\nrc.Top := 500;\n"
                 "R := IntToStr(ListBox1.ItemRect(1).Top - n) + ' ' + VarToStr(n > 0) + ' ' + "
                 "IntToStr(ListBox1.ItemAtPos(Point(5, n + 1), True)) + ' ' + "
                 "IntToStr(ListBox1.ItemAtPos(Point(5, 95), True)) + ' ' + "
                 "IntToStr(ListBox1.ItemAtPos(Point(5, 95), False));",
                 "0 True 1 -1 3"},
                {"list selection by index",
                 "ListBox1.Selected[2] := True;\nR := VarToStr(ListBox1.Selected[2]) + ' ' + "
                 "VarToStr(ListBox1.Selected[0]) + ' ' + IntToStr(ListBox1.SelCount) + ' ' + "
                 "IntToStr(ListBox1.ItemIndex);",
                 "True False 1 2"},
                {"list items written from a string list",
                 "L := TStringList.Create;\nL.CommaText := 'x,y';\nListBox1.Items := L;\nListBox1.Clear;\n"
                 "ComboBox1.Items := L;\nComboBox1.ItemIndex := 1;\n"
                 "R := IntToStr(ListBox1.Items.Count) + ' ' + ComboBox1.Text + ' ' + IntToStr(ListBox1.TopIndex);",
                 "0 y 0"},
                {"a combo box's edit part",
                 "ComboBox1.Text := 'hello';\nComboBox1.SelStart := 1;\nComboBox1.SelLength := 3;\n"
                 "s := ComboBox1.SelText;\nComboBox1.SelText := 'EL';\nR := s + ' ' + ComboBox1.Text;",
                 "ell hELo"},
                {"an edit's selection",
                 "Edit1.Text := 'abcdef';\nEdit1.SelStart := 1;\nEdit1.SelLength := 3;\ns := Edit1.SelText;\n"
                 "Edit1.SelText := 'X';\nEdit1.Modified := True;\n"
                 "R := s + ' ' + Edit1.Text + ' ' + VarToStr(Edit1.Modified);",
                 "bcd aXef True"},
                {"GetSelTextBuf fills a new string",
                 "Edit1.Text := 'abcdef';\nEdit1.SelectAll;\ns := 'xxxxxxxxxx';\nt := s;\n"
                 "n := Edit1.GetSelTextBuf(s, 4);\nR := s + ' ' + IntToStr(n) + ' ' + t;",
                 "abc 3 xxxxxxxxxx"},
                {"SetSelTextBuf stops at #0",
                 "Edit1.Text := 'abc';\nEdit1.SelectAll;\nEdit1.SetSelTextBuf('xy' + #0 + 'z');\nR := Edit1.Text;", "xy"},
                {"memo lines",
                 "Memo1.Lines.Add('one');\nMemo1.Lines.Add('two');\nL := TStringList.Create;\nL.Add('three');\n"
                 "s := IntToStr(Memo1.Lines.Count) + ' ';\nMemo1.Lines := L;\nR := s + Memo1.Lines.Text;",
                 "2 three\r\n"},
                {"scroll bar range", "ScrollBar1.SetParams(7, 5, 9);\nR := IntToStr(ScrollBar1.Position);", "7"},
                {"a button's click", "Button1.Click;\nR := 'clicked';", "clicked"},
                {"constants of the unit",
                 "R := IntToStr(tlBottom) + IntToStr(ecLowerCase) + IntToStr(ssBoth) + IntToStr(csOwnerDrawVariable) + "
                 "IntToStr(odFocused) + IntToStr(cbGrayed) + IntToStr(lbOwnerDrawVariable) + IntToStr(scTrack) + "
                 "IntToStr(scEndScroll) + IntToStr(sbsSunken);",
                 "2234422582"},
            });
}

// The members every control has, from the Controls unit.
TEST_F(ControlScripts, ControlBaseClassMembers)
{
    // The row on window handles expects Edit1 to have a handle and to be showing; an edit made
    // without owner or parent has no handle even then.
    Show();
    // Fits rows whose failing statement follows begin directly.
    const std::string line4 = "Error in unit 'U' on line 4 : ";
    // GetTextBuf is bounded by the string passed in as well as by the size: "hello" into "xy" with
    // size 20 gives "he" and 2, and a size of 0 or -5 gives an empty string and 0. With Panel3 30
    // high at the top of the 300 high form, Panel1 gets 270. ScaleBy(2, 1) then turns Edit2's left
    // 10 into 20 and its width 80 into 160, and ScrollBy(-5, 3) moves it from 20, 20 to 15, 23. A
    // failed CursorToIdent(77, s) leaves s as it was.
    RunRows(kVars,
            {
                {"ClientRect is refused", "R := Edit1.ClientRect;", 2,
                 line4 + "Internal interpreter error: TControl.ClientRectnot implemented"},
                {"ControlStyle is refused", "R := Label1.ControlStyle;", 2,
                 line4 + "Internal interpreter error: TControl.ControlStylenot implemented"},
                {"Caption and Text are one text",
                 "Edit1.Caption := 'typed';\nLabel1.Text := 'shown';\n"
                 "R := Edit1.Text + ' ' + Label1.Caption + ' ' + Button1.Text;",
                 "typed shown Button1"},
                {"a panel's children by index",
                 "R := VarToStr(Panel1.Controls[0] = Edit2) + ' ' + IntToStr(Panel1.ControlCount) + ' ' + "
                 "IntToStr(Panel3.ControlCount);",
                 "True 2 0"},
                {"a child out of range", "R := Panel3.Controls[0];", 6,
                 "External error in unit 'U' on line 4 : List index out of bounds (0)"},
                {"image lists are made by TCustomImageList only", "R := TImageList.Create(nil);", 104,
                 line4 + "Undeclared Identifier 'Create'"},
                {"GetResource takes five arguments and does nothing",
                 "TCustomImageList.Create(nil).GetResource(0, 'X', 16, 0, 0);\nR := 'done';", "done"},
                {"GetResource with four", "TCustomImageList.Create(nil).GetResource(0, 'X', 16, 0);", 182,
                 line4 + "Not enough parameters"},
                {"hints with two bars",
                 "s := 'short|long|more';\nR := GetShortHint(s) + '/' + GetLongHint(s) + '/' + GetShortHint('one') + "
                 "'/' + GetLongHint('one');",
                 "short/long|more/one/one"},
                {"GetTextBuf into a longer string",
                 "Edit1.Text := 'hello';\ns := 'xxxxxxxx';\nn := Edit1.GetTextBuf(s, 20);\nR := s + IntToStr(n);",
                 "hello5"},
                {"GetTextBuf into a shorter string",
                 "Edit1.Text := 'hello';\ns := 'xy';\nn := Edit1.GetTextBuf(s, 20);\nR := s + IntToStr(n);", "he2"},
                {"GetTextBuf with BufSize 0 and -5",
                 "Edit1.Text := 'hello';\ns := 'xy';\nn := Edit1.GetTextBuf(s, 0);\nt := 'xy';\ni := Edit1.GetTextBuf(t, -5);\n"
                 "R := '[' + s + ']' + IntToStr(n) + '[' + t + ']' + IntToStr(i);",
                 "[]0[]0"},
                {"SetTextBuf stops at #0", "Edit1.SetTextBuf('ab' + #0 + 'cd');\nR := Edit1.Text + IntToStr(Edit1.GetTextLen);",
                 "ab2"},
                {"ControlAtPos finds graphic children only",
                 "R := VarToStr(Panel1.ControlAtPos(Point(12, 55), False) = Label2) + ' ' + "
                 "VarToStr(Panel1.ControlAtPos(Point(12, 12), False) = nil);",
                 "True True"},
                {"bounds as rectangles and points",
                 "Edit1.BoundsRect := Rect(10, 20, 110, 41);\nrc := Edit1.BoundsRect;\np := Edit1.ClientToScreen(Point(3, 4));\n"
                 "p := Form.ScreenToClient(p);\n"
                 "R := IntToStr(rc.Left) + ',' + IntToStr(rc.Top) + ',' + IntToStr(Edit1.Width) + ' ' + IntToStr(p.X) + ',' "
                 "+ IntToStr(p.Y) + ' ' + IntToStr(Edit1.ClientOrigin.X - Form.ClientOrigin.X);",
                 "10,20,100 13,24 10"},
                {"aligned panels share the form",
                 "Panel3.Align := alTop;\nPanel3.Height := 30;\nPanel1.Align := alClient;\n"
                 "R := IntToStr(Panel3.Width) + ' ' + IntToStr(Panel1.Top) + ' ' + IntToStr(Panel1.Height);",
                 "400 30 270"},
                {"scaling and scrolling children",
                 "Panel1.ScaleBy(2, 1);\ns := IntToStr(Edit2.Left) + ',' + IntToStr(Edit2.Width) + ',' + "
                 "IntToStr(Panel1.Width);\nPanel1.ScrollBy(-5, 3);\nR := s + ' ' + IntToStr(Edit2.Left) + ',' + "
                 "IntToStr(Edit2.Top);",
                 "20,160,400 15,23"},
                {"a form that shows has its window",
                 "R := VarToStr(Edit1.HandleAllocated) + ' ' + VarToStr(Edit1.Showing) + ' ' + "
                 "VarToStr(TEdit.Create(nil).HandleAllocated) + ' ' + VarToStr(Panel1.ContainsControl(Edit2));",
                 "True True False True"},
                {"cursor names replace whatever the variable held",
                 "v := 5;\nn := 0;\ns := 'crDrag';\nR := VarToStr(CursorToIdent(-11, v)) + ' ' + v + ' ' + "
                 "VarToStr(IdentToCursor(s, n)) + ' ' + IntToStr(n) + ' ' + VarToStr(CursorToIdent(77, s)) + ' ' + s + "
                 "' ' + CursorToString(-21) + ' ' + CursorToString(77) + ' ' + IntToStr(StringToCursor('crIBeam'));",
                 "True crHourGlass True -12 False crDrag crHandPoint 77 -4"},
                {"a cursor name that is no number", "\n\nn := StringToCursor('pointer');", 6,
                 "External error in unit 'U' on line 6 : 'pointer' is not a valid integer value"},
                {"image lists cut bitmaps into images",
                 "v := TCustomImageList.CreateSize(8, 8);\nE := nil;\nL := nil;\n"
                 "s := 'x';\nv.Add(TBitmap.Create, nil);\n"
                 "R := IntToStr(v.Count) + ' ' + VarToStr(v.SetDragImage(0, 1, 1)) + ' ' + VarToStr(v.Dragging);",
                 "1 False False"},
                {"an image list is no drag object",
                 "R := VarToStr(IsDragObject(TCustomImageList.Create(nil))) + ' ' + VarToStr(IsDragObject(nil));",
                 "False False"},
            });
}

// Every member that would hand out or take a handle, a message, a window
// procedure or a device context names itself, read and written.
TEST_F(ControlScripts, HandleAndMessageMembersAreRefused)
{
    // Pairs of a statement and the member name its error must give. The name carries the class
    // that the member is entered under, not the class of the variable: Edit1.Perform is reported
    // as TControl.Perform, and Panel1.PaintWindow as TCustomControl.PaintWindow. Properties appear
    // twice where both reading and writing are refused, since the two go through separate paths.
    const char* const refused[][2] = {
        {"TWinControl.CreateParented(0)", "TWinControl.CreateParented"},
        {"R := Edit1.Handle", "TWinControl.Handle"},
        {"Edit1.Handle := 1", "TWinControl.Handle"},
        {"R := Panel1.ParentWindow", "TWinControl.ParentWindow"},
        {"Panel1.ParentWindow := 0", "TWinControl.ParentWindow"},
        {"R := Panel1.ParentWidget", "TWinControl.ParentWidget"},
        {"Panel1.ParentWidget := 0", "TWinControl.ParentWidget"},
        {"R := Edit1.WindowHandle", "TWinControl.WindowHandle"},
        {"Edit1.WindowHandle := 1", "TWinControl.WindowHandle"},
        {"R := Edit1.DefWndProc", "TWinControl.DefWndProc"},
        {"Edit1.DefWndProc := nil", "TWinControl.DefWndProc"},
        {"R := Label1.WindowText", "TControl.WindowText"},
        {"Label1.WindowText := 'x'", "TControl.WindowText"},
        {"R := Label1.WindowProc", "TControl.WindowProc"},
        {"Label1.WindowProc := nil", "TControl.WindowProc"},
        {"R := Label1.ControlState", "TControl.ControlState"},
        {"Label1.ControlState := 0", "TControl.ControlState"},
        {"Label1.ControlStyle := 0", "TControl.ControlStyle"},
        {"R := Edit1.Perform(12, 0, 0)", "TControl.Perform"},
        {"Panel1.Broadcast(v)", "TWinControl.Broadcast"},
        {"Panel1.PaintTo(0, 0, 0)", "TWinControl.PaintTo"},
        {"Panel1.PaintWindow(0)", "TCustomControl.PaintWindow"},
        {"R := FindControl(0)", "FindControl"},
        {"R := InitWndProc(0, 0, 0, 0)", "InitWndProc"},
        {"R := SendAppMessage(0, 0, 0)", "SendAppMessage"},
        {"MoveWindowOrg(0, 1, 1)", "MoveWindowOrg"},
        {"R := TCustomImageList.Create(nil).Handle", "TCustomImageList.Handle"},
        {"TCustomImageList.Create(nil).Handle := 1", "TCustomImageList.Handle"},
        {"R := TCustomImageList.Create(nil).GetImageBitmap", "TCustomImageList.GetImageBitmap"},
        {"R := TCustomImageList.Create(nil).GetMaskBitmap", "TCustomImageList.GetMaskBitmap"},
        {"TCustomImageList.Create(nil).ResourceLoad(0, 'X', 0)", "TCustomImageList.ResourceLoad"},
        {"TCustomImageList.Create(nil).ResInstLoad(0, 0, 'X', 0)", "TCustomImageList.ResInstLoad"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r[0]);
        // Built here rather than through RunRows, because the message follows from the second
        // column and need not be spelled out in each row.
        const Outcome out = Run("", std::string(kVars) + "begin " + r[0] + ";\nend;\nend.");
        EXPECT_EQ(out.code, 2);
        // The member name and "not implemented" are joined without a space, exactly as the
        // interpreter words it.
        EXPECT_EQ(out.message,
                  std::string("Error in unit 'U' on line 4 : Internal interpreter error: ") + r[1] + "not implemented");
    }
}

// A stale or forged object value raises instead of touching memory.
TEST_F(ControlScripts, FreedAndForgedControlsRaise)
{
    for (const char* body : {"E := TEdit.Create(nil);\nE.Free;\nR := E.Text;",
                             "E := TEdit.Create(Form);\nE.Free;\nE.SetFocus;",
                             "\n\nTWinControl(123456789).SetFocus;"}) {
        SCOPED_TRACE(body);
        const Outcome out = Run("", std::string(kVars) + "begin " + body + "\nend;\nend.");
        EXPECT_EQ(out.code, 6);
        // The object value differs from run to run, so it is matched as digits; the anchors still
        // require the rest of the message to be exact.
        EXPECT_TRUE(QString::fromStdString(out.message)
                        .contains(QRegularExpression(QStringLiteral(
                            "^External error in unit 'U' on line 6 : Access violation: object value \\d+ names no "
                            "live object$"))))
            << out.message;
    }
}

// A script procedure bound to an event of a control runs from the user's
// input and hands its var parameters back.
TEST_F(ControlScripts, EventsReachScriptProcedures)
{
    // The clicks and keys below are sent to real widgets, and typing needs the focus that an
    // active window allows.
    Show();
    // KeyPress shows both uses of a var key: 'a' is replaced by 'b', and an empty string for 'x'
    // drops the key. MouseMove receives its shift state as a set of bits in an integer, so it
    // tests 1 shl ssShift. Scroll changes the position for a line down and leaves it alone for
    // other codes.
    const std::string events =
        "procedure Click(Sender: TObject);\nbegin\n  R := 'clicked ' + TControl(Sender).Name;\nend;\n"
        "procedure KeyPress(Sender: TObject; var Key: Char);\nbegin\n"
        "  if Key = 'a' then Key := 'b';\n  if Key = 'x' then Key := '';\nend;\n"
        "procedure MouseMove(Sender: TObject; Shift: Integer; X, Y: Integer);\nvar withShift, withAlt: Boolean;\n"
        "begin\n  withShift := (Integer(Shift) and (1 shl ssShift)) <> 0;\n"
        "  withAlt := (Integer(Shift) and (1 shl ssAlt)) <> 0;\n"
        "  R := IntToStr(Integer(Shift)) + ' ' + VarToStr(withShift) + ' ' + VarToStr(withAlt) + ' ' + "
        "IntToStr(X) + ',' + IntToStr(Y);\nend;\n"
        "procedure Scroll(Sender: TObject; ScrollCode: Integer; var ScrollPos: Integer);\nbegin\n"
        "  R := IntToStr(Integer(ScrollCode)) + ' ' + IntToStr(ScrollPos);\n  if ScrollCode = scLineDown then ScrollPos := 10;\nend;\n";
    // Main just binds the procedures and returns; they run later, from the input below, while
    // program still holds this unit. Another Run in between would replace its text. R is not
    // assigned here, so the click gives result 0.
    const Outcome bound = Run(events, "begin\n  Button1.OnClick := Click;\n  Edit1.OnKeyPress := KeyPress;\n"
                                      "  Label1.OnMouseMove := MouseMove;\n  ScrollBar1.OnScroll := Scroll;\nend;\nend.");
    ASSERT_EQ(bound.code, 0) << bound.message;
    // Checks at the end of the test that no error was shown to the user during any of the events.
    // The guard needs a name, since an unnamed one would run its check at once.
    const auto shown = qScopeGuard([this] { EXPECT_EQ(library.Shown(), QStringList()); });

    QTest::mouseClick(button1->Widget(), Qt::LeftButton);
    EXPECT_EQ(results.value(0), QStringLiteral("clicked Button1"));

    // Cleared so that the text afterwards consists of typed keys alone.
    edit1->SetText(QString());
    edit1->SetFocus();
    // Both x keys are dropped, a arrives as b and c passes unchanged, which leaves "bc".
    QTest::keyClicks(edit1->Widget(), QStringLiteral("xaxc"));
    EXPECT_EQ(edit1->Text(), QStringLiteral("bc"));

    // Built by hand to carry modifier keys, which QTest::mouseMove has no argument for. A move
    // names no button of its own; the left button is given as held down.
    QMouseEvent move(QEvent::MouseMove, QPointF(7, 9), label1->Widget()->mapToGlobal(QPointF(7, 9)), Qt::NoButton,
                     Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(label1->Widget(), &move);
    // The shift state 13 is 1 for Shift, 4 for Ctrl and 8 for the left button. The bit for Alt,
    // worth 2, is clear, hence True and False.
    EXPECT_EQ(results.value(1), QStringLiteral("13 True False 7,9"));

    // A line down proposes 1; the script makes it 10. A page down keeps the
    // proposed position.
    scrollBar1->SetParams(0, 0, 100);
    // Sets the step of a page: from 10, where the line down ends, a page down proposes 30.
    scrollBar1->SetLargeChange(20);
    QTest::keyClick(scrollBar1->Widget(), Qt::Key_Down);
    // Scroll code 1 is scLineDown. The script records the proposed position 1 before it overwrites
    // it, so the result and the final position differ.
    EXPECT_EQ(results.value(2), QStringLiteral("1 1"));
    EXPECT_EQ(scrollBar1->Position(), 10);
    QTest::keyClick(scrollBar1->Widget(), Qt::Key_PageDown);
    EXPECT_EQ(results.value(3), QStringLiteral("3 30"));
    EXPECT_EQ(scrollBar1->Position(), 30);
    // Triggers a slider move without moving the slider, so the script gets code 5, scTrack, with
    // the position still at 30.
    static_cast<QScrollBar*>(scrollBar1->Widget())->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(results.value(4), QStringLiteral("5 30"));
}

// A var value that does not convert raises the conversion error, shown to
// the user, and the platform keeps the value it proposed.
TEST_F(ControlScripts, VarValuesThatDoNotConvertLeaveTheProposedValue)
{
    Show();
    // Height is declared as a Variant here, so the procedure itself can store text in it. The
    // failure then comes when the value is handed back to the control, which needs an integer.
    const Outcome bound = Run("procedure Measure(Control: TWinControl; Index: Integer; var Height: Variant);\nbegin\n"
                              "  if Index = 1 then Height := 'tall';\nend;\n",
                              "begin\n  ListBox1.Style := lbOwnerDrawVariable;\n  ListBox1.OnMeasureItem := Measure;\n"
                              "end;\nend.");
    ASSERT_EQ(bound.code, 0) << bound.message;
    // The handler's text is discarded and item 1 keeps the proposed 16, the same height that an
    // unmeasured item has in the next test.
    EXPECT_EQ(listBox1->ItemRect(1).Height(), 16);
    // Stops the test when nothing was shown, since front() on an empty list is not allowed.
    ASSERT_FALSE(library.Shown().isEmpty());
    // Compares just the end of the first message, so the place named before the colon does not
    // matter.
    EXPECT_TRUE(library.Shown().front().endsWith(
        QStringLiteral(": Could not convert variant of type (UnicodeString) into type (Integer)")))
        << library.Shown().front().toStdString();
}

// Owner-drawn list items: a measured item takes the height the script gives,
// and the selected item is drawn with odSelected in its state.
TEST_F(ControlScripts, OwnerDrawnItemsAreMeasuredAndDrawnByTheScript)
{
    Show();
    // Measure sets a height for item 1 alone, leaving the proposed one for the others. Draw gets
    // the rectangle as an array of left, top, right and bottom, so Box[3] - Box[1] is the height.
    // It assigns R just for the item whose state has the odSelected bit, and draws the text of
    // every item it is called for.
    const Outcome bound = Run(
        "procedure Measure(Control: TWinControl; Index: Integer; var Height: Integer);\nbegin\n"
        "  if Index = 1 then Height := 30;\nend;\n"
        "procedure Draw(Control: TWinControl; Index: Integer; Box: Variant; State: Integer);\nbegin\n"
        "  if (Integer(State) and (1 shl odSelected)) <> 0 then R := IntToStr(Index) + ' ' + IntToStr(Box[3] - Box[1]);\n"
        "  TListBox(Control).Canvas.TextOut(Box[0], Box[1], TListBox(Control).Items[Index]);\nend;\n",
        "begin\n  ListBox1.Style := lbOwnerDrawVariable;\n  ListBox1.OnMeasureItem := Measure;\n"
        "  ListBox1.OnDrawItem := Draw;\n  ListBox1.ItemIndex := 1;\nend;\nend.");
    ASSERT_EQ(bound.code, 0) << bound.message;
    EXPECT_EQ(listBox1->ItemRect(1).Height(), 30);
    EXPECT_EQ(listBox1->ItemRect(0).Height(), 16);
    // Showing the form or selecting the item may already have caused drawing, so earlier results
    // are dropped before the one that counts.
    results.clear();
    // Renders the list into a pixmap right away, which calls the draw handler without waiting for
    // the event loop.
    listBox1->Widget()->grab();
    // One entry means that a single item was drawn as selected: index 1, with the measured height
    // of 30.
    EXPECT_EQ(results, QStringList{QStringLiteral("1 30")});
    EXPECT_EQ(library.Shown(), QStringList());
}

// Dragging a label onto a panel: the panel's script accepts the label and
// is told of the drop; the label hears where the drag ended.
TEST_F(ControlScripts, DragOverAcceptsAndDropsOnTheScriptsWord)
{
    Show();
    // Over decides by comparing the source with Label1, and without its True no drop would be
    // expected. Dropped and Ended both write R, so the list of results also records the order in
    // which they ran.
    const Outcome bound = Run(
        "procedure Over(Sender, Source: TObject; X, Y: Integer; State: Integer; var Accept: Boolean);\nbegin\n"
        "  Accept := Source = Label1;\nend;\n"
        "procedure Dropped(Sender, Source: TObject; X, Y: Integer);\nbegin\n"
        "  R := 'dropped ' + TControl(Source).Name + ' on ' + TControl(Sender).Name;\nend;\n"
        "procedure Ended(Sender, Target: TObject; X, Y: Integer);\nbegin\n"
        "  R := 'ended ' + VarToStr(Target = Panel3);\nend;\n",
        "begin\n  Label1.DragMode := dmAutomatic;\n  Panel3.OnDragOver := Over;\n  Panel3.OnDragDrop := Dropped;\n"
        "  Label1.OnEndDrag := Ended;\nend;\nend.");
    ASSERT_EQ(bound.code, 0) << bound.message;
    QWidget* source = label1->Widget();
    // The point 240, 30 in Panel1 is 248, 70 on the form, which is 28 across and 30 down inside
    // Panel3. It is then converted to Label1's coordinates, giving 108, 62, because the mouse
    // events below are sent to the label.
    const QPoint target = source->mapFromGlobal(panel1->Widget()->mapToGlobal(QPoint(0, 0)) + QPoint(240, 30));
    // Press, move and release all go to the label, as they would while it holds the mouse during a
    // drag.
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseMove(source, target);
    QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, target);
    // The drop must come before the end of the drag, and Ended must get Panel3 as its target.
    EXPECT_EQ(results, (QStringList{QStringLiteral("dropped Label1 on Panel3"), QStringLiteral("ended True")}));
}

// The control units are registered once however often their start-up runs,
// and their classes are made by name as streamed forms need.
TEST_F(ControlScripts, StartUpRegistersOnceAndEntersTheClassesByName)
{
    // The fixture's constructor has already run this, so this is a repeated start-up even when the
    // test runs alone.
    zsControlAdaptersStartup();
    int buttons = 0;
    // Adds each comparison as 0 or 1, so a second entry named TButton would give 2.
    for (int i = 0; i < ZsGlobalAdapter().ClassList().Count(); ++i)
        buttons += ZsGlobalAdapter().ClassList().Items(i)->Identifier == QLatin1String("TButton");
    EXPECT_EQ(buttons, 1);
    for (const char* name : {"TScrollBar", "TCustomLabel", "TCustomStaticText", "TCustomCheckBox"}) {
        // Created without an owner, so the unique_ptr has to delete it.
        const std::unique_ptr<platform::TComponent> made(
            platform::FindClass(QString::fromLatin1(name)).CreateComponent(nullptr));
        EXPECT_EQ(made->ClassName(), QString::fromLatin1(name));
    }
    // The base class is usable in script casts but is not entered for creation by name, so the
    // lookup gives null.
    EXPECT_EQ(platform::GetClass(QStringLiteral("TControl")), nullptr);
}

// Points and rectangles under "Types" and "Windows" alike.
TEST(TypesUnit, PointsAndRectanglesInBothUnits)
{
    // This test has no fixture, so it sets up the script library itself.
    ScriptLibrary library;
    // A record of the host's that is shorter than a point.
    ZsGlobalAdapter().AddRec(QStringLiteral("Test"), QStringLiteral("TSmall"), 4,
                             {ZsMakeRecField(QStringLiteral("A"), 0, platform::varInteger)});
    // The same rows run once for each unit name, and the trace tells which of the two failed.
    for (const char* unit : {"Types", "Windows"}) {
        SCOPED_TRACE(unit);
        const std::string uses = std::string("uses ") + unit + ";\n";
        // Bounds takes a width and a height: 10, 20, 30, 40 ends at 10 + 30 = 40 and 20 + 40 = 60.
        // Neither function sorts its edges, so a width of -4 from 10 gives a right edge of 6, and
        // Rect keeps a left of 30 beside a right of 10. Writing TopLeft changes the rectangle
        // itself, 1234 becoming 5634, whereas changing a point read from it does not. TSmall is
        // refused although it is a record, and 2147483647 + 1 raises instead of wrapping.
        zztest::RunTable({
            {"Bounds adds width and height",
             zztest::Main(uses + "var rc: TRect;\n",
                          "rc := Bounds(10, 20, 30, 40);\nR := IntToStr(rc.Left) + ' ' + IntToStr(rc.Top) + ' ' + "
                          "IntToStr(rc.Right) + ' ' + IntToStr(rc.Bottom);"),
             "10 20 40 60"},
            {"Rect keeps its order",
             zztest::Main(uses + "var rc: TRect;\n", "rc := Rect(30, 40, 10, 20);\nR := IntToStr(rc.Left) + ' ' + IntToStr(rc.Right);"),
             "30 10"},
            {"a negative width", zztest::Main(uses + "var rc: TRect;\n", "rc := Bounds(10, 0, -4, 0);\nR := rc.Right;"), "6"},
            {"the corners",
             zztest::Main(uses + "var rc: TRect; p: TPoint;\n",
                          "rc := Rect(1, 2, 3, 4);\np := rc.BottomRight;\nR := IntToStr(p.X) + ' ' + IntToStr(p.Y);"),
             "3 4"},
            {"TopLeft written in place",
             zztest::Main(uses + "var rc: TRect;\n",
                          "rc := Rect(1, 2, 3, 4);\nrc.TopLeft := Point(5, 6);\n"
                          "R := IntToStr(rc.Left) + IntToStr(rc.Top) + IntToStr(rc.Right) + IntToStr(rc.Bottom);"),
             "5634"},
            {"a corner read is a copy",
             zztest::Main(uses + "var rc: TRect; p: TPoint;\n",
                          "rc := Rect(1, 2, 3, 4);\np := rc.TopLeft;\np.X := 9;\nR := rc.Left;"),
             "1"},
            {"an integer is no point", zztest::Main(uses + "var rc: TRect;\n", "rc := Rect(1, 2, 3, 4);\nrc.TopLeft := 7;"),
             109, "Error in unit 'P' on line 6 : Record, object or class type required", 6},
            {"a record of four bytes is no point",
             zztest::Main(uses + "var rc: TRect; s: TSmall;\n", "rc := Rect(1, 2, 3, 4);\nrc.TopLeft := s;"),
             109, "Error in unit 'P' on line 6 : Record, object or class type required", 6},
            {"Bounds past the integers", zztest::Main(uses, "R := Bounds(2147483647, 0, 1, 0).Right;"), 6,
             "External error in unit 'P' on line 4 : Integer overflow", 4},
        });
    }
}

} // namespace
