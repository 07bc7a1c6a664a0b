#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/typeinfo.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Settings in the INI format: named sections of "key=value" lines. Section
// and key names compare ignoring ASCII case; files are read as UTF-8 (a byte
// order mark is skipped) and written as UTF-8 with CR LF line ends.
namespace platform {

class TCustomIniFile : public TObject {
public:
    KELVORA_CLASS(TCustomIniFile)
    explicit TCustomIniFile(QString fileName) : fileName_(std::move(fileName)) {}
    ~TCustomIniFile() override = default;

    const QString& FileName() const { return fileName_; }

    virtual QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const = 0;
    virtual void WriteString(const QString& section, const QString& key, const QString& value) = 0;
    // The section's keys, in file order; empty for a missing section.
    virtual QStringList ReadSection(const QString& section) const = 0;
    virtual QStringList ReadSections() const = 0;
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& key) = 0;
    // Writes pending changes where they are kept.
    virtual void UpdateFile() = 0;

    // A number that does not parse gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& key, int value);
    // "0" is false, any other number true; other text gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& key, bool value);
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

private:
    QString fileName_;
};

// The whole file in memory: read once, written by UpdateFile (in one step,
// so a failure leaves the old file whole).
class TMemIniFile : public TCustomIniFile {
public:
    KELVORA_CLASS(TMemIniFile)
    // A missing or unreadable file starts empty; a name that is no regular
    // file raises EFOpenError (regular_file.h).
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile() override;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    QStringList ReadSection(const QString& section) const override;
    QStringList ReadSections() const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& key) override;
    void UpdateFile() override;

    // The text as a file holds it, and the reverse (replacing the contents).
    QString Text() const;
    void SetText(const QString& text);

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> values;
    };
    const Section* Find(const QString& name) const;
    Section& FindOrAdd(const QString& name);

    std::vector<Section> sections_;
};

// Every write goes to the file at once.
class TIniFile : public TMemIniFile {
public:
    KELVORA_CLASS(TIniFile)
    using TMemIniFile::TMemIniFile;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& key) override;
};

// What the registry keeps elsewhere: sections under a key path such as
// "\Software\Dive Vovuvuz", kept in the user's settings store (an INI file
// in the user's configuration folder; section "Software\Dive Vovuvuz\Form"
// for section "Form" of that key). Writes go to the store at once.
class TRegistryIniFile : public TCustomIniFile {
public:
    // storeFile: the store; empty for the user's own.
    explicit TRegistryIniFile(const QString& keyPath, const QString& storeFile = QString());
    ~TRegistryIniFile() override;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;
    QStringList ReadSection(const QString& section) const override;
    QStringList ReadSections() const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& key) override;
    void UpdateFile() override {}

    // The user's settings store.
    static QString UserStoreFile();
    // The machine's store, what the registry keeps for all users: the same
    // file under the first system configuration folder; only read.
    static QString MachineStoreFile();

private:
    QString Section(const QString& section) const;

    QString prefix_;
    std::unique_ptr<TIniFile> store_;
};

} // namespace platform
