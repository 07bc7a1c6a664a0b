#pragma once

#include <QString>
#include <QtGlobal>

// Root of every object that scripts, string lists or components refer to.
// A live object can be given a handle: a 64-bit number that scripts and
// Variants carry instead of an address. Every use of a handle goes through
// ObjectFromHandle, which answers null for a forged or stale number, so a
// script can never reach freed or foreign memory.
namespace platform {

class TClassInfo;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    // Most objects never get a handle: freeing them is one test.
    virtual ~TObject()
    {
        if (handle_ != 0)
            ReleaseHandle();
    }

    // The object's handle, created on first request; never 0.
    quint64 Handle() const;

    // Type information of the object's class (platform/runtime/typeinfo.h); classes
    // that publish properties override it with KELVORA_CLASS.
    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    QString ClassName() const;
    bool InheritsFrom(const TClassInfo& info) const;

private:
    void ReleaseHandle() const;

    mutable quint64 handle_ = 0;
};

// Null handle stands for "nil". Unknown or stale handles give nullptr.
TObject* ObjectFromHandle(quint64 handle);

// Handle of the object, or 0 for nullptr.
inline quint64 HandleOf(const TObject* object)
{
    return object ? object->Handle() : 0;
}

} // namespace platform
