#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// Structured-storage ("compound") files.
//
// The writer puts streams under the root, which is all a binary workbook
// needs. It uses 512-byte sectors and one sector allocation table (extended
// by DIFAT sectors for large streams); each stream is padded to at least
// 4,096 bytes so that it never lives in the mini stream, which therefore is
// not written.
//
// The reader takes a whole file from memory and hands out the streams under
// its root. The file is outside input: every sector number, chain and size is
// checked against the bytes there are, a chain that runs into itself is
// refused, and a stream larger than MaxCompoundStreamBytes is refused.
namespace platform {

class TStream;

// The stream name has at most 31 UTF-16 characters.
void WriteCompoundFile(TStream& out, const QString& streamName, const QByteArray& data);
// Several streams under the root, in the order given.
void WriteCompoundFile(TStream& out, const std::vector<std::pair<QString, QByteArray>>& streams);

// The largest stream the reader hands out: far beyond any embedded
// document, and it bounds what a damaged size field can make us copy.
inline constexpr qint64 MaxCompoundStreamBytes = qint64(256) * 1024 * 1024;

class TCompoundFileReader {
public:
    // Reads the header, the allocation tables and the directory; a file
    // that is not a compound file or whose tables are damaged raises
    // EReadError "Invalid compound file: …".
    explicit TCompoundFileReader(QByteArray file);

    // Whether the bytes start with the compound-file signature.
    static bool HasSignature(const QByteArray& bytes, qsizetype at = 0);

    // The names of the streams directly under the root.
    QStringList StreamNames() const;
    // The stream of that name (letter case ignored) under the root, or
    // nothing; a stream whose chain or size is damaged raises EReadError.
    std::optional<QByteArray> Stream(const QString& name) const;

private:
    struct TEntry {
        QString Name;
        quint8 Type = 0;
        quint32 Left = 0;
        quint32 Right = 0;
        quint32 Child = 0;
        quint32 Start = 0;
        quint64 Size = 0;
    };

    quint32 SectorCount() const;
    QByteArray Sector(quint32 sector) const;
    // The sectors of a chain, each once; a cycle or a number past the end raises.
    std::vector<quint32> Chain(quint32 start, const std::vector<quint32>& table, quint32 limit) const;
    QByteArray ReadChain(quint32 start) const;
    std::vector<const TEntry*> RootStreams() const;

    QByteArray file_;
    int sectorSize_ = 512;
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    std::vector<TEntry> entries_;
    QByteArray miniStream_;
};

} // namespace platform
