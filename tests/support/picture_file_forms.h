#pragma once

#include "child_peak.h"
#include "platform/runtime/limits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

// The forms a picture file named by a template, a script or a load dialog can
// take, each laid out in a folder under a picture's name: a picture, and
// names that no reader may open or read whole. Before they were refused a
// FIFO held the build in its open for ever and a file of gigabytes was read
// whole before anything looked at its first bytes; a picture followed by a
// gigabyte of zeros was read, kept and copied whole.
namespace testsupport {

struct TPictureFileForm {
    const char* name;
    // Its name in the folder.
    const char* file;
    // What loading it says, "%1" standing for its path; empty when it loads.
    const char* message;
    // A regular file: a picture object's own file name reads it (any other
    // name it passes over, showing no picture).
    bool regular;
};

inline constexpr TPictureFileForm kPictureFileForms[] = {
    {"a PNG file", "picture.png", "", true},
    {"a FIFO", "fifo.png", "“%1”是命名管道，不是普通文件：图片只从普通文件读取", false},
    {"a device", "zero.png", "“%1”是设备，不是普通文件：图片只从普通文件读取", false},
    {"a folder", "folder.png", "“%1”是文件夹，不是普通文件：图片只从普通文件读取", false},
    {"a sparse file of 1.5 GB", "big.png",
     "图片文件“%1”有 1572864000 字节，超过了图片文件 1140850688 字节的上限", true},
    {"a file of 1 GiB that is no picture", "zeros.png",
     "图片文件“%1”（1073741824 字节）无法读取：PNG 图片无效：不是 PNG 文件", true},
    {"a PNG file followed by zeros up to the limit", "capped.png", "", true},
};
inline constexpr int kPictureFileFormCount = int(std::size(kPictureFileForms));

// The picture a "picture.png" holds: 40 × 30 pixels of red.
inline QImage PictureFileFormPixels()
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    return red;
}

inline QString PictureFileFormPath(const QString& folder, const TPictureFileForm& form)
{
    return QDir(folder).filePath(QString::fromUtf8(form.file));
}

inline QString PictureFileFormMessage(const QString& folder, const TPictureFileForm& form)
{
    const QString message = QString::fromUtf8(form.message);
    return message.isEmpty() ? message : message.arg(PictureFileFormPath(folder, form));
}

// Sparse: the files of gigabytes take no room on the disk.
inline void LayPictureFileForms(const QString& folder)
{
    const QDir dir(folder);
    const auto path = [&](const char* file) { return QFile::encodeName(dir.filePath(QString::fromUtf8(file))); };
    ASSERT_TRUE(PictureFileFormPixels().save(dir.filePath(QStringLiteral("picture.png")), "PNG"));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("picture.png")), dir.filePath(QStringLiteral("capped.png"))));
    ASSERT_TRUE(QFile::resize(dir.filePath(QStringLiteral("capped.png")), platform::MaxPictureFileBytes));
    ASSERT_EQ(::mkfifo(path("fifo.png").constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", path("zero.png").constData()), 0);
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.png")));
    for (const auto& [file, size] : {std::pair{"big.png", qint64(1500) << 20}, std::pair{"zeros.png", qint64(1) << 30}}) {
        QFile sparse(dir.filePath(QString::fromUtf8(file)));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(size));
    }
}

// A report built in a child process (the test childFilter names) for each
// form, its picture named by the picture object's own file name and by the
// report's script: the build ends, a picture is drawn, anything else is
// refused naming the file without the file being read.
namespace picturebuild {

constexpr char kFormVariable[] = "KELVORA_PICTURE_FORM";
constexpr char kFolderVariable[] = "KELVORA_PICTURE_FOLDER";
constexpr char kScriptVariable[] = "KELVORA_PICTURE_BY_SCRIPT";

// In the child: the file its report names, and whether its script loads it.
inline QString FilePath()
{
    return PictureFileFormPath(qEnvironmentVariable(kFolderVariable),
                               kPictureFileForms[qEnvironmentVariableIntValue(kFormVariable)]);
}
inline bool ByScript()
{
    return qEnvironmentVariableIntValue(kScriptVariable) != 0;
}

// In the child: what it built, its page drawn as the preview does and the
// build's errors, with its peak.
inline void WriteResult(const QImage& page, const QString& errors)
{
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            red += qRed(p) > 150 && qGreen(p) < 70 && qBlue(p) < 70;
        }
    const QDir dir(qEnvironmentVariable("KELVORA_CHILD_DIR"));
    QFile result(dir.filePath(QStringLiteral("result")));
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.write((QString::number(red) + u'\n' + errors).toUtf8());
    WritePeakMemory(dir);
}

inline void CheckEveryForm(const QString& childFilter)
{
    QTemporaryDir dir;
    LayPictureFileForms(dir.path());
    double ordinary = 0;
    for (const bool script : {false, true}) {
        for (int i = 0; i < kPictureFileFormCount; ++i) {
            const TPictureFileForm& form = kPictureFileForms[i];
            SCOPED_TRACE(std::string(form.name) + (script ? ", loaded by the script" : ", the object's file name"));
            QProcessEnvironment env;
            env.insert(QLatin1String(kFormVariable), QString::number(i));
            env.insert(QLatin1String(kFolderVariable), dir.path());
            env.insert(QLatin1String(kScriptVariable), QString::number(int(script)));
            // Far beyond the processor time one page's build takes.
            const ChildRun run = RunTestInChild(childFilter, env, QStringLiteral("result"), 60);
            ASSERT_TRUE(run.finished) << run.output.right(3000).toStdString();
            const qsizetype lineEnd = run.text.indexOf(u'\n');
            const int red = run.text.left(lineEnd).toInt();
            const QString errors = run.text.mid(lineEnd + 1);
            // The object's own file name passes over a name that is no
            // regular file, as over a missing file, and shows no picture.
            if (*form.message != 0 && (script || form.regular))
                EXPECT_TRUE(errors.contains(PictureFileFormMessage(dir.path(), form))) << errors.toStdString();
            else
                EXPECT_EQ(errors, QString());
            if (*form.message == 0)
                EXPECT_GT(red, 5000) << "the picture is drawn in its box";
            else
                EXPECT_EQ(red, 0);
            if (i == 0 && !script)
                ordinary = run.peakMiB;
            EXPECT_LT(run.peakMiB, ordinary + ChildBoundMiB(0, 16)) << "the build of a picture took " << ordinary << " MiB";
            std::cout << "[ peak     ] " << form.name << (script ? " by script: " : " by name: ") << run.peakMiB
                      << " MiB\n";
        }
    }
}

} // namespace picturebuild

} // namespace testsupport
