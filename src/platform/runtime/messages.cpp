#include "platform/runtime/messages.h"

namespace platform {

QString StandardMessage(const char* message, const FormatArgs& args)
{
    return Format(QString::fromUtf8(message), args);
}

void RaiseFileOpenError(const QString& fileName)
{
    throw EFOpenError(StandardMessage(SFOpenError, {fileName}));
}

QString FileOpenErrorText(const QString& fileName, const QString& reason)
{
    const QString message = StandardMessage(SFOpenError, {fileName});
    return reason.isEmpty() ? message : message + QStringLiteral("：") + reason;
}

void RaiseFileOpenError(const QString& fileName, const QString& reason)
{
    throw EFOpenError(FileOpenErrorText(fileName, reason));
}

void RaiseFileCreateError(const QString& fileName)
{
    throw EFCreateError(StandardMessage(SFCreateError, {fileName}));
}

void RaiseFileCreateError(const QString& fileName, const QString& reason)
{
    if (reason.isEmpty())
        RaiseFileCreateError(fileName);
    throw EFCreateError(StandardMessage(SFCreateError, {fileName}) + QStringLiteral("：") + reason);
}

void RaiseOutOfMemory()
{
    throw EOutOfMemory(QString::fromLatin1(SOutOfMemory));
}

void RaiseReadError()
{
    throw EReadError(QString::fromUtf8(SReadError));
}

void RaiseWriteError()
{
    throw EWriteError(QString::fromUtf8(SWriteError));
}

void RaiseRangeError(qint64 value, qint64 min, qint64 max)
{
    throw ERangeError(StandardMessage(SOutOfRange, {value, min, max}));
}

void RaiseConvertError(const char* message, const QString& text)
{
    throw EConvertError(StandardMessage(message, {text}));
}

} // namespace platform
