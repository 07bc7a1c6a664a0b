#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

// Reed-Solomon check bytes over GF(256), the arithmetic the matrix
// symbologies share: QR Code uses the primitive polynomial 0x11D with the
// generator's roots starting at alpha^0, Data Matrix 0x12D starting at
// alpha^1. The fields are built once and then only read, so symbols may
// encode on several threads, and encoding allocates nothing.
namespace platform {

class TGaloisField256 {
public:
    // The field of the primitive polynomial, whose generator polynomials
    // have the roots alpha^base, alpha^(base+1), ...
    TGaloisField256(int primitive, int base);

    quint8 Multiply(quint8 a, quint8 b) const
    {
        return a == 0 || b == 0 ? 0 : exp_[size_t(log_[a] + log_[b])];
    }
    quint8 Exp(int power) const { return exp_[size_t(power % 255)]; }

    // Writes the ecCount check bytes of data (the remainder of data times
    // x^ecCount divided by the generator of that degree) to ec.
    void Encode(const quint8* data, int count, quint8* ec, int ecCount) const;

    static constexpr int MaxDegree = 68;

private:
    std::array<quint8, 512> exp_{};
    std::array<int, 256> log_{};
    // The generator of each degree, highest power first without its leading 1.
    std::array<std::vector<quint8>, MaxDegree + 1> generators_;
};

const TGaloisField256& QRCodeField();
const TGaloisField256& DataMatrixField();

} // namespace platform
