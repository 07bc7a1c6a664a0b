#include "platform/graphics/graphic.h"
#include "platform/runtime/exceptions.h"

#include "child_peak.h"
#include "test_support.h"
#include "picture_file_forms.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

// A picture file is opened only when it is a regular file, and opening it
// never waits; a file larger than any picture, or whose first bytes are not
// its kind's, is refused before it is read. Each form is loaded in a child
// process, which reports its peak memory: a FIFO that held the open for ever
// fails the row when the child's time is up instead of holding the tests.
namespace {

using namespace platform;

constexpr char kFormVariable[] = "KELVORA_PICTURE_FORM";
constexpr char kFolderVariable[] = "KELVORA_PICTURE_FOLDER";

// Run by RunForm only: loads the form named in the environment and writes
// what the load said into the file "message".
TEST(PictureFileChild, DISABLED_Load)
{
    const QDir dir(qEnvironmentVariable("KELVORA_CHILD_DIR"));
    const testsupport::TPictureFileForm& form = testsupport::kPictureFileForms[qEnvironmentVariableIntValue(kFormVariable)];
    QString said;
    TPicture picture;
    try {
        picture.LoadFromFile(testsupport::PictureFileFormPath(qEnvironmentVariable(kFolderVariable), form));
        EXPECT_EQ(picture.Graphic()->ToImage().convertToFormat(QImage::Format_RGB32),
                  testsupport::PictureFileFormPixels());
    } catch (const Exception& e) {
        said = e.Message();
    }
    QFile message(dir.filePath(QStringLiteral("message")));
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.write(said.toUtf8());
    testsupport::WritePeakMemory(dir);
}

testsupport::ChildRun RunForm(int index, const QString& folder)
{
    QProcessEnvironment env;
    env.insert(QLatin1String(kFormVariable), QString::number(index));
    env.insert(QLatin1String(kFolderVariable), folder);
    // Far beyond the processor time a small file's load takes.
    return testsupport::RunTestInChild(QStringLiteral("PictureFileChild.DISABLED_Load"), env,
                                       QStringLiteral("message"), 60);
}

TEST(PictureFile, OnlyRegularFilesOfAPicturesSizeAndStartAreRead)
{
    QTemporaryDir dir;
    testsupport::LayPictureFileForms(dir.path());
    double ordinary = 0;
    for (int i = 0; i < testsupport::kPictureFileFormCount; ++i) {
        const testsupport::TPictureFileForm& form = testsupport::kPictureFileForms[i];
        SCOPED_TRACE(form.name);
        const testsupport::ChildRun run = RunForm(i, dir.path());
        ASSERT_TRUE(run.finished) << run.output.right(3000).toStdString();
        EXPECT_EQ(run.text, testsupport::PictureFileFormMessage(dir.path(), form));
        if (i == 0) {
            ordinary = run.peakMiB;
            continue;
        }
        // Nothing but the first bytes is read: the 1.5 GB file cost 1.6 GB.
        EXPECT_LT(run.peakMiB, ordinary + testsupport::ChildBoundMiB(0, 16))
            << "a picture's load took " << ordinary << " MiB";
        std::cout << "[ peak     ] " << form.name << ": " << run.peakMiB << " MiB, a picture's " << ordinary << " MiB\n";
    }
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

// Each kind of picture file refuses a file that does not start as its files
// do with its reader's own words, naming the file and its size; one that
// starts as its files do is read as before.
TEST(PictureFile, AFileThatDoesNotStartAsItsKindIsRefusedByItsReadersWords)
{
    QImage sample(6, 4, QImage::Format_ARGB32);
    sample.fill(qRgba(0, 0, 200, 255));
    QByteArray cursor = Encoded(sample, "ICO");
    cursor[2] = 2;
    const QByteArray text = QByteArray("no picture here, only words: ").repeated(8);
    const struct {
        const char* file;
        QByteArray bytes;
        // Empty when it loads.
        const char* reason;
    } cases[] = {
        {"words.png", text, "PNG 图片无效：不是 PNG 文件"},
        {"words.jpg", text, "JPEG 图片无效：不是 JPEG 文件"},
        {"words.bmp", text, "位图无效：不是 BMP 文件"},
        {"words.ico", text, "ICO image is not valid"},
        {"words.emf", text, "Invalid metafile"},
        {"empty.png", QByteArray(), "PNG 图片无效：文件不完整"},
        {"sample.png", Encoded(sample, "PNG"), ""},
        {"sample.jpg", Encoded(sample, "JPEG"), ""},
        {"sample.bmp", Encoded(sample, "BMP"), ""},
        {"sample.ico", Encoded(sample, "ICO"), ""},
        {"a cursor.ico", cursor, ""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, c.bytes));
        TPicture picture;
        try {
            picture.LoadFromFile(path);
            EXPECT_STREQ(c.reason, "") << "loaded";
            EXPECT_EQ(picture.Width(), 6);
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("图片文件“%1”（%2 字节）无法读取：%3")
                                       .arg(path)
                                       .arg(c.bytes.size())
                                       .arg(QString::fromUtf8(c.reason)));
        }
    }
    TPicture picture;
    try {
        picture.LoadFromFile(dir.filePath(QStringLiteral("missing.png")));
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("无法打开文件“%1”").arg(dir.filePath(QStringLiteral("missing.png"))));
    }
}

} // namespace
