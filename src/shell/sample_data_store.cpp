#include "shell/sample_data_store.h"

#include "platform/code_pages.h"
#include "platform/exceptions.h"
#include "platform/json_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

BuildResult SampleDataStore::build_sample_tables(const QString& text, const BuildHooks& hooks)
{
    BuildResult result;
    // A backslash stands for itself, so Windows paths can be typed as they are.
    QString json = text;
    json.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    const auto root = platform::TryParseJson(json);
    if (!root || !root->IsObject())
        return result;

    const auto processMessages = [&hooks] {
        if (hooks.processMessages)
            hooks.processMessages();
    };
    const auto arrayMessage = [this](QChar letter, const char* member) {
        return QString(letter) + QLatin1String(member) + QLatin1Char(' ') + texts_.Text(QStringLiteral("ini_To")) +
               QStringLiteral(" array ") + texts_.Text(QStringLiteral("ini_Error"));
    };
    const auto stop = [this, &result](QString message) {
        connection_.Rollback();
        for (TSQLiteQuery* q : queries_)
            q->Close();
        result.message = std::move(message);
        return result;
    };

    connection_.StartTransaction();
    try {
        for (int i = 0; i < LetterCount; ++i) {
            const QChar letter = LetterAt(i);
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
            connection_.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(%2)").arg(letter).arg(columns.join(QLatin1Char(','))));

            const TJsonValue* dataMember = root->Member(QString(letter) + QStringLiteral("Data"));
            if (!dataMember)
                continue;
            query.OpenTable(QString(letter));
            const auto rows = platform::TryParseJson(dataMember->Text());
            if (!rows || !rows->IsArray())
                return stop(arrayMessage(letter, "Data"));
            for (int r = 0; r < rows->Count(); ++r) {
                processMessages();
                const TJsonValue& row = rows->Item(r);
                if (!row.IsObject())
                    throw platform::EConvertError(
                        QStringLiteral("Row %1 of %2Data is not an object").arg(r + 1).arg(letter));
                query.Append();
                for (int f = 0; f < names.size(); ++f) {
                    processMessages();
                    const TJsonValue* value = row.Member(names[f]);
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
                query.Post();
            }
            result.hasRows[i] = true;
            if (hooks.rows)
                hooks.rows(i);
        }
        connection_.Commit();
    } catch (...) {
        connection_.Rollback();
        for (TSQLiteQuery* q : queries_)
            q->Close();
        throw;
    }
    return result;
}

} // namespace shell
