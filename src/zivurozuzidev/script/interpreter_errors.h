#pragma once

#include "platform/runtime/exceptions.h"

#include <QString>
#include <QtGlobal>
#include <exception>

// The one exception of the script interpreter: a numeric code with its
// message from the error table, the character position in the script text,
// up to two names that fill the message and, once the error has left the
// code that raised it, the script unit and line. The designer puts the cursor
// on ErrLine/ErrPos; reports show Message.
namespace zivurozuzidev {

// The error codes the interpreter raises or names (the table in the .cpp
// holds their texts).
enum : qint32 {
    zeOk = 0,
    zeUnknown = 1,
    zeInternal = 2,
    zeUserBreak = 3,
    zeReRaiseOutsideHandler = 4,
    zeErrorInUnit = 5,
    zeExternalErrorInUnit = 6,
    zeAccessDenied = 7,
    zeExpressionTooComplex = 8,
    zeRecordNotDefined = 31,
    zeStackOverflow = 52,
    zeTypeMismatch = 53,
    zeMainUndefined = 55,
    zeUnitNotFound = 56,
    zeEventNotRegistered = 57,
    zeDfmNotFound = 58,
    zeErrorInRemark = 101,
    zeExpected = 103,
    zeUndeclaredIdentifier = 104,
    zeBooleanRequired = 105,
    zeClassTypeRequired = 106,
    zeNotAllowedBeforeElse = 107,
    zeIntegerRequired = 108,
    zeRecordObjectOrClassRequired = 109,
    zeMissingOperator = 110,
    zeIdentifierRedeclared = 111,
    zeArrayIndexOutOfBounds = 171,
    zeTooManyArrayBounds = 172,
    zeNotEnoughArrayBounds = 173,
    zeInvalidArrayDimension = 174,
    zeInvalidArrayRange = 175,
    zeArrayTypeRequired = 176,
    zeTooManyParameters = 181,
    zeNotEnoughParameters = 182,
    zeIncompatibleTypes = 183,
    zeErrorLoadingLibrary = 184,
    zeExternalArgumentType = 185,
    zeExternalResultType = 186,
    zeProcAddress = 187,
    zeDirectArgumentType = 188,
    zeDirectResultType = 189,
    zeDirectCallingConvention = 190,
    zeCallingFailed = 201,
    // Texts used as the names of error 103.
    zeTextExpression = 301,
    zeTextIdentifier = 302,
    zeTextDeclaration = 303,
    zeTextEndOfFile = 304,
    zeTextClassDeclaration = 305,
    zeTextIntegerConstant = 306,
    zeTextIntegerValue = 307,
    zeTextStringConstant = 308,
    zeTextStatement = 309,
    zeImplementationNotFound = 401,
};

// The table text of a code, or "" for a code the table does not hold.
QString ZsErrorText(qint32 code);

class EZsInterpreterError : public platform::Exception {
public:
    // Message is the table text of code filled with the two names.
    EZsInterpreterError(qint32 errCode, qint32 errPos, const QString& errName1 = {}, const QString& errName2 = {});
    const char* ClassName() const override { return "EZsInterpreterError"; }

    bool ExceptionPos() const { return exceptionPos_; }
    qint32 ErrCode() const { return errCode_; }
    qint32 ErrPos() const { return errPos_; }
    const QString& ErrName1() const { return errName1_; }
    const QString& ErrName2() const { return errName2_; }
    const QString& ErrUnitName() const { return errUnitName_; }
    qint32 ErrLine() const { return errLine_; }
    // The message without unit and line.
    const QString& ErrMessage() const { return errMessage_; }

    // Takes Message from any exception; from a script error also the code,
    // position, names and ErrMessage (not its unit, line or done-flag).
    void Assign(const std::exception& source);
    // Forgets where the error happened; code and messages stay.
    void Clear();

    // Gives an error raised without a place the position where it passed
    // (an index, an argument count, a host routine); unit and line wait
    // until it leaves a function, so that a handler in the same function
    // sees the bare text.
    void NotePosition(qint32 pos);

    // Adds unit and line once, as the error leaves a function, unit or event
    // of the script: the innermost place wins. currentPos stands in for an
    // unknown position, unitName for an unknown unit; source is the text
    // being executed, whose lines are counted up to ErrPos (a line ends at
    // LF, CR LF or CR) and offset by baseErrLine.
    void AddUnitAndLine(const QString& source, qint32 currentPos, const QString& unitName, qint32 baseErrLine);

    // Records a platform exception that passed through a script, as the
    // interpreter's last error does: code 6, its message, and unit and line
    // as above; nothing changes once the done-flag is set.
    void NoteExternalError(const std::exception& error, const QString& source, qint32 currentPos,
                           const QString& unitName, qint32 baseErrLine);

private:
    bool exceptionPos_ = false;
    qint32 errCode_;
    qint32 errPos_;
    QString errName1_;
    QString errName2_;
    QString errUnitName_;
    qint32 errLine_ = -1;
    QString errMessage_;
};

// The raising routines.
[[noreturn]] void ZsRaiseError(qint32 code, qint32 pos);
[[noreturn]] void ZsRaiseError(qint32 code, qint32 pos, const QString& name1);
[[noreturn]] void ZsRaiseError(qint32 code, qint32 pos, const QString& name1, const QString& name2);

// Error 2 naming text followed directly by "not implemented": members that
// this system refuses (native calls, automation) raise it.
[[noreturn]] void ZsNotImplemented(const QString& text);

// The line ends among the first pos characters of text (LF, CR LF and CR
// each count once), or -1 when pos lies beyond the end of the text.
qint32 ZsLineBreaksBefore(const QString& text, qint32 pos);

} // namespace zivurozuzidev
