/*
 * Computes message digests with MD5, SHA-1, Whirlpool and a Jenkins hash, encrypts and decrypts
 * single 16-byte AES blocks, and runs the RC4 stream cipher. The hashes share one base: Push
 * gathers bytes in FChunk and calls the derived ProcessBlock whenever a block is full, and
 * GetDigest pads through Finish and then writes out FState. Padding goes into the same state, so a
 * hash needs Reset between one digest and the next message. MD5, Whirlpool and AES read constant
 * tables that are calculated once per process, while RC4 keeps only its own key schedule.
 */
#include "vizadivive/exports/crypto.h"

#include "platform/runtime/streams.h"

#include <cmath>
#include <cstring>

namespace vizadivive {

namespace {

// Valid for n from 1 to 31; with 0 the right shift would be by 32, which is undefined. The rounds
// below pass 1 to 30.
uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Multiplication in GF(2^8) modulo the given polynomial (low 8 bits).
uint8_t GfMul(uint8_t a, uint8_t b, uint8_t poly)
{
    // Shift and add: r collects a times each set bit of b, with XOR as the addition. For example
    // 0x80 times 2 with poly 0x1B carries out of bit 7, leaves a = 0 ^ 0x1B, and returns 0x1B.
    uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        // Read before the shift, because the cast back to 8 bits drops the top bit.
        const bool carry = a & 0x80;
        a = uint8_t(a << 1);
        if (carry)
            a ^= poly;
        b >>= 1;
    }
    return r;
}

// The constant tables, derived from their definitions in the constructor and read-only afterwards.
// The members start out zeroed, and the steps that skip an entry rely on that.
struct TTables {
    std::array<uint32_t, 64> Md5Sine{};
    std::array<uint8_t, 256> WhirlS{};
    std::array<std::array<uint8_t, 256>, 10> WhirlMul{}; // factors 0..9
    std::array<uint8_t, 256> AesS{};
    std::array<uint8_t, 256> AesInvS{};

    TTables()
    {
        // Entry i is the integer part of 2^32 times |sin(i + 1)|, the angle in radians.
        for (int i = 0; i < 64; ++i)
            Md5Sine[i] = uint32_t(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));

        // Whirlpool's S-box from its mini-boxes: E(u) = 0xB^u in GF(2^4)
        // modulo x^4 + x + 1 with E(15) = 0, its inverse, and the fixed R.
        std::array<uint8_t, 16> e{}, einv{};
        static constexpr std::array<uint8_t, 16> r{0x7, 0xC, 0xB, 0xD, 0xE, 0x4, 0x9, 0xF,
                                                   0x6, 0x3, 0x8, 0xA, 0x2, 0x5, 0x1, 0x0};
        // p runs through the powers of 0xB. The inner loop multiplies it by 0xB in four bits,
        // reducing with 0x13 as soon as bit 4 is set: 1, 0xB, 9, 0xC and so on.
        uint8_t p = 1;
        for (int u = 0; u < 15; ++u) {
            e[u] = p;
            uint8_t q = 0, a = p, b = 0xB;
            while (b) {
                if (b & 1)
                    q ^= a;
                a = uint8_t(a << 1);
                if (a & 0x10)
                    a ^= 0x13;
                b >>= 1;
            }
            p = q;
        }
        // The 15 powers cover every nonzero nibble, so giving 0 to the last place makes e a
        // permutation, and the inversion below fills all of einv.
        e[15] = 0;
        for (int u = 0; u < 16; ++u)
            einv[e[u]] = uint8_t(u);
        // The high nibble goes through e, the low one through einv, and r mixes the two. For u =
        // 0: a = 1, b = 15, c = r[14] = 1, so the result is e[0] = 1 above einv[14] = 8, that is
        // 0x18.
        for (int u = 0; u < 256; ++u) {
            const uint8_t a = e[u >> 4], b = einv[u & 15];
            const uint8_t c = r[a ^ b];
            WhirlS[u] = uint8_t((e[a ^ c] << 4) | einv[b ^ c]);
        }
        // Products for the factors WhirlRound uses, of which 9 is the largest; a larger one in its
        // circulant would need more rows here.
        for (int f = 0; f < 10; ++f)
            for (int x = 0; x < 256; ++x)
                WhirlMul[f][x] = GfMul(uint8_t(x), uint8_t(f), 0x1D);

        for (int x = 0; x < 256; ++x) {
            uint8_t inv = 0;
            // Searches for the inverse by trial. Zero has none: the "&& x" skips the search and
            // inv stays 0, which gives AesS[0] = 0x63.
            for (int y = 1; y < 256 && x; ++y)
                if (GfMul(uint8_t(x), uint8_t(y), 0x1B) == 1) {
                    inv = uint8_t(y);
                    break;
                }
            // XORs the inverse with its own rotations by 1 to 4 bits, then with 0x63. For x = 1
            // the inverse is 1, s becomes 0x1F and the entry 0x7C.
            uint8_t s = inv;
            for (int k = 1; k <= 4; ++k)
                s ^= uint8_t((inv << k) | (inv >> (8 - k)));
            AesS[x] = uint8_t(s ^ 0x63);
        }
        // AesS is a permutation, so this writes every entry of the inverse once.
        for (int x = 0; x < 256; ++x)
            AesInvS[AesS[x]] = uint8_t(x);
    }
};

const TTables& Tables()
{
    // Built on the first call, so a static initialiser elsewhere that needs the tables before
    // startupTables is set still finds them complete.
    static const TTables tables;
    return tables;
}

// Computed at start-up, so objects stay cheap to create.
[[maybe_unused]] const TTables& startupTables = Tables();

// The digest size must match exactly; nothing is truncated or filled up. GetDigest calls this
// before Finish, so a wrong size throws with the hash state untouched.
void CheckDigestSize(int size, int expected)
{
    if (size != expected)
        throw ECryptoHash(QStringLiteral("Digest size %1 differs from %2").arg(size).arg(expected));
}

} // namespace

// Names match exactly, case included. An unknown name gives nullptr, which the caller has to test;
// the static Hash turns it into ECryptoHashUnknown.
std::unique_ptr<TCryptoHash> TCryptoHash::Create(const QString& name)
{
    if (name == QLatin1String("MD5"))
        return std::make_unique<TCryptoMD5>();
    if (name == QLatin1String("SHA1"))
        return std::make_unique<TCryptoSHA1>();
    if (name == QLatin1String("Whirlpool"))
        return std::make_unique<TCryptoWhirlpool>();
    if (name == QLatin1String("Jenkins"))
        return std::make_unique<TCryptoJenkins>();
    return nullptr;
}

void TCryptoHash::Hash(const QString& name, void* digest, int digestSize, const void* data, qint64 size)
{
    const std::unique_ptr<TCryptoHash> hash = Create(name);
    if (!hash)
        throw ECryptoHashUnknown(QStringLiteral("Hash function %1 is unknown").arg(name));
    hash->Push(data, size);
    hash->GetDigest(digest, digestSize);
}

void TCryptoHash::Hash(const QString& name, void* digest, int digestSize, const QByteArray& data)
{
    Hash(name, digest, digestSize, data.constData(), data.size());
}

// FLength counts all bytes so far, and its remainder by the block size is the next place in
// FChunk. The block is processed as soon as it fills, so FChunk never holds a full block waiting.
void TCryptoHash::Push(uint8_t byte)
{
    const int block = ChunkSize();
    FChunk[size_t(uint32_t(FLength) % uint32_t(block))] = byte;
    // Counted in unsigned arithmetic, since overflowing a signed integer would be undefined.
    FLength = int32_t(uint32_t(FLength) + 1);
    if (uint32_t(FLength) % uint32_t(block) == 0)
        ProcessBlock();
}

void TCryptoHash::Push(const void* data, qint64 size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (qint64 i = 0; i < size; ++i)
        Push(p[i]);
}

void TCryptoHash::Push(platform::TStream& stream)
{
    // The whole stream is hashed whatever its position was; reading ends at the first result of
    // zero or less. A short read does no harm, as Push accepts pieces of any length.
    stream.SetPosition(0);
    std::vector<uint8_t> piece(FChunk.size());
    for (;;) {
        const qint64 n = stream.Read(piece.data(), qint64(piece.size()));
        if (n <= 0)
            break;
        Push(piece.data(), n);
    }
}

void TCryptoHash::Reset()
{
    FLength = 0;
}

// Pads the message with 0x80, zeros and its length in bits, then processes the last block.
// lengthBytes is the width of the length field at the block's end and must be at least 4, because
// four bytes are written into it.
void TCryptoHash::Finish(int lengthBytes, bool bigEndian)
{
    // Taken before the padding, because each Push below advances FLength.
    const uint32_t bits = uint32_t(FLength) * 8u;
    Push(uint8_t(0x80));
    const uint32_t block = uint32_t(ChunkSize());
    // Runs over into another block when the length field no longer fits. With 64-byte blocks and 8
    // length bytes, a 60-byte message puts 0x80 at place 60 and three zeros fill and process that
    // block; 56 more zeros then lead up to the field.
    while (uint32_t(FLength) % block != block - uint32_t(lengthBytes))
        Push(uint8_t(0));
    const size_t start = block - size_t(lengthBytes);
    // These places still hold bytes of the previous block, or whatever was there before.
    std::fill(FChunk.begin() + qsizetype(start), FChunk.end(), uint8_t(0));
    for (int i = 0; i < 4; ++i) {
        const auto b = uint8_t(bits >> (8 * i));
        if (bigEndian)
            FChunk[block - 1 - size_t(i)] = b;
        else
            FChunk[start + size_t(i)] = b;
    }
    // Called directly: the length field was written into FChunk without Push, so FLength never
    // reached the block's end.
    ProcessBlock();
}

// MD5 ----------------------------------------------------------------------

void TCryptoMD5::Reset()
{
    TCryptoHash::Reset();
    FState = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
}

// Reads the block as 16 little-endian words, runs 64 steps on a copy of the state and adds the
// result to the state, which chains the blocks.
void TCryptoMD5::ProcessBlock()
{
    static constexpr int shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    const auto& k = Tables().Md5Sine;
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(FChunk[4 * i]) | uint32_t(FChunk[4 * i + 1]) << 8 | uint32_t(FChunk[4 * i + 2]) << 16
            | uint32_t(FChunk[4 * i + 3]) << 24;
    uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each group of 16 steps takes every word once, in a different order: this one starts
            // at word 1 (5 * 16 + 1 = 81, 81 % 16 = 1) and goes on with 6, 11, 0.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + k[i] + m[g], shifts[i]);
        a = t;
    }
    FState[0] += a;
    FState[1] += b;
    FState[2] += c;
    FState[3] += d;
}

void TCryptoMD5::GetDigest(void* digest, int size)
{
    CheckDigestSize(size, DigestSize());
    // MD5 stores its length low byte first, and the digest words below likewise.
    Finish(8, false);
    auto* out = static_cast<uint8_t*>(digest);
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(FState[i / 4] >> (8 * (i % 4)));
}

// SHA-1 ----------------------------------------------------------------------

void TCryptoSHA1::Reset()
{
    TCryptoHash::Reset();
    FState = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
}

// Big-endian throughout, unlike MD5: the 16 words read here, the length in Finish and the digest
// bytes.
void TCryptoSHA1::ProcessBlock()
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(FChunk[4 * i]) << 24 | uint32_t(FChunk[4 * i + 1]) << 16 | uint32_t(FChunk[4 * i + 2]) << 8
            | uint32_t(FChunk[4 * i + 3]);
    // Stretches the 16 message words to 80, one for each step below.
    for (int i = 16; i < 80; ++i)
        w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3], e = FState[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    FState[0] += a;
    FState[1] += b;
    FState[2] += c;
    FState[3] += d;
    FState[4] += e;
}

void TCryptoSHA1::GetDigest(void* digest, int size)
{
    CheckDigestSize(size, DigestSize());
    Finish(8, true);
    auto* out = static_cast<uint8_t*>(digest);
    for (int i = 0; i < 20; ++i)
        out[i] = uint8_t(FState[i / 4] >> (8 * (3 - i % 4)));
}

// Whirlpool ------------------------------------------------------------------

void TCryptoWhirlpool::Reset()
{
    TCryptoHash::Reset();
    FState.fill(0);
}

namespace {

using TWhirlMatrix = std::array<uint8_t, 64>;

// One round function: substitute, shift column j down by j, mix each row
// with the circulant (1, 1, 4, 1, 8, 5, 2, 9), add the key.
TWhirlMatrix WhirlRound(const TWhirlMatrix& a, const TWhirlMatrix& key)
{
    static constexpr uint8_t c[8] = {1, 1, 4, 1, 8, 5, 2, 9};
    const TTables& t = Tables();
    TWhirlMatrix shifted{};
    // Column j of row i comes from row i - j; adding 8 keeps the remainder from being negative.
    // For i = 0, j = 3 that is row 5.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            shifted[8 * i + j] = t.WhirlS[a[8 * ((i - j + 8) % 8) + j]];
    TWhirlMatrix out{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            uint8_t v = 0;
            for (int k = 0; k < 8; ++k)
                v ^= t.WhirlMul[c[(j - k + 8) % 8]][shifted[8 * i + k]];
            out[8 * i + j] = v ^ key[8 * i + j];
        }
    return out;
}

} // namespace

void TCryptoWhirlpool::ProcessBlock()
{
    // The chaining value serves as the first key, so it must stay unchanged in FState until the
    // final XOR.
    TWhirlMatrix m{}, key = FState, state{};
    std::copy(FChunk.begin(), FChunk.end(), m.begin());
    for (int i = 0; i < 64; ++i)
        state[i] = m[i] ^ key[i];
    for (int r = 1; r <= 10; ++r) {
        // Only the first row is set, from the next eight S-box entries; ten rounds use entries 0
        // to 79.
        TWhirlMatrix constant{};
        for (int j = 0; j < 8; ++j)
            constant[j] = Tables().WhirlS[8 * (r - 1) + j];
        // The key goes through the same round function first, since the state's round needs the
        // new key.
        key = WhirlRound(key, constant);
        state = WhirlRound(state, key);
    }
    // Feeds both the message block and the old chaining value into the new one.
    for (int i = 0; i < 64; ++i)
        FState[i] ^= state[i] ^ m[i];
}

void TCryptoWhirlpool::GetDigest(void* digest, int size)
{
    CheckDigestSize(size, DigestSize());
    Finish(32, true);
    std::memcpy(digest, FState.data(), FState.size());
}

// Jenkins one-at-a-time over the framed message ------------------------------

void TCryptoJenkins::Reset()
{
    TCryptoHash::Reset();
    FState = 0;
}

// Multiplying by 1025 is the same as adding the value shifted left by 10. The whole of FChunk is
// mixed in, padding and length field included, so the result differs from hashing the bare bytes.
void TCryptoJenkins::ProcessBlock()
{
    for (const uint8_t b : FChunk) {
        FState += b;
        FState *= 1025u;
        FState ^= FState >> 6;
    }
}

void TCryptoJenkins::GetDigest(void* digest, int size)
{
    CheckDigestSize(size, DigestSize());
    Finish(32, false);
    // The closing mix, done once after the last block; 9 and 32769 stand for adding the value
    // shifted left by 3 and by 15.
    FState *= 9u;
    FState ^= FState >> 11;
    FState *= 32769u;
    auto* out = static_cast<uint8_t*>(digest);
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(FState >> (8 * i));
}

// AES ------------------------------------------------------------------------

TCryptoAES::TCryptoAES(const QByteArray& key)
{
    // Key length in 4-byte words: 4, 6 or 8, which gives 10, 12 or 14 rounds and one round key
    // more than that.
    const int nk = int(key.size()) / 4;
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw ECryptoAESInvalidKeyLength(QStringLiteral("AES-%1 is undefined").arg(key.size() * 8));
    FNr = nk + 6;
    const auto& s = Tables().AesS;
    const int words = 4 * (FNr + 1);
    std::vector<uint8_t> w(size_t(words) * 4);
    std::memcpy(w.data(), key.constData(), size_t(key.size()));
    uint8_t rcon = 1;
    // Each word is the one nk places earlier XORed with the previous word, which is transformed
    // first at the start of every nk words.
    for (int i = nk; i < words; ++i) {
        uint8_t t[4] = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2], w[4 * (i - 1) + 3]};
        if (i % nk == 0) {
            // Kept because t[0] is overwritten before the rotation needs it as the last byte.
            const uint8_t first = t[0];
            t[0] = uint8_t(s[t[1]] ^ rcon);
            t[1] = s[t[2]];
            t[2] = s[t[3]];
            t[3] = s[first];
            // Doubles in the field: 1, 2, 4 up to 0x80, then 0x1B and 0x36, the last one a 16-byte
            // key uses.
            rcon = GfMul(rcon, 2, 0x1B);
        } else if (nk > 6 && i % nk == 4) {
            // Only 32-byte keys come here: a second substitution halfway through each eight words,
            // without rotation or constant.
            for (uint8_t& b : t)
                b = s[b];
        }
        for (int j = 0; j < 4; ++j)
            w[size_t(4 * i + j)] = w[size_t(4 * (i - nk) + j)] ^ t[j];
    }
    FW.resize(size_t(FNr + 1));
    for (int r = 0; r <= FNr; ++r)
        std::memcpy(FW[size_t(r)].data(), w.data() + 16 * r, 16);
}

namespace {

// The state is kept as the input bytes stand: byte r + 4c is row r, column c.
void AddRoundKey(TCryptoAES::TCryptoAESMatrix& s, const TCryptoAES::TCryptoAESMatrix& k)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= k[i];
}

void MixColumns(TCryptoAES::TCryptoAESMatrix& s, const uint8_t (&m)[4])
{
    for (int c = 0; c < 4; ++c) {
        // A copy, because all four results need the column's old bytes. Row r uses the factors m
        // rotated by r places.
        uint8_t col[4];
        for (int r = 0; r < 4; ++r)
            col[r] = s[4 * c + r];
        for (int r = 0; r < 4; ++r)
            s[4 * c + r] = GfMul(col[r], m[0], 0x1B) ^ GfMul(col[(r + 1) % 4], m[1], 0x1B)
                ^ GfMul(col[(r + 2) % 4], m[2], 0x1B) ^ GfMul(col[(r + 3) % 4], m[3], 0x1B);
    }
}

} // namespace

// Handles one 16-byte block; chaining and padding are up to the caller. The input is copied first
// and the output written last, so both may be the same buffer.
void TCryptoAES::Encrypt(uint8_t* output, const uint8_t* input) const
{
    static constexpr uint8_t mix[4] = {2, 3, 1, 1};
    const auto& sbox = Tables().AesS;
    TCryptoAESMatrix s;
    std::memcpy(s.data(), input, 16);
    AddRoundKey(s, FW[0]);
    for (int round = 1; round <= FNr; ++round) {
        TCryptoAESMatrix t;
        // Substitution and row shift in one pass: row r moves left by r columns. It needs the
        // second matrix t, since s is still being read.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                t[4 * c + r] = sbox[s[4 * ((c + r) % 4) + r]];
        s = t;
        // The last round leaves out the column mix, and Decrypt counts on that.
        if (round != FNr)
            MixColumns(s, mix);
        AddRoundKey(s, FW[size_t(round)]);
    }
    std::memcpy(output, s.data(), 16);
}

void TCryptoAES::Decrypt(uint8_t* output, const uint8_t* input) const
{
    // The inverse of Encrypt's factors: 14*2 ^ 11*1 ^ 13*1 ^ 9*3 in the field is 1.
    static constexpr uint8_t mix[4] = {14, 11, 13, 9};
    const auto& inv = Tables().AesInvS;
    TCryptoAESMatrix s;
    std::memcpy(s.data(), input, 16);
    AddRoundKey(s, FW[size_t(FNr)]);
    // Undoes Encrypt from its end: the row shift goes right, and the key comes off before the
    // columns are unmixed. Round 0 has no mix to undo, as its key was added before the first
    // round.
    for (int round = FNr - 1; round >= 0; --round) {
        TCryptoAESMatrix t;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                t[4 * ((c + r) % 4) + r] = inv[s[4 * c + r]];
        s = t;
        AddRoundKey(s, FW[size_t(round)]);
        if (round != 0)
            MixColumns(s, mix);
    }
    std::memcpy(output, s.data(), 16);
}

QString MD5String(const QByteArray& text)
{
    uint8_t digest[16];
    MD5Buffer(text.constData(), text.size(), digest);
    // Gives 32 lowercase hex digits. The explicit length 16 keeps zero bytes in the digest from
    // ending the array early.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex());
}

// target must have room for 16 bytes.
void MD5Buffer(const void* buffer, qint64 length, uint8_t* target)
{
    TCryptoMD5 md5;
    md5.Push(buffer, length);
    md5.GetDigest(target, 16);
}

// Shuffles the values 0 to 255 under the key, repeating a short key. A length outside 1 to 256
// returns at once and leaves FKey as it was.
void TfrxRC4::Start(const uint8_t* key, int keyLength)
{
    if (keyLength < 1 || keyLength > 256)
        return;
    for (int i = 0; i < 256; ++i)
        FKey[size_t(i)] = uint8_t(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // The cast wraps j at 256, which keeps it a valid index.
        j = uint8_t(j + FKey[size_t(i)] + key[i % keyLength]);
        std::swap(FKey[size_t(i)], FKey[j]);
    }
}

void TfrxRC4::Crypt(const uint8_t* source, uint8_t* target, qint64 length)
{
    // Works on a copy, so every call starts the key stream from the beginning. The same call
    // therefore also decrypts, but data split over several calls comes out differently from one
    // call over the whole.
    std::array<uint8_t, 256> s = FKey;
    uint8_t i = 0;
    uint8_t j = 0;
    for (qint64 k = 0; k < length; ++k) {
        i = uint8_t(i + 1);
        j = uint8_t(j + s[i]);
        std::swap(s[i], s[j]);
        // Each byte depends only on its own source byte and the key stream, so source and target
        // may be the same buffer.
        target[k] = source[k] ^ s[uint8_t(s[i] + s[j])];
    }
}

} // namespace vizadivive
