/*
 * Turns the message constants into finished texts and throws them as typed exceptions. Messages
 * with placeholders go through StandardMessage and so through Format, while the out-of-memory,
 * read and write messages have none and are converted directly. A reason for a failed open or
 * create is appended after formatting, so a percent sign in it is not taken for a placeholder.
 */
#include "platform/runtime/messages.h"

namespace platform {

QString StandardMessage(const char* message, const FormatArgs& args)
{
    // Some constants hold Chinese text, which a Latin-1 decoding would garble.
    return Format(QString::fromUtf8(message), args);
}

void RaiseFileOpenError(const QString& fileName)
{
    throw EFOpenError(StandardMessage(SFOpenError, {fileName}));
}

namespace {

// A file message followed by the reason the system gives, if it gives one.
QString WithReason(const QString& message, const QString& reason)
{
    return reason.isEmpty() ? message : message + QStringLiteral("：") + reason;
}

} // namespace

QString FileOpenErrorText(const QString& fileName, const QString& reason)
{
    return WithReason(StandardMessage(SFOpenError, {fileName}), reason);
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
    throw EFCreateError(WithReason(StandardMessage(SFCreateError, {fileName}), reason));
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
    // The arguments follow the order of the three %d: 300, 0, 255 gives "300 is not within the
    // valid range of 0..255".
    throw ERangeError(StandardMessage(SOutOfRange, {value, min, max}));
}

void RaiseConvertError(const char* message, const QString& text)
{
    throw EConvertError(StandardMessage(message, {text}));
}

} // namespace platform
