/*
 * Runs Pascal programs against the font, pen, brush, bitmap, canvas and picture adapters and
 * checks the values they give, the errors they raise and the members they are refused. The fixture
 * points file access at a temporary folder and resource loading at a small lookup function, then
 * clears both after each test. Most cases are source texts handed to the shared table helpers. Two
 * tests go another way: one walks the adapter's constant list directly, the other takes a finished
 * bitmap out of the script and compares it with a stored image.
 */
#include "script_host.h"

#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"

#include <QColor>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zivurozuzidev;
using zztest::Case;
using zztest::Main;
using zztest::RunTable;
using zztest::ScriptLibrary;

namespace {

// A main block after the graphics table's set-up: what it gives, or the
// error it raises there.
struct Row {
    // The defaults make a row with three arguments a value row. An error row fills result with an
    // empty text, which is not looked at when code is not 0.
    Row(std::string name, std::string body, std::string result, int code = 0, std::string message = {})
        : name(std::move(name))
        , body(std::move(body))
        , result(std::move(result))
        , code(code)
        , message(std::move(message))
    {
    }
    std::string name;
    std::string body;
    std::string result;
    int code;
    std::string message;
};

// Both settings are made through free functions and not through the program, so they would carry
// over into later tests unless TearDown cleared them.
class GraphicsUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown. It can be used because this
        // is SetUp; the macro returns from its function, which a constructor does not allow.
        ASSERT_TRUE(dir.isValid());
        ZsSetTemplateFolder(dir.path());
        // RM_TEST gets the 7 by 3 bitmap that the table expects as "7x3". For another name the
        // caller receives a bitmap whose size was never set, not a null pointer.
        ZsSetBitmapResourceLookup([](const QString& name) {
            auto bitmap = std::make_unique<platform::TBitmap>();
            if (name == QLatin1String("RM_TEST"))
                bitmap->SetSize(7, 3);
            return bitmap;
        });
    }
    void TearDown() override
    {
        // The folder still exists at this point, as dir is destroyed only with the fixture, after
        // TearDown.
        ZsSetBitmapResourceLookup({});
        ZsSetTemplateFolder({});
    }

    ScriptLibrary library;
    QTemporaryDir dir;
};

// Each body runs with b a 50 × 40 bitmap, c its canvas, f a new font and
// p a new picture.
TEST_F(GraphicsUnit, RunsFontsPensCanvasesAndPictures)
{
    // Kept to one line, since the line numbers in the expected errors count it.
    const std::string declarations =
        "var b: TBitmap; c: TCanvas; f: TFont; p: TPicture; pt: TPoint; rc: TRect; s: string;\n";
    const std::string setup = "  b := TBitmap.Create;\n  b.Width := 50;\n  b.Height := 40;\n  c := b.Canvas;\n"
                              "  f := TFont.Create;\n  p := TPicture.Create;\n";
    // Type numbers follow the variant codes: 3 is an integer, 17 a byte and 18 a word. In the lock
    // row Lock and TryLock bring the count to 2, giving "True2"; three Unlocks then end at 0 and
    // not at -1, hence "True20". Asking a picture for its Metafile replaces the bitmap it held, so
    // the second p.Graphic.ClassName differs from the first.
    const std::vector<Row> rows = {
        {"a font's style from an array reads as a set",
         "  f.Style := [fsBold, fsItalic];\n  R := IntToStr(Integer(f.Style)) + ' ' + IntToStr(VarType(f.Style));",
         "3 " + std::to_string(ZsSetVarType())},
        {"a font's style from an integer mask", "  f.Style := 8 + 1;\n  R := Integer(f.Style);", "9"},
        {"published properties of fonts and pens read as integers",
         "  f.Charset := 134;\n  f.Name := 'Arial';\n  f.Size := 12;\n  f.Orientation := 900;\n"
         "  R := IntToStr(f.Charset) + ' ' + f.Name + ' ' + IntToStr(f.Size) + ' ' + IntToStr(f.Orientation) + ' '"
         " + IntToStr(VarType(TPen.Create.Style)) + ' ' + IntToStr(TPen.Create.Width);",
         "134 Arial 12 900 3 1"},
        {"a font's quality, which only the published properties reach",
         "  f.Quality := 3;\n  R := IntToStr(f.Quality) + ' ' + IntToStr(VarType(f.Quality)) + ' '"
         " + IntToStr(TFont.Create.Quality) + ' ' + IntToStr(c.Font.Quality);",
         "3 3 0 0"},
        {"byte and word properties",
         "  b.PixelFormat := pf8bit;\n  R := IntToStr(VarType(b.PixelFormat)) + ' ' + IntToStr(b.PixelFormat) + ' '"
         " + IntToStr(VarType(TMetafile.Create.Inch)) + ' ' + IntToStr(b.TransparentMode);",
         "17 3 18 0"},
        {"a bitmap cast to its base class",
         "  R := VarToStr(TGraphic(b).Empty) + ' ' + IntToStr(TGraphic(b).Width) + ' '"
         " + VarToStr(TBitmap.Create.Empty);",
         "False 50 True"},
        {"PenPos and ClipRect as records",
         "  c.MoveTo(10, 20);\n  pt := c.PenPos;\n  rc := c.ClipRect;\n"
         "  R := IntToStr(pt.X) + ',' + IntToStr(pt.Y) + ' ' + IntToStr(rc.Right) + ',' + IntToStr(rc.Bottom);",
         "10,20 50,40"},
        {"PenPos written", "  c.PenPos := Point(3, 4);\n  c.LineTo(8, 4);\n  R := IntToStr(c.PenPos.X);", "8"},
        {"the canvas's own objects",
         "  c.Font.Size := 20;\n  c.Pen.Color := clRed;\n  c.Brush.Style := bsClear;\n"
         "  R := IntToStr(c.Font.Size) + ' ' + IntToStr(c.Pen.Color) + ' ' + IntToStr(c.Brush.Style) + ' '"
         " + VarToStr(c.TextWidth('WWW') > c.TextWidth('i'));",
         "20 255 1 True"},
        {"locks count",
         "  c.Lock;\n  s := VarToStr(c.TryLock) + IntToStr(c.LockCount);\n  c.Unlock;\n  c.Unlock;\n"
         "  c.Unlock;\n  R := s + IntToStr(c.LockCount);",
         "True20"},
        {"a picture hands out the kind asked for",
         "  p.Bitmap.Width := 9;\n  R := IntToStr(p.Width) + ' ' + p.Graphic.ClassName + ' '"
         " + p.Metafile.ClassName + ' ' + p.Graphic.ClassName;",
         "9 TBitmap TMetafile TMetafile"},
        {"nil passes the cast", "  p.Bitmap.Width := 3;\n  p.Graphic := nil;\n  R := VarToStr(p.Graphic = nil);",
         "True"},
        {"pictures saved and loaded in the template's folder",
         "  c.Brush.Color := clBlue;\n  c.FillRect(Rect(0, 0, 50, 40));\n  b.SaveToFile('pic.bmp');\n"
         "  p.LoadFromFile('pic.bmp');\n  R := IntToStr(p.Width) + 'x' + IntToStr(p.Height) + ' ' + "
         "p.Graphic.ClassName;",
         "50x40 TBitmap"},
        {"compiled-in pictures by name and number",
         "  b.LoadFromResourceName(0, 'RM_TEST');\n  R := IntToStr(b.Width) + 'x' + IntToStr(b.Height);", "7x3"},
        {"a brush's pattern is a bitmap",
         "  s := VarToStr(TBrush.Create.Bitmap = nil);\n  c.Brush.Bitmap := b;\n  R := s + "
         "IntToStr(c.Brush.Bitmap.Width);",
         "True50"},
        {"constants are plain numbers",
         "  R := IntToStr(clScrollBar) + ' ' + IntToStr(clMenuBar) + ' ' + IntToHex(clWebTomato, 6) + ' '"
         " + IntToHex(clNone, 8) + ' ' + IntToStr(psStarting + psSolid + fsBold + fsSurface) + ' ' + IntToStr(pmNotXor)"
         " + ' ' + IntToStr(pfCustom) + ' ' + IntToHex(clMoneyGreen, 6);",
         "-16777216 -16777186 4763FF 1FFFFFFF 0 15 8 C0DCC0"},

        // Errors.
        {"a font is no graphic", "  p.Graphic := TFont.Create;", "", 6,
         "External error in unit 'P' on line 10 : Invalid class typecast"},
        {"FillRect with an integer", "  c.FillRect(109);", "", 109,
         "Error in unit 'P' on line 10 : Record, object or class type required"},
        {"a missing resource", "  b.LoadFromResourceID(0, 77);", "", 6,
         "External error in unit 'P' on line 10 : Resource 77 not found"},
        {"too few arguments", "  c.Ellipse(1, 2, 3);", "", 182, "Error in unit 'P' on line 10 : Not enough parameters"},
    };
    std::vector<Case> cases;
    for (const Row& r : rows) {
        const std::string source = Main(declarations, setup + r.body);
        // An error row must also put its first statement at fault, because the expected line is
        // fixed at 10.
        cases.push_back(r.code == 0 ? Case(r.name, source, r.result) : Case(r.name, source, r.code, r.message, 10));
    }
    RunTable(cases);
}

// Handles, palettes, raw rows and clipboard data never reach scripts.
TEST_F(GraphicsUnit, RefusesHandlesRawPixelsAndTheClipboard)
{
    // Each entry pairs a statement with the member its refusal must name. That is the declaring
    // class, so Palette asked of a TBitmap is reported as TGraphic.Palette. An entry may hold two
    // statements, as the write to a font's Handle does.
    const char* const refused[][2] = {
        {"R := TFont.Create.Handle", "TFont.Handle"},
        {"f := TFont.Create; f.Handle := 1", "TFont.Handle"},
        {"R := TPen.Create.Handle", "TPen.Handle"},
        {"R := TBrush.Create.Handle", "TBrush.Handle"},
        {"R := TBitmap.Create.Canvas.Handle", "TCanvas.Handle"},
        {"TBitmap.Create.Canvas.Polygon([Point(0, 0), Point(1, 1)])", "TCanvas.Polygon"},
        {"TBitmap.Create.Canvas.Polyline([Point(0, 0)])", "TCanvas.Polyline"},
        {"R := TBitmap.Create.Canvas.TextExtent('x')", "TCanvas.TextExtent"},
        {"R := TBitmap.Create.Palette", "TGraphic.Palette"},
        {"TBitmap.Create.LoadFromClipboardFormat(1, 2, 3)", "TBitmap.LoadFromClipboardFormat"},
        {"TMetafile.Create.LoadFromClipboardFormat(1, 2, 3)", "TMetafile.LoadFromClipboardFormat"},
        {"TPicture.Create.SaveToClipboardFormat(i, j, k)", "TPicture.SaveToClipboardFormat"},
        {"R := TPicture.Create.SupportsClipboardFormat(1)", "TPicture.SupportsClipboardFormat"},
        {"R := TBitmap.Create.ReleaseHandle", "TBitmap.ReleaseHandle"},
        {"R := TBitmap.Create.ReleaseMaskHandle", "TBitmap.ReleaseMaskHandle"},
        {"R := TBitmap.Create.ReleasePalette", "TBitmap.ReleasePalette"},
        {"R := TBitmap.Create.MaskHandle", "TBitmap.MaskHandle"},
        {"R := TBitmap.Create.ScanLine(0)", "TBitmap.ScanLine"},
        {"R := TMetafile.Create.ReleaseHandle", "TMetafile.ReleaseHandle"},
        {"R := TIcon.Create.Handle", "TIcon.Handle"},
    };
    // The integers i, j and k serve SaveToClipboardFormat, whose parameters are var parameters in
    // Delphi and so need variables, not literals. The variable f is for the entry that assigns a
    // Handle.
    zztest::ExpectRefused("var i, j, k: Integer; f: TFont;\n", refused);
}

// Compares the clWeb constants with Qt's own table of colour names instead of a second list kept
// here, so a constant added to the adapter is covered without touching this test.
TEST_F(GraphicsUnit, WebColoursAreTheNamedColoursOfTheWeb)
{
    const TZsInterpreterAdapter& adapter = ZsGlobalAdapter();
    int checked = 0;
    for (int i = 0; i < adapter.ConstList().Count(); ++i) {
        // The entry stays the adapter's; it is only read here.
        const auto* entry = static_cast<const TZsInterpreterConst*>(adapter.ConstList().Items(i));
        const QString name = entry->Identifier;
        if (!name.startsWith(QLatin1String("clWeb")))
            continue;
        SCOPED_TRACE(name.toStdString());
        // Dropping the five letters of "clWeb" leaves the web name: clWebTomato becomes "tomato".
        const QColor expected = QColor::fromString(name.mid(5).toLower());
        // Stops the whole test at the first name Qt does not know, since its components would mean
        // nothing in the comparison below.
        ASSERT_TRUE(expected.isValid());
        const auto value = quint32(entry->Value.AsInteger());
        // Red sits in the lowest byte, the reverse of the usual web notation. Tomato has red 255,
        // green 99 and blue 71, which gives hexadecimal 4763FF, the value the constants row above
        // expects too.
        EXPECT_EQ(value, quint32(expected.red() | expected.green() << 8 | expected.blue() << 16));
        ++checked;
    }
    // Without this the test would pass with nothing compared if no name began with the prefix.
    EXPECT_GT(checked, 0);
}

// Assigns separately made objects to the canvas, draws with them and hands the bitmap back through
// R. The result depends on the order of the statements: the rectangle is drawn with the yellow
// cross-hatched brush, and only then is the style set to bsClear, which leaves the ellipse
// unfilled. The last line runs along row 59, the bottom row of a bitmap 60 high.
TEST_F(GraphicsUnit, AScriptDrawsOnABitmapWithItsOwnFontPenAndBrush)
{
    TZsInterpreterProgram program;
    // Declared after program, so it is destroyed first and never refers to a program that is gone.
    zztest::Host host(program);
    program.SetSource(QString::fromUtf8(
        "program P;\nvar b: TBitmap; f: TFont; pn: TPen; br: TBrush;\nbegin\n"
        "  b := TBitmap.Create;\n  b.Width := 120;\n  b.Height := 60;\n"
        "  pn := TPen.Create;\n  pn.Color := clNavy;\n  pn.Width := 3;\n"
        "  br := TBrush.Create;\n  br.Color := clYellow;\n  br.Style := bsDiagCross;\n"
        "  f := TFont.Create;\n  f.Name := 'Arial';\n  f.Size := 14;\n  f.Style := [fsBold];\n  f.Color := clMaroon;\n"
        "  b.Canvas.Pen := pn;\n  b.Canvas.Brush := br;\n  b.Canvas.Font := f;\n"
        "  b.Canvas.Rectangle(4, 4, 60, 56);\n  b.Canvas.Brush.Style := bsClear;\n"
        "  b.Canvas.Ellipse(66, 8, 116, 52);\n  b.Canvas.TextOut(10, 20, 'Kv');\n"
        "  b.Canvas.MoveTo(0, 59);\n  b.Canvas.LineTo(120, 59);\n  R := b;\nend."));
    program.Run();
    // R holds a script value, so the object has to be taken out and its class checked; anything
    // but a bitmap gives null and ends the test at the next line. The pointer is used while
    // program and host are both alive.
    auto* bitmap = dynamic_cast<platform::TBitmap*>(ZsVariantToObject(host.r));
    ASSERT_NE(bitmap, nullptr);
    // Changing a size, colour or coordinate in the script above means renewing the stored image as
    // well.
    EXPECT_TRUE(testsupport::MatchesGolden(bitmap->ToImage(), QStringLiteral("zz_script/graphics_drawing")));
}

} // namespace
