#pragma once

#include "zivurozuzidev/core/model/picture_view.h"

#include "band_report_fixture.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

// A report title holding, side by side, a picture object for each kind of
// file a user loads into one, each given the same red 40 × 30 picture from
// its file, for the tests that follow a stored picture through printing.
namespace zztest {

struct TPictureKind {
    const char* file;
    const char* format;
    QImage::Format pixels;
};

inline constexpr TPictureKind kPictureKinds[] = {
    {"true colour.png", "PNG", QImage::Format_RGB32},
    {"palette.png", "PNG", QImage::Format_Indexed8},
    {"alpha.png", "PNG", QImage::Format_ARGB32},
    {"photo.jpg", "JPEG", QImage::Format_RGB32},
    {"bitmap.bmp", "BMP", QImage::Format_RGB32},
};
inline constexpr int kPictureCount = int(std::size(kPictureKinds));

// The boxes are 20 × 15 mm, 2 mm down a 20 mm title band and 40 mm apart:
// Picture1 … Picture5, about 75 × 56 pixels each at 96 pixels per inch.
inline constexpr qint32 kPictureStep = 40000;

// Saves the files into folder and puts the objects on the report's page;
// gives the title band that holds them.
inline zivurozuzidev::TRMBand* PutRedPictures(TBandReport& paper, const QString& folder)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    zivurozuzidev::TRMBand* title =
        paper.Band(zivurozuzidev::TRMBandType::rmbtReportTitle, QStringLiteral("Title"), 0, 20000);
    for (int i = 0; i < kPictureCount; ++i) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(kPictureKinds[i].file));
        EXPECT_TRUE(red.convertToFormat(kPictureKinds[i].pixels).save(path, kPictureKinds[i].format))
            << kPictureKinds[i].file;
        auto* view = static_cast<zivurozuzidev::TRMPictureView*>(
            paper.page->AddObject(std::make_unique<zivurozuzidev::TRMPictureView>()));
        view->SetName(QStringLiteral("Picture%1").arg(i + 1));
        view->SetnmLeft(i * kPictureStep);
        view->SetnmTop(2000);
        view->SetnmWidth(20000);
        view->SetnmHeight(15000);
        view->Picture()->LoadFromFile(path);
    }
    return title;
}

// The pixels of the pictures' red inside area, allowing for JPEG's losses.
inline int RedPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 70 && c.blue() < 70;
        }
    return n;
}

// Where picture i lies on a page drawn at 96 pixels per inch, with room
// around it.
inline QRect PictureArea(int i)
{
    return {qRound(i * kPictureStep / 1000.0 * 96 / 25.4), 0, 80, 80};
}

} // namespace zztest
