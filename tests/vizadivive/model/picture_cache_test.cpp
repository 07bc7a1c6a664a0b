#include "platform/graphics/bitmap.h"
#include "platform/graphics/raster_images.h"
#include "vizadivive/model/components/picture_cache.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vizadivive;

namespace {

std::unique_ptr<platform::TBitmap> Bitmap(int width)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetSize(width, 2);
    return bitmap;
}

} // namespace

TEST(PictureCache, EntriesAreNumberedAndComeBackWhole)
{
    TfrxPictureCache cache;
    TfrxPictureView withPicture(nullptr);
    withPicture.Picture()->SetGraphic(Bitmap(3));
    TfrxPictureView empty(nullptr);
    empty.SetImageIndex(9);
    int index = -1;
    cache.AddPicture(Bitmap(1).get(), index);
    EXPECT_EQ(index, 1);
    cache.AddPicture(&withPicture);
    EXPECT_EQ(withPicture.ImageIndex(), 2);
    cache.AddPicture(&empty);
    EXPECT_EQ(empty.ImageIndex(), 0);
    cache.AddPicture(nullptr, index);
    EXPECT_EQ(index, 1);
    cache.AddPicture(Bitmap(5).get(), index);
    EXPECT_EQ(index, 3);
    ASSERT_EQ(cache.Count(), 3);

    TfrxPictureView back(nullptr);
    back.SetImageIndex(2);
    cache.GetPicture(&back);
    ASSERT_NE(back.Picture()->Graphic(), nullptr);
    EXPECT_EQ(back.Picture()->Width(), 3);
    back.SetImageIndex(4);
    cache.GetPicture(&back);
    EXPECT_EQ(back.Picture()->Graphic(), nullptr);

    TfrxXMLItem xml;
    cache.SaveToXML(&xml);
    ASSERT_EQ(xml.Count(), 3);
    TfrxPictureCache loaded;
    loaded.LoadFromXML(&xml);
    ASSERT_EQ(loaded.Count(), 3);
    platform::TBitmap third;
    loaded.GetPicture(&third, 3);
    EXPECT_EQ(third.Width(), 5);
    EXPECT_EQ(third.SaveToBytes(), Bitmap(5)->SaveToBytes());
}

// A band prints one picture for every record: the copies of the same bytes
// share an entry, in memory and in file segments alike.
TEST(PictureCache, CopiesOfOnePictureShareAnEntry)
{
    for (const bool inFiles : {false, true}) {
        SCOPED_TRACE(inFiles ? "file segments" : "memory");
        TfrxPictureCache cache;
        cache.SetUseFileCache(inFiles);
        int index = 0;
        for (int i = 0; i < 5; ++i) {
            cache.AddPicture(Bitmap(3).get(), index);
            EXPECT_EQ(index, 1);
        }
        cache.AddPicture(Bitmap(4).get(), index);
        EXPECT_EQ(index, 2);
        cache.AddPicture(Bitmap(3).get(), index);
        EXPECT_EQ(index, 1);
        EXPECT_EQ(cache.Count(), 2);
        platform::TBitmap back;
        cache.GetPicture(&back, 2);
        EXPECT_EQ(back.Width(), 4);
        cache.Clear();
        cache.AddPicture(Bitmap(4).get(), index);
        EXPECT_EQ(index, 1);
    }
}

// A large picture kept in memory is held once: its entry and the picture
// read back from it share the bytes the picture was loaded from and its
// pixels, decoded once, and the entries around it come back whole.
TEST(PictureCache, ALargePictureInMemoryIsHeldOnce)
{
    platform::TBitmap made;
    made.SetPixelFormat(platform::TPixelFormat::pf24bit);
    made.SetSize(2400, 2400);
    platform::TBitmap large;
    large.LoadFromBytes(made.SaveToBytes());
    const QByteArray file = large.SaveToBytes();
    ASSERT_GT(file.size(), qsizetype(16) << 20);

    TfrxPictureCache cache;
    int index = 0;
    const int widths[] = {3, 2400, 4, 5};
    for (const int width : widths) {
        cache.AddPicture(width == 2400 ? &large : Bitmap(width).get(), index);
        EXPECT_EQ(index, cache.Count());
    }
    cache.AddPicture(&large, index);
    EXPECT_EQ(index, 2);
    for (int i = 1; i <= cache.Count(); ++i) {
        platform::TBitmap back;
        cache.GetPicture(&back, i);
        EXPECT_EQ(back.Width(), widths[i - 1]) << i;
        if (i == 2) {
            EXPECT_EQ(back.SaveToBytes().constData(), file.constData());
            EXPECT_EQ(back.ToImage().constBits(), large.ToImage().constBits());
        } else
            EXPECT_EQ(back.SaveToBytes(), Bitmap(widths[i - 1])->SaveToBytes()) << i;
    }
    // As a page's picture object reads it back to draw it.
    TfrxPictureView shown(nullptr);
    shown.SetImageIndex(2);
    cache.GetPicture(&shown);
    ASSERT_NE(shown.Picture()->Graphic(), nullptr);
    EXPECT_EQ(shown.Picture()->Graphic()->ToImage().constBits(), large.ToImage().constBits());
    EXPECT_EQ(shown.Picture()->Graphic()->SaveToBytes().constData(), file.constData());
}

// A run-length bitmap of a few kilobytes decodes to as many pixels as a
// large file: the page that shows it takes the pixels its picture object
// decoded too, instead of decoding it a second time.
TEST(PictureCache, ASmallFileOfLargePixelsIsDecodedOnce)
{
    constexpr int width = 2400, height = 2400;
    const auto le = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char(v >> (8 * i));
        return out;
    };
    // Every row a few runs of one index, then its end; the bitmap's end.
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 240)
            rows += QByteArray::fromHex("F001");
        rows += QByteArray::fromHex("0000");
    }
    rows += QByteArray::fromHex("0001");
    const quint32 offset = 14 + 40 + 4 * 2;
    QByteArray bmp = "BM" + le(offset + quint32(rows.size()), 4) + le(0, 4) + le(offset, 4);
    bmp += le(40, 4) + le(width, 4) + le(height, 4) + le(1, 2) + le(8, 2) + le(1, 4) + le(quint32(rows.size()), 4)
         + le(2835, 4) + le(2835, 4) + le(2, 4) + le(0, 4) + le(0x000000, 4) + le(0x3060C0, 4) + rows;
    ASSERT_LT(bmp.size(), qsizetype(1) << 20);
    platform::TBitmap rle;
    rle.LoadFromBytes(bmp);
    ASSERT_EQ(rle.Width(), width);

    TfrxPictureCache cache;
    int index = 0;
    cache.AddPicture(Bitmap(3).get(), index);
    cache.AddPicture(&rle, index);
    ASSERT_EQ(index, 2);
    TfrxPictureView shown(nullptr);
    shown.SetImageIndex(2);
    cache.GetPicture(&shown);
    ASSERT_NE(shown.Picture()->Graphic(), nullptr);
    EXPECT_EQ(shown.Picture()->Graphic()->ToImage().constBits(), rle.ToImage().constBits());
    EXPECT_EQ(shown.Picture()->Graphic()->SaveToBytes(), bmp);
}

// A picture object names a file that every record loads, compressed or a
// bitmap: the copies that share the file's bytes share one entry, and a
// file changed under the same name gets the entry of its new contents,
// whose bytes come back as they were in the file.
TEST(PictureCache, AFileNamedByEveryRecordIsOneEntryUntilItChanges)
{
    QTemporaryDir dir;
    const struct {
        const char* format;
        const char* graphicClass;
    } kinds[] = {{"PNG", "TPngImage"}, {"BMP", "TBitmap"}};
    const struct {
        const char* name;
        QRgb colour;
        int index;
    } files[] = {
        {"first contents", qRgb(200, 0, 0), 1},
        {"changed", qRgb(0, 0, 200), 2},
        {"back to the first contents", qRgb(200, 0, 0), 1},
    };
    for (const auto& kind : kinds) {
        const QString path = dir.filePath(QStringLiteral("record.") + QString::fromLatin1(kind.format).toLower());
        const auto write = [&](QRgb colour) {
            QImage image(6, 4, QImage::Format_RGB32);
            image.fill(colour);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            EXPECT_TRUE(image.save(&file, kind.format));
            file.close();
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        for (const bool inFiles : {false, true}) {
            TfrxPictureCache cache;
            cache.SetUseFileCache(inFiles);
            TfrxPictureView view(nullptr);
            view.SetFileLink(path);
            for (const auto& f : files) {
                SCOPED_TRACE(std::string(kind.format) + ", " + f.name + (inFiles ? ", file segments" : ", memory"));
                const QByteArray bytes = write(f.colour);
                for (int record = 0; record < 4; ++record) {
                    view.GetData();
                    cache.AddPicture(&view);
                    EXPECT_EQ(view.ImageIndex(), f.index);
                }
                const std::unique_ptr<platform::TGraphic> back =
                    platform::CreateGraphic(QString::fromLatin1(kind.graphicClass));
                cache.GetPicture(back.get(), f.index);
                EXPECT_EQ(back->SaveToBytes(), bytes);
            }
            EXPECT_EQ(cache.Count(), 2);
        }
    }
}

TEST(PictureCache, FileSegmentsAreOwnerOnlyTemporaryFilesRemovedByClear)
{
    TfrxPictureCache cache;
    cache.SetUseFileCache(true);
    int index = 0;
    cache.AddPicture(Bitmap(2).get(), index);
    cache.SetUseFileCache(false);
    EXPECT_TRUE(cache.UseFileCache());
    const QStringList files = cache.TempFiles();
    ASSERT_EQ(files.size(), 1);
    const QFileInfo info(files[0]);
    EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("frPic")));
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    cache.Clear();
    EXPECT_FALSE(QFileInfo::exists(files[0]));
}

TEST(PictureCache, HexadecimalStopsAtTheFirstOtherCharacter)
{
    TfrxXMLItem xml;
    xml.Add(QStringLiteral("item"))->SetText(QStringLiteral("stream=\"0A0bZZ11\""));
    TfrxPictureCache cache;
    cache.LoadFromXML(&xml);
    ASSERT_EQ(cache.Count(), 1);
    TfrxXMLItem out;
    cache.SaveToXML(&out);
    EXPECT_EQ(out.Items(0)->Prop(QStringLiteral("stream")), QStringLiteral("0A0B"));
}
