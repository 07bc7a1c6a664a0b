/*
 * Checks an OLE object from its saved record to the printed page: loading, drawing in each size
 * mode, blob fields, scripts, printer output and prepared reports. The fixtures build a report
 * with one page, pair RMObjectsStartup with RMObjectsShutdown, and render objects onto white
 * bitmaps. The results are compared with golden images, with each other, or by whether anything
 * but white was drawn. Documents come from the shared OLE fixtures, and ContainerStream puts them
 * into the form in which the blob fields deliver them.
 */
#include "golden_image.h"
#include "ole_fixtures.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/ole/ole_view.h"
#include "zivurozuzidev/script/interpreter_program.h"
#include "zivurozuzidev/script/library_adapters.h"
#include "zivurozuzidev/script/script_values.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <optional>
#include <gtest/gtest.h>

// The OLE object: its palette entry, its record kept byte for byte with the
// document inside, where each size mode puts the document's picture, the
// empty mark in the designer, and data it cannot show.
namespace {

using namespace zivurozuzidev;

// A navy picture (with a yellow cross) of 192 x 96 pixels at 96 per inch.
QByteArray Drawing()
{
    // The size is in hundredths of a millimetre: 5080 is 50.8 mm or 2 inches, which makes 192
    // pixels at 96 per inch, and 2540 is 1 inch or 96 pixels.
    return testsupport::OleCompoundDocument("Drawing", testsupport::OleMetafilePresentation(5080, 2540));
}

class OleObject : public ::testing::Test {
protected:
    OleObject()
    {
        RMObjectsStartup();
        // The page goes to the report, which owns it from the next line on; the raw pointer is
        // kept for placing objects.
        page = new TRMReportPage(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait);
        report->Pages().Add(std::unique_ptr<TRMCustomPage>(page));
        // In preview an object without a picture leaves no mark of its own, whereas in the
        // designer it draws one. The tests that ask whether anything was inked depend on this
        // mode.
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
    }
    ~OleObject() override { RMObjectsShutdown(); }

    TRMOLEView* Put(const QByteArray& data, int width = 300, int height = 200)
    {
        auto* view = new TRMOLEView;
        view->SetParentPage(page);
        // The counter gives distinct names, Ole1, Ole2 and so on, by which an object can be found
        // again in a loaded report.
        view->SetName(QStringLiteral("Ole%1").arg(++placed));
        view->SetspBounds(20, 20, width, height);
        view->OleContainer()->SetData(data);
        return view;
    }

    static QImage Drawn(TRMOLEView* view, int side = 420)
    {
        // With the default side of 420 the whole default object fits, as it ends at 20 + 300 = 320
        // across and 20 + 200 = 220 down. A larger object needs a larger side, or its ink is cut
        // off unnoticed.
        platform::TBitmap bitmap;
        bitmap.SetSize(side, side);
        bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
        bitmap.Canvas()->FillRect({0, 0, side, side});
        view->Draw(bitmap.Canvas());
        return bitmap.ToImage();
    }

    // The box of the pixels that are not white.
    static QRect Inked(const QImage& image)
    {
        // Starts as a null rectangle, and uniting that with a pixel's box gives the pixel's box.
        // If nothing but white is found it stays null, so isEmpty() on the result means a blank
        // drawing. The mask leaves the alpha byte out of the comparison.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    QByteArray Saved()
    {
        platform::TMemoryStream stream;
        report->SaveToStream(stream);
        return stream.Bytes();
    }

    // Must stay declared before report, whose initialiser uses it.
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
    int placed = 0;
};

TEST_F(OleObject, ANewObjectAndItsPaletteEntry)
{
    // The size mode and print type checked here are also what the save and load test expects of
    // the objects on which it sets neither.
    TRMOLEView view;
    EXPECT_EQ(view.Typ, 100);
    EXPECT_EQ(view.BaseName, QStringLiteral("Ole"));
    EXPECT_EQ(view.GetDisplayCaption(), QStringLiteral("[Ole]"));
    EXPECT_EQ(view.PrintType(), TRMPrintMethodType::rmptMetafile);
    EXPECT_EQ(view.SizeMode(), platform::smClip);
    EXPECT_EQ(view.OleContainer()->State(), platform::osEmpty);
    EXPECT_NE(RMFindAddInClass(QStringLiteral("TRMOLEView")), nullptr);
}

TEST_F(OleObject, DocumentsSaveAndLoadByteForByte)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    QImage picture(30, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(png));
    QByteArray damaged = Drawing();
    qToLittleEndian<quint32>(9999, damaged.data() + 76); // its table lies beyond the data

    // Four kinds of content: a compound document, an embedded file, data that cannot be read, and
    // none. The first two also get settings other than the defaults, so that a load which dropped
    // them would be noticed.
    TRMOLEView* compound = Put(Drawing());
    compound->SetSizeMode(platform::smScale);
    compound->SetPrintType(TRMPrintMethodType::rmptBitmap);
    TRMOLEView* embedded = Put({});
    embedded->OleContainer()->CreateObjectFromFile(png);
    embedded->SetSizeMode(platform::smStretch);
    TRMOLEView* unreadable = Put(damaged);
    TRMOLEView* empty = Put({});
    const QByteArray first = Saved();

    TRMReport loaded(window.get());
    platform::TMemoryStream in(first);
    ASSERT_TRUE(loaded.LoadFromStream(in));
    // The unreadable document is no load error. Its bytes are kept and only its picture is
    // missing, as the rows below require.
    EXPECT_TRUE(loaded.LoadErrors().isEmpty()) << loaded.LoadErrors().join('\n').toStdString();
    const struct {
        TRMOLEView* original;
        platform::TSizeMode sizeMode;
        TRMPrintMethodType printType;
        bool picture;
    } rows[] = {
        {compound, platform::smScale, TRMPrintMethodType::rmptBitmap, true},
        {embedded, platform::smStretch, TRMPrintMethodType::rmptMetafile, true},
        {unreadable, platform::smClip, TRMPrintMethodType::rmptMetafile, false},
        {empty, platform::smClip, TRMPrintMethodType::rmptMetafile, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.original->Name().toStdString());
        auto* back = dynamic_cast<TRMOLEView*>(loaded.FindObject(row.original->Name()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->OleContainer()->Data(), row.original->OleContainer()->Data());
        EXPECT_EQ(back->SizeMode(), row.sizeMode);
        EXPECT_EQ(back->PrintType(), row.printType);
        EXPECT_EQ(back->OleContainer()->Presentation() != nullptr, row.picture);
    }
    platform::TMemoryStream again;
    loaded.SaveToStream(again);
    // Saving the loaded report must give the first stream again, so anything that loading drops,
    // reorders or tidies up fails here even if no row above looks at it.
    EXPECT_EQ(again.Bytes(), first);
}

TEST_F(OleObject, OnlyPresenceByteOneReadsTheDocument)
{
    TRMOLEView* view = Put(Drawing());
    platform::TMemoryStream record;
    view->SaveToStream(record);
    // The presence byte follows the version word, the size mode and the print type.
    const qsizetype presence = record.Bytes().size() - 4 - view->OleContainer()->Data().size() - 1;
    // Counted back from the end of the record come the data, its 4-byte length and then the
    // presence byte. This check guards the offset: if the layout changed, the loop below would
    // patch some other byte and prove nothing.
    ASSERT_EQ(record.Bytes().at(presence), 1);
    // The value 2 tells an exact test for one from a test for non-zero, which 0 and 1 alone could
    // not.
    for (const char value : {char(1), char(2), char(0)}) {
        QByteArray bytes = record.Bytes();
        bytes[presence] = value;
        TRMOLEView* back = Put({});
        platform::TMemoryStream in(bytes);
        back->LoadFromStream(in);
        EXPECT_EQ(back->OleContainer()->State() == platform::osLoaded, value == 1) << int(value);
    }
}

// Each object drawn as the screen shows it (96 per inch, at the zoom) and as
// a printer at 300 per inch gets it. Objects sit at (20, 20) with a frame;
// the drawing's picture is 192 x 96 pixels (5080 x 2540 hundredths of a
// millimetre), navy with a yellow cross.
class OleGoldens : public OleObject {
protected:
    TRMOLEView* Framed(const QByteArray& data, QSize size = {300, 200})
    {
        TRMOLEView* view = Put(data, size.width(), size.height());
        view->SetFrameVisible(true);
        return view;
    }

    // The view drawn at the zoom, on the screen or on a printer, onto a white
    // bitmap that just holds it.
    QImage Shown(TRMOLEView* view, TRMDocMode mode, double zoom = 1, bool printer = false)
    {
        // A printer ignores the zoom and gets 300 / 96.0 = 3.125; the floating-point literal keeps
        // the division from giving 3. The bitmap is sized with the same factor: an object of 300 x
        // 200 at (20, 20) needs (20 + 300 + 20) * 3.125 = 1062.5, cut to 1062, by 240 * 3.125 =
        // 750 pixels.
        const double k = printer ? 300 / 96.0 : zoom;
        platform::TBitmap bitmap;
        bitmap.SetSize(int((view->spLeft() + view->spWidth() + 20) * k),
                       int((view->spTop() + view->spHeight() + 20) * k));
        platform::TCanvas& canvas = *bitmap.Canvas();
        canvas.Brush()->SetColor(platform::clWhite);
        canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
        // The canvas has to present itself as a printer before Draw is called. The document mode
        // and IsPrinting below say the same on the side of the report and the object, and the
        // three are kept in step.
        if (printer) {
            canvas.SetKind(platform::TCanvasKind::ckPrinter);
            canvas.SetDpi(300, 300);
        }
        report->SetDocMode(printer ? TRMDocMode::rmdmPrinting : mode);
        view->IsPrinting = printer;
        view->FactorX = view->FactorY = k;
        view->Draw(&canvas);
        // Puts the flag back for whoever draws the view next. The report's document mode and the
        // view's factors stay as set; each call of Shown sets its own.
        view->IsPrinting = false;
        return bitmap.ToImage();
    }

    // Whether two pictures differ only where a line falls a pixel apart: each
    // pixel of either has its colour within one pixel of its place in the other.
    static bool SameUpToAPixel(const QImage& a, const QImage& b)
    {
        // Looks for the colour of one pixel of the first picture among the nine places around it
        // in the second. The valid() test keeps the search inside the picture at its edges.
        const auto near = [](const QImage& from, const QImage& in, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (in.valid(x + dx, y + dy) && in.pixel(x + dx, y + dy) == from.pixel(x, y))
                        return true;
            return false;
        };
        if (a.size() != b.size())
            return false;
        // Both directions are needed. If a has a yellow line that b lacks, the navy of b at that
        // place is still found beside the line in a, so looking from b alone would pass; looking
        // from a, the yellow is nowhere near in b and the pictures differ.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && (!near(a, b, x, y) || !near(b, a, x, y)))
                    return false;
        return true;
    }
};

// A bitmap and a metafile print type give the same picture on the screen, up
// to the pixel that resampling moves a thin line by; each has its goldens.
// smAutoSize draws as smClip does, at the zoom and at the printer's size.
TEST_F(OleGoldens, EachSizeModeOnTheScreenAndOnAPrinter)
{
    // A spreadsheet's picture: 40 x 20 pixels of a device-independent bitmap,
    // red above blue.
    const QByteArray sheet = testsupport::OleCompoundDocument("Sheet", testsupport::OleBitmapPresentation(40, 20));
    // Rows give only what departs from the defaults, so most draw the drawing in an object of 300
    // x 200. smClip and smAutoSize name the same golden, which is how the test holds them to the
    // same picture. The smaller objects force the picture to be cut at the rectangle.
    const struct {
        platform::TSizeMode mode;
        double zoom;
        const char* golden;
        QSize object = {300, 200};
        const QByteArray* document = nullptr; // the drawing unless given
    } rows[] = {
        {platform::smStretch, 1, "stretch"},
        {platform::smScale, 1, "scale"},
        {platform::smCenter, 1, "center"},
        {platform::smClip, 1, "clip"},
        {platform::smAutoSize, 1, "clip"},
        // Twice the natural size, cut at the rectangle.
        {platform::smClip, 2, "clip_200", {150, 80}},
        {platform::smAutoSize, 2, "clip_200", {150, 80}},
        {platform::smClip, 1, "clip_cut", {100, 50}},
        {platform::smCenter, 1, "center_cut", {100, 50}},
        {platform::smScale, 1, "sheet_scale", {300, 200}, &sheet},
    };
    for (const auto& row : rows)
        for (const bool printer : {false, true}) {
            // A printer takes the page at its own resolution, whatever the zoom.
            if (printer && row.zoom != 1)
                continue;
            // Indexed by the bool below: 0 is the metafile print type, 1 the bitmap.
            QImage shown[2];
            for (const TRMPrintMethodType type : {TRMPrintMethodType::rmptMetafile, TRMPrintMethodType::rmptBitmap}) {
                const bool bitmap = type == TRMPrintMethodType::rmptBitmap;
                // The name is put together from the row and both loops: "clip" on a printer with
                // the bitmap type gives ole_clip_300dpi_bitmap.
                const QString golden = QStringLiteral("zivurozuzidev/objects/ole_") + QLatin1String(row.golden) +
                                       QLatin1String(printer ? "_300dpi" : "") + QLatin1String(bitmap ? "_bitmap" : "");
                // The size mode is added to the trace because two modes share a golden and the
                // name alone would not tell which of them failed.
                SCOPED_TRACE(golden.toStdString() + " size mode " + std::to_string(int(row.mode)));
                TRMOLEView* view = Framed(row.document != nullptr ? *row.document : Drawing(), row.object);
                view->SetSizeMode(row.mode);
                view->SetPrintType(type);
                shown[bitmap] = Shown(view, TRMDocMode::rmdmPreviewing, row.zoom, printer);
                EXPECT_TRUE(testsupport::MatchesGolden(shown[bitmap], golden));
            }
            // Only the screen pictures are compared with each other; on a printer each print type
            // answers to its own golden alone.
            if (!printer) {
                EXPECT_TRUE(SameUpToAPixel(shown[0], shown[1])) << row.golden;
            }
        }
}

TEST_F(OleGoldens, WithoutAPictureTheDesignerShowsTheEmptyMarkAndElsewhereOnlyBackgroundAndFrame)
{
    QByteArray damaged = Drawing();
    qToLittleEndian<quint32>(9999, damaged.data() + 76); // its table lies beyond the data
    // Both kinds of data are held to the same three goldens, so a document that cannot be read
    // must look exactly like none at all.
    for (const QByteArray& data : {QByteArray(), damaged}) {
        SCOPED_TRACE(data.isEmpty() ? "new" : "unreadable");
        TRMOLEView* view = Framed(data, {120, 60});
        // A fill other than white lets the object's background be told from the white bitmap
        // beneath it.
        view->SetFillColor(platform::clMoneyGreen);
        EXPECT_TRUE(testsupport::MatchesGolden(Shown(view, TRMDocMode::rmdmDesigning),
                                               QStringLiteral("zivurozuzidev/objects/ole_empty_designer")));
        EXPECT_TRUE(testsupport::MatchesGolden(Shown(view, TRMDocMode::rmdmPreviewing),
                                               QStringLiteral("zivurozuzidev/objects/ole_empty_preview")));
        EXPECT_TRUE(testsupport::MatchesGolden(Shown(view, TRMDocMode::rmdmPreviewing, 1, true),
                                               QStringLiteral("zivurozuzidev/objects/ole_empty_300dpi")));
    }
}

// A dataset whose one field "Doc" gives the blob the test set, or null.
class BlobDataset : public TRMUserDataset {
public:
    BlobDataset() : TRMUserDataset(nullptr) { FieldList().Add(QStringLiteral("Doc")); }
    bool FieldIsNull(const QString&) override { return !blob.has_value(); }
    // The blob is dereferenced unchecked, so a caller has to ask FieldIsNull first. The stream is
    // rewound after writing, so that reading starts at the length and not behind the last byte.
    void AssignBlobFieldTo(const QString&, platform::TObject* destination) override
    {
        auto* stream = dynamic_cast<platform::TStream*>(destination);
        ASSERT_NE(stream, nullptr);
        stream->WriteBuffer(*blob);
        stream->SetPosition(0);
    }
    std::optional<QByteArray> blob;
};

// The container's stream form of some data: its length, then the data.
QByteArray ContainerStream(const QByteArray& data)
{
    platform::TOleContainer container;
    container.SetData(data);
    platform::TMemoryStream stream;
    container.SaveToStream(stream);
    return stream.Bytes();
}

TEST_F(OleObject, ABlobFieldSuppliesTheDocumentPerRecord)
{
    BlobDataset dataset;
    // The third blob begins with four bytes that make no possible length for the five that follow.
    // It counts as loaded, since the data is kept, but has no picture.
    const struct {
        const char* name;
        std::optional<QByteArray> blob;
        bool loaded;
        bool picture;
    } rows[] = {
        {"a document", ContainerStream(Drawing()), true, true},
        {"null", std::nullopt, false, false},
        {"a blob the container cannot read, kept", QByteArray("\xFF\xFF\xFF\x7F" "short"), true, false},
        {"a document again", ContainerStream(Drawing()), true, true},
    };
    // One view goes through all the rows, so each must also replace what the row before it left:
    // null has to clear the first document, and the last row has to show a picture again after the
    // unreadable blob.
    TRMOLEView* view = Put(Drawing());
    view->SetDataSet(&dataset);
    view->SetDataFieldName(QStringLiteral("Doc"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dataset.blob = row.blob;
        view->LoadBlobData();
        EXPECT_EQ(view->OleContainer()->State() == platform::osLoaded, row.loaded);
        EXPECT_EQ(view->OleContainer()->Presentation() != nullptr, row.picture);
        // Only a record with a picture prints anything.
        EXPECT_EQ(Inked(Drawn(view)).isEmpty(), !row.picture);
    }
    // The dataset ends with this function, while the view is not freed here, so the link is cut
    // first.
    view->SetDataSet(nullptr);
}

// Runs a script in which Ole1 and Ole2 are the two objects; the template's
// folder is dir. Gives the error message, or nothing.
QString RunScript(const QString& body, TRMOLEView* ole1, TRMOLEView* ole2, const QString& dir)
{
    // The folder is a global setting that lets scripts name files without a path. It is reset
    // below, after the catch, so that a script that raises a platform exception does not leave it
    // set for the next test.
    ZsSetTemplateFolder(dir);
    TZsInterpreterProgram program;
    program.OnGetValue = [&](IZsInterpreter*, const QString& name, Variant& value, TZsInterpreterArgs& args,
                             bool& done) {
        // Only bare names are answered. A name looked up on an object, such as OleContainer in
        // Ole1.OleContainer, arrives with Obj filled and is left to the interpreter.
        if (!args.Obj.IsEmpty())
            return;
        // The comma joins both assignments into the one statement under the if, so done is set
        // just for a name that was found. The comparison ignores case, as Pascal does.
        if (name.compare(QLatin1String("Ole1"), Qt::CaseInsensitive) == 0)
            value = ZsObjectToVariant(ole1), done = true;
        else if (name.compare(QLatin1String("Ole2"), Qt::CaseInsensitive) == 0)
            value = ZsObjectToVariant(ole2), done = true;
    };
    program.SetSource(QStringLiteral("program P;\nbegin\n") + body + QStringLiteral("\nend."));
    QString error;
    try {
        program.Run();
    } catch (const platform::Exception& e) {
        error = e.Message();
    }
    ZsSetTemplateFolder(QString());
    return error;
}

TEST_F(OleObject, ScriptsEmbedFilesAndCopyDocuments)
{
    QTemporaryDir dir;
    QImage picture(30, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("pic.png"))));
    {
        // Writes the file for the LoadFromFileOleType row with the container's own SaveToFile, so
        // that reading and writing are tested against each other.
        platform::TOleContainer saved;
        saved.SetData(Drawing());
        saved.SaveToFile(dir.filePath(QStringLiteral("doc.ole")));
    }
    // The rows that destroy the object start with a document, so that the emptying can be seen,
    // and the others start empty, so that a picture can only have come from the script. A file
    // name is expected only where a file was embedded; container data and copies of the drawing
    // bring none.
    const struct {
        const char* name;
        const char* body;
        QByteArray ole1Before;
        const char* fileName; // the embedded file Ole1 then holds, "" for none
        bool picture;
    } rows[] = {
        {"a file next to the template is embedded", "Ole1.LoadFromFile('pic.png');", {}, "pic.png", true},
        {"a missing file destroys the object", "Ole1.LoadFromFile('missing.png');", Drawing(), "", false},
        {"an empty name destroys the object", "Ole1.LoadFromFile('');", Drawing(), "", false},
        {"container data from a file", "Ole1.OleContainer.LoadFromFileOleType('doc.ole');", {}, "", true},
        {"another object's document", "Ole1.Assign(Ole2);", {}, "", true},
        {"another container's document", "Ole1.LoadFromOle(Ole2.OleContainer);", {}, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TRMOLEView* ole1 = Put(row.ole1Before);
        TRMOLEView* ole2 = Put(Drawing());
        // An empty message is expected in every row: a missing file or an empty name clears the
        // object and is no script error.
        EXPECT_EQ(RunScript(QString::fromLatin1(row.body), ole1, ole2, dir.path()), QString());
        EXPECT_EQ(ole1->OleContainer()->FileName(), QLatin1String(row.fileName));
        EXPECT_EQ(ole1->OleContainer()->Presentation() != nullptr, row.picture);
        EXPECT_EQ(Inked(Drawn(ole1)).isEmpty(), !row.picture);
    }
}

// A printer canvas that notes how pictures reach it (not what the pictures
// draw inside those calls).
class PrinterCanvas : public platform::TCanvas {
public:
    // The base canvas draws on a member of this class. Members are destroyed before the base, so
    // the destructor has to release the device while the image still exists.
    PrinterCanvas() { SetImageDevice(&image_, platform::TCanvasKind::ckPrinter); }
    ~PrinterCanvas() override { ReleaseDevice(); }
    void StretchDraw(const platform::TRect& r, const platform::TGraphic* graphic) override
    {
        Note(QStringLiteral("StretchDraw %1").arg(graphic->ClassName()));
        // Calls made on this canvas while the base class draws the picture find a depth above zero
        // and are not noted. The qualified call does the real drawing, where an unqualified one
        // would come back here without end.
        ++depth_;
        TCanvas::StretchDraw(r, graphic);
        --depth_;
    }
    void StretchBlt(const platform::TRect& dest, const QImage& source, const platform::TRect& sourceRect,
                    platform::TCopyMode rop) override
    {
        Note(QStringLiteral("StretchBlt %1x%2").arg(source.width()).arg(source.height()));
        ++depth_;
        TCanvas::StretchBlt(dest, source, sourceRect, rop);
        --depth_;
    }
    QStringList calls;

private:
    void Note(const QString& call)
    {
        if (depth_ == 0)
            calls << call;
    }
    int depth_ = 0;
    QImage image_{400, 400, QImage::Format_ARGB32};
};

TEST_F(OleObject, APrinterGetsTheMetafileOrADeviceIndependentBitmap)
{
    // Stretched over the object's rectangle (301 x 201 pixels with its
    // closing edge), the picture is made one pixel larger.
    const struct {
        TRMPrintMethodType type;
        const char* call;
    } rows[] = {
        {TRMPrintMethodType::rmptMetafile, "StretchDraw TMetafile"},
        {TRMPrintMethodType::rmptBitmap, "StretchBlt 302x202"},
    };
    for (const auto& row : rows) {
        TRMOLEView* view = Put(Drawing());
        view->SetSizeMode(platform::smStretch);
        view->SetPrintType(row.type);
        view->IsPrinting = true;
        PrinterCanvas canvas;
        view->Draw(&canvas);
        // Asks only that the call is among those noted, so other pictures the object may draw do
        // not disturb the test. The metafile must arrive as it is, the bitmap already made at the
        // size of the target.
        EXPECT_TRUE(canvas.calls.contains(QLatin1String(row.call))) << canvas.calls.join(u'|').toStdString();
    }
}

// Notes the messages a build shows instead of waiting for a user.
class NotedPrompts : public platform::TPromptService {
public:
    // The list belongs to the caller and is held by reference, so it must outlive the service. The
    // fixture takes the service out again in its destructor, before its members go.
    explicit NotedPrompts(QStringList& shown) : shown_(shown) {}
    int MessageBox(const QString& text, const QString&, quint32) override
    {
        shown_ << text;
        return 1;
    }
    int MessageDlg(const QString& text, platform::TMsgDlgType, platform::TMsgDlgButtons, int) override
    {
        shown_ << text;
        return platform::mrOk;
    }

private:
    QStringList& shown_;
};

// Rows whose blob field "doc" holds the documents, one per record.
class RowsDataset : public TRMUserDataset {
public:
    // The documents are held by reference too; the vector has to stay alive and keep its rows for
    // as long as the dataset is read.
    RowsDataset(platform::TComponent* owner, const std::vector<QByteArray>& docs) : TRMUserDataset(owner), docs_(docs) {}
    void AssignBlobFieldTo(const QString&, platform::TObject* destination) override
    {
        auto* stream = dynamic_cast<platform::TStream*>(destination);
        ASSERT_NE(stream, nullptr);
        // The record number counts from zero and is used directly as the index; at() throws if it
        // is read past the last row.
        stream->WriteBuffer(docs_.at(size_t(RecordNo())));
        stream->SetPosition(0);
    }

private:
    const std::vector<QByteArray>& docs_;
};

// A report whose data band prints an OLE object per row, its document from
// the rows' blob field "doc".
class OleReport : public ::testing::Test {
protected:
    OleReport()
    {
        // Comes first, so that a message raised by anything after it is noted and does not wait
        // for a user.
        previous = platform::SetPromptService(std::make_unique<NotedPrompts>(shown));
        RMObjectsStartup();
        report->SetShowProgress(false);
        auto* page = new TRMReportPage(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait);
        report->Pages().Add(std::unique_ptr<TRMCustomPage>(page));
        TRMBand* band = RMNewBand(TRMBandType::rmbtMasterData).release();
        band->SetParentPage(page);
        band->SetName(QStringLiteral("Data"));
        // Only position ties the object to the band here: the band reaches from 40 to 160 down the
        // page, the object from 50 to 150. Moving either so that the object leaves the band would
        // stop the test from covering one object per row.
        band->SetspBounds(0, 40, 600, 120);
        // Names the dataset that is made further down, and the memo's expression refers to it in
        // the same way. The dataset must bear this name by the time the report is prepared.
        band->SetDataSetName(QStringLiteral("Rows"));
        auto* ole = new TRMOLEView;
        ole->SetParentPage(page);
        ole->SetName(QStringLiteral("Ole1"));
        ole->SetspBounds(40, 50, 200, 100);
        ole->SetSizeMode(platform::smStretch);
        ole->Memo()->SetText(QStringLiteral("[Rows.\"doc\"]"));

        auto* rows = new RowsDataset(window.get(), docs);
        rows->SetName(QStringLiteral("Rows"));
        rows->SetAliasName(QStringLiteral("Rows"));
        rows->FieldList().Add(QStringLiteral("doc"));
        // With three documents the records 0, 1 and 2 are read and the end is reported at 3.
        rows->OnCheckEOF = [this](TRMDataset& sender, bool& eof) { eof = sender.RecordNo() >= int(docs.size()); };
        rows->OnGetIsBlobField = [](const QString&, bool& flag) { flag = true; };
        // An empty entry stands for a null field. The second row is such a one, and it keeps
        // AssignBlobFieldTo from being asked for an empty blob.
        rows->OnGetFieldIsNull = [this, rows](const QString&, bool& flag) {
            flag = docs.at(size_t(rows->RecordNo())).isEmpty();
        };
        // As a database shows a blob field's value as text.
        rows->OnGetFieldValue = [](TRMDataset&, const QString&, platform::Variant& value) {
            value = platform::Variant(QStringLiteral("(BLOB)"));
        };
    }
    ~OleReport() override
    {
        RMObjectsShutdown();
        platform::SetPromptService(std::move(previous));
    }

    // Each OLE object of the prepared pages: whether it has a picture, and
    // what it draws.
    static std::vector<std::pair<bool, QImage>> Printed(TRMReport& report)
    {
        report.SetDocMode(TRMDocMode::rmdmPreviewing);
        std::vector<std::pair<bool, QImage>> printed;
        for (int p = 0; p < report.EndPages()->Count(); ++p) {
            TRMEndPage* page = report.EndPages()->Pages(p);
            // Turns the stored page back into objects, which RemoveCachePage drops again at the
            // end of the loop. Everything a test needs is therefore copied out in between, as a
            // flag and an image; a pointer to an object would not last.
            page->StreamToObjects(&report, true);
            for (int i = 0; page->Page() != nullptr && i < page->Page()->Count(); ++i)
                if (auto* ole = dynamic_cast<TRMOLEView*>(page->Page()->Objects(i))) {
                    platform::TBitmap bitmap;
                    bitmap.SetSize(300, 300);
                    bitmap.Canvas()->Brush()->SetColor(platform::clWhite);
                    bitmap.Canvas()->FillRect({0, 0, 300, 300});
                    ole->Draw(bitmap.Canvas());
                    printed.emplace_back(ole->OleContainer()->Presentation() != nullptr, bitmap.ToImage());
                }
            page->RemoveCachePage();
        }
        return printed;
    }

    // A drawing, a null field and a spreadsheet's bitmap, in this order; the tests address the
    // prepared objects by the same indices.
    std::vector<QByteArray> docs = {
        ContainerStream(Drawing()),
        {},
        ContainerStream(testsupport::OleCompoundDocument("Sheet", testsupport::OleBitmapPresentation(40, 20))),
    };
    QStringList shown;
    std::unique_ptr<platform::TPromptService> previous;
    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
};

TEST_F(OleReport, EachRecordPrintsItsOwnDocumentAndAPreparedFileRedrawsIt)
{
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    const auto built = Printed(*report);
    // The null record still yields its object, only without a picture, so the count equals the
    // number of rows.
    ASSERT_EQ(built.size(), 3u);
    EXPECT_TRUE(built[0].first);
    EXPECT_FALSE(built[1].first) << "a null field prints no document";
    EXPECT_TRUE(built[2].first);
    EXPECT_FALSE(built[0].second == built[2].second) << "each record its own document";

    platform::TMemoryStream file;
    report->EndPages()->SaveToStream(&file);
    // Saving leaves the position at the end, so the stream is rewound before it is read back.
    file.SetPosition(0);
    // This report gets only the prepared pages and is never prepared itself, so the documents have
    // to come out of the file and not from the dataset.
    TRMReport loaded(window.get());
    loaded.EndPages()->LoadFromStream(&file);
    EXPECT_TRUE(loaded.LoadErrors().isEmpty()) << loaded.LoadErrors().join('\n').toStdString();
    const auto again = Printed(loaded);
    ASSERT_EQ(again.size(), built.size());
    for (size_t i = 0; i < built.size(); ++i) {
        EXPECT_EQ(again[i].first, built[i].first) << i;
        // QImage compares by content, so the reloaded object must draw the same pixels, not merely
        // have a picture again.
        EXPECT_TRUE(again[i].second == built[i].second) << "object " << i;
    }
}

// A document embedded in the object itself, with no field behind it, prints
// with every record as the designer shows it.
TEST_F(OleReport, ADocumentEmbeddedInTheObjectPrintsWithEveryRecord)
{
    auto* ole = dynamic_cast<TRMOLEView*>(report->FindObject(QStringLiteral("Ole1")));
    ASSERT_NE(ole, nullptr);
    // Clearing the memo cuts the object off from the blob field, which would otherwise supply a
    // document per record. The band still runs over the three rows.
    ole->Memo()->Clear();
    ole->OleContainer()->SetData(Drawing());
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();
    const auto built = Printed(*report);
    ASSERT_EQ(built.size(), docs.size());
    for (size_t i = 0; i < built.size(); ++i) {
        EXPECT_TRUE(built[i].first) << i;
        int navy = 0;
        for (int y = 0; y < built[i].second.height(); ++y)
            for (int x = 0; x < built[i].second.width(); ++x)
                navy += (built[i].second.pixel(x, y) & 0xFFFFFF) == 0x000080;
        // The drawing is mostly navy and is stretched over 200 x 100 = 20000 pixels, so 100 is a
        // low bar: it asks whether the picture was drawn at all, not where or how exactly.
        EXPECT_GT(navy, 100) << i;
    }
}

} // namespace
