#pragma once

#include "platform/widgets/image_list.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/texts/wide_strings.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class TBitmap;
class TSpeedButton;
} // namespace platform

// The VizaDivive user-text table: every caption and message of the
// VizaDivive side is looked up here by key. A key the table lacks yields the
// key itself, so an untranslated place shows what it is missing. The table
// also holds the image lists of the designer, the preview, the report
// objects and the wizards, each loaded from its packed strip on first use.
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
    // Lists the ".frc" files of folder (the program's folder when empty) as
    // language names: lower case with a capital first letter, sorted.
    void ScanLanguages(const QString& folder = QString());

    // The image lists; each getter loads its strip on first use (the strips
    // the program carries; a list without one stays empty until set).
    platform::TImageList* DisabledButtonImages();
    platform::TImageList* MainButtonImages();
    platform::TImageList* PreviewButtonImages();
    platform::TImageList* ObjectImages();
    platform::TImageList* WizardImages();
    // Cut a strip into the 16 x 16 lists (the designer buttons with their
    // greyed copies), or the 32 x 32 wizard list; with clear the lists are
    // emptied first.
    void SetButtonImages(const platform::TBitmap& images, bool clear = false);
    void SetPreviewButtonImages(const platform::TBitmap& images, bool clear = false);
    void SetObjectImages(const platform::TBitmap& images, bool clear = false);
    void SetWizardImages(const platform::TBitmap& images, bool clear = false);
    // The two-state glyph of a designer button: image index and its greyed
    // copy side by side on olive, the colour the button leaves out.
    void SetGlyph(platform::TSpeedButton& button, int index);

    const QStringList& Languages() const { return languages_; }
    // The folder the languages were found in, with a trailing "/".
    const QString& LanguageFolder() const { return languageFolder_; }
    const QString& HelpFile() const { return helpFile_; }
    int CodePage() const { return codePage_; }
    int Count() const { return values_.Count(); }

private:
    // Fills an empty list from the named strip resource through setter.
    platform::TImageList* LoadOnFirstUse(platform::TImageList& list, const char* resource,
                                         void (TfrxResources::*setter)(const platform::TBitmap&, bool));

    QHash<QString, int> names_; // case-folded key -> index into values_
    TfrxWideStrings values_;
    QStringList languages_;
    QString languageFolder_;
    QString helpFile_ = QStringLiteral("ZOVido.zez");
    int codePage_ = 0;
    std::unique_ptr<platform::TImageList> disabledButtonImages_;
    std::unique_ptr<platform::TImageList> mainButtonImages_;
    std::unique_ptr<platform::TImageList> previewButtonImages_;
    std::unique_ptr<platform::TImageList> objectImages_;
    std::unique_ptr<platform::TImageList> wizardImages_;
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
