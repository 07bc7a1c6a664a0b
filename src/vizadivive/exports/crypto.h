#pragma once

#include "platform/runtime/exceptions.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <utility>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TStream;
}

// Message digests and the AES block cipher. The PDF export digests picture
// streams with MD5 to find pictures it already wrote; the others are complete
// but have no caller yet.
namespace vizadivive {

using PlatformException = platform::Exception;
KELVORA_DECLARE_EXCEPTION(ECryptoHash, PlatformException)
KELVORA_DECLARE_EXCEPTION(ECryptoHashUnknown, ECryptoHash)
KELVORA_DECLARE_EXCEPTION(ECryptoAESException, PlatformException)
KELVORA_DECLARE_EXCEPTION(ECryptoAESInvalidKeyLength, ECryptoAESException)

// A digest over 64-byte blocks: push any number of times, GetDigest once,
// Reset before hashing again on the same object.
class TCryptoHash {
public:
    virtual ~TCryptoHash() = default;

    // The member whose name equals name exactly ("MD5", "SHA1", "Whirlpool",
    // "Jenkins"), or nullptr.
    static std::unique_ptr<TCryptoHash> Create(const QString& name);
    // Digests size bytes with the member of that name; ECryptoHashUnknown
    // "Hash function %s is unknown" for any other name.
    static void Hash(const QString& name, void* digest, int digestSize, const void* data, qint64 size);
    static void Hash(const QString& name, void* digest, int digestSize, const QByteArray& data);

    void Push(uint8_t byte);
    void Push(const void* data, qint64 size);
    // The whole stream, from its first byte whatever its position.
    void Push(platform::TStream& stream);

    virtual void Reset();
    // Finishes the message and copies the digest; a size other than
    // DigestSize raises ECryptoHash instead of writing past the caller's buffer.
    virtual void GetDigest(void* digest, int size) = 0;
    virtual int DigestSize() const = 0;
    int ChunkSize() const { return int(FChunk.size()); }

protected:
    TCryptoHash() : FChunk(64, 0) {}
    virtual void ProcessBlock() = 0;
    // Pads with 0x80 and zeros and stores the bit length in the last
    // lengthBytes of the block (only its low 32 bits are ever non-zero).
    void Finish(int lengthBytes, bool bigEndian);

    std::vector<uint8_t> FChunk;
    int32_t FLength = 0;
};

class TCryptoMD5 final : public TCryptoHash {
public:
    TCryptoMD5() { Reset(); }
    void Reset() override;
    void GetDigest(void* digest, int size) override;
    int DigestSize() const override { return 16; }

protected:
    void ProcessBlock() override;

private:
    std::array<uint32_t, 4> FState{};
};

class TCryptoSHA1 final : public TCryptoHash {
public:
    TCryptoSHA1() { Reset(); }
    void Reset() override;
    void GetDigest(void* digest, int size) override;
    int DigestSize() const override { return 20; }

protected:
    void ProcessBlock() override;

private:
    std::array<uint32_t, 5> FState{};
};

class TCryptoWhirlpool final : public TCryptoHash {
public:
    TCryptoWhirlpool() { Reset(); }
    void Reset() override;
    void GetDigest(void* digest, int size) override;
    int DigestSize() const override { return 64; }

protected:
    void ProcessBlock() override;

private:
    std::array<uint8_t, 64> FState{}; // 8 x 8, row by row
};

class TCryptoJenkins final : public TCryptoHash {
public:
    TCryptoJenkins() { Reset(); }
    void Reset() override;
    void GetDigest(void* digest, int size) override;
    int DigestSize() const override { return 4; }

protected:
    void ProcessBlock() override;

private:
    uint32_t FState = 0;
};

// One AES block at a time, no chaining and no padding.
class TCryptoAES {
public:
    using TCryptoAESMatrix = std::array<uint8_t, 16>;

    // A key of 16, 24 or 32 bytes; any other length raises
    // ECryptoAESInvalidKeyLength "AES-%d is undefined" (the length in bits).
    explicit TCryptoAES(const QByteArray& key);

    void Encrypt(uint8_t* output, const uint8_t* input) const;
    void Decrypt(uint8_t* output, const uint8_t* input) const;
    int Rounds() const { return FNr; }

private:
    int FNr = 0;
    std::vector<TCryptoAESMatrix> FW;
};

// RC4, for the standard security of PDF files. Each Start is followed by one
// Crypt: the stream counters restart with every call.
class TfrxRC4 {
public:
    // A key length outside 1 to 256 leaves the state as it was.
    void Start(const uint8_t* key, int keyLength);
    void Crypt(const uint8_t* source, uint8_t* target, qint64 length);

private:
    std::array<uint8_t, 256> FKey{};
};

// The MD5 digest of the text's bytes as 32 lower-case hexadecimal digits.
QString MD5String(const QByteArray& text);
// The 16 digest bytes of a buffer.
void MD5Buffer(const void* buffer, qint64 length, uint8_t* target);

} // namespace vizadivive
