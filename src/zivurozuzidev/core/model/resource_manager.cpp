/*
 * Serves user texts by number, either from a loaded language file or from the texts linked into
 * the program, and keeps tables made from them. Loading or unloading a file first refills the
 * tables and then calls the subscribers, so these already see the new texts. The manager and the
 * tables are separate process-wide objects; filling the tables reads through the manager.
 */
#include "zivurozuzidev/core/model/resource_manager.h"

#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/regular_file.h"
#include "zivurozuzidev/core/model/process_object.h"
#include "zivurozuzidev/core/model/report_types.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <memory>

// The texts are linked in from a static library, so their registration has
// to be pulled in by name.
static void InitCoreResources()
{
    // Qt's macro cannot be used inside a namespace, so this function stands outside.
    Q_INIT_RESOURCE(core_resources);
}

namespace zivurozuzidev {

namespace {

constexpr int FirstTextId = 45000;
// The inspector's property captions follow from 50001.
constexpr int LastTextId = 65535;

QString Unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end is kept. Pairs are read from the left and an unknown one
        // gives its second character, so "\q" becomes "q" and "\\n" a backslash and an n.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    }
    return out;
}

QHash<int, QString> BuiltInTexts()
{
    InitCoreResources();
    QFile file(QStringLiteral(":/zivurozuzidev/core/zz_texts.txt"));
    QHash<int, QString> texts;
    // If the texts cannot be opened the table stays empty and lookups give empty strings.
    if (file.open(QIODevice::ReadOnly))
        RMParseTextFile(file.readAll(), texts);
    return texts;
}

} // namespace

bool RMParseTextFile(const QByteArray& contents, QHash<int, QString>& texts)
{
    texts.clear();
    // Stateless makes a sequence cut off at the end of the contents an error as well.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(contents);
    if (decoder.hasError())
        return false;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool header = false;
    QHash<int, QString> read;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Without this, files with Windows line ends would carry a carriage return at the end of
        // each text.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        if (!header) {
            if (line.trimmed() != QLatin1String("[ZivuroZuzidev texts]"))
                return false;
            header = true;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        bool ok = false;
        // The first "=" divides the line: "45001=a=b" gives the text "a=b". Spaces around the id
        // are dropped, those in the text kept.
        const int id = equals > 0 ? line.left(equals).trimmed().toInt(&ok) : 0;
        if (!ok || id < FirstTextId || id > LastTextId)
            return false;
        // Of a repeated id the last line wins.
        read.insert(id, Unescaped(line.mid(equals + 1)));
    }
    if (!header)
        return false;
    texts = std::move(read);
    return true;
}

TRMResourceManager::TRMResourceManager() : builtIn_(BuiltInTexts()) {}

QString TRMResourceManager::LoadStr(int id) const
{
    // The table is chosen as a whole: an id missing from a loaded file gives an empty string, not
    // the built-in text.
    return (loaded_ ? module_ : builtIn_).value(id);
}

void TRMResourceManager::LoadResourceModule(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return;
    module_.clear();
    loaded_ = false;
    QFile file(fileName);
    // A file that is too large or does not parse leaves loaded_ false, which brings back the
    // built-in texts.
    if (info.size() <= platform::MaxLanguageFileBytes && platform::OpenRegularFile(file, QIODevice::ReadOnly))
        loaded_ = RMParseTextFile(file.readAll(), module_);
    TextsChanged();
}

void TRMResourceManager::UnloadResourceModule()
{
    module_.clear();
    loaded_ = false;
    // Back to the built-in texts: everything kept from the old ones follows.
    TextsChanged();
}

void TRMResourceManager::TextsChanged()
{
    RMRefreshSharedTexts();
    // A copy: a subscriber may subscribe or leave while it is told.
    const auto subscribers = subscribers_;
    for (const auto& entry : subscribers)
        entry.second();
}

int TRMResourceManager::AddReloadSubscriber(std::function<void()> subscriber)
{
    subscribers_.emplace_back(nextSubscriber_, std::move(subscriber));
    // Ids are not reused, so removing an old one cannot hit a later subscriber.
    return nextSubscriber_++;
}

void TRMResourceManager::RemoveReloadSubscriber(int id)
{
    std::erase_if(subscribers_, [id](const auto& entry) { return entry.first == id; });
}

namespace {

TRMProcessObject<TRMResourceManager> manager;
TRMProcessObject<TRMSharedTexts> sharedTexts;

QStringList TextRange(int first, int last)
{
    QStringList list;
    // A missing text still takes its place, so positions in the list stay fixed.
    for (int id = first; id <= last; ++id)
        list << RMLoadStr(id);
    return list;
}

} // namespace

TRMResourceManager& RMResourceManager()
{
    return manager.Get();
}

void RMFreeResourceManager()
{
    manager.Free();
}

QString RMLoadStr(int id)
{
    return RMResourceManager().LoadStr(id);
}

void RMRefreshSharedTexts()
{
    // Filled in place, so references to the tables stay valid.
    TRMSharedTexts* texts = &sharedTexts.Get();
    texts->DefaultCharset = platform::StrToIntDef(RMLoadStr(47337), 134);
    texts->DefaultFontName = RMLoadStr(47444);
    texts->BooleanFormats = TextRange(47169, 47172);
    texts->DateFormats = TextRange(47174, 47180);
    texts->TimeFormats = TextRange(47181, 47184);
    // Kinds 0 to 12 have texts of their own; the cross kinds repeat the
    // names of the kinds they cross, and both child kinds share one.
    using B = TRMBandType;
    QStringList& names = texts->BandNames;
    names = TextRange(47077, 47089);
    // Returns a copy, because the list grows while it is being read.
    const auto nameOf = [&names](B kind) { return names.at(int(kind)); };
    const QString child = RMLoadStr(47093);
    // These nine follow the enumeration from rmbtCrossHeader to rmbtNone: 13 + 9 = 22 names, so a
    // band kind serves as index.
    names << nameOf(B::rmbtHeader) << nameOf(B::rmbtFooter) << nameOf(B::rmbtMasterData)
          << nameOf(B::rmbtDetailData) << nameOf(B::rmbtGroupHeader) << nameOf(B::rmbtGroupFooter) << child << child
          << QString();
}

const TRMSharedTexts& RMSharedTexts()
{
    // Tested before Get, which would otherwise hand out tables not yet filled.
    if (!sharedTexts.Exists())
        RMRefreshSharedTexts();
    return sharedTexts.Get();
}

void RMFreeSharedTexts()
{
    sharedTexts.Free();
}

} // namespace zivurozuzidev
