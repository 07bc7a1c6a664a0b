/*
 * Keeps a process-wide table of exception classes and turns C++ exceptions into script objects and
 * back. A caught exception is captured by ZsCurrentException, wrapped in a TZsExceptionObject that
 * looks up its class by name in the table, and thrown again by Raise. Classes are added on demand
 * and stay in place, so a TClassInfo reference handed out remains valid. Which exception object is
 * being handled is tracked separately for each thread.
 */
#include "zivurozuzidev/script/script_exceptions.h"

#include "platform/runtime/names.h"

#include <deque>
#include <mutex>
#include <new>

namespace zivurozuzidev {

using platform::TClassInfo;

namespace {

// Each class with its parent, parents first.
constexpr const char* kClasses[][2] = {
    {"Exception", nullptr},
    {"EAbort", "Exception"},
    {"EConvertError", "Exception"},
    {"EListError", "Exception"},
    {"EStringListError", "Exception"},
    {"EAbstractError", "Exception"},
    {"EClassNotFound", "Exception"},
    {"EStreamError", "Exception"},
    {"EReadError", "EStreamError"},
    {"EWriteError", "EStreamError"},
    {"EFilerError", "EStreamError"},
    {"EFCreateError", "EStreamError"},
    {"EFOpenError", "EStreamError"},
    {"EInOutError", "Exception"},
    {"EOutOfMemory", "Exception"},
    {"EInvalidPointer", "Exception"},
    {"EInvalidCast", "Exception"},
    {"EInvalidOperation", "Exception"},
    {"EComponentError", "Exception"},
    {"EPropertyError", "Exception"},
    {"EVariantError", "Exception"},
    {"EVariantTypeCastError", "EVariantError"},
    {"EVariantInvalidOpError", "EVariantError"},
    {"EVariantOverflowError", "EVariantError"},
    {"EVariantBadIndexError", "EVariantError"},
    {"EVariantArrayBoundsError", "EVariantError"},
    {"EVariantInvalidArgError", "EVariantError"},
    {"EVariantArrayLockedError", "EVariantError"},
    {"EVariantArrayCreateError", "EVariantError"},
    {"EVariantNotAnArrayError", "EVariantError"},
    {"EExternal", "Exception"},
    {"EMathError", "EExternal"},
    {"EZeroDivide", "EMathError"},
    {"EInvalidOp", "EMathError"},
    {"EOverflow", "EMathError"},
    {"EUnderflow", "EMathError"},
    {"EIntError", "EExternal"},
    {"EDivByZero", "EIntError"},
    {"ERangeError", "EIntError"},
    {"EIntOverflow", "EIntError"},
    {"EAccessViolation", "EExternal"},
    {"EStackOverflow", "EExternal"},
    {"EPrivilege", "EExternal"},
    {"EControlC", "EExternal"},
    {"EExternalException", "EExternal"},
    {"EPropReadOnly", "Exception"},
    {"EPropWriteOnly", "Exception"},
    {"EAssertionFailed", "Exception"},
    {"EIntfCastError", "Exception"},
    {"EInvalidContainer", "Exception"},
    {"EInvalidInsert", "Exception"},
    {"EPackageError", "Exception"},
    {"EOSError", "Exception"},
    {"ENotImplemented", "Exception"},
    {"EOleError", "Exception"},
    {"EPrinter", "Exception"},
    {"EInvalidGraphic", "Exception"},
    {"EDatabaseError", "Exception"},
    {"EDSError", "EDatabaseError"},
    {"EZlibError", "Exception"},
    {"ECompressionError", "EZlibError"},
    {"EDecompressionError", "EZlibError"},
    {"EZsInterpreterError", "Exception"},
};

class ExceptionClasses {
public:
    // Runs inside the initialisation of the static in Classes(), which one thread performs while
    // others wait, so Find is called here without the lock. Each row looks up its parent among the
    // rows already added, so a row placed above its parent would get a null parent. EDivByZero,
    // for example, links to EIntError, then EExternal, then Exception.
    ExceptionClasses()
    {
        for (const auto& c : kClasses) {
            const QString name = QString::fromLatin1(c[0]);
            // The row without a parent is the root: it hangs under TObject and is the one that
            // declares the Message property. It has to stay first, because Get uses the front of
            // the deque as the parent of unknown names.
            if (c[1] == nullptr) {
                using P = platform::TPropBuilder<TZsExceptionObject>;
                classes_.emplace_back(name, &platform::TObject::StaticClassInfo(), nullptr,
                                      std::vector<platform::TPropInfo>{P::String("Message",
                                                                                 &TZsExceptionObject::Message,
                                                                                 &TZsExceptionObject::SetMessage)});
            } else {
                classes_.emplace_back(name, Find(QString::fromLatin1(c[1])), nullptr,
                                      std::vector<platform::TPropInfo>{});
            }
        }
    }

    // Lookup and insertion happen under one lock, so two threads asking for the same new name get
    // the same class. The reference outlives the lock because emplace_back on a deque doesn't move
    // existing elements.
    const TClassInfo& Get(const QString& name)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (const TClassInfo* known = Find(name))
            return *known;
        return classes_.emplace_back(name, &classes_.front(), nullptr, std::vector<platform::TPropInfo>{});
    }

private:
    // Takes no lock itself; Get already holds the mutex, which isn't recursive.
    const TClassInfo* Find(const QString& name) const
    {
        for (const TClassInfo& c : classes_)
            if (platform::SameName(c.ClassName(), name))
                return &c;
        return nullptr;
    }

    std::mutex lock_;
    // A deque keeps every class where it was made: classes point to their parents.
    std::deque<TClassInfo> classes_;
};

ExceptionClasses& Classes()
{
    // Never deleted, so class references stay usable while other statics are destroyed at exit.
    static ExceptionClasses* const classes = new ExceptionClasses;
    return *classes;
}

} // namespace

const TClassInfo& ZsExceptionClassInfo(const QString& className)
{
    return Classes().Get(className);
}

// The name is copied into a byte array so that ClassName() can return a pointer that lives as long
// as the exception.
EZsScriptException::EZsScriptException(const TClassInfo& classInfo, const QString& message)
    : platform::Exception(message), classInfo_(&classInfo), className_(classInfo.ClassName().toLatin1())
{
}

// Rethrows the exception to find out its type, so error must not be null. EZsScriptException comes
// before its base class because it carries its class directly and needs no lookup by name.
TZsExceptionObject::TZsExceptionObject(std::exception_ptr error) : error_(std::move(error))
{
    try {
        std::rethrow_exception(error_);
    } catch (const EZsScriptException& e) {
        classInfo_ = &e.ClassInfo();
        message_ = e.Message();
    } catch (const platform::Exception& e) {
        classInfo_ = &ZsExceptionClassInfo(QString::fromLatin1(e.ClassName()));
        message_ = e.Message();
    } catch (const std::exception& e) {
        classInfo_ = &ZsExceptionClassInfo(QStringLiteral("Exception"));
        message_ = QString::fromUtf8(e.what());
    } catch (...) {
        // Nothing can be read from a foreign exception type, so the message stays empty.
        classInfo_ = &ZsExceptionClassInfo(QStringLiteral("Exception"));
    }
}

TZsExceptionObject::TZsExceptionObject(const TClassInfo& classInfo, QString message)
    : classInfo_(&classInfo), message_(std::move(message))
{
}

// An object built from a class and a message has no stored exception and throws a fresh
// EZsScriptException. Otherwise the stored one is rethrown, and the bare throw keeps its C++ type,
// so native handlers for that type still match.
void TZsExceptionObject::Raise() const
{
    if (!error_)
        throw EZsScriptException(*classInfo_, message_);
    try {
        std::rethrow_exception(error_);
    } catch (platform::Exception& e) {
        if (e.Message() != message_)
            e.SetMessage(message_);
        throw;
    }
}

namespace {

// Per thread, so a handler in one thread doesn't show up in another.
thread_local TZsExceptionObject* handled = nullptr;

} // namespace

TZsExceptionObject* ZsHandledException()
{
    return handled;
}

// Saves the outer handler's object before replacing it. With handlers A and B nested, B's marker
// restores A, and A's restores nullptr, so markers must end in reverse order. The object isn't
// owned and has to outlive its marker.
TZsHandlingException::TZsHandlingException(TZsExceptionObject* object) : previous_(handled)
{
    handled = object;
}

TZsHandlingException::~TZsHandlingException()
{
    handled = previous_;
}

// Call it only while an exception is being handled: a bare throw with none active ends the
// program.
std::exception_ptr ZsCurrentException()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return std::make_exception_ptr(platform::EOutOfMemory(QStringLiteral("Out of memory")));
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace zivurozuzidev
