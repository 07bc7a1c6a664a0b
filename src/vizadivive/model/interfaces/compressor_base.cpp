/*
 * Keeps track of which compressor and crypter classes are registered, and provides the base
 * behaviour of both kinds. Constructing an object registers its class as a side effect. For
 * compressors, a shared list of living instances lets the destructor restore an earlier
 * registration.
 */
#include "vizadivive/model/interfaces/compressor_base.h"

#include <vector>

namespace vizadivive {

// Returns a reference to the single shared slot, so callers both read and replace the registration
// through it. It is null until something registers.
TfrxCompressorClass& frxRegisteredCompressorClass()
{
    static TfrxCompressorClass cls = nullptr;
    return cls;
}

const platform::TClassInfo*& frxRegisteredCrypterClass()
{
    static const platform::TClassInfo* cls = nullptr;
    return cls;
}

const platform::TClassInfo& TfrxCustomCompressor::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(QStringLiteral("TfrxCustomCompressor"),
                                                                         platform::TComponent::StaticClassInfo(), {});
    return info;
}

namespace {

// The living compressors in the order they were made, and the class that was
// registered before the first of them.
struct LivingCompressors {
    // Pointers without ownership: the constructor adds each object and the destructor removes it.
    std::vector<const TfrxCustomCompressor*> compressors;
    TfrxCompressorClass before = nullptr;
};

LivingCompressors& Living()
{
    static LivingCompressors living;
    return living;
}

} // namespace

// A derived class passes its own class info, which must outlive the object because only its
// address is kept.
TfrxCustomCompressor::TfrxCustomCompressor(platform::TComponent* owner, const platform::TClassInfo& ownClass)
    : platform::TComponent(owner), ownClass_(&ownClass)
{
    LivingCompressors& living = Living();
    // Must run before the slot is overwritten below. If X was registered and A then B are made, B
    // is registered; destroying A leaves B, and destroying B brings back X.
    if (living.compressors.empty())
        living.before = frxRegisteredCompressorClass();
    living.compressors.push_back(this);
    frxRegisteredCompressorClass() = &ownClass;
}

TfrxCustomCompressor::~TfrxCustomCompressor()
{
    // Whatever order compressors go in, the class registered is always that
    // of the newest one still alive, so a destroyed class is never used.
    LivingCompressors& living = Living();
    std::erase(living.compressors, this);
    // Assigned on every destruction, so a class put into the slot by hand while compressors are
    // alive is lost here.
    frxRegisteredCompressorClass() = living.compressors.empty() ? living.before : living.compressors.back()->ownClass_;
}

// Derived classes have to override this and Compress; the base versions only throw.
bool TfrxCustomCompressor::Decompress(platform::TStream&)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxCustomCompressor::Compress(platform::TStream&)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxCustomCompressor::CreateStream()
{
    // Replaces any earlier stream with an empty one. TfrxGZipCompressor calls this in its
    // constructor, before its other methods use the stream.
    stream_ = std::make_unique<platform::TMemoryStream>();
}

const platform::TClassInfo& TfrxCustomCrypter::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxCustomCrypter"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomCrypter::TfrxCustomCrypter(platform::TComponent* owner, const platform::TClassInfo& ownClass)
    : platform::TComponent(owner)
{
    // The crypter constructed last wins; unlike compressors, no previous class is remembered here.
    frxRegisteredCrypterClass() = &ownClass;
}

bool TfrxCustomCrypter::Decrypt(platform::TStream&, const QByteArray&)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxCustomCrypter::Crypt(platform::TStream&, const QByteArray&)
{
    throw platform::EAbstractError(QStringLiteral("Abstract Error"));
}

void TfrxCustomCrypter::CreateStream()
{
    stream_ = std::make_unique<platform::TMemoryStream>();
}

} // namespace vizadivive
