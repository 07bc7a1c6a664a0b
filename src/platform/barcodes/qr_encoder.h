#pragma once

#include "platform/barcodes/qr_symbol.h"

#include <QtGlobal>
#include <array>

// The QR Code encoder of the QR Code image component and of the barcode
// control's QR Code kind: one run of bytes into
// one symbol of a version and level the caller fixes. Segments are chosen by
// a greedy rule of its own (numeric, alphanumeric, byte and Kanji from
// Shift JIS pairs, looked at only with UseJIS on), and masks by a penalty of
// its own, scored before the format information is placed; a structured
// append header leads a symbol of a connected block.
//
// Every buffer is a fixed array sized for version 40, so encoding allocates
// nothing; an encoder is about 40 KB and belongs in an object on the heap.
namespace platform {

enum TQRMode : quint8 { qrSingle, qrConnect, qrPlus };

class TQREncoder {
public:
    static constexpr int MaxSourceBytes = 7089;
    static constexpr int Side = QRMaxSide;

    // Module flags of the symbol matrix.
    static constexpr quint8 DataBit = 1;  // the data bit placed there, before masking
    static constexpr quint8 DarkBit = 2;  // the module is dark
    static constexpr quint8 FunctionBit = 4; // finder, separator, timing, alignment, format or version

    TQREncoder();

    // --- settings (the component checks their ranges) ---------------------
    int Version() const { return version_; }
    void SetVersion(int value) { version_ = value; }
    // 0 L, 1 M, 2 Q, 3 H.
    int Eclevel() const { return eclevel_; }
    void SetEclevel(int value) { eclevel_ = value; }
    // -1 automatic segments, else one segment of that mode (0 numeric,
    // 1 alphanumeric, 2 byte, 3 Kanji); sets EmodeR too.
    int Emode() const { return emode_; }
    void SetEmode(int value) { emode_ = emodeR_ = value; }
    // -1 chosen by the penalty, else that pattern; sets MasktypeR too.
    int Masktype() const { return masktype_; }
    void SetMasktype(int value) { masktype_ = masktypeR_ = value; }
    bool UseJIS() const { return useJIS_; }
    void SetUseJIS(bool value) { useJIS_ = value; }
    // The structured append header: the block's mode, this symbol's number
    // (from 1), the block's symbols and the XOR of all its data bytes.
    TQRMode Mode() const { return mode_; }
    void SetMode(TQRMode value) { mode_ = value; }
    int Icount() const { return icount_; }
    void SetIcount(int value) { icount_ = value; }
    int Count() const { return count_; }
    void SetCount(int value) { count_ = value; }
    int Parity() const { return parity_; }
    void SetParity(int value) { parity_ = value; }

    // --- results ------------------------------------------------------------
    // The mode of the last segment of an automatic encoding (stays as it
    // was for an empty input).
    int EmodeR() const { return emodeR_; }
    // The mask the penalty chose.
    int MasktypeR() const { return masktypeR_; }

    // The bytes of the next symbol; more than MaxSourceBytes are refused
    // (false) and leave the source as it was.
    bool SetSource(const quint8* bytes, int count);
    int SourceLength() const { return srclen_; }

    // Encodes the source into the symbol: 0, or -1 when the data does not
    // fit the version and level or is not valid for the fixed mode, in
    // which case the symbol is left as it was before.
    int Encode();

    // Modules per side of the symbol of the version set.
    int Modules() const { return QRVersionInfo(version_).Side; }
    quint8 Module(int row, int column) const { return symbol_[size_t(row)][size_t(column)]; }
    bool IsDark(int row, int column) const { return (Module(row, column) & DarkBit) != 0; }
    const quint8* DataWords() const { return dataword_.data(); }
    int DataWordCount() const { return Level().DataCodewords; }
    const quint8* CodeWords() const { return codeword_.data(); }

    // --- the steps of Encode -------------------------------------------------
    int EncodeAuto();
    int EncodeFixed();
    void MakeECWords();
    void InterleaveCodewords();
    void PlaceFunctionPatterns();
    void PlaceCodewords();
    void SelectMask();
    void PlaceFormatInfo();

    // Bits left in the version's data codewords; negative once overfilled.
    int FreeBits() const;
    // The length in bits of a segment of the mode holding count bytes.
    int SegmentBits(int mode, int count) const;
    // The class of the byte at pos with remaining bytes from there on:
    // 0 numeric, 1 alphanumeric, 2 byte, 3 Kanji (a whole pair), 255 none.
    int CharClass(int pos, int remaining) const;
    struct TSegment {
        int Mode;
        int Length;
    };
    TSegment NextSegment(int pos, int remaining) const;
    int Penalty() const;
    void ApplyMask(int pattern);

private:
    const TQRLevel& Level() const { return QRVersionInfo(version_).Level[size_t(eclevel_)]; }
    void StartBitStream();
    // Appends the low count bits of value, most significant first.
    void PutBits(int count, int value);
    void Terminate();

    int version_ = 1;
    int eclevel_ = 0;
    int emode_ = -1;
    int masktype_ = -1;
    bool useJIS_ = false;
    TQRMode mode_ = qrSingle;
    int icount_ = 1;
    int count_ = 1;
    int parity_ = 0;
    int emodeR_ = -1;
    int masktypeR_ = -1;

    std::array<quint8, MaxSourceBytes> source_{};
    int srclen_ = 0;
    std::array<quint8, QRMaxDataCodewords> dataword_{};
    int dwpos_ = 0;
    int dwbit_ = 7;
    std::array<quint8, QRMaxECCodewords> ecword_{};
    std::array<quint8, QRMaxCodewords> codeword_{};
    std::array<std::array<quint8, Side>, Side> symbol_{};
};

} // namespace platform
