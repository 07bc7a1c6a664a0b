#include "shell/sample_data_store.h"

#include "platform/code_pages.h"
#include "platform/exceptions.h"
#include "platform/json_reader.h"
#include "shell/shell_prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <optional>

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
        {"ftblob", " BLOB"},       {"ftstring", " NVARCHAR(20000)"}, {"ftinteger", " INTEGER"},
        {"ftboolean", " BOOLEAN"}, {"ftfloat", " FLOAT"},            {"ftcurrency", " FLOAT"},
        {"ftdatetime", " DATETIME"},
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

QByteArray DecodeBase64(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || QString::fromLatin1(latin) != text)
        throw platform::EConvertError(QStringLiteral("'%1' is not valid Base64 text").arg(text.left(40)));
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
QString LineAndColumn(const QString& text, qsizetype index)
{
    const QStringView before = QStringView(text).left(index);
    const qsizetype line = before.count(QLatin1Char('\n')) + 1;
    const qsizetype column = index - (before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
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

QString TrimBlanksAndControls(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= ' ')
        ++start;
    while (end > start && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(start, end - start);
}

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
    connection_.ExecSQL(kCreateReport);
    QString text = TrimBlanksAndControls(ReadFirstText());
    const QString dataFile = OldDataFileOf(templatePath);
    if (text.isEmpty() && QFileInfo::exists(dataFile)) {
        QFile file(dataFile);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::EFOpenError(
                QStringLiteral("Cannot open file \"%1\". %2").arg(dataFile, file.errorString()));
        text = DecodeDataFile(file.readAll());
        file.close();
        connection_.StartTransaction();
        connection_.ExecSQL(QStringLiteral("delete from report ;"));
        connection_.ExecSQL(kInsertReport, {text});
        connection_.Commit();
        // Only once the text is safely stored does the old file go.
        QFile::remove(dataFile);
    }
    connection_.Close();
    return text;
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
    return TrimBlanksAndControls(ReadFirstText());
}

QString SampleDataStore::TextProblem(const QString& text) const
{
    QString json = text;
    json.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    platform::TJsonError parseError;
    const auto root = platform::TryParseJson(json, &parseError);
    if (!root)
        return LineAndColumn(text, StoredIndex(text, parseError.index)) + QStringLiteral(": ") + parseError.reason;
    if (!root->IsObject())
        return texts_.Text(QStringLiteral("ini_RootIsNotAnObject"));
    return {};
}

BuildResult SampleDataStore::build_sample_tables(const QString& text, const BuildHooks& hooks, ShellPrompts& prompts)
{
    BuildResult result;
    // A backslash stands for itself, so Windows paths can be typed as they are.
    QString json = text;
    json.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    platform::TJsonError parseError;
    const auto root = platform::TryParseJson(json, &parseError);
    if (!root) {
        if (!TrimBlanksAndControls(text).isEmpty())
            prompts.ShowMessage(QStringLiteral("The sample data of \"%1\" is not valid JSON (%2): %3")
                                    .arg(templatePath_, LineAndColumn(text, StoredIndex(text, parseError.index)),
                                         parseError.reason));
        return result;
    }
    if (!root->IsObject())
        return result;

    // Where the building is, so that every message says which entry to fix.
    QChar letter;
    std::optional<QString> fieldName;
    int row = 0;
    const auto where = [&] {
        QString place = QStringLiteral("Sample data %1, table %2").arg(StoreFileOf(templatePath_), letter);
        if (fieldName)
            place += QStringLiteral(", field \"%1\"").arg(*fieldName);
        if (row > 0)
            place += QStringLiteral(", row %1").arg(row);
        return place;
    };
    const auto processMessages = [&hooks] {
        if (hooks.processMessages)
            hooks.processMessages();
    };
    const auto arrayMessage = [this](QChar l, const char* member) {
        return QString(l) + QLatin1String(member) + QLatin1Char(' ') + texts_.Text(QStringLiteral("ini_To")) +
               QStringLiteral(" array ") + texts_.Text(QStringLiteral("ini_Error"));
    };
    const auto stop = [&](const QString& message) {
        connection_.Rollback();
        for (TSQLiteQuery* q : queries_)
            q->Close();
        result.message = message + QLatin1Char('\n') + where();
        prompts.ShowMessage(result.message);
        return result;
    };

    connection_.StartTransaction();
    try {
        for (int i = 0; i < LetterCount; ++i) {
            letter = LetterAt(i);
            fieldName.reset();
            row = 0;
            const TJsonValue* fieldMember = root->Member(QString(letter) + QStringLiteral("Field"));
            if (!fieldMember)
                continue;
            result.hasFieldList[i] = true;
            if (hooks.fieldList)
                hooks.fieldList(i);
            TSQLiteQuery& query = *queries_[static_cast<std::size_t>(i)];
            query.Close();
            const auto fields = platform::TryParseJson(fieldMember->Text());
            if (!fields || !fields->IsArray())
                return stop(arrayMessage(letter, "Field"));
            connection_.ExecSQL(QStringLiteral("drop table if exists %1;").arg(letter));

            QStringList columns;
            QStringList names;
            QList<bool> isBlob;
            for (int f = 0; f < fields->Count(); ++f) {
                processMessages();
                const TJsonValue& entry = fields->Item(f);
                const TJsonValue* type = entry.Member(QStringLiteral("type"));
                const TJsonValue* name = entry.Member(QStringLiteral("name"));
                if (name)
                    fieldName = name->Text();
                else
                    fieldName.reset();
                const QString typeText = type ? type->Text() : QString();
                const QString declaration = ColumnDeclaration(typeText);
                if (declaration.isEmpty())
                    return stop(QString(letter) + QStringLiteral(" Field_type=") + typeText +
                                texts_.Text(QStringLiteral("ini_NotExist")));
                if (!name)
                    throw platform::EConvertError(
                        QStringLiteral("Entry %1 of %2Field has no \"name\"").arg(f + 1).arg(letter));
                names << name->Text();
                isBlob << (declaration == QLatin1String(" BLOB"));
                columns << QuotedColumn(name->Text()) + declaration;
            }
            fieldName = FirstDuplicate(names);
            connection_.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(%2)").arg(letter).arg(columns.join(QLatin1Char(','))));
            fieldName.reset();

            const TJsonValue* dataMember = root->Member(QString(letter) + QStringLiteral("Data"));
            if (!dataMember)
                continue;
            query.OpenTable(QString(letter));
            const auto rows = platform::TryParseJson(dataMember->Text());
            if (!rows || !rows->IsArray())
                return stop(arrayMessage(letter, "Data"));
            for (int r = 0; r < rows->Count(); ++r) {
                processMessages();
                row = r + 1;
                fieldName.reset();
                const TJsonValue& rowValue = rows->Item(r);
                if (!rowValue.IsObject())
                    throw platform::EConvertError(QStringLiteral("The row is not an object"));
                query.Append();
                for (int f = 0; f < names.size(); ++f) {
                    processMessages();
                    fieldName = names[f];
                    const TJsonValue* value = rowValue.Member(names[f]);
                    if (!value)
                        continue;
                    const QString valueText = value->Text();
                    platform::TField& field = query.Fields(f);
                    if (valueText.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                        field.Clear();
                    else if (isBlob[f])
                        field.SetAsBytes(DecodeBase64(valueText));
                    else
                        field.SetAsString(valueText);
                }
                fieldName.reset();
                query.Post();
            }
            row = 0;
            result.hasRows[i] = true;
            if (hooks.rows)
                hooks.rows(i);
        }
        connection_.Commit();
    } catch (platform::Exception& e) {
        connection_.Rollback();
        for (TSQLiteQuery* q : queries_)
            q->Close();
        e.SetMessage(e.Message() + QLatin1Char('\n') + where());
        throw;
    } catch (...) {
        connection_.Rollback();
        for (TSQLiteQuery* q : queries_)
            q->Close();
        throw;
    }
    return result;
}

} // namespace shell
