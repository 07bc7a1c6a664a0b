/*
 * Keeps INI settings as an ordered list of sections, each an ordered list of key and value
 * strings. The typed readers and writers of the base class go through the virtual ReadString and
 * WriteString, so a storage class supplies only strings. The memory class parses the file once on
 * construction and writes it back in UpdateFile; its file subclass calls UpdateFile after each
 * change. The registry class stores nothing itself: it puts its key path before section names and
 * passes the calls to a file store it owns.
 */
#include "platform/runtime/ini_files.h"

#include "platform/runtime/regular_file.h"
#include "platform/runtime/streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// Lookup, replacement and removal share this comparison, so the entry a read finds is also the one
// a write replaces.
bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const TClassInfo& TCustomIniFile::StaticClassInfo()
{
    // Built on the first call; asking for the parent's info here makes sure that one exists first.
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TCustomIniFile"), TObject::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TMemIniFile::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Plain(QStringLiteral("TMemIniFile"), TCustomIniFile::StaticClassInfo(), {});
    return info;
}

const TClassInfo& TIniFile::StaticClassInfo()
{
    static const TClassInfo info = TClassInfo::Plain(QStringLiteral("TIniFile"), TMemIniFile::StaticClassInfo(), {});
    return info;
}

// --- TCustomIniFile --------------------------------------------------------

int TCustomIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    // A missing key reads as empty text, which fails to parse and so gives the default, as does a
    // number too large for int. A leading "$" marks hexadecimal: "$1F" gives 31.
    const QString text = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    const int value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok);
    return ok ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    bool ok = false;
    // Decimal only, unlike ReadInteger: "-1" is true, while "$1" and "true" give the default.
    const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value != 0 : defaultValue;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Built on the virtual ReadSections, so a derived class answers for the names it lists itself.
bool TCustomIniFile::SectionExists(const QString& section) const
{
    for (const QString& name : ReadSections()) {
        if (Same(name, section))
            return true;
    }
    return false;
}

// Looks at the key and not its value, so a key with nothing after "=" still exists.
bool TCustomIniFile::ValueExists(const QString& section, const QString& key) const
{
    for (const QString& name : ReadSection(section)) {
        if (Same(name, key))
            return true;
    }
    return false;
}

// --- TMemIniFile -----------------------------------------------------------

TMemIniFile::TMemIniFile(const QString& fileName) : TCustomIniFile(fileName)
{
    // A missing or unreadable file starts empty; a name that is no regular
    // file is said, since reading it would wait or never end.
    QFile file(fileName);
    // An empty name makes a store in memory only: nothing is read here, and UpdateFile returns at
    // once.
    if (!fileName.isEmpty() && OpenRegularFile(file, QIODevice::ReadOnly))
        SetText(QString::fromUtf8(file.readAll()));
}

TMemIniFile::~TMemIniFile() = default;

// Comment lines and blank lines are not stored, so Text cannot give them back.
void TMemIniFile::SetText(const QString& text)
{
    sections_.clear();
    Section* current = nullptr;
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    for (QString line : body.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // A section that appears twice is merged into its first place. Adding one may move the
            // vector's elements, but current is replaced in the same step, so no old pointer is
            // used.
            current = &FindOrAdd(trimmed.mid(1, trimmed.size() - 2));
            continue;
        }
        // Lines before the first section, and lines without "=", are not
        // settings: they are dropped, as readers of these files expect.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (current == nullptr || eq < 0)
            continue;
        // Only the first "=" splits and only the key is trimmed: "Path = a=b" gives key "Path" and
        // value " a=b", leading space included.
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        bool replaced = false;
        // For a repeated key the last value wins, but it keeps the place and spelling of the
        // first.
        for (auto& [k, v] : current->values) {
            if (Same(k, key)) {
                v = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->values.emplace_back(key, value);
    }
}

QString TMemIniFile::Text() const
{
    QString out;
    // A section without keys still gets its header line, so it survives saving and loading.
    for (const Section& s : sections_) {
        out += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto& [k, v] : s.values)
            out += k + QLatin1Char('=') + v + QStringLiteral("\r\n");
        out += QStringLiteral("\r\n");
    }
    return out;
}

// The pointer leads into sections_ and holds only until a section is added or erased.
const TMemIniFile::Section* TMemIniFile::Find(const QString& name) const
{
    for (const Section& s : sections_) {
        if (Same(s.name, name))
            return &s;
    }
    return nullptr;
}

TMemIniFile::Section& TMemIniFile::FindOrAdd(const QString& name)
{
    for (Section& s : sections_) {
        if (Same(s.name, name))
            return s;
    }
    // A new section goes last and keeps the caller's spelling, which later lookups in other case
    // do not change.
    sections_.push_back({name, {}});
    return sections_.back();
}

QString TMemIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = Find(section)) {
        for (const auto& [k, v] : s->values) {
            // A stored empty value is returned as it is; the default stands only for a missing key
            // or section.
            if (Same(k, key))
                return v;
        }
    }
    return defaultValue;
}

void TMemIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break would start a line of its own in the file.
    QString flat = value;
    // Each break character becomes one space, so "a", CR, LF, "b" is stored with two spaces.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section& s = FindOrAdd(section);
    for (auto& [k, v] : s.values) {
        if (Same(k, key)) {
            // The key keeps its old place and spelling; only the value changes.
            v = flat;
            return;
        }
    }
    s.values.emplace_back(key, flat);
}

QStringList TMemIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = Find(section)) {
        for (const auto& kv : s->values)
            keys << kv.first;
    }
    return keys;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : sections_)
        names << s.name;
    return names;
}

void TMemIniFile::EraseSection(const QString& section)
{
    std::erase_if(sections_, [&](const Section& s) { return Same(s.name, section); });
}

void TMemIniFile::DeleteKey(const QString& section, const QString& key)
{
    // The section stays even when its last key goes, so SectionExists still finds it.
    for (Section& s : sections_) {
        if (Same(s.name, section))
            std::erase_if(s.values, [&](const auto& kv) { return Same(kv.first, key); });
    }
}

void TMemIniFile::UpdateFile()
{
    if (FileName().isEmpty())
        return;
    // The folder has to exist before the save, and on a first run it may not.
    QDir().mkpath(QFileInfo(FileName()).absolutePath());
    const QByteArray bytes = Text().toUtf8();
    SaveFileAtomically(FileName(), [&bytes](TStream& stream) { stream.Write(bytes.constData(), bytes.size()); });
}

// --- TIniFile --------------------------------------------------------------

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The qualified call changes memory first, since UpdateFile writes out whatever memory holds.
    // WriteInteger and WriteBool arrive here too, through the virtual call, and each rewrites the
    // whole file.
    TMemIniFile::WriteString(section, key, value);
    UpdateFile();
}

void TIniFile::EraseSection(const QString& section)
{
    TMemIniFile::EraseSection(section);
    UpdateFile();
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TMemIniFile::DeleteKey(section, key);
    UpdateFile();
}

// --- TRegistryIniFile ------------------------------------------------------

QString TRegistryIniFile::UserStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Kelvora/registry.ini");
}

QString TRegistryIniFile::MachineStoreFile()
{
    // The list starts with the user's own folder, so entry 1 is the first system one; the fixed
    // path serves when the list is shorter.
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    return folders.value(1, QStringLiteral("/etc/xdg")) + QStringLiteral("/Kelvora/registry.ini");
}

TRegistryIniFile::TRegistryIniFile(const QString& keyPath, const QString& storeFile)
    : TCustomIniFile(keyPath), store_(std::make_unique<TIniFile>(storeFile.isEmpty() ? UserStoreFile() : storeFile))
{
    // Outer backslashes are dropped and one is put back at the end: "\Software\App\" gives the
    // prefix "Software\App\". An empty path gives no prefix, so names go to the store unchanged.
    // FileName still returns the path as it was passed.
    QString key = keyPath;
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    prefix_ = key.isEmpty() ? QString() : key + QLatin1Char('\\');
}

TRegistryIniFile::~TRegistryIniFile() = default;

QString TRegistryIniFile::Section(const QString& section) const
{
    return prefix_ + section;
}

QString TRegistryIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return store_->ReadString(Section(section), key, defaultValue);
}

void TRegistryIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The store saves the file within this call, which is why UpdateFile has nothing to do in this
    // class.
    store_->WriteString(Section(section), key, value);
}

QStringList TRegistryIniFile::ReadSection(const QString& section) const
{
    return store_->ReadSection(Section(section));
}

QStringList TRegistryIniFile::ReadSections() const
{
    QStringList names;
    for (const QString& s : store_->ReadSections()) {
        // Lists direct children only. With prefix "Software\App\", the section "Software\App\Form"
        // gives "Form", while "Software\App\Form\Grid" is passed over for its further backslash.
        if (s.size() > prefix_.size() && s.startsWith(prefix_, Qt::CaseInsensitive)
            && !s.mid(prefix_.size()).contains(QLatin1Char('\\')))
            names << s.mid(prefix_.size());
    }
    return names;
}

void TRegistryIniFile::EraseSection(const QString& section)
{
    // Removes just the section of that exact path; sections deeper under it remain.
    store_->EraseSection(Section(section));
}

void TRegistryIniFile::DeleteKey(const QString& section, const QString& key)
{
    store_->DeleteKey(Section(section), key);
}

} // namespace platform
