/*
 * Keeps the program's texts by key, together with the button and object images, the list of
 * languages and the help topics. frxResources builds the one shared table on first use from the
 * built-in XML; tables loaded later are merged over it, replacing texts with the same key. Each
 * load ends by passing the script messages to a handler, if one is set. Images are unpacked only
 * when a list is first asked for.
 */
#include "vizadivive/model/texts/resources.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/code_pages.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/names.h"
#include "platform/widgets/std_controls.h"
#include "vizadivive/model/xml/gzip_compressor.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

// The table is linked in from a static library, so its registration has
// to be pulled in by name.
static void InitModelResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // vizadivive.
    Q_INIT_RESOURCE(model_resources);
}

namespace vizadivive {

namespace {

// A local static exists from the first call on, so the handler can be set at any point of program
// start. The reference serves both for setting and for reading it.
std::function<void(const QStringList&)>& ScriptMessagesHandler()
{
    static std::function<void(const QStringList&)> handler;
    return handler;
}

// Storing and looking up both go through this one function; a key that bypassed it could be
// missed.
QString KeyOf(const QString& name)
{
    return platform::NameKey(name);
}

// Sender class -> page of the help file.
const QHash<QString, QString>& HelpTopics()
{
    static const QHash<QString, QString> topics = [] {
        const std::pair<const char*, const char*> table[] = {
            {"TfrxDesignerForm", "Designer.htm"},
            {"TfrxOptionsEditor", "Designer_options.htm"},
            {"TfrxReportEditorForm", "Report_options.htm"},
            {"TfrxPageEditorForm", "Page_options.htm"},
            {"TfrxCrossEditorForm", "Cross_tab_reports.htm"},
            {"TfrxChartEditorForm", "Diagrams.htm"},
            {"TfrxSyntaxMemo", "Script.htm"},
            {"TfrxDialogPage", "Dialogue_forms.htm"},
            {"TfrxDialogComponent", "Data_access_components.htm"},
            {"TfrxVarEditorForm", "Variables.htm"},
            {"TfrxHighlightEditorForm", "Conditional_highlighting.htm"},
            {"TfrxSysMemoEditorForm", "Inserting_aggregate_function.htm"},
            {"TfrxFormatEditorForm", "Values_formatting.htm"},
            {"TfrxGroupEditorForm", "Report_with_groups.htm"},
            {"TfrxPictureEditorForm", "Picture_object.htm"},
            {"TfrxMemoEditorForm", "Text_object.htm"},
            {"TfrxSQLEditorForm", "TfrxADOQuery.htm"},
        };
        QHash<QString, QString> result;
        for (const auto& [sender, topic] : table)
            result.insert(KeyOf(QLatin1String(sender)), QLatin1String(topic));
        return result;
    }();
    return topics;
}

QByteArray BuiltInModelTable()
{
    // The path below exists only after the resource is registered.
    InitModelResources();
    QFile file(QStringLiteral(":/vizadivive/model/resources/model_texts.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// The image lists start empty and are filled on request; only the language files are looked up at
// once.
TfrxResources::TfrxResources()
    : disabledButtonImages_(std::make_unique<platform::TImageList>(nullptr))
    , mainButtonImages_(std::make_unique<platform::TImageList>(nullptr))
    , previewButtonImages_(std::make_unique<platform::TImageList>(nullptr))
    , objectImages_(std::make_unique<platform::TImageList>(nullptr))
    , wizardImages_(std::make_unique<platform::TImageList>(nullptr, 32, 32))
{
    ScanLanguages();
}

// A list that holds any image counts as loaded, so images put in earlier through a setter keep the
// built-in strip from being read. If the strip cannot be opened, the list comes back empty and the
// next call tries again.
platform::TImageList* TfrxResources::LoadOnFirstUse(platform::TImageList& list, const char* resource,
                                                    void (TfrxResources::*setter)(const platform::TBitmap&, bool))
{
    if (list.Count() > 0)
        return &list;
    InitModelResources();
    QFile file(QStringLiteral(":/vizadivive/model/strips/") + QLatin1String(resource));
    if (!file.open(QIODevice::ReadOnly))
        return &list;
    // The strips are packed as gzip containers holding a bitmap file.
    platform::TMemoryStream packed;
    const QByteArray bytes = file.readAll();
    packed.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end, so both streams are rewound before they are read.
    packed.SetPosition(0);
    platform::TMemoryStream unpacked;
    frxGZipRead(packed, unpacked);
    unpacked.SetPosition(0);
    platform::TBitmap strip;
    strip.LoadFromStream(unpacked);
    (this->*setter)(strip, false);
    return &list;
}

platform::TImageList* TfrxResources::DisabledButtonImages()
{
    // The disabled images have no strip of their own: loading the main buttons fills both lists.
    MainButtonImages();
    return disabledButtonImages_.get();
}

platform::TImageList* TfrxResources::MainButtonImages()
{
    return LoadOnFirstUse(*mainButtonImages_, "DesgnButtons", &TfrxResources::SetButtonImages);
}

platform::TImageList* TfrxResources::PreviewButtonImages()
{
    return LoadOnFirstUse(*previewButtonImages_, "PreviewButtons", &TfrxResources::SetPreviewButtonImages);
}

platform::TImageList* TfrxResources::ObjectImages()
{
    return LoadOnFirstUse(*objectImages_, "ObjectButtons", &TfrxResources::SetObjectImages);
}

platform::TImageList* TfrxResources::WizardImages()
{
    return LoadOnFirstUse(*wizardImages_, "WizardButtons", &TfrxResources::SetWizardImages);
}

// Both lists are emptied together because SetGlyph uses one index for the two; clearing just one
// would pair a button with the wrong disabled image.
void TfrxResources::SetButtonImages(const platform::TBitmap& images, bool clear)
{
    if (clear) {
        mainButtonImages_->Clear();
        disabledButtonImages_->Clear();
    }
    frxBitmapToImageLists(images, 16, 16, disabledButtonImages_.get(), *mainButtonImages_);
}

void TfrxResources::SetPreviewButtonImages(const platform::TBitmap& images, bool clear)
{
    if (clear)
        previewButtonImages_->Clear();
    // The null argument stands where SetButtonImages passes its disabled list; these images have
    // no disabled form.
    frxBitmapToImageLists(images, 16, 16, nullptr, *previewButtonImages_);
}

void TfrxResources::SetObjectImages(const platform::TBitmap& images, bool clear)
{
    if (clear)
        objectImages_->Clear();
    frxBitmapToImageLists(images, 16, 16, nullptr, *objectImages_);
}

void TfrxResources::SetWizardImages(const platform::TBitmap& images, bool clear)
{
    if (clear)
        wizardImages_->Clear();
    frxBitmapToImageLists(images, 32, 32, nullptr, *wizardImages_);
}

// Builds one bitmap of two 16-pixel halves, the normal image at x = 0 and the disabled one at x =
// 16, and tells the button that it holds two glyphs. The images are drawn one pixel down, so the
// top row keeps the olive background.
void TfrxResources::SetGlyph(platform::TSpeedButton& button, int index)
{
    platform::TBitmap glyph;
    glyph.SetSize(32, 16);
    platform::TCanvas& canvas = *glyph.Canvas();
    canvas.Brush()->SetColor(platform::clOlive);
    canvas.FillRect(platform::TRect{0, 0, 32, 16});
    MainButtonImages()->Draw(canvas, 0, 1, index);
    DisabledButtonImages()->Draw(canvas, 16, 1, index);
    button.SetGlyph(&glyph);
    button.SetNumGlyphs(2);
}

// An unknown key comes back unchanged, so a missing text shows up as its key and not as a blank.
QString TfrxResources::Get(const QString& key) const
{
    const auto it = names_.constFind(KeyOf(key));
    if (it == names_.constEnd())
        return key;
    QString text = values_.Get(it.value());
    // Only one mark is removed: "!Text" gives "Text", and "!!Text" gives "!Text".
    if (text.startsWith(QLatin1Char('!')))
        text.remove(0, 1);
    return text;
}

// names_ holds the index of the text in values_. A known key has its text replaced in place, which
// keeps the stored indexes valid and lets a later table override an earlier one.
void TfrxResources::AddW(const QString& key, const QString& text)
{
    const QString folded = KeyOf(key);
    const auto it = names_.constFind(folded);
    if (it != names_.constEnd()) {
        values_.SetStrings(it.value(), text);
        return;
    }
    names_.insert(folded, values_.Add(text));
}

void TfrxResources::AddStrings(const QString& lines)
{
    TfrxWideStrings list;
    list.SetText(lines);
    for (int i = 0; i < list.Count(); ++i) {
        const QString line = list.Get(i);
        // The first equals sign splits the line, so "a=b=c" gives key a and text "b=c". Lines
        // without one are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        // An empty value is ignored and cannot blank out a text that is already there.
        if (!key.isEmpty() && !value.isEmpty())
            Add(key, value);
    }
}

void TfrxResources::AddXML(const QByteArray& xml)
{
    platform::TMemoryStream stream(xml);
    LoadFromStream(stream);
}

void TfrxResources::LoadFromFile(const QString& fileName)
{
    // A missing file is no error; the table stays as it is.
    if (!QFileInfo::exists(fileName))
        return;
    platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyNone);
    LoadFromStream(stream);
}

// Adds to the present texts without clearing them, so a partial translation leaves the other texts
// in place. Call Clear first to start from nothing.
void TfrxResources::LoadFromStream(platform::TStream& stream)
{
    {
        TfrxXMLDocument document;
        document.LoadFromStream(stream);
        TfrxXMLItem* root = document.Root();
        // With another root name nothing is read, but the handler is still called below with the
        // present texts.
        if (root->Name() == QLatin1String("Resources")) {
            codePage_ = platform::StrToInt(root->GetProp(QStringLiteral("CodePage")));
            for (int i = 0; i < root->Count(); ++i) {
                TfrxXMLItem* item = root->Items(i);
                if (item->Name() != QLatin1String("StrRes"))
                    continue;
                // The tables escape their references once more than the
                // attribute reader undoes; an old-format table holds UTF-8
                // bytes in its 8-bit text.
                const QString text = document.OldVersion() ? frxOldFormatUtf8Text(frxUnescapeXMLText(frxUnescapeXMLText(
                                         QString::fromLatin1(item->OldFormatProp(QStringLiteral("Text"))))))
                                                           : frxUnescapeXMLText(item->GetProp(QStringLiteral("Text")));
                AddW(item->GetProp(QStringLiteral("Name")), text);
            }
        }
    }
    // Runs after the block above, so the parsed document is already released when the handler is
    // called.
    UpdateFSResources();
}

// The two must be emptied together, as the indexes in names_ mean nothing without values_.
void TfrxResources::Clear()
{
    names_.clear();
    values_.Clear();
}

// The handler gets one text per entry of frxScriptMessageKeys, in that order. A message without a
// text is passed as its key, so the list has no gaps.
void TfrxResources::UpdateFSResources()
{
    const auto& handler = ScriptMessagesHandler();
    if (!handler)
        return;
    QStringList texts;
    for (const QString& key : frxScriptMessageKeys())
        texts.append(Get(key));
    handler(texts);
}

// A known class adds its page to the help file's path, for example "::/Designer.htm" for
// TfrxDesignerForm. For an unknown class the path names just the help file.
void TfrxResources::Help(const QString& senderClassName) const
{
    QString path = frxGetAppFolder() + helpFile_;
    const auto it = HelpTopics().constFind(KeyOf(senderClassName));
    if (it != HelpTopics().constEnd())
        path += QLatin1String("::/") + it.value();
    frxShowHelpTopic(nullptr, path);
}

void TfrxResources::ScanLanguages(const QString& folder)
{
    languages_.clear();
    // A given folder gets its closing slash here; the application folder is used as it comes.
    languageFolder_ = folder.isEmpty() ? frxGetAppFolder() : QDir(folder).absolutePath() + QLatin1Char('/');
    const QStringList files = QDir(languageFolder_).entryList({QStringLiteral("*.frc")}, QDir::Files);
    for (const QString& file : files) {
        // The name filter ignores case, so the name is lowered before the extension is searched
        // for: "GERMAN.FRC" becomes "german" and then "German".
        QString name = file.toLower();
        name.remove(name.indexOf(QLatin1String(".frc")), 4);
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        languages_.append(name);
    }
    // Sorted again because the names were changed after the folder was read.
    languages_.sort();
}

// The table is complete before anyone else can get it. Loading the built-in XML calls a script
// messages handler that is already set, so such a handler must not call frxResources itself: the
// static would still be under construction.
TfrxResources& frxResources()
{
    static const std::unique_ptr<TfrxResources> resources = [] {
        auto table = std::make_unique<TfrxResources>();
        table->AddXML(BuiltInModelTable());
        // Texts the model shows under keys of the designer's table; they are
        // needed before (and without) the designer, which adds the same words.
        const std::pair<const char*, const char*> designerTexts[] = {
            {"prDupl", "重复的名称"},
        };
        // Added after the XML, so these texts win over an entry with the same key.
        for (const auto& [key, text] : designerTexts)
            table->Add(QString::fromLatin1(key), QString::fromUtf8(text));
        return table;
    }();
    return *resources;
}

// The decimal number is the key: 100 looks up "100", and that string comes back if there is no
// such text.
QString frxGetResourceByID(int id)
{
    return frxResources().Get(QString::number(id));
}

// The handler receives texts without their keys, so the position in this list is the only link
// between the two. Changing the order or inserting an entry means changing the handler as well.
const QStringList& frxScriptMessageKeys()
{
    static const QStringList keys = {
        QStringLiteral("SLangNotFound"),    QStringLiteral("SInvalidLanguage"),   QStringLiteral("SIdRedeclared"),
        QStringLiteral("SUnknownType"),     QStringLiteral("SIncompatibleTypes"), QStringLiteral("SIdUndeclared"),
        QStringLiteral("SClassRequired"),   QStringLiteral("SIndexRequired"),     QStringLiteral("SStringError"),
        QStringLiteral("SClassError"),      QStringLiteral("SArrayRequired"),     QStringLiteral("SVarRequired"),
        QStringLiteral("SNotEnoughParams"), QStringLiteral("STooManyParams"),     QStringLiteral("SLeftCantAssigned"),
        QStringLiteral("SForError"),        QStringLiteral("SEventError"),
    };
    return keys;
}

// Setting a handler does not call it; it gets its first texts at the next UpdateFSResources. If
// the shared table already exists, call that to bring the messages up to date. An empty function
// switches the messages off.
void frxSetScriptMessagesHandler(std::function<void(const QStringList& texts)> handler)
{
    ScriptMessagesHandler() = std::move(handler);
}

} // namespace vizadivive
