/*
 * Runs pairs of PascalScript and JScript programs that use bitmaps, canvases, fonts and metafiles,
 * and expects the same text from both. Each script puts what it read back, mostly pixel colours
 * and sizes, into r, and Run returns that or the message of the exception raised. The table holds
 * the scripts and results; one parameterised test goes through it, and the fixture gives every
 * case a fresh script with the classes and graphics modules.
 */
#include "module_script.h"
#include "platform/runtime/exceptions.h"
#include "vizadivive/script/classes_module.h"
#include "vizadivive/script/graphics_module.h"
#include "vizadivive/script/script.h"
#include "vizadivive/script/script_languages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

class GraphicsModule : public ModuleScriptTest {
protected:
    void SetUp() override { Enrol<TfsClassesModule, TfsGraphicsModule>(); }
};

// The name is turned into the test's name, so two cases must still differ once their punctuation
// and spaces have become underscores.
struct GraphicsCase {
    const char* name;
    const char* pascal;
    const char* jscript;
    const char* result;
};

// Colours are integers with red in the low byte: clRed is 255, and clBlue is 255 * 65536 =
// 16711680. An untouched bitmap pixel is white, 16777215, and a pixel outside the bitmap, such as
// column 10 of a width of 10, reads -1. Right and bottom edges are exclusive: Rectangle(0, 0, 6,
// 6) draws pixel 5,5 but not 6,6, and StretchDraw into 0, 0, 8, 8 fills 7,7 but not 9,9. In the
// metafile case r is set before the metafile is freed, so "40x20" also shows that the later
// drawing raised nothing.
const GraphicsCase kCases[] = {
    {"colour constants keep the system colours negative",
     "var r: String;\nbegin\n  r := IntToStr(clActiveBorder) + ' ' + IntToStr(clNone) + ' ' + IntToStr(clRed) + ' ' + "
     "IntToStr(clScrollBar);\nend.",
     "r = IntToStr(clActiveBorder) + \" \" + IntToStr(clNone) + \" \" + IntToStr(clRed) + \" \" + "
     "IntToStr(clScrollBar);",
     "-16777206 536870911 255 -16777216"},
    {"bitmap pixels are written and read through the canvas",
     "var r: String; b: TBitmap;\nbegin\n  b := TBitmap.Create;\n  b.Width := 10;\n  b.Height := 5;\n"
     "  b.Canvas.Pixels[2, 3] := clRed;\n  r := IntToStr(b.Canvas.Pixels[2, 3]) + ' ' + IntToStr(b.Width) + 'x' + "
     "IntToStr(b.Height)"
     " + ' ' + IntToStr(b.Canvas.Pixels[10, 0]);\nend.",
     "var b = new TBitmap();\nb.Width = 10;\nb.Height = 5;\nb.Canvas.Pixels[2, 3] = clRed;\n"
     "r = IntToStr(b.Canvas.Pixels[2, 3]) + \" \" + IntToStr(b.Width) + \"x\" + IntToStr(b.Height) + \" \" + "
     "IntToStr(b.Canvas.Pixels[10, 0]);",
     "255 10x5 -1"},
    {"a rectangle outlines with the pen",
     "var r: String; b: TBitmap;\nbegin\n  b := TBitmap.Create;\n  b.Width := 8;\n  b.Height := 8;\n"
     "  b.Canvas.Rectangle(0, 0, 6, 6);\n  r := IntToStr(b.Canvas.Pixels[0, 0]) + ' ' + IntToStr(b.Canvas.Pixels[5, "
     "5]) + ' ' + IntToStr(b.Canvas.Pixels[6, 6]);\nend.",
     "var b = new TBitmap();\nb.Width = 8;\nb.Height = 8;\nb.Canvas.Rectangle(0, 0, 6, 6);\n"
     "r = IntToStr(b.Canvas.Pixels[0, 0]) + \" \" + IntToStr(b.Canvas.Pixels[5, 5]) + \" \" + "
     "IntToStr(b.Canvas.Pixels[6, 6]);",
     "0 0 16777215"},
    {"StretchDraw scales a graphic into the box",
     "var r: String; a, b: TBitmap;\nbegin\n  a := TBitmap.Create;\n  a.Width := 1;\n  a.Height := 1;\n  "
     "a.Canvas.Pixels[0, 0] := clBlue;\n"
     "  b := TBitmap.Create;\n  b.Width := 10;\n  b.Height := 10;\n  b.Canvas.StretchDraw(0, 0, 8, 8, a);\n"
     "  r := IntToStr(b.Canvas.Pixels[7, 7]) + ' ' + IntToStr(b.Canvas.Pixels[9, 9]);\nend.",
     "var a = new TBitmap();\na.Width = 1;\na.Height = 1;\na.Canvas.Pixels[0, 0] = clBlue;\n"
     "var b = new TBitmap();\nb.Width = 10;\nb.Height = 10;\nb.Canvas.StretchDraw(0, 0, 8, 8, a);\n"
     "r = IntToStr(b.Canvas.Pixels[7, 7]) + \" \" + IntToStr(b.Canvas.Pixels[9, 9]);",
     "16711680 16777215"},
    {"a canvas without a device raises",
     "var r: String; c: TCanvas;\nbegin\n  c := TCanvas.Create;\n  c.Rectangle(0, 0, 5, 5);\nend.",
     "var c = new TCanvas();\nc.Rectangle(0, 0, 5, 5);", "error: Canvas does not allow drawing"},
    {"a font is no graphic",
     "var r: String; b: TBitmap;\nbegin\n  b := TBitmap.Create;\n  b.Width := 2; b.Height := 2;\n  b.Canvas.Draw(0, 0, "
     "TGraphic(TFont.Create));\nend.",
     "var b = new TBitmap();\nb.Width = 2; b.Height = 2;\nb.Canvas.Draw(0, 0, TGraphic(new TFont()));",
     "error: DRAW is not served for an object of class TFont"},
    {"a metafile canvas records into its metafile, freed in either order",
     "var r: String; m: TMetafile; c: TMetafileCanvas;\nbegin\n  m := TMetafile.Create;\n  c := "
     "TMetafileCanvas.Create(m, 0);\n"
     "  c.Rectangle(0, 0, 40, 20);\n  c.Free;\n  r := IntToStr(m.Width) + 'x' + IntToStr(m.Height);\n"
     "  c := TMetafileCanvas.Create(m, 0);\n  m.Free;\n  c.Rectangle(0, 0, 5, 5);\n  c.Free;\nend.",
     "var m = new TMetafile();\nvar c = new TMetafileCanvas(m, 0);\nc.Rectangle(0, 0, 40, 20);\nc.Free();\n"
     "r = IntToStr(m.Width) + \"x\" + IntToStr(m.Height);\nc = new TMetafileCanvas(m, 0);\nm.Free();\nc.Rectangle(0, "
     "0, 5, 5);\nc.Free();",
     "40x20"},
    {"text is measured in the canvas font",
     "var r: String; b: TBitmap;\nbegin\n  b := TBitmap.Create;\n  b.Width := 50; b.Height := 20;\n"
     "  if (b.Canvas.TextWidth('WWW') > b.Canvas.TextWidth('W')) and (b.Canvas.TextHeight('W') > 0) then r := 'ok';\n"
     "  b.Canvas.TextOut(0, 0, 'W');\nend.",
     "var b = new TBitmap();\nb.Width = 50; b.Height = 20;\n"
     "if ((b.Canvas.TextWidth(\"WWW\") > b.Canvas.TextWidth(\"W\")) && (b.Canvas.TextHeight(\"W\") > 0)) r = \"ok\";\n"
     "b.Canvas.TextOut(0, 0, \"W\");",
     "ok"},
};

class GraphicsModuleScripts : public GraphicsModule, public ::testing::WithParamInterface<GraphicsCase> {};

TEST_P(GraphicsModuleScripts, PascalScriptAndJScriptAgree)
{
    const GraphicsCase& c = GetParam();
    const std::string expected = c.result;
    // rfind with position 0 can match at the very start alone, so this is a test for "starts with"
    // that does not scan the rest of the text.
    const bool prefix = expected.rfind("error: ", 0) == 0;
    for (const auto& [language, source] : {std::pair{"PascalScript", c.pascal}, std::pair{"JScript", c.jscript}}) {
        const std::string got = Run(language, source);
        // For an expected error only the beginning is compared, so text that follows the message
        // does not matter. substr copes with a shorter result, which then simply differs. Other
        // results must match in full.
        if (prefix)
            EXPECT_EQ(got.substr(0, expected.size()), expected) << language;
        else
            EXPECT_EQ(got, expected) << language;
    }
}

INSTANTIATE_TEST_SUITE_P(Members, GraphicsModuleScripts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GraphicsCase>& info) {
                             // Test names may hold letters, digits and underscores, so "a font is
                             // no graphic" becomes "a_font_is_no_graphic". isalnum needs the cast
                             // because a negative char is outside the range it accepts.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
