/*
 * Does GF(256) arithmetic through power and logarithm tables and uses it to compute Reed-Solomon
 * check bytes. The constructor fills the tables first, then builds a generator for each degree up
 * to MaxDegree with them, and Encode only reads both.
 */
#include "platform/barcodes/galois_field.h"

#include <algorithm>
#include <cstring>

namespace platform {

TGaloisField256::TGaloisField256(int primitive, int base)
{
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        exp_[size_t(i)] = quint8(x);
        log_[size_t(x)] = i;
        x <<= 1;
        if (x & 0x100)
            x ^= primitive;
    }
    // The powers repeat after 255, so a sum of two logarithms, at most 508, can index the table
    // without a modulo.
    for (size_t i = 255; i < exp_.size(); ++i)
        exp_[i] = exp_[i - 255];
    // g(x) of degree d is g(x) of degree d - 1 times (x - alpha^(base + d - 1)),
    // kept with all d + 1 coefficients while it is built.
    std::vector<quint8> g{1};
    for (int d = 1; d <= MaxDegree; ++d) {
        const quint8 root = Exp(base + d - 1);
        std::vector<quint8> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= Multiply(g[j], root);
        }
        g = std::move(next);
        generators_[size_t(d)].assign(g.begin() + 1, g.end());
    }
}

void TGaloisField256::Encode(const quint8* data, int count, quint8* ec, int ecCount) const
{
    if (ecCount <= 0)
        return;
    const std::vector<quint8>& g = generators_[size_t(std::min(ecCount, MaxDegree))];
    std::memset(ec, 0, size_t(ecCount));
    for (int i = 0; i < count; ++i) {
        // One step of long division: the register moves up one byte, and factor times the
        // generator is added to it by XOR.
        const quint8 factor = data[i] ^ ec[0];
        std::memmove(ec, ec + 1, size_t(ecCount - 1));
        ec[ecCount - 1] = 0;
        if (factor == 0)
            continue;
        const int lf = log_[factor];
        for (int j = 0; j < ecCount; ++j)
            if (g[size_t(j)] != 0)
                ec[j] ^= exp_[size_t(log_[g[size_t(j)]] + lf)];
    }
}

const TGaloisField256& QRCodeField()
{
    // Built on the first call; C++ makes that initialisation thread-safe.
    static const TGaloisField256 field(0x11D, 0);
    return field;
}

const TGaloisField256& DataMatrixField()
{
    static const TGaloisField256 field(0x12D, 1);
    return field;
}

} // namespace platform
