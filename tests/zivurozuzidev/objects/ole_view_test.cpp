#include "ole_fixtures.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/objects/objects_startup.h"
#include "zivurozuzidev/objects/ole/ole_view.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

// The OLE object: its palette entry, its record kept byte for byte with the
// document inside, where each size mode puts the document's picture, the
// empty mark in the designer, and data it cannot show.
namespace {

using namespace zivurozuzidev;

// A navy picture (with a yellow cross) of 192 x 96 pixels at 96 per inch.
QByteArray Drawing()
{
    return testsupport::OleCompoundDocument("Drawing", testsupport::OleMetafilePresentation(5080, 2540));
}

class OleObject : public ::testing::Test {
protected:
    OleObject()
    {
        RMObjectsStartup();
        page = new TRMReportPage(report, 9, 2100, 2970, RMDefaultBin, rmpoPortrait);
        report->Pages().Add(std::unique_ptr<TRMCustomPage>(page));
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
    }
    ~OleObject() override { RMObjectsShutdown(); }

    TRMOLEView* Put(const QByteArray& data, int width = 300, int height = 200)
    {
        auto* view = new TRMOLEView;
        view->SetParentPage(page);
        view->SetName(QStringLiteral("Ole%1").arg(++placed));
        view->SetspBounds(20, 20, width, height);
        view->OleContainer()->SetData(data);
        return view;
    }

    static QImage Drawn(TRMOLEView* view, int side = 420)
    {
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

    std::unique_ptr<platform::TComponent> window = std::make_unique<platform::TComponent>(nullptr);
    TRMReport* report = new TRMReport(window.get());
    TRMReportPage* page = nullptr;
    int placed = 0;
};

TEST_F(OleObject, ANewObjectAndItsPaletteEntry)
{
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
    EXPECT_EQ(again.Bytes(), first);
}

TEST_F(OleObject, OnlyPresenceByteOneReadsTheDocument)
{
    TRMOLEView* view = Put(Drawing());
    platform::TMemoryStream record;
    view->SaveToStream(record);
    // The presence byte follows the version word, the size mode and the print type.
    const qsizetype presence = record.Bytes().size() - 4 - view->OleContainer()->Data().size() - 1;
    ASSERT_EQ(record.Bytes().at(presence), 1);
    for (const char value : {char(1), char(2), char(0)}) {
        QByteArray bytes = record.Bytes();
        bytes[presence] = value;
        TRMOLEView* back = Put({});
        platform::TMemoryStream in(bytes);
        back->LoadFromStream(in);
        EXPECT_EQ(back->OleContainer()->State() == platform::osLoaded, value == 1) << int(value);
    }
}

TEST_F(OleObject, EachSizeModePutsThePictureInItsPlace)
{
    // The object is at (20, 20), 300 x 200 unless given; the picture 192 x 96.
    const struct {
        const char* name;
        platform::TSizeMode mode;
        double zoom;
        QRect expected;
        QSize object = {300, 200};
    } rows[] = {
        {"stretch fills", platform::smStretch, 1, {20, 20, 300, 200}},
        {"scale keeps proportions, centred", platform::smScale, 1, {20, 45, 300, 150}},
        {"centre", platform::smCenter, 1, {74, 72, 192, 96}},
        {"clip from the corner", platform::smClip, 1, {20, 20, 192, 96}},
        {"clip at 200 %", platform::smClip, 2, {40, 40, 384, 192}},
        {"auto size at the natural extent", platform::smAutoSize, 1, {20, 20, 192, 96}},
        {"clip cut at the rectangle", platform::smClip, 1, {20, 20, 100, 50}, {100, 50}},
        {"centre cut at the rectangle", platform::smCenter, 1, {20, 20, 100, 50}, {100, 50}},
    };
    for (const auto& row : rows)
        for (const TRMPrintMethodType type : {TRMPrintMethodType::rmptMetafile, TRMPrintMethodType::rmptBitmap}) {
            SCOPED_TRACE(std::string(row.name) + (type == TRMPrintMethodType::rmptBitmap ? ", bitmap" : ", metafile"));
            TRMOLEView* view = Put(Drawing(), row.object.width(), row.object.height());
            view->SetSizeMode(row.mode);
            view->SetPrintType(type);
            view->FactorX = view->FactorY = row.zoom;
            const QRect box = Inked(Drawn(view, 720));
            for (const auto& [got, want] : {std::pair{box.left(), row.expected.left()},
                                            std::pair{box.top(), row.expected.top()},
                                            std::pair{box.right(), row.expected.right()},
                                            std::pair{box.bottom(), row.expected.bottom()}})
                // The picture's own edge may fall a few pixels inside.
                EXPECT_NEAR(got, want, 4) << "inked " << box.x() << "," << box.y() << " " << box.width() << "x"
                                          << box.height();
        }
}

TEST_F(OleObject, TheDesignerShowsTheEmptyMarkAndThePreviewNothing)
{
    QByteArray damaged = Drawing();
    qToLittleEndian<quint32>(9999, damaged.data() + 76);
    for (const QByteArray& data : {QByteArray(), damaged}) {
        TRMOLEView* view = Put(data);
        report->SetDocMode(TRMDocMode::rmdmPreviewing);
        EXPECT_TRUE(Inked(Drawn(view)).isEmpty());
        report->SetDocMode(TRMDocMode::rmdmDesigning);
        // The mark and "[OLE]" sit in the object's top-left corner.
        EXPECT_FALSE(Inked(Drawn(view).copy(22, 22, 90, 20)).isEmpty());
    }
}

} // namespace
