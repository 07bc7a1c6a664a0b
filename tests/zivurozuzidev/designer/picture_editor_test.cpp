/*
 * Drives the picture dialog through its own buttons and checks what reaches the picture object,
 * the page background, the disk and the undo log. A test queues a script and a list of file names,
 * then calls the form; the script runs while the dialog is open and ends it with OK. The fixture
 * writes the readable and damaged image files into a temporary folder and swaps in a recording
 * page editor, whose log shows the undo steps. Geometry is checked by numbers and painting by
 * golden images.
 */
#include "designer_fixture.h"
#include "dialog_user.h"
#include "golden_image.h"
#include "platform/graphics/graphic.h"
#include "platform/runtime/streams.h"
#include "test_support.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/designer/dialogs/picture_editor_form.h"
#include "zivurozuzidev/designer/page/report_page_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using namespace zivurozuzidev;
using zzdesigner::Click;
using zzdesigner::TDesignerFixture;
using zzdesigner::TDialogUserScope;
using zzdesigner::TRecordingEditor;
using Form = TRMPictureEditorForm;

// The image has no alpha channel, so a test picture is opaque whatever it is painted over.
QImage Solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A picture whose corners differ, so a flip or a shift shows: red, a blue
// lower half and a green left quarter.
QImage Marked(int width, int height)
{
    // The order of painting matters: green goes on last and covers the left end of the blue half.
    // For 20 × 10, blue fills rows 5 to 9 and green then takes columns 0 to 4 over the full
    // height.
    QImage image = Solid(width, height, Qt::red);
    QPainter painter(&image);
    painter.fillRect(0, height / 2, width, height - height / 2, Qt::blue);
    painter.fillRect(0, 0, width / 4, height, Qt::darkGreen);
    return image;
}

// Returns void because ASSERT_TRUE needs that. A failed open ends this function but not its
// caller, which goes on without the file. The QFile destructor flushes and closes, so the bytes
// are on disk when the call returns.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A bitmap file header and info header claiming width × 1 pixels at 24 bits,
// followed by no pixels.
QByteArray BitmapHeader(qint32 width)
{
    // 54 bytes are the 14 of the file header and the 40 of the info header. Fields not set below
    // stay zero, which for the compression field means plain uncompressed pixels.
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The claimed file size counts three bytes a pixel: a width of 40000 gives 120054, while the
    // array holds 54. Bitmap rows are padded to a multiple of four bytes, and 120000 already is
    // one.
    qToLittleEndian<quint32>(54 + quint32(width) * 3, bytes.data() + 2);
    qToLittleEndian<quint32>(54, bytes.data() + 10);
    qToLittleEndian<quint32>(40, bytes.data() + 14);
    qToLittleEndian<qint32>(width, bytes.data() + 18);
    qToLittleEndian<qint32>(1, bytes.data() + 22);
    qToLittleEndian<quint16>(1, bytes.data() + 26);
    qToLittleEndian<quint16>(24, bytes.data() + 28);
    return bytes;
}

// Gives a test a shown designer with one picture object on page 1, a folder of image files and a
// scripted dialog user.
class PictureEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before f.Show(), because the window makes its page editor from the factory
        // registered under this name.
        RMRegisterPageEditorFactory(QStringLiteral("TRMReportPageEditor"), [this](auto* owner, auto* form) {
            return std::make_unique<TRecordingEditor>(owner, form, log);
        });
        f.AddPages({"P1"});
        picture = static_cast<TRMPictureView*>(
            f.report->Pages().Pages(1)->AddObject(std::make_unique<TRMPictureView>()));
        picture->SetName("Picture1");
        f.Show();
        const QImage small = Marked(20, 10);
        for (const char* format : {"png", "jpg", "bmp", "ico"})
            ASSERT_TRUE(small.save(Path(QStringLiteral("small.") + format), format));
        // The two metafiles are copied from the test data, since Qt's image writers do not produce
        // these formats.
        for (const char* metafile : {"placeable.wmf", "transform.emf"})
            Write(Path(metafile), testsupport::ReadFileBytes(testsupport::DataPath(QStringLiteral("metafile/") + metafile)));
        const QByteArray png = testsupport::ReadFileBytes(Path("small.png"));
        // Half of a valid PNG still starts with the right signature but lacks its closing part, so
        // the fault shows during reading and not at the first bytes.
        Write(Path("cut.png"), png.left(png.size() / 2));
        Write(Path("wide.bmp"), BitmapHeader(40000));
        Write(Path("empty.png"), QByteArray());
        // Showing the window has already written to the log; clearing it lets a test count just
        // its own entries.
        log.clear();
    }
    void TearDown() override
    {
        // The window goes first, while the log its editor writes to still exists. The factory from
        // SetUp holds a pointer to this fixture, so the regular registration is put back before
        // the fixture dies.
        f.window.reset();
        RMSetCurrentDesigner(nullptr);
        RMRegisterReportPageEditor();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // Declared before the designer fixture and so destroyed after it: the recording editor writes
    // here for as long as it lives.
    QStringList log;
    TDesignerFixture f;
    TRMPictureView* picture = nullptr;
    TDialogUserScope user;
};

TEST_F(PictureEditor, EveryFormatLoadsSavesAndReachesTheObject)
{
    const struct {
        const char* file;
        const char* savedAs;
    } cases[] = {{"small.png", "out.png"}, {"small.jpg", "out.jpg"},       {"small.bmp", "out.bmp"},
                 {"small.ico", "out.ico"}, {"placeable.wmf", "out.wmf"}, {"transform.emf", "out.emf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Empties the object so that the sizes checked below come from this case's file and not
        // from the previous one.
        picture->Picture()->SetGraphic(nullptr);
        // The names are used up in order: the load button takes the first, the save button the
        // second.
        user->files = {Path(c.file), Path(c.savedAs)};
        // Queued before the form is opened, because ShowEditor does not return until the dialog
        // has been closed.
        user->scripts.push_back([](QDialog& d) {
            auto& form = dynamic_cast<Form&>(d);
            Click(form.btnLoadImage);
            Click(form.btnSaveImage);
            Click(form.findChild<QPushButton*>("btnOK"));
        });
        Form form;
        EXPECT_EQ(form.ShowEditor(picture), platform::mrOk);
        ASSERT_NE(picture->Picture()->Graphic(), nullptr);
        EXPECT_GT(picture->Picture()->Width(), 0);
        // Reads the exported file back and compares sizes, not pixels, as JPEG does not keep
        // pixels exactly.
        platform::TPicture saved;
        saved.LoadFromFile(Path(c.savedAs));
        EXPECT_EQ(saved.Width(), picture->Picture()->Width());
        EXPECT_EQ(saved.Height(), picture->Picture()->Height());
        EXPECT_TRUE(user->boxes.isEmpty()) << user->boxes.join('\n').toStdString();
        // What a saved template and an undo step keep of it.
        platform::TMemoryStream stream;
        RMSavePictureToStream(stream, *picture->Picture());
        // Writing leaves the position at the end of the stream; without the rewind the load would
        // find nothing to read.
        stream.SetPosition(0);
        platform::TPicture kept;
        RMLoadPictureFromStream(stream, kept);
        EXPECT_EQ(kept.Width(), picture->Picture()->Width());
        EXPECT_EQ(kept.Height(), picture->Picture()->Height());
    }
    // The log is not cleared between cases, so one undo step for each of the six accepted dialogs
    // adds up to six.
    EXPECT_EQ(log.filter("AddUndoAction").size(), std::size(cases));
}

TEST_F(PictureEditor, AFileThatCannotBeReadLeavesThePictureWithOneMessage)
{
    for (const char* bad : {"cut.png", "wide.bmp", "empty.png"}) {
        SCOPED_TRACE(bad);
        user->boxes.clear();
        // A good file comes first, so the failing second load has a 20 pixel wide picture to leave
        // alone.
        user->files = {Path("small.png"), Path(bad)};
        user->scripts.push_back([](QDialog& d) {
            auto& form = dynamic_cast<Form&>(d);
            Click(form.btnLoadImage);
            Click(form.btnLoadImage);
            EXPECT_EQ(form.FPicture->Width(), 20);
            Click(form.findChild<QPushButton*>("btnOK"));
        });
        Form form;
        form.ShowEditor(picture);
        EXPECT_EQ(picture->Picture()->Width(), 20);
        ASSERT_EQ(user->boxes.size(), 1);
        EXPECT_TRUE(user->boxes[0].contains(Path(bad))) << user->boxes[0].toStdString();
    }
}

TEST_F(PictureEditor, PaintsSmallPicturesCentredAndLargeOnesStretchedFromTheCorner)
{
    // In a 200 × 100 box the small picture is centred: (200 - 20) / 2 = 90 and (100 - 10) / 2 =
    // 45. The panorama shrinks by 200 / 2000 to 200 × 10, the tall one by 100 / 1000 to 10 × 100,
    // both from the top left corner.
    const struct {
        const char* name;
        QSize picture;
        QRect expected;
    } cases[] = {
        {"small", {20, 10}, {90, 45, 20, 10}},
        {"panorama", {2000, 100}, {0, 0, 200, 10}},
        {"tall", {100, 1000}, {0, 0, 10, 100}},
        {"exact", {200, 100}, {0, 0, 200, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRMPicturePaintBox::PictureRect(c.picture, {200, 100}), c.expected) << c.name;
}

// The paint box as the dialog shows each picture it loads: every format's
// small picture at its own size in the middle, a panorama across the top,
// a tall picture down the left, and "[无]" for none.
TEST_F(PictureEditor, PaintsEachPictureAsItsGoldenShows)
{
    ASSERT_TRUE(Marked(2000, 100).save(Path("panorama.png")));
    ASSERT_TRUE(Marked(100, 1000).save(Path("tall.png")));
    const struct {
        const char* file; // "" for no picture
        const char* golden;
    } cases[] = {
        {"small.png", "picture_small_png"},
        {"small.jpg", "picture_small_jpg"},
        {"small.bmp", "picture_small_bmp"},
        {"small.ico", "picture_small_ico"},
        {"placeable.wmf", "picture_placeable_wmf"},
        {"transform.emf", "picture_transform_emf"},
        {"panorama.png", "picture_panorama"},
        {"tall.png", "picture_tall"},
        {"", "picture_none"},
    };
    Form form;
    // The caption of an empty box in a face the tests ship.
    form.ImagePaintBox->setFont(QFont(QStringLiteral("AR PL UMing CN"), 9));
    form.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // One form serves all cases, so the last picture has to go first; the case with an empty
        // name is then painted in just this state.
        Click(form.btnClearImage);
        if (*c.file != '\0') {
            ASSERT_TRUE(form.LoadPictureFile(Path(c.file)));
        }
        // Sets the box to the golden image's size, whatever the dialog's layout gave it.
        form.ImagePaintBox->resize(200, 100);
        // Converts to one pixel format, because the format of a grabbed pixmap depends on the
        // platform.
        const QImage shot = form.ImagePaintBox->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(
            testsupport::MatchesGolden(shot, QStringLiteral("zivurozuzidev/designer/") + QLatin1String(c.golden)));
    }
}

TEST_F(PictureEditor, PasteClearSaveAndThePageBackground)
{
    QApplication::clipboard()->setImage(Solid(30, 20, Qt::green));
    // This name must still be in the list at the end; a save that asked for a file would have used
    // it up.
    user->files = {Path("never.png")};
    user->scripts.push_back([](QDialog& d) {
        auto& form = dynamic_cast<Form&>(d);
        Click(form.btnClearImage);
        // Nothing to save: no file is asked for.
        Click(form.btnSaveImage);
        QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.FPicture->Width(), 30);
        Click(form.findChild<QPushButton*>("btnOK"));
    });
    auto* page = static_cast<TRMReportPage*>(f.report->Pages().Pages(1));
    Form form;
    EXPECT_EQ(form.ShowbkPicture(page), platform::mrOk);
    EXPECT_EQ(page->BackPicture().Width(), 30);
    EXPECT_EQ(user->files, QStringList{Path("never.png")});
    EXPECT_EQ(log.filter("AddUndoAction").size(), 1);
    EXPECT_TRUE(f.window->Modified());

    TRMMemoView memo;
    // A memo view holds no picture to edit, so the call returns mrCancel. No script is queued for
    // it.
    EXPECT_EQ(form.ShowEditor(&memo), platform::mrCancel);
}

} // namespace
