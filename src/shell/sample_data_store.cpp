#include "shell/sample_data_store.h"

#include "platform/runtime/code_pages.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/json_reader.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/regular_file.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/text_functions.h"
#include "shell/shell_prompts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace shell {

using platform::TJsonValue;
using platform::TSQLiteQuery;

namespace {

const QString kCreateReport = QStringLiteral("CREATE TABLE IF NOT EXISTS report(reportvalue TEXT)");
const QString kInsertReport = QStringLiteral("insert into report(reportvalue)values(?);");

// The declared column type of each field type the sample text may name.
QString ColumnDeclaration(const QString& type)
{
    static const struct {
        const char* type;
        const char* declaration;
    } table[] = {
        {"ftblob", " BLOB"},   {"ftstring", " NVARCHAR(20000)"}, {"ftinteger", " INTEGER"},   {"ftboolean", " BOOLEAN"},
        {"ftfloat", " FLOAT"}, {"ftcurrency", " FLOAT"},         {"ftdatetime", " DATETIME"},
    };
    const QString lower = type.toLower();
    for (const auto& entry : table)
        if (lower == QLatin1String(entry.type))
            return QString::fromLatin1(entry.declaration);
    return {};
}

// Column names come from the user's text: they go into SQL only as quoted
// identifiers, with the quote character doubled inside.
QString QuotedColumn(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

QByteArray DecodeBase64(const QString& text, const TUserTexts& texts)
{
    const QByteArray latin = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || QString::fromLatin1(latin) != text)
        throw platform::EConvertError(texts.Text(QStringLiteral("ini_NotBase64")).arg(text.left(40)));
    return *decoded;
}

// Before parsing, every backslash is doubled; a position in the parsed text
// maps back to the stored text by undoing that.
qsizetype StoredIndex(const QString& stored, qsizetype parsedIndex)
{
    qsizetype parsed = 0;
    qsizetype i = 0;
    for (; i < stored.size(); ++i) {
        parsed += stored[i] == QLatin1Char('\\') ? 2 : 1;
        if (parsed > parsedIndex)
            break;
    }
    return i;
}

// Line and column (both from 1) of a character of the text.
QString LineAndColumn(const QString& text, qsizetype index, const TUserTexts& texts)
{
    const QStringView before = QStringView(text).left(index);
    const qsizetype line = before.count(QLatin1Char('\n')) + 1;
    const qsizetype column = index - (before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
    return texts.Text(QStringLiteral("ini_LineAndColumn")).arg(line).arg(column);
}

// Why the parser stopped, in the window's language: the fault, the text it
// read there and what would have been right.
QString JsonFaultText(const platform::TJsonError& error, const TUserTexts& texts)
{
    using platform::TJsonExpected;
    using platform::TJsonFault;
    const auto text = [&texts](const char* key) { return texts.Text(QLatin1String(key)); };
    const QString token = QLatin1Char('"') + error.token + QLatin1Char('"');
    QString fault;
    switch (error.fault) {
    case TJsonFault::UnexpectedEnd: fault = text("ini_JsonUnexpectedEnd"); break;
    case TJsonFault::Unexpected: fault = text("ini_JsonUnexpected").arg(token); break;
    case TJsonFault::BadLiteral: fault = text("ini_JsonBadLiteral").arg(token); break;
    case TJsonFault::BadNumber: fault = text("ini_JsonBadNumber").arg(token); break;
    case TJsonFault::BadString: fault = text("ini_JsonBadString").arg(token); break;
    case TJsonFault::ControlCharacter: fault = text("ini_JsonControlCharacter"); break;
    case TJsonFault::TooDeep: fault = text("ini_JsonTooDeep").arg(platform::MaxJsonDepth); break;
    case TJsonFault::Syntax: fault = text("ini_JsonSyntax"); break;
    }
    static const std::pair<TJsonExpected, const char*> kExpected[] = {
        {TJsonExpected::Value, "ini_JsonExpectedValue"},         {TJsonExpected::MemberName, "ini_JsonExpectedMemberName"},
        {TJsonExpected::Colon, "ini_JsonExpectedColon"},         {TJsonExpected::ObjectEnd, "ini_JsonExpectedObjectEnd"},
        {TJsonExpected::ArrayEnd, "ini_JsonExpectedArrayEnd"},   {TJsonExpected::End, "ini_JsonExpectedEnd"},
    };
    for (const auto& [expected, key] : kExpected)
        if (error.expected == expected)
            fault += text("ini_JsonExpected").arg(text(key));
    return fault;
}

// A backslash stands for itself, so Windows paths can be typed as they are.
QString SampleJson(const QString& text)
{
    QString json = text;
    json.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return json;
}

// The sample text of a million rows is read piece by piece rather than as
// one tree (which took gigabytes): once the whole text has been checked,
// these walk it to find where each member and each row lies, and only a
// row at a time is parsed. They take the text for valid JSON.

bool IsJsonSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

qsizetype SkipSpace(QStringView text, qsizetype at)
{
    while (at < text.size() && IsJsonSpace(text[at]))
        ++at;
    return at;
}

// From the opening quote to just past the closing one.
qsizetype StringEnd(QStringView text, qsizetype at)
{
    for (++at; at < text.size(); ++at) {
        if (text[at] == u'\\')
            ++at;
        else if (text[at] == u'"')
            return at + 1;
    }
    return text.size();
}

qsizetype ValueEnd(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return at;
    if (text[at] == u'"')
        return StringEnd(text, at);
    if (text[at] == u'{' || text[at] == u'[') {
        int depth = 0;
        while (at < text.size()) {
            const QChar c = text[at];
            if (c == u'"') {
                at = StringEnd(text, at);
                continue;
            }
            if (c == u'{' || c == u'[')
                ++depth;
            else if ((c == u'}' || c == u']') && --depth == 0)
                return at + 1;
            ++at;
        }
        return at;
    }
    while (at < text.size() && !IsJsonSpace(text[at]) && text[at] != u',' && text[at] != u']' && text[at] != u'}')
        ++at;
    return at;
}

// What TJsonValue::Text gives for the value: a string's content, any other
// value as JSON (its own text parses to the same value).
QString ValueText(QStringView value)
{
    if (!value.startsWith(u'"'))
        return value.toString();
    if (!value.contains(u'\\'))
        return value.mid(1, value.size() - 2).toString();
    return platform::ParseJson(value.toString()).Text();
}

// The items of a JSON array, one at a time.
class JsonItems {
public:
    explicit JsonItems(QStringView array) : array_(array) { Restart(); }

    int Count()
    {
        int count = 0;
        while (!Next().isNull())
            ++count;
        Restart();
        return count;
    }

    // The next item's text; a null view after the last.
    QStringView Next()
    {
        if (at_ >= array_.size() || array_[at_] == u']')
            return {};
        const qsizetype end = ValueEnd(array_, at_);
        const QStringView item = array_.mid(at_, end - at_);
        at_ = SkipSpace(array_, end);
        if (at_ < array_.size() && array_[at_] == u',')
            at_ = SkipSpace(array_, at_ + 1);
        return item;
    }

private:
    void Restart() { at_ = SkipSpace(array_, SkipSpace(array_, 0) + 1); }

    QStringView array_;
    qsizetype at_ = 0;
};

} // namespace

// The root object's members by name, the first of each name as
// TJsonValue::Member finds it, as places in the text.
class SampleMembers {
public:
    explicit SampleMembers(QStringView object)
    {
        qsizetype at = SkipSpace(object, SkipSpace(object, 0) + 1);
        while (at < object.size() && object[at] == u'"') {
            const qsizetype nameEnd = StringEnd(object, at);
            const QString name = ValueText(object.mid(at, nameEnd - at));
            at = SkipSpace(object, SkipSpace(object, nameEnd) + 1);
            const qsizetype end = ValueEnd(object, at);
            if (!members_.contains(name))
                members_.insert(name, object.mid(at, end - at));
            at = SkipSpace(object, end);
            if (at < object.size() && object[at] == u',')
                at = SkipSpace(object, at + 1);
        }
    }

    const QStringView* Member(const QString& name) const
    {
        const auto it = members_.constFind(name);
        return it == members_.constEnd() ? nullptr : &*it;
    }

private:
    QHash<QString, QStringView> members_;
};

// Where the building is, so that every message says which entry to fix.
struct BuildPlace {
    QString store;
    QChar letter;
    std::optional<QString> field;
    int row = 0; // from 1; 0 outside the rows

    QString Text(const TUserTexts& texts) const
    {
        QString place = texts.Text(QStringLiteral("ini_SampleDataTable")).arg(store, letter);
        if (field)
            place += texts.Text(QStringLiteral("ini_SampleDataField")).arg(*field);
        if (row > 0)
            place += texts.Text(QStringLiteral("ini_SampleDataRow")).arg(row);
        return place;
    }
};

namespace {

// A letter's field list as its table needs it.
struct TableLayout {
    QStringList columns; // quoted name and declaration
    QStringList names;
    QList<bool> isBlob;
};

// The message that stops the building, or the table's layout.
using LayoutOrStop = std::variant<TableLayout, QString>;

LayoutOrStop LayoutOf(const TJsonValue& fields, BuildPlace& place, const std::function<void()>& processMessages,
                      const TUserTexts& texts)
{
    TableLayout layout;
    for (int f = 0; f < fields.Count(); ++f) {
        processMessages();
        const TJsonValue& entry = fields.Item(f);
        const TJsonValue* type = entry.Member(QStringLiteral("type"));
        const TJsonValue* name = entry.Member(QStringLiteral("name"));
        place.field = name ? std::optional<QString>(name->Text()) : std::nullopt;
        const QString typeText = type ? type->Text() : QString();
        const QString declaration = ColumnDeclaration(typeText);
        if (declaration.isEmpty())
            return QString(place.letter) + QStringLiteral(" Field_type=") + typeText
                + texts.Text(QStringLiteral("ini_NotExist"));
        if (!name)
            throw platform::EConvertError(
                texts.Text(QStringLiteral("ini_FieldEntryHasNoName")).arg(f + 1).arg(place.letter));
        layout.names << name->Text();
        layout.isBlob << (declaration == QLatin1String(" BLOB"));
        layout.columns << QuotedColumn(name->Text()) + declaration;
    }
    return layout;
}

// Appends and posts one record per row, each column from the row's member
// named by its field. The window's events run at the first row and then every
// 50 ms, not per row and field, which made large samples take seconds.
void FillRows(TSQLiteQuery& query, JsonItems& rows, const TableLayout& layout, BuildPlace& place,
              const std::function<void(int done, int rows)>& progress, const TUserTexts& texts)
{
    QElapsedTimer sinceEvents;
    const int count = rows.Count();
    for (int r = 0; r < count; ++r) {
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 50) {
            progress(r, count);
            sinceEvents.start();
        }
        place.row = r + 1;
        place.field.reset();
        const TJsonValue rowValue = platform::ParseJson(rows.Next().toString());
        if (!rowValue.IsObject())
            throw platform::EConvertError(texts.Text(QStringLiteral("ini_RowIsNotAnObject")));
        query.Append();
        for (int f = 0; f < layout.names.size(); ++f) {
            place.field = layout.names[f];
            const TJsonValue* value = rowValue.Member(layout.names[f]);
            if (!value)
                continue;
            const QString valueText = value->Text();
            platform::TField& field = query.Fields(f);
            if (valueText.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                field.Clear();
            else if (layout.isBlob[f])
                field.SetAsBytes(DecodeBase64(valueText, texts));
            else
                field.SetAsString(valueText);
        }
        place.field.reset();
        query.Post();
    }
    place.row = 0;
}

// SQLite compares column names without regard to ASCII letter case.
std::optional<QString> FirstDuplicate(const QStringList& names)
{
    QSet<QString> seen;
    for (const QString& name : names) {
        QString key = name;
        for (QChar& c : key)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + ('a' - 'A'));
        if (seen.contains(key))
            return name;
        seen.insert(key);
    }
    return {};
}

QStringList SplitLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString DecodeDataFile(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringConverter::Utf16LE).decode(bytes);
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringConverter::Utf16BE).decode(bytes);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QStringDecoder(QStringConverter::Utf8).decode(bytes);
    else
        text = platform::CodePageToUnicode(bytes, platform::CP_ACP);
    return SplitLines(text).join(QLatin1Char('\n'));
}

SampleDataStore::SampleDataStore(platform::TSQLiteConnection& connection, TSQLiteQuery& textQuery,
                                 std::array<TSQLiteQuery*, LetterCount> queries, const TUserTexts& texts)
    : connection_(connection), textQuery_(textQuery), queries_(queries), texts_(texts)
{
}

void SampleDataStore::SetUp(const QString& templatePath)
{
    templatePath_ = templatePath;
    connection_.Close();
    connection_.SetDatabase(StoreFileOf(templatePath));
}

QString SampleDataStore::ReadFirstText()
{
    textQuery_.SetSQL(QStringLiteral("select * from report"));
    textQuery_.Open();
    if (textQuery_.IsEmpty())
        return {};
    return textQuery_.FieldByName(QStringLiteral("reportvalue")).AsString();
}

QString SampleDataStore::SelectTemplate(const QString& templatePath)
{
    SetUp(templatePath);
    QString text;
    bool writable = true;
    try {
        connection_.ExecSQL(kCreateReport);
        text = platform::Trim(ReadFirstText());
    } catch (const platform::EDatabaseError&) {
        // A store the user may read but not write (a read-only library) still
        // shows its text; saving then says why it cannot.
        writable = false;
        text = ReadWithoutWriting(templatePath);
    }
    const QString dataFile = OldDataFileOf(templatePath);
    if (text.isEmpty() && QFileInfo::exists(dataFile)) {
        QFile file(dataFile);
        QString reason;
        if (!platform::OpenRegularFile(file, QIODevice::ReadOnly, &reason))
            platform::RaiseFileOpenError(dataFile, reason);
        text = DecodeDataFile(file.readAll());
        file.close();
        if (writable) {
            connection_.StartTransaction();
            connection_.ExecSQL(QStringLiteral("delete from report ;"));
            connection_.ExecSQL(kInsertReport, {text});
            connection_.Commit();
            // Only once the text is safely stored does the old file go.
            QFile::remove(dataFile);
        }
    }
    connection_.Close();
    return text;
}

QString SampleDataStore::ReadWithoutWriting(const QString& templatePath)
{
    connection_.Close();
    if (!QFileInfo::exists(StoreFileOf(templatePath)))
        return {};
    textQuery_.SetSQL(QStringLiteral("select name from sqlite_master where type = 'table' and name = 'report'"));
    textQuery_.Open();
    if (textQuery_.IsEmpty())
        return {};
    return platform::Trim(ReadFirstText());
}

void SampleDataStore::SaveText(const QString& templatePath, const QString& text)
{
    SetUp(templatePath);
    connection_.StartTransaction();
    connection_.ExecSQL(QStringLiteral("drop table if exists report;"));
    connection_.ExecSQL(kCreateReport);
    connection_.ExecSQL(QStringLiteral("delete from report ;"));
    connection_.ExecSQL(kInsertReport, {text});
    connection_.Commit();
    connection_.Close();
}

QString SampleDataStore::ReadStoredText(const QString& templatePath)
{
    SetUp(templatePath);
    connection_.ExecSQL(kCreateReport);
    return platform::Trim(ReadFirstText());
}

QString SampleDataStore::TextProblem(const QString& text) const
{
    platform::TJsonError parseError;
    const QString json = SampleJson(text);
    if (!platform::IsValidJson(json, &parseError))
        return LineAndColumn(text, StoredIndex(text, parseError.index), texts_) + QStringLiteral(": ")
            + JsonFaultText(parseError, texts_);
    if (!QStringView(json).mid(SkipSpace(json, 0)).startsWith(u'{'))
        return texts_.Text(QStringLiteral("ini_RootIsNotAnObject"));
    return {};
}

std::optional<QString> SampleDataStore::BuildLetter(int i, const SampleMembers& root, const BuildHooks& hooks,
                                                    BuildResult& result, BuildPlace& place)
{
    const auto processMessages = [&hooks] {
        if (hooks.processMessages)
            hooks.processMessages();
    };
    const auto arrayMessage = [&](const char* member) {
        return QString(place.letter) + QLatin1String(member) + QLatin1Char(' ') + texts_.Text(QStringLiteral("ini_To"))
            + QStringLiteral(" array ") + texts_.Text(QStringLiteral("ini_Error"));
    };
    const QString letter(place.letter);
    const auto noMember = [&](const QString& member) {
        result.noRows[static_cast<std::size_t>(i)] =
            texts_.Text(QStringLiteral("ini_SampleTableHasNoRows"))
                .arg(templatePath_, letter, texts_.Text(QStringLiteral("ini_NoMember")).arg(member));
    };
    const QStringView* fieldMember = root.Member(letter + QStringLiteral("Field"));
    if (!fieldMember) {
        noMember(letter + QStringLiteral("Field"));
        return {};
    }
    result.hasFieldList[i] = true;
    if (hooks.fieldList)
        hooks.fieldList(i);
    TSQLiteQuery& query = *queries_[static_cast<std::size_t>(i)];
    query.Close();
    const auto fields = platform::TryParseJson(ValueText(*fieldMember));
    if (!fields || !fields->IsArray())
        return arrayMessage("Field");
    connection_.ExecSQL(QStringLiteral("drop table if exists %1;").arg(letter));

    const LayoutOrStop layoutOrStop = LayoutOf(*fields, place, processMessages, texts_);
    if (const QString* stop = std::get_if<QString>(&layoutOrStop))
        return *stop;
    const TableLayout& layout = std::get<TableLayout>(layoutOrStop);
    place.field = FirstDuplicate(layout.names);
    connection_.ExecSQL(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1(%2)").arg(letter, layout.columns.join(QLatin1Char(','))));
    place.field.reset();

    const QStringView* dataMember = root.Member(letter + QStringLiteral("Data"));
    if (!dataMember) {
        noMember(letter + QStringLiteral("Data"));
        return {};
    }
    query.OpenTable(letter);
    // Rows written as an array are read where they stand in the checked
    // text; rows given as a string are its content, which is checked first.
    QString rowsText;
    QStringView rowsView = *dataMember;
    if (rowsView.startsWith(u'"')) {
        rowsText = ValueText(rowsView);
        if (!platform::IsValidJson(rowsText))
            return arrayMessage("Data");
        rowsView = rowsText;
    }
    if (!rowsView.mid(SkipSpace(rowsView, 0)).startsWith(u'['))
        return arrayMessage("Data");
    JsonItems rows(rowsView);
    const auto progress = [&hooks, i](int done, int count) {
        if (hooks.progress)
            hooks.progress(i, done, count);
        if (hooks.processMessages)
            hooks.processMessages();
    };
    FillRows(query, rows, layout, place, progress, texts_);
    // Templates read the letters; whatever their scripts do, the sample
    // tables stay as the sample data built them.
    query.SetUpdateTable(QString());
    result.hasRows[i] = true;
    if (hooks.rows)
        hooks.rows(i);
    return {};
}

void SampleDataStore::AbandonBuild()
{
    connection_.Rollback();
    for (TSQLiteQuery* q : queries_)
        q->Close();
}

BuildResult SampleDataStore::build_sample_tables(const QString& text, const BuildHooks& hooks, ShellPrompts& prompts)
{
    BuildResult result;
    platform::TJsonError parseError;
    const QString json = SampleJson(text);
    if (!platform::IsValidJson(json, &parseError)) {
        QString fault = texts_.Text(QStringLiteral("ini_NoSampleData")).arg(templatePath_);
        if (!platform::Trim(text).isEmpty()) {
            fault = texts_.Text(QStringLiteral("ini_SampleDataIsNotJson"))
                        .arg(templatePath_, LineAndColumn(text, StoredIndex(text, parseError.index), texts_),
                             JsonFaultText(parseError, texts_));
            prompts.ShowMessage(fault);
        }
        result.noRows.fill(fault);
        return result;
    }
    if (!QStringView(json).mid(SkipSpace(json, 0)).startsWith(u'{')) {
        for (int i = 0; i < LetterCount; ++i)
            result.noRows[static_cast<std::size_t>(i)] =
                texts_.Text(QStringLiteral("ini_SampleTableHasNoRows"))
                    .arg(templatePath_, QString(LetterAt(i)), texts_.Text(QStringLiteral("ini_RootIsNotAnObject")));
        return result;
    }

    const SampleMembers root(json);
    BuildPlace place{StoreFileOf(templatePath_), QChar(), std::nullopt, 0};
    connection_.StartTransaction();
    // A build that neither commits nor stops with its message (an exception)
    // leaves the store as it was.
    bool settled = false;
    const platform::TScopeExit abandon([&] {
        if (!settled)
            AbandonBuild();
    });
    try {
        for (int i = 0; i < LetterCount; ++i) {
            place.letter = LetterAt(i);
            place.field.reset();
            place.row = 0;
            if (const std::optional<QString> stop = BuildLetter(i, root, hooks, result, place)) {
                AbandonBuild();
                settled = true;
                result.message = *stop + QLatin1Char('\n') + place.Text(texts_);
                prompts.ShowMessage(result.message);
                return result;
            }
        }
        connection_.Commit();
        settled = true;
    } catch (platform::Exception& e) {
        e.SetMessage(e.Message() + QLatin1Char('\n') + place.Text(texts_));
        throw;
    }
    return result;
}

void SampleFaultDataSet::InternalOpen()
{
    throw platform::EDatabaseError(fault_);
}

void SampleFaultDataSet::InternalInitFieldDefs()
{
    throw platform::EDatabaseError(fault_);
}

} // namespace shell
