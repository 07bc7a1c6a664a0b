#pragma once

#include "platform/runtime/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

// Reads a TrueType font file or collection and cuts one face down to the
// glyphs a document used. Glyph ids are never renumbered: glyphs outside the
// subset keep their place with an empty outline, so a PDF can map character
// codes to glyph ids one to one. Fonts are outside input: every offset and
// length is checked against the file, and a malformed face raises
// ETrueTypeFontError instead of reading past it. Tables that lie outside the
// file are collected in Notes(); checksum faults, which installed fonts often
// carry while their tables parse, in ChecksumNotes(). Neither is shown in a box.
namespace vizadivive {

using TrueTypePlatformException = platform::Exception;
KELVORA_DECLARE_EXCEPTION(ETrueTypeFontError, TrueTypePlatformException)

enum ChecksumFaultAction {
    ChecksumFaultAction_IgnoreChecksum,
    ChecksumFaultAction_ThrowException,
    ChecksumFaultAction_Warn, // a checksum note, and parsing goes on
};

struct TableEntry {
    uint32_t tag = 0; // big-endian value: ascending order is alphabetical
    uint32_t checkSum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    QString TAGLINE() const;
};

// One face. The buffer is shared with the collection and never modified:
// packing writes a new file.
class TrueTypeFont {
public:
    TrueTypeFont(QByteArray file, uint32_t directoryOffset, ChecksumFaultAction action);

    // Directory, tables and checksums; the skipped tags never reach a subset.
    void PrepareFont(const QList<QByteArray>& skip);
    bool Prepared() const { return prepared_; }
    // Outlines in a glyf table; a face with CFF outlines is passed over.
    bool IsTrueType() const;

    QString FamilyName() const { return NameItem(1); }
    QString FullName() const { return NameItem(4); }
    // The first naming record for the id in platform 3 encoding 1 or platform 0.
    QString NameItem(int nameId) const;

    int NumGlyphs() const { return numGlyphs_; }
    int UnitsPerEm() const { return unitsPerEm_; }
    int NumberOfMetrics() const { return int(advances_.size()); }
    int AvgCharWidth() const { return avgCharWidth_; }
    int Ascent() const { return winAscent_; }
    int Descent() const { return winDescent_; }
    // The glyph of a character by the (3,1) format 4 map; 0 when unmapped.
    uint16_t GetGlyphIndex(uint32_t character) const;
    // Advance in thousandths of the em, by the hmtx rule: ids beyond the long
    // metrics take the last advance.
    int AdvanceWidth(uint16_t glyph) const;

    void AddCharacterToKeepList(uint32_t value);
    // Replaces the keep list; a value beyond 16 bits raises "Format error".
    void SetUsedGlyphs(const std::vector<uint32_t>& values);
    const std::vector<uint16_t>& UsedGlyphs() const { return used_; }

    // The subset: with glyphIds the keep list holds glyph ids, otherwise
    // character codes mapped through the cmap first. Its tables come in the
    // order they have in the file, or in the order of the face's directory
    // after LayOutInDirectoryOrder (a face of a collection read in place,
    // whose own file would hold them so).
    QByteArray PackFont(bool glyphIds);
    void LayOutInDirectoryOrder() { directoryOrder_ = true; }
    // Raises what packing any subset of the face would raise: every outline
    // and component is walked once, nothing is copied.
    void CheckOutlines();
    // Kept glyphs (used ones and their components) and their widths.
    const std::vector<uint16_t>& Indices() const { return indices_; }
    const std::vector<int>& GlyphWidths() const { return widths_; }
    int GlyphWidth(uint16_t glyph) const;

    const QStringList& Notes() const { return notes_; }
    const QStringList& ChecksumNotes() const { return checksumNotes_; }
    // Set when the face was chosen for want of a matching name.
    QString FSubstitutionName;

private:
    uint16_t U16(uint64_t at) const;
    uint32_t U32(uint64_t at) const;
    const TableEntry* Find(const char* tag) const;
    const TableEntry& Require(const char* tag) const;
    uint32_t CalcTableChecksum(const TableEntry& e) const;
    void LoadTables();
    void LoadCmap(const TableEntry& e);
    void CheckTablesChecksum();
    // Offset (from the glyf start) and size of a glyph's outline.
    std::pair<uint32_t, uint32_t> Outline(uint16_t glyph) const;
    void CollectComponents(uint16_t glyph, int depth);
    void Keep(uint16_t glyph);
    void CollectGlyphs();

    QByteArray file_;
    uint32_t directory_ = 0;
    ChecksumFaultAction action_;
    bool prepared_ = false;
    bool directoryOrder_ = false;
    uint32_t sfntVersion_ = 0;
    std::vector<TableEntry> tables_; // kept tables, directory order
    int unitsPerEm_ = 0;
    int locaFormat_ = 0;
    int numGlyphs_ = 0;
    std::vector<uint16_t> advances_;
    std::vector<uint32_t> loca_; // numGlyphs + 1 byte offsets into glyf
    int avgCharWidth_ = 0;
    int winAscent_ = 0;
    int winDescent_ = 0;
    std::vector<uint16_t> endCount_, startCount_, idRangeOffset_, glyphIdArray_;
    std::vector<int16_t> idDelta_;
    std::vector<uint16_t> used_;
    std::vector<uint16_t> indices_;
    std::vector<int> widths_;
    std::vector<bool> kept_; // by glyph id: in indices_
    QStringList notes_;
    QStringList checksumNotes_;
};

class TrueTypeCollection {
public:
    // Makes the faces of a file ("TrueType font format error" when it is none,
    // "Unknown font collection version" for a collection of another version);
    // a CFF file makes no face. Faces are parsed when chosen.
    void Initialize(const QByteArray& buffer);

    // The face whose full name is the report font's (with " Bold" and
    // " Italic"), else the first face with FSubstitutionName set; nullptr for
    // a file without a usable face. A face that fails to parse is passed over
    // with a note.
    TrueTypeFont* LoadFont(const QString& name, bool bold, bool italic);
    // The face at a collection index, as the font resolver gives it; nullptr
    // for an index out of range or a CFF face.
    TrueTypeFont* LoadFace(int index);
    // The face whose unique identifier (name id 3) is the name, or
    // "Font not found in collection".
    TrueTypeFont* Item(const QString& name);

    QByteArray PackFont(TrueTypeFont& face, const std::vector<uint16_t>& glyphs);

    const std::vector<std::unique_ptr<TrueTypeFont>>& FontCollection() const { return faces_; }
    const QStringList& Notes() const { return notes_; }

    static const QList<QByteArray>& SkippedTables();

private:
    bool Prepare(TrueTypeFont& face);

    std::vector<std::unique_ptr<TrueTypeFont>> faces_;
    QStringList notes_;
};

} // namespace vizadivive
