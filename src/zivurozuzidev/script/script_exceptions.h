#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/typeinfo.h"

#include <QByteArray>
#include <QString>
#include <exception>

// Exceptions as script objects. A handler (try … except) sees the exception
// it caught as an object of the exception's class, with the class hierarchy
// of the platform's exceptions, so that "on E: EConvertError do" tests the
// class and E.Message reads the text; "raise E" raises it again.
namespace zivurozuzidev {

// The class of an exception class name (Exception, EConvertError,
// EZsInterpreterError …), with its ancestors up to Exception and TObject. A
// name this table does not know gets a class of its own, derived from
// Exception.
const platform::TClassInfo& ZsExceptionClassInfo(const QString& className);

// An exception raised from a script object that did not come from a caught
// exception: it carries the object's class.
class EZsScriptException : public platform::Exception {
public:
    EZsScriptException(const platform::TClassInfo& classInfo, const QString& message);
    const char* ClassName() const override { return className_.constData(); }
    const platform::TClassInfo& ClassInfo() const { return *classInfo_; }

private:
    const platform::TClassInfo* classInfo_;
    QByteArray className_;
};

class TZsExceptionObject : public platform::TObject {
public:
    // The object of a caught exception: its class from the exception's
    // class name, its message from the exception.
    explicit TZsExceptionObject(std::exception_ptr error);
    TZsExceptionObject(const platform::TClassInfo& classInfo, QString message);

    const platform::TClassInfo& ClassInfo() const override { return *classInfo_; }
    const QString& Message() const { return message_; }
    void SetMessage(const QString& message) { message_ = message; }
    qint32 HelpContext() const { return helpContext_; }
    void SetHelpContext(qint32 value) { helpContext_ = value; }
    // Raises the exception again, with the message the object holds now.
    [[noreturn]] void Raise() const;

private:
    std::exception_ptr error_;
    const platform::TClassInfo* classInfo_;
    QString message_;
    qint32 helpContext_ = 0;
};

// The exception object the innermost running handler deals with (nullptr
// outside handlers); a handler marks itself for its lifetime.
TZsExceptionObject* ZsHandledException();
class TZsHandlingException {
public:
    explicit TZsHandlingException(TZsExceptionObject* object);
    ~TZsHandlingException();
    TZsHandlingException(const TZsHandlingException&) = delete;
    TZsHandlingException& operator=(const TZsHandlingException&) = delete;

private:
    TZsExceptionObject* previous_;
};

// The exception a handler deals with: memory that ran out is EOutOfMemory
// "Out of memory", like any other script-visible failure.
std::exception_ptr ZsCurrentException();

} // namespace zivurozuzidev
