#pragma once

#include "platform/data/sqlite_query.h"
#include "shell/user_texts.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

// The sample data of a VizaDivive or ZivuroZuzidev template: its JSON text,
// kept in the SQLite file beside the template (template path + ".sdb"), and
// the tables "A" to "J" rebuilt from that text each time the designer opens.
namespace platform {
class TJsonValue;
}

namespace shell {

class ShellPrompts;
struct BuildPlace;
class SampleMembers;

constexpr int LetterCount = 10;
inline QChar LetterAt(int index)
{
    return QChar(u'A' + index);
}

struct BuildHooks {
    // A letter's field list was found (before its table is built).
    std::function<void(int letter)> fieldList;
    // A letter's rows are stored; its query is open on its table.
    std::function<void(int letter)> rows;
    // Runs before each field entry, and every 50 ms while rows are stored,
    // so the window can repaint.
    std::function<void()> processMessages;
    // Rows stored: the letter, the rows done and all its rows; called with
    // processMessages while rows are stored.
    std::function<void(int letter, int done, int rows)> progress;
};

struct BuildResult {
    // Set when the building stopped with a message (already shown); the
    // designer must not open.
    QString message;
    std::array<bool, LetterCount> hasFieldList{};
    std::array<bool, LetterCount> hasRows{};
    // Why a letter has no stored rows, naming the sample data and the place
    // of the fault; empty for a letter with rows.
    std::array<QString, LetterCount> noRows{};
    bool Stopped() const { return !message.isEmpty(); }
};

// Stands in for the query of a letter the sample data built no rows for:
// opening it, or asking its fields, raises the reason, so that a report
// reading the letter says what is wrong with the sample data.
class SampleFaultDataSet : public platform::TDataSet {
public:
    void SetFault(const QString& fault) { fault_ = fault; }
    const QString& Fault() const { return fault_; }

protected:
    void InternalOpen() override;
    void InternalInitFieldDefs() override;

private:
    QString fault_;
};

class SampleDataStore {
public:
    // queries[i] holds table LetterAt(i); textQuery reads table "report".
    SampleDataStore(platform::TSQLiteConnection& connection, platform::TSQLiteQuery& textQuery,
                    std::array<platform::TSQLiteQuery*, LetterCount> queries, const TUserTexts& texts);

    static QString StoreFileOf(const QString& templatePath) { return templatePath + QStringLiteral(".sdb"); }
    static QString OldDataFileOf(const QString& templatePath) { return templatePath + QStringLiteral(".data"); }

    // Closes the connection and points it at the template's store.
    void SetUp(const QString& templatePath);

    // Selecting a template: the stored text (trimmed), or, when there is none
    // and the template still has a ".data" file, that file's text, which is
    // then stored and the file deleted. A store that cannot be written is
    // only read, and the ".data" file stays. Leaves the connection closed.
    QString SelectTemplate(const QString& templatePath);

    // Stores the text as the template's only sample text, untrimmed, in one
    // transaction. Leaves the connection closed.
    void SaveText(const QString& templatePath, const QString& text);

    // The stored text, trimmed, with the connection left open on the store.
    QString ReadStoredText(const QString& templatePath);

    // Why the text would build no tables: the parse error and its position,
    // or that its root is not an object; empty for a text that builds.
    QString TextProblem(const QString& text) const;

    // Rebuilds tables "A" … "J" from the text on the open connection, in one
    // transaction: a message or an error leaves the store as it was. Messages
    // go to prompts; a text that does not parse is reported there and builds
    // nothing. Every message and raised error names the store file, the
    // letter and, where there is one, the field and the row.
    BuildResult build_sample_tables(const QString& text, const BuildHooks& hooks, ShellPrompts& prompts);

private:
    QString ReadFirstText();
    // The text of a store that cannot be written, read without creating
    // anything: empty when the store or its table is missing.
    QString ReadWithoutWriting(const QString& templatePath);
    // One letter's table: dropped, created from its field list and filled
    // from its rows. The message that stops the building, if any.
    std::optional<QString> BuildLetter(int letter, const SampleMembers& root, const BuildHooks& hooks,
                                       BuildResult& result, BuildPlace& place);
    // Rolls back the building's transaction and closes the letter queries.
    void AbandonBuild();

    platform::TSQLiteConnection& connection_;
    platform::TSQLiteQuery& textQuery_;
    std::array<platform::TSQLiteQuery*, LetterCount> queries_;
    const TUserTexts& texts_;
    QString templatePath_;
};

// The text of an old ".data" file: by its byte-order mark, else ANSI.
QString DecodeDataFile(const QByteArray& bytes);

} // namespace shell
