#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The user texts of the second engine, looked up by numeric id (45000 to
// 49010): captions, hints, menu items, messages, function descriptions,
// format names, band captions. The built-in texts are compiled in; a language
// file of the same form replaces them at run time. After a language file is
// loaded the shared text tables are refreshed and every subscriber is told,
// in the order they subscribed.
//
// A text file has the line "[ZivuroZuzidev texts]" first, then one text a
// line as id=text ("\n", "\t" and "\\" stand for a line break, a tab and a
// backslash); lines starting with "#" and blank lines are skipped.
namespace zivurozuzidev {

// Texts by id from a text file's contents. False, with texts left empty,
// for contents that are not such a file (no header, a line that is not
// id=text, an id out of range, bytes that are not UTF-8).
bool RMParseTextFile(const QByteArray& contents, QHash<int, QString>& texts);

class TRMResourceManager {
public:
    TRMResourceManager();

    // The language file's text of id while one is loaded, else the built-in
    // one; empty for an id without text.
    QString LoadStr(int id) const;
    // Nothing happens when the file does not exist. Otherwise the current
    // language file is unloaded and this one loaded when it is a valid text
    // file; the shared tables are refreshed and the subscribers told in
    // either case.
    void LoadResourceModule(const QString& fileName);
    // Back to the built-in texts; the tables are refreshed and the
    // subscribers told as after a load.
    void UnloadResourceModule();
    bool Loaded() const { return loaded_; }

    // Called after every language file load or unload, in subscription order.
    int AddReloadSubscriber(std::function<void()> subscriber);
    void RemoveReloadSubscriber(int id);

private:
    void TextsChanged();

    QHash<int, QString> builtIn_;
    QHash<int, QString> module_;
    bool loaded_ = false;
    std::vector<std::pair<int, std::function<void()>>> subscribers_;
    int nextSubscriber_ = 1;
};

// Made on first use; RMCoreShutdown frees it.
TRMResourceManager& RMResourceManager();
void RMFreeResourceManager();
QString RMLoadStr(int id);

// The text tables the library keeps from the user texts, filled at start-up
// and again after each language file load.
struct TRMSharedTexts {
    int DefaultCharset = 134; // text 47337
    QString DefaultFontName; // text 47444
    QStringList BooleanFormats; // texts 47169 to 47172
    QStringList DateFormats; // texts 47174 to 47180
    QStringList TimeFormats; // texts 47181 to 47184
    QStringList BandNames; // by band kind, 22 entries
};
// The tables, filled from the texts on first use.
const TRMSharedTexts& RMSharedTexts();
void RMRefreshSharedTexts();
void RMFreeSharedTexts();

inline QString RMDefaultFontName()
{
    return RMSharedTexts().DefaultFontName;
}
inline const QStringList& RMBandNames()
{
    return RMSharedTexts().BandNames;
}

} // namespace zivurozuzidev
