/*
 * Declares one base exception and, through a macro, a tree of subclasses that differ in nothing
 * but name and parent. A throw site builds the object from a QString. Handlers read the text back
 * through Message() or what(), and ClassName() tells which class was thrown even through a base
 * reference. Since the tree is ordinary inheritance, a handler for a middle class takes in its
 * descendants: catching EStreamError also catches EReadError. Handlers for derived classes must
 * therefore stand before those for their bases.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one exception hierarchy of the system. Messages are the literal texts
// users and scripts see, so they are kept exactly as the system words them.
namespace platform {

// Holds the message twice, as a QString for Message() and as UTF-8 bytes for what(). The second
// copy exists because what() hands out a bare pointer, which needs storage that lives as long as
// the exception.
class Exception : public std::exception {
public:
    // Members are initialised in declaration order, so message_ is filled before utf8_ is made
    // from it. The conversion reads message_ and not the parameter, which has been moved from by
    // then.
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    ~Exception() override = default;

    const QString& Message() const { return message_; }
    void SetMessage(const QString& message)
    {
        message_ = message;
        // Both copies must change together, or what() and Message() would disagree. A pointer
        // taken from what() before this call must not be used after it.
        utf8_ = message_.toUtf8();
    }
    // Class name as scripts and messages name it ("EConvertError" …).
    virtual const char* ClassName() const { return "Exception"; }
    // The conversion was done beforehand, so nothing here allocates or throws, as noexcept
    // demands.
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    // Must stay declared above utf8_, which the constructor derives from it.
    QString message_;
    QByteArray utf8_;
};

// The subclass inherits the constructor taking a message and adds no data. ClassName() returns the
// class's own identifier as text, so renaming a class also changes the name that scripts and
// messages see. Catch by reference: a copy into the base type keeps the message but loses the
// overridden name.
#define KELVORA_DECLARE_EXCEPTION(Name, Base)                                                                          \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        const char* ClassName() const override { return #Name; }                                                       \
    };

// A base must be declared above its subclasses. Floating-point and integer faults sit on separate
// branches: EZeroDivide is an EMathError while EDivByZero is an EIntError, so a handler meant for
// both has to name EExternal or something higher.
KELVORA_DECLARE_EXCEPTION(EAbort, Exception)
KELVORA_DECLARE_EXCEPTION(EConvertError, Exception)
KELVORA_DECLARE_EXCEPTION(EListError, Exception)
KELVORA_DECLARE_EXCEPTION(EStringListError, Exception)
KELVORA_DECLARE_EXCEPTION(EAbstractError, Exception)
KELVORA_DECLARE_EXCEPTION(EClassNotFound, Exception)
KELVORA_DECLARE_EXCEPTION(EStreamError, Exception)
KELVORA_DECLARE_EXCEPTION(EReadError, EStreamError)
KELVORA_DECLARE_EXCEPTION(EWriteError, EStreamError)
KELVORA_DECLARE_EXCEPTION(EFilerError, EStreamError)
KELVORA_DECLARE_EXCEPTION(EFCreateError, EStreamError)
KELVORA_DECLARE_EXCEPTION(EFOpenError, EStreamError)
KELVORA_DECLARE_EXCEPTION(EInOutError, Exception)
KELVORA_DECLARE_EXCEPTION(EOutOfMemory, Exception)
KELVORA_DECLARE_EXCEPTION(EInvalidPointer, Exception)
KELVORA_DECLARE_EXCEPTION(EInvalidCast, Exception)
KELVORA_DECLARE_EXCEPTION(EInvalidOperation, Exception)
KELVORA_DECLARE_EXCEPTION(EComponentError, Exception)
KELVORA_DECLARE_EXCEPTION(EPropertyError, Exception)
KELVORA_DECLARE_EXCEPTION(EVariantError, Exception)
KELVORA_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EVariantArrayBoundsError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EVariantArrayLockedError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError)
KELVORA_DECLARE_EXCEPTION(EExternal, Exception)
KELVORA_DECLARE_EXCEPTION(EMathError, EExternal)
KELVORA_DECLARE_EXCEPTION(EZeroDivide, EMathError)
KELVORA_DECLARE_EXCEPTION(EInvalidOp, EMathError)
KELVORA_DECLARE_EXCEPTION(EOverflow, EMathError)
KELVORA_DECLARE_EXCEPTION(EUnderflow, EMathError)
KELVORA_DECLARE_EXCEPTION(EIntError, EExternal)
KELVORA_DECLARE_EXCEPTION(EDivByZero, EIntError)
KELVORA_DECLARE_EXCEPTION(ERangeError, EIntError)
KELVORA_DECLARE_EXCEPTION(EIntOverflow, EIntError)
KELVORA_DECLARE_EXCEPTION(EAccessViolation, EExternal)
KELVORA_DECLARE_EXCEPTION(EStackOverflow, EExternal)
KELVORA_DECLARE_EXCEPTION(ENotImplemented, Exception)
KELVORA_DECLARE_EXCEPTION(EOleError, Exception)
KELVORA_DECLARE_EXCEPTION(EPrinter, Exception)
KELVORA_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
KELVORA_DECLARE_EXCEPTION(EPrivilege, EExternal)
KELVORA_DECLARE_EXCEPTION(EControlC, EExternal)
KELVORA_DECLARE_EXCEPTION(EExternalException, EExternal)
KELVORA_DECLARE_EXCEPTION(EPropReadOnly, Exception)
KELVORA_DECLARE_EXCEPTION(EPropWriteOnly, Exception)
KELVORA_DECLARE_EXCEPTION(EAssertionFailed, Exception)
KELVORA_DECLARE_EXCEPTION(EIntfCastError, Exception)
KELVORA_DECLARE_EXCEPTION(EInvalidContainer, Exception)
KELVORA_DECLARE_EXCEPTION(EInvalidInsert, Exception)
KELVORA_DECLARE_EXCEPTION(EPackageError, Exception)
// A failed call of the operating system; the message carries its code and text.
KELVORA_DECLARE_EXCEPTION(EOSError, Exception)
KELVORA_DECLARE_EXCEPTION(EDatabaseError, Exception)
// A dataset adapter that has no dataset to read.
KELVORA_DECLARE_EXCEPTION(EDSError, EDatabaseError)

} // namespace platform
