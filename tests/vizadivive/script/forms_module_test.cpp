/*
 * Runs small PascalScript and JScript programs against the forms binding and checks what they
 * leave behind. The fixture enrols three modules in its own script, and Run hands back the value
 * of r or an error text, which the constant and control cases compare for both languages. The form
 * cases leave a window open after the run; the test then drives its real widgets and reads the
 * script's global variables to see that the handlers ran.
 */
#include "module_script.h"
#include "platform/widgets/controls.h"
#include "platform/runtime/exceptions.h"
#include "platform/widgets/forms.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/event_adapters.h"
#include "vizadivive/script/forms_module.h"
#include "vizadivive/script/graphics_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

class FormsModule : public ModuleScriptTest {
protected:
    void SetUp() override { Enrol<TfsClassesModule, TfsGraphicsModule, TfsFormsModule>(); }

    // Counts the script's items that are event adapters: dynamic_cast gives null for other items,
    // so each comparison adds 0 or 1. A count that grows with repeated assignments would mean that
    // adapters pile up.
    int Adapters() const
    {
        int count = 0;
        for (int i = 0; i < script.Count(); ++i)
            count += dynamic_cast<TfsCustomEvent*>(script.Items(i)) != nullptr;
        return count;
    }
};

struct ConstantCase {
    const char* expression;
    const char* value;
};

// Values scripts rely on, whatever the platform's own numbering.
TEST_F(FormsModule, ConstantsKeepTheirScriptValues)
{
    // A difference of 0 shows that crSize and crSizeAll are two names of one value. Results are
    // compared as text, so crNone is expected as "-1".
    const ConstantCase cases[] = {
        {"crSize - crSizeAll", "0"}, {"crNone", "-1"},    {"crSizeAll", "-22"},     {"mrYesToAll", "14"},
        {"VK_RETURN", "13"},         {"VK_F12", "123"},   {"VK_NUMPAD9", "105"},    {"bsSizeToolWin", "5"},
        {"taCenter", "2"},           {"caMinimize", "3"}, {"poDesktopCenter", "5"},
    };
    for (const ConstantCase& c : cases) {
        for (const char* language : {"PascalScript", "JScript"}) {
            // The first letter of the language picks the wrapper: crNone becomes "r := crNone;"
            // between begin and end for PascalScript, and "r = crNone;" for JScript. An expression
            // must therefore be valid in both.
            const std::string source = std::string(language[0] == 'P' ? "var r: Variant;\nbegin\n  r := " : "r = ")
                + c.expression + (language[0] == 'P' ? ";\nend." : ";");
            EXPECT_EQ(Run(language, source.c_str()), c.value) << language << ": " << c.expression;
        }
    }
}

struct FormCase {
    const char* language;
    const char* source;
};

// f, clicks and lastKey are globals and the form is not freed, because the test reads them after
// the run. The names Button1 and Edit1 are looked up there too, so they must change together with
// it. Handlers are assigned as strings that name a procedure.
const FormCase kForms[] = {
    {"PascalScript",
     "var f: TForm; b: TButton; e: TEdit; clicks, lastKey, i: Integer;\n"
     "procedure ButtonClick(Sender: TObject);\nbegin\n  clicks := clicks + 1;\nend;\n"
     "procedure EditKeyDown(Sender: TObject; var Key: Word; Shift: Integer);\nbegin\n  lastKey := Key;\nend;\n"
     "begin\n  clicks := 0;\n  lastKey := 0;\n  f := TForm.Create(nil);\n  f.SetBounds(0, 0, 300, 200);\n"
     "  b := TButton.Create(f);\n  b.Name := 'Button1';\n  b.Parent := f;\n  b.SetBounds(10, 10, 80, 25);\n"
     "  for i := 1 to 10000 do b.OnClick := 'ButtonClick';\n"
     "  e := TEdit.Create(f);\n  e.Name := 'Edit1';\n  e.Parent := f;\n  e.SetBounds(10, 50, 120, 25);\n"
     "  e.OnKeyDown := 'EditKeyDown';\n  f.ModalResult := mrOk;\n  f.Show;\nend."},
    {"JScript",
     "var f, b, e, clicks = 0, lastKey = 0;\n"
     "function ButtonClick(Sender) { clicks = clicks + 1; }\n"
     "function EditKeyDown(Sender, Key, Shift) { lastKey = Key; }\n"
     "f = new TForm(nil);\nf.SetBounds(0, 0, 300, 200);\n"
     "b = new TButton(f);\nb.Name = \"Button1\";\nb.Parent = f;\nb.SetBounds(10, 10, 80, 25);\n"
     "for (var i = 1; i <= 10000; i++) b.OnClick = \"ButtonClick\";\n"
     "e = new TEdit(f);\ne.Name = \"Edit1\";\ne.Parent = f;\ne.SetBounds(10, 50, 120, 25);\n"
     "e.OnKeyDown = \"EditKeyDown\";\nf.ModalResult = mrOk;\nf.Show();"},
};

class FormScripts : public FormsModule, public ::testing::WithParamInterface<FormCase> {};

// A script builds a form; the user clicks its button and presses Enter in
// its edit, and the script's handlers see both.
TEST_P(FormScripts, ScriptHandlersAnswerTheUser)
{
    // Neither script sets r, so the result is empty; an exception raised by the script would show
    // here as "error: " and its message.
    ASSERT_EQ(Run(GetParam().language, GetParam().source), "");
    auto* form = dynamic_cast<platform::TCustomForm*>(fsObjectOf(script.Variables(QStringLiteral("f"))));
    ASSERT_NE(form, nullptr);
    // Storing a modal result on a form that is not modal closes nothing.
    EXPECT_TRUE(form->Widget()->isVisible());
    // mrOk was stored before Show and must still read 1. The adapter count below is 2 because two
    // events are assigned: OnClick of the button and OnKeyDown of the edit.
    EXPECT_EQ(form->ModalResult(), 1);
    // Ten thousand assignments of the same event keep one adapter.
    EXPECT_EQ(Adapters(), 2);

    auto* button = dynamic_cast<platform::TControl*>(form->FindComponent(QStringLiteral("Button1")));
    auto* edit = dynamic_cast<platform::TControl*>(form->FindComponent(QStringLiteral("Edit1")));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(edit, nullptr);
    // One click must count 1, not 10000: assigning an event again replaces the handler and does
    // not chain it.
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(script.Variables(QStringLiteral("clicks")).AsInteger(), 1);
    edit->Widget()->setFocus();
    // Qt's key code has to reach the script as 13, the value the constants test expects for
    // VK_RETURN.
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
    EXPECT_EQ(script.Variables(QStringLiteral("lastKey")).AsInteger(), 13);
}

INSTANTIATE_TEST_SUITE_P(Languages, FormScripts, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                             return std::string(info.param.language);
                         });

struct ControlCase {
    const char* name;
    const char* pascal;
    const char* jscript;
    const char* result;
};

// Each pair of scripts must give the same text. In the first case ItemIndex is 1, SelCount is 1,
// BoolToStr gives -1 for the selected second line and the combo index is 0, which joins up to
// "11-10". In the canvas case pixel 0,0 lies on the outline of the rectangle, so the black pen
// gives 0. An expected error is written with the "error: " that Run puts before the message.
const ControlCase kControls[] = {
    {"list box selection and combo index",
     "var r: String; f: TForm; l: TListBox; c: TComboBox;\nbegin\n  f := TForm.Create(nil);\n  l := "
     "TListBox.Create(f);\n"
     "  l.Parent := f;\n  l.Items.Add('a');\n  l.Items.Add('b');\n  l.ItemIndex := 1;\n  c := TComboBox.Create(f);\n"
     "  c.Parent := f;\n  c.Items.Add('x');\n  c.ItemIndex := 0;\n"
     "  r := IntToStr(l.ItemIndex) + IntToStr(l.SelCount) + BoolToStr(l.Selected[1]) + IntToStr(c.ItemIndex);\n  "
     "f.Free;\nend.",
     "var f = new TForm(nil);\nvar l = new TListBox(f);\nl.Parent = f;\nl.Items.Add(\"a\");\nl.Items.Add(\"b\");\n"
     "l.ItemIndex = 1;\nvar c = new TComboBox(f);\nc.Parent = f;\nc.Items.Add(\"x\");\nc.ItemIndex = 0;\n"
     "r = IntToStr(l.ItemIndex) + IntToStr(l.SelCount) + BoolToStr(l.Selected[1]) + "
     "IntToStr(c.ItemIndex);\nf.Free();",
     "11-10"},
    {"a control moves to another parent",
     "var r: String; f: TForm; g: TGroupBox; b: TButton;\nbegin\n  f := TForm.Create(nil);\n  g := "
     "TGroupBox.Create(f);\n"
     "  g.Parent := f;\n  b := TButton.Create(f);\n  b.Parent := f;\n  b.Parent := g;\n  r := b.Parent.ClassName;\n  "
     "f.Free;\nend.",
     "var f = new TForm(nil);\nvar g = new TGroupBox(f);\ng.Parent = f;\nvar b = new TButton(f);\nb.Parent = "
     "f;\nb.Parent = g;\n"
     "r = b.Parent.ClassName;\nf.Free();",
     "TGroupBox"},
    {"a form canvas draws outside OnPaint",
     "var r: String; f: TForm;\nbegin\n  f := TForm.Create(nil);\n  f.SetBounds(0, 0, 50, 50);\n"
     "  f.Canvas.Rectangle(0, 0, 10, 10);\n  r := IntToStr(f.Canvas.Pixels[0, 0]);\n  f.Free;\nend.",
     "var f = new TForm(nil);\nf.SetBounds(0, 0, 50, 50);\nf.Canvas.Rectangle(0, 0, 10, 10);\nr = "
     "IntToStr(f.Canvas.Pixels[0, 0]);\nf.Free();",
     "0"},
    {"an event without a procedure is refused",
     "var r: String; f: TForm;\nbegin\n  f := TForm.Create(nil);\n  f.OnShow := 'NoSuchProc';\nend.",
     "var f = new TForm(nil);\nf.OnShow = \"NoSuchProc\";", "error: Event handler must be a procedure"},
    {"the application object", "var r: String;\nbegin\n  if Application.ExeName <> '' then r := 'named';\nend.",
     "if (Application.ExeName != \"\") r = \"named\";", "named"},
};

class ControlScripts : public FormsModule, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlScripts, PascalScriptAndJScriptAgree)
{
    const ControlCase& c = GetParam();
    for (const auto& [language, source] : {std::pair{"PascalScript", c.pascal}, std::pair{"JScript", c.jscript}})
        EXPECT_EQ(Run(language, source), c.result) << language;
}

INSTANTIATE_TEST_SUITE_P(Members, ControlScripts, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in a test name,
                             // so "the application object" becomes "the_application_object". The
                             // cast to unsigned char is needed because isalnum is undefined for
                             // negative char values.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
