/*
 * Turns error codes into message texts and carries a script error from where it is raised to where
 * its unit and line are known. An error starts with a code, up to two names and perhaps a
 * position; as it passes outward, the position is filled in if still unknown, and then the unit
 * and line are put in front of the message. That last step happens once: a flag makes later calls
 * leave a placed error alone. Exceptions of other kinds are taken over into the same form.
 */
#include "zivurozuzidev/script/interpreter_errors.h"

#include "platform/runtime/formatting.h"

namespace zivurozuzidev {

namespace {

struct ErrorEntry {
    qint32 code;
    const char* text;
};

// The texts are the interpreter's own, word for word, stray quote of 306 and
// leading blank of 107 included: scripts and reports show them as they are.
// 52 names the routine that recursed without end.
constexpr ErrorEntry kErrors[] = {
    {0, "Ok"},
    {1, "Unknown error"},
    {2, "Internal interpreter error: %s"},
    {3, "User break"},
    {4, "Re-raising an exception only allowed in exception handler"},
    {5, "Error in unit '%0:s' on line %1:d : %2:s"},
    {6, "External error in unit '%0:s' on line %1:d : %2:s"},
    {7, "Access denied to '%s'"},
    {8, "Expression is too complex - overflow"},
    {31, "Record '%s' not defined"},
    {52, "Stack overflow in %s"},
    {53, "Type mismatch"},
    {55, "Function 'main' undefined"},
    {56, "Unit '%s' not found"},
    {57, "Event '%s' not registered"},
    {58, "DFM '%s' not found"},
    {101, "Error in remark"},
    {103, "%0:s expected but %1:s found"},
    {104, "Undeclared Identifier '%s'"},
    {105, "Type of expression must be boolean"},
    {106, "Class type required"},
    {107, " not allowed before else"},
    {108, "Type of expression must be integer"},
    {109, "Record, object or class type required"},
    {110, "Missing operator or semicolon"},
    {111, "Identifier redeclared: '%s'"},
    {171, "Array index out of bounds"},
    {172, "Too many array bounds"},
    {173, "Not enough array bounds"},
    {174, "Invalid array dimension"},
    {175, "Invalid array range"},
    {176, "Array type required"},
    {181, "Too many actual parameters"},
    {182, "Not enough parameters"},
    {183, "Incompatible types: '%0:s' and '%1:s'"},
    {184, "Error loading library '%s'"},
    {185, "Invalid type of argument in call to function '%s'"},
    {186, "Invalid type of result in call to function '%s'"},
    {187, "Can't get proc address for function '%s'"},
    {188, "Invalid type of argument in call to function '%s'"},
    {189, "Invalid type of result in call to function '%s'"},
    {190, "Invalid calling convention for function '%s'"},
    {201, "Calling '%0:s' failed: '%1:s'"},
    {301, "Expression"},
    {302, "Identifier"},
    {303, "Declaration"},
    {304, "End of File"},
    {305, "Class Declaration"},
    {306, "Integer Constant'"},
    {307, "Integer Value"},
    {308, "String Constant"},
    {309, "Statement"},
    {401, "Implementation of unit not found"},
};

// A table text filled in; a text whose placeholders do not fit the
// arguments (codes 5 and 6 raised by hand) stays as it is rather than
// raising from inside the constructor of an error.
QString Fill(const QString& text, const platform::FormatArgs& args)
{
    try {
        return platform::Format(text, args);
    } catch (const platform::Exception&) {
        return text;
    }
}

} // namespace

// An unknown code gives an empty text, and so an error with an empty message.
QString ZsErrorText(qint32 code)
{
    for (const ErrorEntry& e : kErrors)
        if (e.code == code)
            return QString::fromLatin1(e.text);
    return {};
}

// Counts CR LF as one break, at the LF, and a lone CR or LF as one each. In "a", CR, LF, "b",
// position 3 gives 1 and position 2, between the two, gives 0. A position past the end gives -1, a
// negative one 0.
qint32 ZsLineBreaksBefore(const QString& text, qint32 pos)
{
    if (pos > text.size())
        return -1;
    qint32 breaks = 0;
    const QChar* p = text.constData();
    for (qint32 i = 0; i < pos; ++i) {
        if (p[i] == u'\n')
            ++breaks;
        else if (p[i] == u'\r' && (i + 1 >= text.size() || p[i + 1] != u'\n'))
            ++breaks;
    }
    return breaks;
}

// The base is built first, so Message() already returns the filled text. errMessage_ keeps that
// bare text for AddUnitAndLine, which replaces the message itself.
EZsInterpreterError::EZsInterpreterError(qint32 errCode, qint32 errPos, const QString& errName1,
                                         const QString& errName2)
    : platform::Exception(Fill(ZsErrorText(errCode), {errName1, errName2})),
      errCode_(errCode),
      errPos_(errPos),
      errName1_(errName1),
      errName2_(errName2),
      errMessage_(Message())
{
}

// Any exception gives its message; code, position, names and bare text come only from another
// interpreter error. Unit, line and the placed flag are not taken over.
void EZsInterpreterError::Assign(const std::exception& source)
{
    if (const auto* e = dynamic_cast<const platform::Exception*>(&source))
        SetMessage(e->Message());
    else
        SetMessage(QString::fromUtf8(source.what()));
    if (const auto* e = dynamic_cast<const EZsInterpreterError*>(&source)) {
        errCode_ = e->errCode_;
        errPos_ = e->errPos_;
        errName1_ = e->errName1_;
        errName2_ = e->errName2_;
        errMessage_ = e->errMessage_;
    }
}

// Forgets where the error happened, so that it can be placed anew. The code and both message texts
// stay.
void EZsInterpreterError::Clear()
{
    exceptionPos_ = false;
    errName1_.clear();
    errName2_.clear();
    errUnitName_.clear();
    errPos_ = -1;
    errLine_ = -1;
}

void EZsInterpreterError::NotePosition(qint32 pos)
{
    // The first position noted wins, since it is the closest to the cause; -1 means none yet.
    if (!exceptionPos_ && errPos_ == -1)
        errPos_ = pos;
}

void EZsInterpreterError::AddUnitAndLine(const QString& source, qint32 currentPos, const QString& unitName,
                                         qint32 baseErrLine)
{
    if (exceptionPos_)
        return;
    if (errPos_ == -1)
        errPos_ = currentPos;
    if (errUnitName_.isEmpty())
        errUnitName_ = unitName;
    // Without a unit name the message stays bare and the flag unset, so an outer caller can still
    // add its unit. The position set above is kept.
    if (errUnitName_.isEmpty())
        return;
    errLine_ = ZsLineBreaksBefore(source, errPos_) + baseErrLine + 1;
    // A platform error that passed through keeps its own wording: "External
    // error in unit …".
    const qint32 format = errCode_ == zeExternalErrorInUnit ? zeExternalErrorInUnit : zeErrorInUnit;
    // Built from the bare text, not from the current message, so a prefix already there is not
    // repeated.
    SetMessage(Fill(ZsErrorText(format), {errUnitName_, errLine_, errMessage_}));
    exceptionPos_ = true;
}

void EZsInterpreterError::NoteExternalError(const std::exception& error, const QString& source, qint32 currentPos,
                                            const QString& unitName, qint32 baseErrLine)
{
    if (exceptionPos_)
        return;
    Assign(error);
    // Must follow Assign, which copies the source's own code when that is an interpreter error.
    // The code set here selects the external wording in AddUnitAndLine.
    errCode_ = zeExternalErrorInUnit;
    // Assign leaves errMessage_ alone for other exceptions, so the bare text is taken from the new
    // message here.
    errMessage_ = Message();
    AddUnitAndLine(source, currentPos, unitName, baseErrLine);
}

void ZsRaiseError(qint32 code, qint32 pos)
{
    throw EZsInterpreterError(code, pos);
}

void ZsRaiseError(qint32 code, qint32 pos, const QString& name1)
{
    throw EZsInterpreterError(code, pos, name1);
}

void ZsRaiseError(qint32 code, qint32 pos, const QString& name1, const QString& name2)
{
    throw EZsInterpreterError(code, pos, name1, name2);
}

// The text is joined as it stands, so the caller supplies the blank before "not implemented".
void ZsNotImplemented(const QString& text)
{
    throw EZsInterpreterError(zeInternal, -1, text + QStringLiteral("not implemented"));
}

} // namespace zivurozuzidev
