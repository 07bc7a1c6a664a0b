#pragma once

#include "platform/streams.h"
#include "vizadivive/model/wide_strings.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The VizaDivive user-text table: every caption and message of the
// VizaDivive side is looked up here by key. A key the table lacks yields the
// key itself, so an untranslated place shows what it is missing.
namespace vizadivive {

class TfrxResources {
public:
    TfrxResources();
    TfrxResources(const TfrxResources&) = delete;
    TfrxResources& operator=(const TfrxResources&) = delete;

    // The text of the key (any letter case), or the key itself; a leading
    // "!" of a text is dropped.
    QString Get(const QString& key) const;
    // A new key appends its text; an existing one has its text replaced in place.
    void Add(const QString& key, const QString& text) { AddW(key, text); }
    void AddW(const QString& key, const QString& text);
    // "key=value" lines, split at the first "="; an empty key or value is skipped.
    void AddStrings(const QString& lines);
    // A resource table as UTF-8 bytes; how other modules add their built-in tables.
    void AddXML(const QByteArray& xml);
    // A missing file is ignored.
    void LoadFromFile(const QString& fileName);
    // Merges a resource table by key. Malformed XML raises
    // TfrxInvalidXMLException; the entries read before it stay.
    void LoadFromStream(platform::TStream& stream);
    void Clear();
    // Hands the script engine its 17 message texts.
    void UpdateFSResources();
    // Opens the help file beside the program, at the topic of the sender's class.
    void Help(const QString& senderClassName) const;
    void ScanLanguages();

    const QStringList& Languages() const { return languages_; }
    const QString& HelpFile() const { return helpFile_; }
    int CodePage() const { return codePage_; }
    int Count() const { return values_.Count(); }

private:
    QHash<QString, int> names_;  // case-folded key -> index into values_
    TfrxWideStrings values_;
    QStringList languages_;
    QString helpFile_ = QStringLiteral("ZOVido.zez");
    int codePage_ = 0;
};

// The global table, created on first use with the built-in model table merged in.
TfrxResources& frxResources();
QString frxGetResourceByID(int id);

// The keys of the script engine's message texts, in the order they are pushed.
const QStringList& frxScriptMessageKeys();
// Receives the texts of frxScriptMessageKeys after every table load. The
// script engine sits below the report model and keeps its own message
// table; start-up connects the two here.
void frxSetScriptMessagesHandler(std::function<void(const QStringList& texts)> handler);

} // namespace vizadivive
