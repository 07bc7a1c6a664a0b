#include "platform/data/sqlite_query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/bands.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/stream_primitives.h"

#include "test_support.h"
#include "zz_picture_report.h"
#include "expect_raises.h"
#include "zz_report_fixture.h"
#include "view_fixture.h"

#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <QBuffer>
#include <gtest/gtest.h>

// The picture stream form, blob decoding, where a picture goes in its box,
// and the drawing routine for screen and printer canvases.
namespace {

using namespace zivurozuzidev;
using platform::TMemoryStream;

QByteArray BitmapBytes(int width = 4, int height = 2, platform::TColor color = platform::clRed)
{
    platform::TBitmap bitmap;
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(platform::TRect{0, 0, width, height});
    return bitmap.SaveToBytes();
}

QByteArray JpegBytes()
{
    platform::TBitmap bitmap;
    bitmap.LoadFromBytes(BitmapBytes(8, 8));
    platform::TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    return jpeg.SaveToBytes();
}

// A placeable WMF of one rectangle.
QByteArray WmfBytes()
{
    platform::TMetafile metafile;
    metafile.SetWidth(40);
    metafile.SetHeight(20);
    {
        platform::TMetafileCanvas canvas(&metafile, 0);
        canvas.Rectangle(0, 0, 40, 20);
    }
    metafile.SetEnhanced(false);
    return metafile.SaveToBytes();
}

// A 1 x 1 icon with a 32-bit image and its mask.
QByteArray IconBytes()
{
    QByteArray dib(40, '\0');
    qToLittleEndian<quint32>(40, dib.data());
    qToLittleEndian<qint32>(1, dib.data() + 4);
    qToLittleEndian<qint32>(2, dib.data() + 8);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(32, dib.data() + 14);
    dib += QByteArray::fromHex("0000FFFF") + QByteArray(4, '\0');
    QByteArray icon = QByteArray::fromHex("000001000100") + QByteArray(16, '\0');
    icon[6] = 1;
    icon[7] = 1;
    qToLittleEndian<quint16>(1, icon.data() + 10);
    qToLittleEndian<quint16>(32, icon.data() + 12);
    qToLittleEndian<quint32>(quint32(dib.size()), icon.data() + 14);
    qToLittleEndian<quint32>(22, icon.data() + 18);
    return icon + dib;
}

QByteArray FieldHeader(const QByteArray& data)
{
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(0x0100, header.data() + 2);
    qToLittleEndian<quint32>(quint32(data.size()), header.data() + 4);
    return header + data;
}

// An OLE object as a database OLE field keeps it: a 20-byte header, then the
// object's class name and its native data.
QByteArray OleObject(const QByteArray& className, const QByteArray& native, int objectType = 3,
                     int headerSize = 20, int classLength = -1, qint64 nativeLength = -1)
{
    QByteArray header(20, '\0');
    qToLittleEndian<quint16>(0x1C15, header.data());
    qToLittleEndian<quint16>(quint16(headerSize), header.data() + 2);
    qToLittleEndian<quint16>(quint16(objectType), header.data() + 4);
    qToLittleEndian<quint16>(quint16(classLength < 0 ? className.size() : classLength), header.data() + 10);
    QByteArray body(12, '\0');
    qToLittleEndian<quint32>(quint32(className.size() + 1), body.data() + 8);
    body += className + '\0';
    body += QByteArray(8, '\0');
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(quint32(nativeLength < 0 ? native.size() : nativeLength), length.data());
    return header + body + length + native;
}

TEST(PictureStream, EveryKindReadsBackAndTheReaderGoesOnAfterIt)
{
    const struct {
        const char* className;
        QByteArray bytes;
        quint8 kind;
    } cases[] = {
        {"TBitmap", BitmapBytes(), 1},
        {"TMetafile", WmfBytes(), 2},
        {"TIcon", IconBytes(), 3},
        {"TJPEGImage", JpegBytes(), 4},
    };
    for (const auto& c : cases) {
        platform::TPicture picture;
        std::unique_ptr<platform::TGraphic> graphic = platform::CreateGraphic(c.className);
        graphic->LoadFromBytes(c.bytes);
        picture.SetGraphic(std::move(graphic));
        TMemoryStream stream;
        RMSavePictureToStream(stream, picture);
        RMWriteInt32(stream, 4711);
        EXPECT_EQ(quint8(stream.Bytes()[0]), c.kind) << c.className;
        stream.SetPosition(0);
        platform::TPicture read;
        RMLoadPictureFromStream(stream, read);
        ASSERT_NE(read.Graphic(), nullptr) << c.className;
        EXPECT_EQ(read.Graphic()->ClassName(), c.className);
        EXPECT_EQ(read.Graphic()->SaveToBytes(), c.bytes) << c.className << ": bytes unchanged";
        EXPECT_EQ(RMReadInt32(stream), 4711);
    }

    // An end position outside the stream is damage.
    TMemoryStream damaged;
    RMWriteByte(damaged, 1);
    RMWriteInt32(damaged, 1000);
    damaged.SetPosition(0);
    platform::TPicture read;
    EXPECT_THROW(RMLoadPictureFromStream(damaged, read), platform::EReadError);
}

// A picture record as the stream form has it: kind, the class name for
// kind 255, the end position and the data.
QByteArray PictureRecord(quint8 kind, const QString& className, const QByteArray& data)
{
    TMemoryStream stream;
    RMWriteByte(stream, kind);
    if (kind == 255)
        RMWriteString(stream, className);
    const qint64 placeholder = RMBeginEndOffset(stream);
    stream.WriteBuffer(data);
    RMEndEndOffset(stream, placeholder);
    return stream.Bytes();
}

QByteArray PngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png;
}

// A bitmap file whose pixels are a PNG file (compression 5, no bits a
// pixel of its own), as pictures were stored for a while.
QByteArray PngInBitmap(const QByteArray& png, int width, int height)
{
    QByteArray file(54, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + png.size()), file.data() + 2);
    qToLittleEndian<quint32>(54, file.data() + 10);
    qToLittleEndian<quint32>(40, file.data() + 14);
    qToLittleEndian<qint32>(width, file.data() + 18);
    qToLittleEndian<qint32>(height, file.data() + 22);
    qToLittleEndian<quint16>(1, file.data() + 26);
    qToLittleEndian<quint32>(5, file.data() + 30);
    qToLittleEndian<quint32>(quint32(png.size()), file.data() + 34);
    return file + png;
}

// A PNG is stored as a graphic of another class: kind 255, its class name,
// then the PNG's own file, so that a reader of the four kinds keeps the
// object with an empty picture. Every form a PNG's pixels were stored in
// reads back pixel for pixel; saved again, a PNG goes out as kind 255 and an
// ordinary bitmap as it came.
TEST(PictureStream, APngIsStoredAsItsOwnFileAndEveryFormOfItReadsBack)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(2, 1, QColor(250, 0, 0));
    image.setPixelColor(5, 3, QColor(0, 0, 255));
    const QByteArray png = PngOf(image);
    ASSERT_TRUE(png.startsWith("\x89PNG"));

    // The record byte for byte: 255, "TPngImage" (length 9 + 2, FF FF,
    // UTF-16), the end position after the data, the PNG.
    QByteArray end(4, '\0');
    qToLittleEndian<quint32>(quint32(27 + png.size()), end.data());
    const QByteArray expected = QByteArray::fromHex("FF0B00FFFF")
                                + QByteArray(reinterpret_cast<const char*>(u"TPngImage"), 18) + end + png;
    {
        platform::TPicture picture;
        picture.SetGraphic(platform::CreateGraphic("TPngImage"));
        picture.Graphic()->LoadFromBytes(png);
        TMemoryStream stream;
        RMSavePictureToStream(stream, picture);
        EXPECT_EQ(stream.Bytes().toHex(), expected.toHex());
    }

    platform::TBitmap ordinary;
    ordinary.SetImage(image);
    const QByteArray bitmapRecord = PictureRecord(1, {}, ordinary.SaveToBytes());
    const struct {
        const char* what;
        QByteArray record;
        const char* readAs;
        QByteArray savedAgain;
    } forms[] = {
        {"an ordinary bitmap of the pixels", bitmapRecord, "TBitmap", bitmapRecord},
        {"a bitmap of PNG compression", PictureRecord(1, {}, PngInBitmap(png, 6, 4)), "TBitmap", expected},
        {"kind 255 with the PNG", expected, "TPngImage", expected},
        {"kind 255 of another PNG class name", PictureRecord(255, QStringLiteral("TPNGObject"), png), "TPngImage",
         expected},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        TMemoryStream stream(form.record + QByteArray::fromHex("67120000"));
        platform::TPicture read;
        RMLoadPictureFromStream(stream, read);
        EXPECT_EQ(RMReadInt32(stream), 4711) << "the reader goes on after the record";
        ASSERT_NE(read.Graphic(), nullptr);
        EXPECT_EQ(read.Graphic()->ClassName(), form.readAs);
        const QImage back = read.Graphic()->ToImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), image.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
        TMemoryStream again;
        RMSavePictureToStream(again, read);
        EXPECT_EQ(again.Bytes().toHex(), form.savedAgain.toHex());
    }

    // Of another class only a PNG's file is read: another class, data that
    // is no PNG, no picture and a kind we do not know read as no picture,
    // and the reader continues after them.
    const QByteArray others[] = {
        PictureRecord(255, QStringLiteral("TGIFImage"), QByteArray("GIF89a") + QByteArray(20, '\0')),
        PictureRecord(255, QStringLiteral("TPngImage"), "xyz"),
        PictureRecord(0, {}, {}),
        PictureRecord(7, {}, "xyz"),
    };
    for (const QByteArray& record : others) {
        TMemoryStream stream(record + QByteArray::fromHex("67120000"));
        platform::TPicture read;
        read.SetGraphic(platform::CreateGraphic("TBitmap"));
        RMLoadPictureFromStream(stream, read);
        EXPECT_EQ(read.Graphic(), nullptr) << record.toHex().toStdString();
        EXPECT_EQ(RMReadInt32(stream), 4711) << record.toHex().toStdString();
    }

    // A damaged PNG is damage, as a damaged file of the four kinds is.
    TMemoryStream damaged(PictureRecord(255, QStringLiteral("TPngImage"), png.left(png.size() / 2)));
    platform::TPicture read;
    EXPECT_THROW(RMLoadPictureFromStream(damaged, read), platform::EInvalidGraphic);
}

TEST(PictureBlob, KindsHeadersAndOleObjectsDecodeAndHostileSizesAreRefused)
{
    const QByteArray wmf = WmfBytes();
    const QByteArray bmp = BitmapBytes();
    QImage photo(5, 3, QImage::Format_RGB32);
    photo.fill(QColor(0, 90, 200));
    const QByteArray png = PngOf(photo);
    const struct {
        const char* what;
        QByteArray data;
        TRMBlobType type;
        TRMPictureFormat format;
        const char* className; // nullptr: refused
    } cases[] = {
        {"a bitmap", bmp, TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfAuto, "TBitmap"},
        {"a JPEG behind the field header", FieldHeader(JpegBytes()), TRMBlobType::rmbtAuto,
         TRMPictureFormat::rmpfBorland, "TJPEGImage"},
        {"a PNG, known by its signature", png, TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfBorland, "TPngImage"},
        {"a PNG behind the field header", FieldHeader(png), TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfAuto,
         "TPngImage"},
        {"a PNG cut short is tried as a bitmap", png.left(png.size() / 2), TRMBlobType::rmbtAuto,
         TRMPictureFormat::rmpfAuto, nullptr},
        {"an icon", IconBytes(), TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfMicrosoft, "TIcon"},
        {"a placeable metafile", wmf, TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfAuto, "TMetafile"},
        {"a bitmap named as a metafile is tried as a bitmap", bmp, TRMBlobType::rmbtMetafile,
         TRMPictureFormat::rmpfBorland, "TBitmap"},
        {"a GIF has no class and is no bitmap", QByteArray("GIF89a") + QByteArray(20, '\0'), TRMBlobType::rmbtAuto,
         TRMPictureFormat::rmpfAuto, nullptr},
        {"a JPEG without its end mark is taken for a bitmap", JpegBytes().chopped(2), TRMBlobType::rmbtAuto,
         TRMPictureFormat::rmpfAuto, nullptr},
        {"a static DIB object", OleObject("DIB", bmp.mid(14)), TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfAuto,
         "TBitmap"},
        {"a static metafile object", OleObject("METAFILEPICT", QByteArray::fromHex("0800A0002800") + QByteArray(2, '\0')
                                                                    + wmf.mid(22)),
         TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfMicrosoft, "TMetafile"},
        {"an OLE object is left alone in the Borland layout", OleObject("DIB", bmp.mid(14)),
         TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfBorland, nullptr},
        {"an OLE header size past the data", OleObject("DIB", bmp.mid(14), 3, 60000), TRMBlobType::rmbtAuto,
         TRMPictureFormat::rmpfAuto, nullptr},
        {"a class length past the data", OleObject("DIB", bmp.mid(14), 3, 20, 60000), TRMBlobType::rmbtAuto,
         TRMPictureFormat::rmpfAuto, nullptr},
        {"a native length past the data", OleObject("DIB", bmp.mid(14), 3, 20, -1, 0x7FFFFFF0),
         TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfAuto, nullptr},
        {"a cut OLE header", OleObject("DIB", bmp.mid(14)).left(12), TRMBlobType::rmbtAuto,
         TRMPictureFormat::rmpfAuto, nullptr},
        {"nothing", QByteArray(), TRMBlobType::rmbtAuto, TRMPictureFormat::rmpfAuto, nullptr},
    };
    for (const auto& c : cases) {
        if (c.className == nullptr) {
            EXPECT_THROW(RMDecodePictureBlob(c.data, c.type, c.format), platform::EInvalidGraphic) << c.what;
            continue;
        }
        std::unique_ptr<platform::TGraphic> graphic;
        try {
            graphic = RMDecodePictureBlob(c.data, c.type, c.format);
        } catch (const platform::Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
        ASSERT_NE(graphic, nullptr) << c.what;
        EXPECT_EQ(graphic->ClassName(), c.className) << c.what;
        EXPECT_FALSE(graphic->Empty()) << c.what;
    }
}

TEST(PictureView, TheTargetKeepsTheRatioAndCentres)
{
    TRMPictureView view;
    const platform::TRect box{10, 10, 110, 110};
    const struct {
        bool stretched, ratio, center;
        platform::TRect target;
    } cases[] = {
        {true, true, false, {10, 10, 110, 60}},  {true, true, true, {10, 35, 110, 85}},
        {true, false, false, {10, 10, 110, 110}}, {false, false, false, {10, 10, 210, 110}},
        {false, false, true, {-40, 10, 160, 110}},
    };
    for (const auto& c : cases) {
        view.SetPictureStretched(c.stretched);
        view.SetPictureRatio(c.ratio);
        view.SetPictureCenter(c.center);
        EXPECT_EQ(view.TargetRect(box, 200, 100), c.target) << c.stretched << c.ratio << c.center;
    }
    view.FactorX = 2;
    view.SetPictureCenter(false);
    EXPECT_EQ(view.TargetRect(box, 200, 100).Width(), 400) << "an unstretched picture follows the factors";
}

TEST(PictureView, RecordsRoundTripAndATemporaryFileLivesWithItsObject)
{
    auto view = std::make_unique<TRMPictureView>();
    view->SetPictureSource(TRMPictureSource::rmpsFileName);
    view->SetBlobType(TRMBlobType::rmbtJPEG);
    view->Picture()->SetGraphic(platform::CreateGraphic("TBitmap"));
    view->Picture()->Graphic()->LoadFromBytes(BitmapBytes());
    TMemoryStream stream;
    view->SaveToStream(stream);

    auto read = std::make_unique<TRMPictureView>();
    stream.SetPosition(0);
    read->LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(read->PictureSource(), TRMPictureSource::rmpsFileName);
    EXPECT_EQ(read->BlobType(), TRMBlobType::rmbtJPEG);
    EXPECT_EQ(read->Picture()->Graphic()->SaveToBytes(), BitmapBytes());

    // Kept on disk between drawings, written all the same, removed with the object.
    auto kept = std::make_unique<TRMPictureView>();
    kept->SetUseTempFile(true);
    TMemoryStream withFlag;
    read->SetUseTempFile(true);
    read->SaveToStream(withFlag);
    withFlag.SetPosition(0);
    kept->LoadFromStream(withFlag);
    EXPECT_EQ(kept->Picture()->Graphic(), nullptr);
    const QString file = kept->TempFileName();
    ASSERT_TRUE(QFileInfo::exists(file));
    TMemoryStream again;
    kept->SaveToStream(again);
    EXPECT_EQ(again.Bytes(), withFlag.Bytes());
    kept.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(PictureView, APictureNamedByAnExpressionLoadsOnlyFromARegularFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("p2.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BitmapBytes());
    file.close();
    const struct {
        const char* what;
        TRMPictureSource source;
        QString name;
        bool loads;
    } rows[] = {
        {"a file that is there", TRMPictureSource::rmpsFileName, dir.filePath(QStringLiteral("p[1+1].bmp")), true},
        {"a missing file", TRMPictureSource::rmpsFileName, QStringLiteral("/nonexistent/[1+1].bmp"), false},
        {"a folder", TRMPictureSource::rmpsFileName, dir.path(), false},
        {"a device", TRMPictureSource::rmpsFileName, QStringLiteral("/dev/null"), false},
        {"an address, which is not fetched", TRMPictureSource::rmpsHttp, QStringLiteral("http://example.invalid/a.png"),
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        platform::TComponent owner(nullptr);
        auto* report = new TRMReport(&owner);
        auto* page = zztest::AddPage(*report);
        auto* view = zztest::Place<TRMPictureView>(page, QStringLiteral("Picture1"));
        view->SetPictureSource(row.source);
        view->Picture()->SetGraphic(platform::CreateGraphic("TBitmap"));
        view->Picture()->Graphic()->LoadFromBytes(BitmapBytes());
        view->Memo()->SetText(row.name);
        view->StreamMode = TRMStreamMode::rmsmPrinting;
        TMemoryStream stream;
        view->PlaceOnEndPage(stream);
        EXPECT_EQ(view->Picture()->Graphic() != nullptr, row.loads);
        EXPECT_EQ(quint8(stream.Bytes().at(0)), 1) << "the type byte of a picture";
    }
}

TEST(PictureView, ABlobFieldLoadsThePictureOrNamesObjectAndFieldWhenItCannot)
{
    const auto bytesOf = [](const QByteArray& data) {
        std::vector<platform::Variant> values;
        for (char c : data)
            values.push_back(platform::Variant(int(quint8(c))));
        return platform::VarArrayOf(values);
    };
    platform::TComponent owner(nullptr);
    auto* dataset = zztest::MakeRowsDataset(&owner, QStringLiteral("Pictures"), QStringLiteral("P"),
                                            {{{"pic", bytesOf(FieldHeader(BitmapBytes()))}},
                                             {{"pic", bytesOf(QByteArray("not a picture"))}},
                                             {{"pic", platform::Variant::Null()}}},
                                            {QStringLiteral("pic")});
    dataset->OnGetFieldIsNull = [dataset](const QString& field, bool& flag) {
        flag = dataset->GetFieldValue(field).IsNull();
    };
    dataset->Open();
    dataset->First();
    TRMPictureView view;
    view.SetName(QStringLiteral("Picture1"));
    view.SetDataSet(dataset);
    view.SetDataFieldName(QStringLiteral("pic"));
    view.SetPictureFormat(TRMPictureFormat::rmpfAuto);
    view.LoadBlobData();
    ASSERT_NE(view.Picture()->Graphic(), nullptr);
    EXPECT_EQ(view.Picture()->Graphic()->ClassName(), "TBitmap");

    dataset->Next();
    testsupport::ExpectRaises<platform::EInvalidGraphic>([&] { view.LoadBlobData(); },
                                                     "Picture1: pic: 位图无效：不是 BMP 文件");
    EXPECT_EQ(view.Picture()->Graphic(), nullptr);
    dataset->Next();
    view.LoadBlobData();
    EXPECT_EQ(view.Picture()->Graphic(), nullptr) << "a null field empties the picture";
}

// A canvas that records what reaches it instead of drawing.
class RecordingCanvas : public platform::TCanvas {
public:
    explicit RecordingCanvas(platform::TCanvasKind kind)
    {
        SetImageDevice(&image_, kind);
    }
    // Only the calls the routine makes, not those a graphic makes inside them.
    void StretchDraw(const platform::TRect& r, const platform::TGraphic* graphic) override
    {
        Record(QStringLiteral("StretchDraw %1 %2").arg(graphic->ClassName()).arg(CopyMode(), 0, 16));
        ++depth_;
        TCanvas::StretchDraw(r, graphic);
        --depth_;
    }
    void StretchBlt(const platform::TRect& dest, const QImage& source, const platform::TRect& sourceRect,
                    platform::TCopyMode rop) override
    {
        Record(QStringLiteral("StretchBlt %1x%2 %3").arg(source.width()).arg(source.height()).arg(rop, 0, 16));
        ++depth_;
        TCanvas::StretchBlt(dest, source, sourceRect, rop);
        --depth_;
    }
    void DrawTransparent(const platform::TRect& dest, const QImage& source, platform::TColor color) override
    {
        Record(QStringLiteral("DrawTransparent %1x%2").arg(source.width()).arg(source.height()));
        ++depth_;
        TCanvas::DrawTransparent(dest, source, color);
        --depth_;
    }
    void Record(const QString& call)
    {
        if (depth_ == 0)
            calls << call;
    }
    ~RecordingCanvas() override { ReleaseDevice(); }
    QStringList calls;

private:
    int depth_ = 0;
    QImage image_{200, 200, QImage::Format_ARGB32};
};

TEST(GraphicDrawing, ScreenStretchesEverythingAndPrintersGetDeviceIndependentBitmaps)
{
    platform::TBitmap bitmap;
    bitmap.LoadFromBytes(BitmapBytes(4, 2));
    platform::TBitmap mono;
    mono.LoadFromBytes(BitmapBytes(4, 2));
    mono.SetMonochrome(true);
    platform::TMetafile metafile;
    metafile.LoadFromBytes(WmfBytes());
    platform::TJPEGImage jpeg;
    jpeg.LoadFromBytes(JpegBytes());
    const platform::TRect box{10, 10, 50, 30};
    const struct {
        const char* what;
        const platform::TGraphic* graphic;
        bool printing, directDraw, transparent;
        QStringList calls;
    } cases[] = {
        {"screen: stretched with the caller's copy mode", &bitmap, false, true, true, {"StretchDraw TBitmap cc0020"}},
        {"a metafile prints as it is", &metafile, true, false, true, {"StretchDraw TMetafile cc0020"}},
        {"a bitmap prints as a DIB", &bitmap, true, false, false, {"StretchBlt 4x2 cc0020"}},
        {"a transparent bitmap prints through its mask", &bitmap, true, false, true, {"DrawTransparent 4x2"}},
        {"a monochrome bitmap drawn directly", &mono, true, true, true, {"StretchDraw TBitmap 8800c6"}},
        {"a JPEG becomes a bitmap first", &jpeg, true, false, false, {"StretchBlt 8x8 cc0020"}},
        {"a JPEG drawn directly", &jpeg, true, true, false, {"StretchDraw TJPEGImage cc0020"}},
    };
    for (const auto& c : cases) {
        RecordingCanvas canvas(c.printing ? platform::TCanvasKind::ckPrinter : platform::TCanvasKind::ckBitmap);
        RMStretchDrawGraphic(canvas, box, *c.graphic, c.printing, c.directDraw, c.transparent);
        EXPECT_EQ(canvas.calls, c.calls) << c.what;
    }
}

// The built report's first page drawn on white at the screen's size, as
// the preview draws it.
QImage DrawnFirstPage(TRMReport* report)
{
    TRMEndPage* page = report->EndPages()->Pages(0);
    const int width = page->PrinterInfo.ScreenPageWidth, height = page->PrinterInfo.ScreenPageHeight;
    QImage drawn(width, height, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&drawn);
    page->Draw(report, &canvas, platform::TRect{0, 0, width, height});
    canvas.ReleaseDevice();
    page->RemoveCachePage();
    return drawn;
}

// A picture the user loaded into its object prints as it is, whatever kind
// of file it came from: the prepared page holds it, also after a
// prepared-report file, and drawing the page shows it. A 40 × 30 red
// picture fills its 20 × 15 mm box (about 75 × 56 pixels).
TEST(PicturePrinting, AStoredPictureOfEveryKindPrintsAndDraws)
{
    QTemporaryDir dir;
    zztest::TBandReport paper(800, 200);
    TRMBand* title = zztest::PutRedPictures(paper, dir.path());
    QString expected = QStringLiteral("page 1\n");
    for (int i = 0; i < zztest::kPictureCount; ++i)
        expected += QStringLiteral("TRMPictureView Picture%1 %2 2000 20000 15000 <40x30>\n")
                        .arg(i + 1)
                        .arg(i * zztest::kPictureStep);
    EXPECT_EQ(paper.Build([&] { paper.page->ShowBand(title); }), expected);

    const QImage drawn = DrawnFirstPage(paper.report);
    for (int i = 0; i < zztest::kPictureCount; ++i)
        EXPECT_GT(zztest::RedPixels(drawn, zztest::PictureArea(i)), 4000) << zztest::kPictureKinds[i].file;
}

// A picture whose rows turn out bad only when drawn shows why in its box on
// the page: placed at its own size, of which its box shows a corner, it is
// placed as a stretched picture with the same flags is, and drawn alike.
TEST(PicturePrinting, ADamagedPictureShowsItsReasonInItsBoxWhateverItsPlacement)
{
    // 4,000 × 3,000 pixels, the checksum of its compressed rows wrong.
    const QByteArray damaged = testsupport::ReadFileBytes(
        testsupport::DataPath(QStringLiteral("zivurozuzidev/hostile/photo_alpha_wrong_stream_checksum.png")));
    const auto drawn = [&](bool stretched, bool ratio, bool center) {
        zztest::TBandReport paper(800, 200);
        TRMBand* title = paper.Band(TRMBandType::rmbtReportTitle, QStringLiteral("Title"), 0, 50000);
        auto* view = static_cast<TRMPictureView*>(paper.page->AddObject(std::make_unique<TRMPictureView>()));
        view->SetName(QStringLiteral("Picture1"));
        view->SetnmTop(2000);
        view->SetnmWidth(60000);
        view->SetnmHeight(45000);
        view->Picture()->SetGraphic(platform::CreateGraphic("TPngImage"));
        view->Picture()->Graphic()->LoadFromBytes(damaged);
        view->SetPictureStretched(stretched);
        view->SetPictureRatio(ratio);
        view->SetPictureCenter(center);
        paper.Build([&] { paper.page->ShowBand(title); });
        return DrawnFirstPage(paper.report);
    };
    for (const bool ratio : {false, true})
        for (const bool center : {false, true}) {
            SCOPED_TRACE(std::string(ratio ? "keeping its ratio" : "filling the box") + (center ? ", centred" : ""));
            const QImage stretched = drawn(true, ratio, center);
            int reddish = 0;
            for (int y = 0; y < stretched.height(); ++y)
                for (int x = 0; x < stretched.width(); ++x) {
                    const QRgb p = stretched.pixel(x, y);
                    reddish += qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
                }
            EXPECT_GT(reddish, 300) << "the frame and the reason";
            EXPECT_EQ(drawn(false, ratio, center), stretched);
        }
}

// Photos in a blob field, as the sample data keeps them: PNG and JPEG
// files, a picture bound to the field prints each row's own photo.
TEST(PicturePrinting, PhotosOfABlobFieldPrintOnEveryRow)
{
    QTemporaryDir folder;
    platform::TSQLiteConnection connection;
    connection.SetDatabase(folder.filePath(QStringLiteral("photos.db")));
    connection.ExecSQL(QStringLiteral("create table A(id integer, photo blob)"));
    const QColor colours[] = {QColor(220, 0, 0), QColor(0, 0, 220), QColor(0, 200, 0)};
    QImage withAlpha(16, 12, QImage::Format_ARGB32);
    withAlpha.fill(colours[1]);
    QImage red(16, 12, QImage::Format_RGB32);
    red.fill(colours[0]);
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(colours[2]);
    platform::TJPEGImage jpeg;
    jpeg.SetImage(green);
    const QByteArray photos[] = {PngOf(red), PngOf(withAlpha), jpeg.SaveToBytes()};
    for (int i = 0; i < 3; ++i)
        connection.ExecSQL(QStringLiteral("insert into A values (?, ?)"), {i, photos[i]});
    platform::TSQLiteQuery query(connection);
    query.SetSQL(QStringLiteral("select photo from A order by id"));

    platform::TComponent window(nullptr);
    auto* letter = new TRMDBDataSet(&window);
    letter->SetAliasName(QStringLiteral("A"));
    letter->SetDataSet(&query);
    auto* report = new TRMReport(&window);
    report->SetShowProgress(false);
    report->SetShowErrorMsg(false);
    auto* page = static_cast<TRMReportPage*>(report->Pages().Add(
        std::make_unique<TRMReportPage>(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait)));
    auto* band = static_cast<TRMBand*>(page->AddObject(RMNewBand(TRMBandType::rmbtMasterData)));
    band->SetName(QStringLiteral("Data"));
    band->SetspBounds(0, 40, 400, 60);
    band->SetDataSetName(QStringLiteral("A"));
    auto* picture = zztest::Place<TRMPictureView>(page, QStringLiteral("Picture12"));
    picture->SetspBounds(10, 45, 40, 30);
    picture->Memo()->SetText(QStringLiteral("[A.\"photo\"]"));
    ASSERT_TRUE(report->PrepareReport()) << report->ErrorMsg().toStdString();

    QList<QRgb> printed;
    for (int p = 0; p < report->EndPages()->Count(); ++p) {
        TRMEndPage* prepared = report->EndPages()->Pages(p);
        prepared->StreamToObjects(report, false);
        for (int i = 0; i < prepared->Page()->Count(); ++i)
            if (auto* view = dynamic_cast<TRMPictureView*>(prepared->Page()->Objects(i))) {
                const platform::TGraphic* graphic = view->Picture()->Graphic();
                printed << (graphic != nullptr ? graphic->ToImage().pixel(4, 4) : 0);
            }
        prepared->RemoveCachePage();
    }
    ASSERT_EQ(printed.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QColor c(printed[i]);
        EXPECT_LT(std::abs(c.red() - colours[i].red()) + std::abs(c.green() - colours[i].green())
                      + std::abs(c.blue() - colours[i].blue()),
                  30)
            << "row " << i + 1 << ": " << c.name().toStdString();
    }
}

TEST(GraphicDrawing, TheCompatibleCanvasCopiesToAnyPlace)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    platform::TCanvas target;
    target.SetImageDevice(&image);
    TRMDeviceCompatibleCanvas memory(target, 10, 10);
    memory.Brush()->SetColor(platform::clBlue);
    memory.FillRect(platform::TRect{0, 0, 10, 10});
    memory.RenderToDevice(target, platform::TRect{20, 20, 30, 30}, platform::cmSrcCopy);
    target.ReleaseDevice();
    EXPECT_EQ(image.pixelColor(25, 25), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 255, 255));
}

} // namespace
