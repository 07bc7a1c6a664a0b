/*
 * Keeps two program-wide slots, one for the compressor class in use and one for the crypter class,
 * which the base objects fill as they are constructed. A compressor puts the earlier class back
 * when it is destroyed, while the crypter slot keeps the last class set. The bases transform no
 * data: their work methods throw, so a derived class has to override them.
 */
#include "vizadivive/model/compressor_base.h"

namespace vizadivive {

TfrxCompressorClass& frxRegisteredCompressorClass()
{
    // Made on the first call, so a constructor running during another source file's static
    // initialisation still finds the slot ready.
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
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomCompressor"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomCompressor::TfrxCustomCompressor(platform::TComponent* owner, const platform::TClassInfo& ownClass)
    : platform::TComponent(owner)
    , oldCompressor_(frxRegisteredCompressorClass())
{
    // Only the address is kept, so ownClass must outlive the registration. Nested compressors have
    // to be destroyed in reverse order of creation for the slot to step back correctly.
    frxRegisteredCompressorClass() = &ownClass;
}

TfrxCustomCompressor::~TfrxCustomCompressor()
{
    frxRegisteredCompressorClass() = oldCompressor_;
}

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
    stream_ = std::make_unique<platform::TMemoryStream>();
}

const platform::TClassInfo& TfrxCustomCrypter::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxCustomCrypter"), platform::TComponent::StaticClassInfo(), {});
    return info;
}

TfrxCustomCrypter::TfrxCustomCrypter(platform::TComponent* owner, const platform::TClassInfo& ownClass)
    : platform::TComponent(owner)
{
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
