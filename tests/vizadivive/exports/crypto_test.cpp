/*
 * Checks digest and AES classes against fixed expected values. Most digest tests go through one
 * helper, which creates a hash by name, pushes the data, reads the digest and gives it as hex; the
 * others drive the classes directly to reach streams, reuse after a reset, unknown names and a
 * wrong digest size. The AES tests encrypt one 16-byte block, compare it, decrypt the result back
 * to the plaintext in the table cases, and try key lengths that must be refused.
 */
#include "vizadivive/exports/crypto.h"

#include "platform/runtime/streams.h"

#include <gtest/gtest.h>

namespace vizadivive {
namespace {

// The name must be one that Create knows, since an unknown one yields null and is dereferenced
// here. The buffer takes its size from the hash because GetDigest refuses a wrong one. The hex is
// lower case with two characters a byte, so MD5's 16 bytes give 32.
QByteArray Digest(const QString& name, const QByteArray& data)
{
    const std::unique_ptr<TCryptoHash> hash = TCryptoHash::Create(name);
    QByteArray out(hash->DigestSize(), '\0');
    hash->Push(data.constData(), data.size());
    hash->GetDigest(out.data(), int(out.size()));
    return out.toHex();
}

// The expected hex must be in lower case, as it is compared as text with what Digest returns.
struct HashCase {
    const char* name;
    QByteArray message;
    const char* hex;
};

// Both constants stand before the table that copies them, as objects in one source file are
// initialized in order of definition. A million bytes are exactly 15625 blocks of 64, so the
// padding needs a block of its own.
const QByteArray kMillionA(1000000, 'a');
// Eighty bytes fill one 64-byte block and leave 16 for the next.
const QByteArray kDigits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

// RFC 1321 appendix, FIPS 180 examples and the Whirlpool reference vectors.
const HashCase kHashCases[] = {
    {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"MD5", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"MD5", kDigits, "57edf4a22be3c955ac49da2e2107b67a"},
    {"SHA1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA1", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"SHA1", kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"Whirlpool", "",
     "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a7"
     "3e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b138cc42a66eb3"},
    {"Whirlpool", "a",
     "8aca2602792aec6f11a67206531fb7d7f0dff59413145e6973c45001d0087b42"
     "d11bc645413aeff63a42391a39145a591a92200d560195e53b478584fdae231a"},
    {"Whirlpool", "abc",
     "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c"
     "7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5"},
    {"Whirlpool", "The quick brown fox jumps over the lazy dog",
     "b97de512e91e3828b40d2b0fdce9ceb3c4a71f9bea8d88e75c4fa854df36725f"
     "d2b52eb6544edcacd6f8beddfea403cb55ae31f03ad62a5ef54e42ee82c3fb35"},
    {"Whirlpool", kDigits,
     "466ef18babb0154d25b9d38a6414f5c08784372bccb204d6549c4afadb601429"
     "4d5bd8df2a6c44e538cd047b2681a51a2c60481e88c5a20b2c2a80cf3a9a083b"},
};

TEST(CryptoHash, MatchesThePublishedVectors)
{
    // A mismatch does not stop the loop. The failure text takes 40 bytes of the message at most,
    // or the million-byte case would flood the log.
    for (const HashCase& c : kHashCases)
        EXPECT_EQ(Digest(QString::fromLatin1(c.name), c.message), QByteArray(c.hex))
            << c.name << " of " << c.message.left(40).constData();
}

TEST(CryptoHash, PushesInPiecesAsOne)
{
    // Byte by byte and across block borders gives the digest of the whole.
    for (const char* name : {"MD5", "SHA1", "Whirlpool", "Jenkins"}) {
        const std::unique_ptr<TCryptoHash> hash = TCryptoHash::Create(QString::fromLatin1(name));
        // Three bytes leave the first block partly filled; the loop then adds 67 single bytes,
        // crossing position 64 on the way, and the last 10 bytes go in as one piece on top of 6
        // already waiting.
        hash->Push(kDigits.constData(), 3);
        for (qsizetype i = 3; i < 70; ++i)
            hash->Push(uint8_t(kDigits[i]));
        hash->Push(kDigits.constData() + 70, kDigits.size() - 70);
        QByteArray out(hash->DigestSize(), '\0');
        hash->GetDigest(out.data(), int(out.size()));
        EXPECT_EQ(out.toHex(), Digest(QString::fromLatin1(name), kDigits)) << name;
    }
}

TEST(CryptoHash, StreamIsHashedFromItsFirstByte)
{
    platform::TMemoryStream stream(kDigits);
    // Push must rewind the stream: hashing from position 50 would cover the last 30 digits and
    // give another digest.
    stream.SetPosition(50);
    TCryptoMD5 md5;
    md5.Push(stream);
    QByteArray out(16, '\0');
    md5.GetDigest(out.data(), 16);
    EXPECT_EQ(out.toHex(), QByteArray("57edf4a22be3c955ac49da2e2107b67a"));

    // After Reset the same object must carry nothing over from the 80 digits, so "abc" gives its
    // usual digest.
    md5.Reset();
    md5.Push("abc", 3);
    md5.GetDigest(out.data(), 16);
    EXPECT_EQ(out.toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(CryptoHash, NamesAreExactAndUnknownOnesRaise)
{
    // Create answers an unknown name with null, while the static Hash raises. Case and punctuation
    // both count, so "md5" and "SHA-1" are unknown.
    EXPECT_EQ(TCryptoHash::Create(QStringLiteral("md5")), nullptr);
    EXPECT_EQ(TCryptoHash::Create(QStringLiteral("SHA-1")), nullptr);
    uint8_t digest[16];
    // The exception is caught by hand because its message is checked as well as its type.
    try {
        TCryptoHash::Hash(QStringLiteral("md5"), digest, 16, QByteArray("abc"));
        FAIL() << "no exception";
    } catch (const ECryptoHashUnknown& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Hash function md5 is unknown"));
    }
    TCryptoHash::Hash(QStringLiteral("MD5"), digest, 16, QByteArray());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex(),
              QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    // A wrong size is refused before anything is written.
    TCryptoSHA1 sha;
    // SHA-1 makes 20 bytes, so a request for 16 has to throw.
    EXPECT_THROW(sha.GetDigest(digest, 16), ECryptoHash);
}

TEST(CryptoHash, JenkinsIsFourBytesOfTheFramedMessage)
{
    // No fixed digest is compared for Jenkins: the test asks for the sizes, a changed result when
    // the last letter changes, and the same result twice for the same input.
    TCryptoJenkins jenkins;
    EXPECT_EQ(jenkins.DigestSize(), 4);
    EXPECT_EQ(jenkins.ChunkSize(), 64);
    EXPECT_NE(Digest(QStringLiteral("Jenkins"), "abc"), Digest(QStringLiteral("Jenkins"), "abd"));
    EXPECT_EQ(Digest(QStringLiteral("Jenkins"), "abc"), Digest(QStringLiteral("Jenkins"), "abc"));
}

TEST(CryptoMD5, StringIsLowerCaseHex)
{
    EXPECT_EQ(MD5String("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(MD5String(""), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

// Key and cipher are hex. The round count is the key length in 32-bit words plus 6: 16 bytes are 4
// words and give 10 rounds, 32 bytes are 8 words and give 14.
struct AesCase {
    const char* key;
    const char* cipher;
    int rounds;
};

// FIPS-197 appendix C: plaintext 00112233…ff under the three key sizes.
const AesCase kAesCases[] = {
    {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089", 14},
};

TEST(CryptoAES, ReproducesTheStandardBlocksBothWays)
{
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    for (const AesCase& c : kAesCases) {
        const TCryptoAES aes(QByteArray::fromHex(c.key));
        EXPECT_EQ(aes.Rounds(), c.rounds);
        QByteArray out(16, '\0');
        // The destination comes first and the source second, each one block of 16 bytes.
        aes.Encrypt(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(plain.constData()));
        EXPECT_EQ(out.toHex(), QByteArray(c.cipher)) << c.key;
        QByteArray back(16, '\0');
        // Decryption starts from the block just produced, not from the table, so this is a true
        // round trip.
        aes.Decrypt(reinterpret_cast<uint8_t*>(back.data()), reinterpret_cast<const uint8_t*>(out.constData()));
        EXPECT_EQ(back, plain) << c.key;
    }
    // FIPS-197 appendix B.
    const TCryptoAES aes(QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c"));
    const QByteArray in = QByteArray::fromHex("3243f6a8885a308d313198a2e0370734");
    QByteArray out(16, '\0');
    aes.Encrypt(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(in.constData()));
    EXPECT_EQ(out.toHex(), QByteArray("3925841d02dc09fbdc118597196a0b32"));
}

TEST(CryptoAES, OtherKeyLengthsAreUndefined)
{
    // A length of 20 lies between the valid 16 and 24, and 15 and 33 miss a valid length by one.
    // The message counts bits, so 20 bytes must read "AES-160 is undefined".
    for (const int bytes : {0, 15, 20, 33}) {
        try {
            const TCryptoAES aes(QByteArray(bytes, 'k'));
            FAIL() << bytes;
        } catch (const ECryptoAESInvalidKeyLength& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("AES-%1 is undefined").arg(bytes * 8));
        }
    }
}

} // namespace
} // namespace vizadivive
