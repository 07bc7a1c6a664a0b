#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"

#include <QByteArray>
#include <memory>

// The compressor and the crypter a report packs and seals templates with,
// found through the class references below.
namespace vizadivive {

// A compressor class: what the report creates to pack or unpack a template.
using TfrxCompressorClass = const platform::TClassInfo*;

// Set by a compressor component while it lives: the class of the newest
// compressor still alive, or what was registered before any; none means
// templates are written plain.
TfrxCompressorClass& frxRegisteredCompressorClass();
// Set by a crypter component when created; nothing in this system makes one.
const platform::TClassInfo*& frxRegisteredCrypterClass();

class TfrxCustomCompressor : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomCompressor)
    // Registers ownClass (the concrete class, which a base constructor
    // cannot see for itself); the destructor hands the registration to the
    // newest compressor still alive.
    TfrxCustomCompressor(platform::TComponent* owner, const platform::TClassInfo& ownClass);
    ~TfrxCustomCompressor() override;

    // True when source held compressed data and Stream() now holds it plain,
    // from its start; false leaves source where it was.
    virtual bool Decompress(platform::TStream& source);
    // Writes Stream()'s content compressed into dest.
    virtual void Compress(platform::TStream& dest);

    bool IsFR3File() const { return isFR3File_; }
    void SetIsFR3File(bool value) { isFR3File_ = value; }
    platform::TComponent* Report() const { return report_; }
    void SetReport(platform::TComponent* report) { report_ = report; }
    platform::TStream* Stream() const { return stream_.get(); }
    // A memory work stream (templates are small enough to pack in memory).
    void CreateStream();

private:
    TfrxCompressorClass ownClass_;
    bool isFR3File_ = false;
    platform::TComponent* report_ = nullptr;
    std::unique_ptr<platform::TStream> stream_;
};

class TfrxCustomCrypter : public platform::TComponent {
public:
    KELVORA_CLASS(TfrxCustomCrypter)
    // Registers ownClass as the crypter class; destruction leaves it.
    TfrxCustomCrypter(platform::TComponent* owner, const platform::TClassInfo& ownClass);

    virtual bool Decrypt(platform::TStream& source, const QByteArray& key);
    virtual void Crypt(platform::TStream& dest, const QByteArray& key);
    platform::TStream* Stream() const { return stream_.get(); }
    void CreateStream();

private:
    std::unique_ptr<platform::TStream> stream_;
};

} // namespace vizadivive
