#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"

#include <QString>
#include <QtGlobal>

// The run-time library's standard messages, worded once, as users and scripts
// see them, and filled in with Format. Every layer raises them through these
// helpers, so the wording cannot drift between copies.
namespace platform {

inline constexpr char SListIndexError[] = "List index out of bounds (%d)";
// The file messages the user reads in message boxes are worded in the
// program's language, as the reason the system adds to them is.
inline constexpr char SFOpenError[] = "无法打开文件“%s”";
inline constexpr char SFCreateError[] = "无法创建文件“%s”";
inline constexpr char SInvalidInteger[] = "'%s' is not a valid integer value";
inline constexpr char SInvalidFloat[] = "'%s' is not a valid floating point value";
inline constexpr char SInvalidBoolean[] = "'%s' is not a valid boolean value";
inline constexpr char SInvalidDate[] = "'%s' is not a valid date";
inline constexpr char SInvalidTime[] = "'%s' is not a valid time";
inline constexpr char SInvalidDateTime[] = "'%s' is not a valid date and time";
inline constexpr char SOutOfMemory[] = "Out of memory";
inline constexpr char SInvalidPointer[] = "Invalid pointer operation";
inline constexpr char SIntOverflow[] = "Integer overflow";
inline constexpr char SOutOfRange[] = "%d is not within the valid range of %d..%d";
// What the readers of files and streams say when data ends early or names a
// class, a property or a picture they cannot take; these reach the boxes
// that say what a file lost, so they are in the program's language.
inline constexpr char SReadError[] = "数据流读取错误";
inline constexpr char SWriteError[] = "数据流写入错误";
inline constexpr char SClassNotFound[] = "找不到类 %s";
inline constexpr char SUnknownProperty[] = "属性 %s 不存在";
inline constexpr char SPictureTooLarge[] = "%d × %d 像素的图片过大";
// A picture file that cannot be read, by its kind ("PNG", "JPEG") and what
// is wrong with it; a bitmap file likewise.
inline constexpr char SInvalidPicture[] = "%s 图片无效：%s";
inline constexpr char SInvalidBitmap[] = "位图无效：%s";

// A standard message filled with its arguments.
QString StandardMessage(const char* message, const FormatArgs& args);

// Raises E (EListError, or the list's own class) "List index out of bounds (%d)".
template <class E = EListError>
[[noreturn]] void RaiseListIndexError(qint64 index)
{
    throw E(StandardMessage(SListIndexError, {index}));
}

// Checks 0 <= index < count, else raises as RaiseListIndexError.
template <class E = EListError>
void CheckListIndex(qint64 index, qint64 count)
{
    if (index < 0 || index >= count)
        RaiseListIndexError<E>(index);
}

// EFOpenError "无法打开文件“%s”".
[[noreturn]] void RaiseFileOpenError(const QString& fileName);
// The same followed by why: "无法打开文件“%s”：%s".
[[noreturn]] void RaiseFileOpenError(const QString& fileName, const QString& reason);
// That message as text, for callers that report rather than raise it.
QString FileOpenErrorText(const QString& fileName, const QString& reason);
// EFCreateError "无法创建文件“%s”".
[[noreturn]] void RaiseFileCreateError(const QString& fileName);
// The same followed by the reason the system gives: "无法创建文件“%s”：%s".
[[noreturn]] void RaiseFileCreateError(const QString& fileName, const QString& reason);
// EOutOfMemory "Out of memory".
[[noreturn]] void RaiseOutOfMemory();
// EReadError and EWriteError with SReadError and SWriteError.
[[noreturn]] void RaiseReadError();
[[noreturn]] void RaiseWriteError();
// ERangeError "%d is not within the valid range of %d..%d".
[[noreturn]] void RaiseRangeError(qint64 value, qint64 min, qint64 max);
// EConvertError with one of the "not a valid … value" messages above.
[[noreturn]] void RaiseConvertError(const char* message, const QString& text);

} // namespace platform
