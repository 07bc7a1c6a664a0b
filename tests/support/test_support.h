#pragma once

#include "platform/runtime/string_list.h"

#include <QByteArray>
#include <cstdlib>
#include <QFile>
#include <QProcess>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Small helpers shared by the test programs.
namespace testsupport {

// The first descendant of parent that is a T. QObject::findChild needs T's
// own Q_OBJECT, which the engines' widget classes do not declare; without
// it, it returns the first descendant of T's nearest base that has one.
template <class T>
T* FindDescendant(const QObject* parent)
{
    if (parent == nullptr)
        return nullptr;
    for (QObject* child : parent->findChildren<QObject*>())
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

// Path of a fixture under tests/data.
inline QString DataPath(const QString& relative)
{
    return QStringLiteral(KELVORA_TEST_DATA "/") + relative;
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Runs a checking tool (qpdf, pdftotext …) for at most a minute; its
// standard output, and its exit code (-1 when it did not finish).
inline QString RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    if (exitCode != nullptr)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// The lines of any string list, for comparing with an expected list.
inline QStringList Lines(const platform::TStrings& list)
{
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i)
        lines << list.Strings(i);
    return lines;
}

// The box of the pixels within 60 of a colour in each channel; empty when
// there is none.
inline QRect ColourBox(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60
                && std::abs(qBlue(p) - qBlue(colour)) < 60)
                box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

} // namespace testsupport
