#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The INI files of the shell: config.ini, the language files and each
// template folder's report.ini. Nothing is cached: every call loads the
// whole file (whatever its encoding) and every change saves the whole file
// again as UTF-16LE with a byte-order mark, so two objects on one file never
// disagree and hand-edited files in any common encoding can be read.
namespace shell {

enum TCODE_TYPE { ctANSI = 0, ctUnicode = 1, ctUTF8 = 2, ctUnicodeBIG = 3 };

class TUnicodeIniFile {
public:
    explicit TUnicodeIniFile(QString cIniFileName) : IniFileName(std::move(cIniFileName)) {}

    // Sections and keys compare with the ASCII letters case-folded and every
    // other character exactly; blanks are part of names and values.
    QString ReadString(const QString& cSection, const QString& cIdent, const QString& cDefault) const;
    void WriteString(const QString& cSection, const QString& cIdent, const QString& cValue) const;
    // EConvertError when the value is not a decimal integer.
    int ReadInteger(const QString& cSection, const QString& cIdent, int cDefault) const;
    void WriteInteger(const QString& cSection, const QString& cIdent, int cValue) const;
    // False only for a value beginning with "0"; an empty value gives cDefault.
    bool ReadBool(const QString& cSection, const QString& cIdent, bool cDefault) const;
    void WriteBool(const QString& cSection, const QString& cIdent, bool cValue) const;
    // Replaces vStrings with the section's keys as written, in file order.
    void ReadSection(const QString& cSection, QStringList& vStrings) const;
    void EraseSection(const QString& cSection) const;
    // Removes the key from that section only; a missing file stays missing.
    void DeleteKey(const QString& cSection, const QString& cIdent) const;

    static TCODE_TYPE Get_FileCode_TYPE(const QString& FileName);
    static TCODE_TYPE CodeTypeOfBytes(const QByteArray& bytes);
    // Code page numbers of code_pages.h: 1200, 65001, 1201 or the ANSI one.
    static int GetEncodingType(TCODE_TYPE code);
    static int GetFileEncoding(const QString& FileName);
    // Well-formed UTF-8 by lead and continuation bytes, up to four-byte
    // sequences; empty and pure ASCII data pass.
    static bool is_UTF8_CODE(const QByteArray& bytes);
    // Whether high bytes come in pairs, as in a double-byte ANSI code page.
    static bool is_ANSI_CODE(const QByteArray& bytes);
    // The text lines of file bytes in the detected encoding, without a
    // matching byte-order mark; lines end at CR LF, LF or CR.
    static QStringList DecodeLines(const QByteArray& bytes);
    // The bytes a save writes: FF FE, then each line and CR LF in UTF-16LE.
    static QByteArray EncodeLines(const QStringList& lines);

    const QString IniFileName;

private:
    bool Load(QStringList& lines) const;
    void Save(const QStringList& lines) const;
};

} // namespace shell
