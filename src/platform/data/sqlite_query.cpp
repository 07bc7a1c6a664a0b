/*
 * Runs SQL on a SQLite database file, loads the rows into a dataset and turns the dataset's edits
 * back into insert, update and delete statements. A query opens its connection on demand and reads
 * the whole result when it opens; its edits go through the connection's ExecSQL, which keeps the
 * last statement prepared for reuse. Edits need a table name, which OpenTable sets. The connection
 * lists its queries and closes them before the database, so it must outlive them.
 */
#include "platform/data/sqlite_query.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/regular_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace platform {

namespace {

// sqlite3_errmsg tells of the latest call on the handle, so this must run before another one. The
// text is copied into the exception before unwinding finalises a statement.
[[noreturn]] void Fail(sqlite3* db, const QString& what)
{
    const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    throw EDatabaseError(what.isEmpty() ? reason : what + QStringLiteral(": ") + reason);
}

// One prepared statement, finalised on every path out.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : db_(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        // Points past the first statement once prepared: "select 1; ;" passes, while "select 1;
        // select 2" is refused below.
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, &tail) != SQLITE_OK)
            Fail(db, QString());
        if (!stmt_)
            throw EDatabaseError(QStringLiteral("Empty SQL statement"));
        // A second statement after the first is refused rather than silently
        // dropped or run: each call runs exactly the one statement it names.
        for (const char* p = tail; p && *p; ++p)
            if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') {
                // Throwing from the constructor skips the destructor, so the statement is
                // finalised by hand.
                sqlite3_finalize(stmt_);
                stmt_ = nullptr;
                throw EDatabaseError(QStringLiteral("Only one SQL statement may be run at a time"));
            }
    }
    // A statement kept prepared elsewhere: used, then reset for its next
    // use instead of finalised.
    struct Kept {};
    Statement(sqlite3* db, sqlite3_stmt* stmt, Kept) : db_(db), stmt_(stmt), kept_(true) {}
    // A kept statement stays the connection's: it is reset, and its bindings are cleared so that
    // old values do not linger into the next run. Finalising the null left by Release does
    // nothing.
    ~Statement()
    {
        if (kept_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        } else {
            sqlite3_finalize(stmt_);
        }
    }
    // Hands the prepared statement over; this object no longer finalises it.
    sqlite3_stmt* Release() { return std::exchange(stmt_, nullptr); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(const std::vector<TSQLParam>& params)
    {
        // SQLite would read an unbound parameter as NULL without complaint, so a wrong count is
        // refused before anything is bound.
        if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt_))
            throw EDatabaseError(QStringLiteral("The statement takes %1 parameters, %2 given")
                                     .arg(sqlite3_bind_parameter_count(stmt_))
                                     .arg(params.size()));
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            const TSQLParam& p = params[i];
            if (const auto* iv = std::get_if<qint64>(&p)) {
                rc = sqlite3_bind_int64(stmt_, n, *iv);
            } else if (const auto* dv = std::get_if<double>(&p)) {
                rc = sqlite3_bind_double(stmt_, n, *dv);
            } else if (const auto* sv = std::get_if<QString>(&p)) {
                // This buffer dies at the end of the branch; SQLITE_TRANSIENT makes SQLite copy
                // it, so the statement can run later.
                const QByteArray utf8 = sv->toUtf8();
                rc = sqlite3_bind_text64(stmt_, n, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            } else if (const auto* bv = std::get_if<QByteArray>(&p)) {
                rc = sqlite3_bind_blob64(stmt_, n, bv->constData(), static_cast<sqlite3_uint64>(bv->size()),
                                         SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_null(stmt_, n);
            }
            if (rc != SQLITE_OK)
                Fail(db_, QString());
        }
    }

    // True while a row is ready.
    bool Step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        Fail(db_, QString());
    }

    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool kept_ = false;
};

// Date-times go into the database as ISO text, which the sqlite3 tool and
// SQLite's own date functions read.
QString DateTimeToIsoText(double value)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6")
                       .arg(y, 4, 10, QLatin1Char('0'))
                       .arg(mo, 2, 10, QLatin1Char('0'))
                       .arg(d, 2, 10, QLatin1Char('0'))
                       .arg(h, 2, 10, QLatin1Char('0'))
                       .arg(mi, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'));
    // Whole seconds give the 19 characters TryCanonicalIsoText reads; 50 milliseconds add .050,
    // and such text goes to TryIsoStrToDateTime on the way back.
    if (ms)
        text += QStringLiteral(".%1").arg(ms, 3, 10, QLatin1Char('0'));
    return text;
}

// The form the store writes, "yyyy-MM-dd HH:mm:ss" in digits, read without
// building strings: a table of a million dates reads this one per row.
bool TryCanonicalIsoText(const char* p, int size, double& value)
{
    static const char pattern[] = "0000-00-00 00:00:00";
    if (size != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const bool digit = p[i] >= '0' && p[i] <= '9';
        if (pattern[i] == '0' ? !digit : p[i] != pattern[i])
            return false;
    }
    const auto num = [p](int at, int len) {
        int n = 0;
        for (int i = 0; i < len; ++i)
            n = n * 10 + (p[at + i] - '0');
        return n;
    };
    double date = 0, clock = 0;
    // The shape alone lets month 13 through; the encoders refuse it, and value is then left
    // untouched.
    if (!TryEncodeDate(num(0, 4), num(5, 2), num(8, 2), date)
        || !TryEncodeTime(num(11, 2), num(14, 2), num(17, 2), 0, clock))
        return false;
    // Before day zero the time still counts away from zero: day -2 at 06:00 is -2 - 0.25 = -2.25,
    // where adding would give -1.75, a time on day -1.
    value = date < 0 ? date - clock : date + clock;
    return true;
}

// A date cell whose text is no date the store, ISO 8601 or the fixed
// settings know reads as Null; its text is given back for the report.
TFieldValue ReadColumn(sqlite3_stmt* stmt, int column, TFieldType type, QString& unreadDate)
{
    // SQLite types each cell, not the column, and the type must be asked before a conversion,
    // after which it is undefined.
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return std::monostate();
    if (type == ftBoolean)
        return sqlite3_column_int64(stmt, column) != 0;
    if (IsDateKind(type)) {
        if (storage == SQLITE_TEXT) {
            // The text is fetched before its length, as sqlite3_column_text may convert the cell
            // and change the byte count.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const int size = sqlite3_column_bytes(stmt, column);
            double value = 0;
            if (TryCanonicalIsoText(text, size, value))
                return value;
            const QString decoded = QString::fromUtf8(text, size);
            if (TryIsoStrToDateTime(decoded, value) || TryStrToDateTime(decoded, value))
                return value;
            unreadDate = decoded;
            return std::monostate();
        }
        return sqlite3_column_double(stmt, column);
    }
    switch (FieldStorageOf(type)) {
    case TFieldStorage::Integer: return static_cast<qint64>(sqlite3_column_int64(stmt, column));
    case TFieldStorage::Float: return sqlite3_column_double(stmt, column);
    case TFieldStorage::Bytes: {
        const void* data = sqlite3_column_blob(stmt, column);
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
    }
    }
}

// The type matters for doubles alone: in a date field they become ISO text, elsewhere they stay
// numbers. Booleans go in as 1 or 0, which ReadColumn turns back by testing for not 0, and what
// holds no value becomes NULL.
TSQLParam ToParam(const TFieldValue& value, TFieldType type)
{
    if (const auto* i = std::get_if<qint64>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value))
        return IsDateKind(type) ? TSQLParam(DateTimeToIsoText(*d)) : TSQLParam(*d);
    if (const auto* b = std::get_if<bool>(&value))
        return static_cast<qint64>(*b ? 1 : 0);
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    if (const auto* bytes = std::get_if<QByteArray>(&value))
        return *bytes;
    return std::monostate();
}

} // namespace

QString QuoteSQLIdentifier(const QString& name)
{
    // Doubling inner quotes keeps them part of the name: a"b becomes "a""b".
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

TSQLiteConnection::~TSQLiteConnection()
{
    Close();
}

void TSQLiteConnection::SetDatabase(const QString& path)
{
    Close();
    database_ = path;
}

void TSQLiteConnection::Open()
{
    if (db_)
        return;
    if (database_.isEmpty())
        throw EDatabaseError(QStringLiteral("No database file set for the connection"));
    // The store is a file the user's library names: a FIFO or a device in
    // its place would be opened by SQLite as a database and fail later with
    // its own "disk I/O error", so what is no regular file is refused here,
    // named.
    try {
        CheckRegularFile(database_, true);
    } catch (const Exception& e) {
        throw EDatabaseError(e.Message());
    }
    sqlite3* db = nullptr;
    const QByteArray path = database_.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails; its message is read before the
        // handle is closed.
        const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw EDatabaseError(QStringLiteral("无法打开数据库“%1”：%2").arg(database_, reason));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // Set last, so a failed open leaves the connection closed and a later call tries again.
    db_ = db;
}

void TSQLiteConnection::Close()
{
    // Closing a query must not add to or remove from queries_, or this loop's iterators break.
    for (TSQLiteQuery* q : queries_)
        q->Close();
    if (!db_)
        return;
    // sqlite3_close_v2 keeps the database open behind the scenes until its statements are
    // finalised, so the kept one goes first.
    sqlite3_finalize(repeated_);
    repeated_ = nullptr;
    repeatedSql_.clear();
    if (inTransaction_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void TSQLiteConnection::ExecSQL(const QString& sql, const std::vector<TSQLParam>& params)
{
    Open();
    // The statement run last stays prepared: a dataset posting a million
    // rows runs one insert a million times, and preparing it each time took
    // most of the work.
    if (repeated_ == nullptr || sql != repeatedSql_) {
        // The old statement and its text are cleared before the new one is prepared, so a failed
        // prepare leaves no text paired with a dead pointer.
        sqlite3_finalize(repeated_);
        repeated_ = nullptr;
        repeatedSql_.clear();
        Statement fresh(db_, sql);
        repeated_ = fresh.Release();
        repeatedSql_ = sql;
    }
    Statement stmt(db_, repeated_, Statement::Kept{});
    stmt.Bind(params);
    while (stmt.Step()) {}
}

void TSQLiteConnection::StartTransaction()
{
    if (inTransaction_)
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    // BEGIN IMMEDIATE asks for the write lock now, so a busy database shows here rather than at
    // the first write. The flag is set once this succeeds.
    ExecSQL(QStringLiteral("BEGIN IMMEDIATE"));
    inTransaction_ = true;
}

void TSQLiteConnection::Commit()
{
    if (!inTransaction_)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    // If this throws, inTransaction_ stays true and the caller can still roll back.
    ExecSQL(QStringLiteral("COMMIT"));
    inTransaction_ = false;
}

void TSQLiteConnection::Rollback()
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    if (db_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSQLiteConnection::Register(TSQLiteQuery* query)
{
    queries_.push_back(query);
}

void TSQLiteConnection::Unregister(TSQLiteQuery* query)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

TSQLiteQuery::TSQLiteQuery(TSQLiteConnection& connection, TComponent* owner) : TDataSet(owner), connection_(connection)
{
    // The connection keeps a bare pointer to this query, which the destructor takes back so that
    // Close does not reach a dead object.
    connection_.Register(this);
    SetFieldDefsUpdated(false);
}

TSQLiteQuery::~TSQLiteQuery()
{
    connection_.Unregister(this);
}

void TSQLiteQuery::SetSQL(const QString& sql)
{
    Close();
    sql_ = sql;
    // Parameters belong to the old text, so new ones must be set after the SQL.
    params_.clear();
    SetFieldDefsUpdated(false);
}

void TSQLiteQuery::OpenTable(const QString& table)
{
    SetSQL(QStringLiteral("select * from ") + QuoteSQLIdentifier(table));
    // Set after SetSQL and before Open, as InternalOpen may name this table in its report.
    updateTable_ = table;
    Open();
}

void TSQLiteQuery::ReadFieldDefs(sqlite3_stmt* stmt)
{
    const int columns = sqlite3_column_count(stmt);
    auto& defs = FieldDefs();
    defs.clear();
    for (int c = 0; c < columns; ++c) {
        const char* decl = sqlite3_column_decltype(stmt, c);
        defs.push_back(FieldDefFromDeclaration(QString::fromUtf8(sqlite3_column_name(stmt, c)),
                                               decl ? QString::fromUtf8(decl) : QString()));
    }
}

void TSQLiteQuery::InternalInitFieldDefs()
{
    connection_.Open();
    // Prepared but not stepped: the columns are known without reading rows, and parameters may
    // stay unbound.
    Statement stmt(connection_.Handle(), sql_);
    ReadFieldDefs(stmt.Get());
}

void TSQLiteQuery::InternalOpen()
{
    connection_.Open();
    // The rows are read in full here and the statement is finalised on return, so an open dataset
    // holds no read lock from it.
    Statement stmt(connection_.Handle(), sql_);
    stmt.Bind(params_);
    ReadFieldDefs(stmt.Get());
    const auto& defs = FieldDefs();
    const int columns = static_cast<int>(defs.size());
    readProblem_.clear();
    int unreadCells = 0;
    for (int row = 1; stmt.Step(); ++row) {
        std::vector<TFieldValue> record;
        record.reserve(defs.size());
        for (int c = 0; c < columns; ++c) {
            QString unreadDate;
            record.push_back(ReadColumn(stmt.Get(), c, defs[static_cast<std::size_t>(c)].DataType, unreadDate));
            // A null text means the cell raised no problem. Otherwise it is counted, and just the
            // first one goes on to write the message: with 3 such cells, the first gives the place
            // and the total of 3 is added after the loop.
            if (unreadDate.isNull() || ++unreadCells > 1)
                continue;
            const char* table = sqlite3_column_table_name(stmt.Get(), c);
            // The cell's text goes in last, so a percent mark in it is not taken for a place to
            // fill.
            readProblem_ = QStringLiteral("表 %1 列 %2 第 %3 行的日期时间“%4”无法识别，读作空值")
                               .arg(table != nullptr ? QString::fromUtf8(table) : updateTable_,
                                    defs[static_cast<std::size_t>(c)].Name)
                               .arg(row)
                               .arg(unreadDate);
        }
        AddRecord(std::move(record));
    }
    if (unreadCells > 1)
        readProblem_ += QStringLiteral("（共 %1 处）").arg(unreadCells);
}

void TSQLiteQuery::CheckUpdateTable() const
{
    if (updateTable_.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TSQLiteQuery::InternalPost(const std::vector<TFieldValue>& record)
{
    CheckUpdateTable();
    // The record holds its values in the order of FieldDefs. Every column is named, so a null is
    // passed as NULL and a column's default does not apply. The SQL stays the same from row to
    // row, so ExecSQL can reuse its prepared statement.
    const auto& defs = FieldDefs();
    QStringList names;
    QStringList marks;
    std::vector<TSQLParam> params;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        names << QuoteSQLIdentifier(defs[i].Name);
        marks << QStringLiteral("?");
        params.push_back(ToParam(record[i], defs[i].DataType));
    }
    connection_.ExecSQL(QStringLiteral("insert into %1(%2) values(%3)")
                            .arg(QuoteSQLIdentifier(updateTable_), names.join(QLatin1Char(',')),
                                 marks.join(QLatin1Char(','))),
                        params);
}

// The table's first row that holds the record's values, by its row id:
// rows alike are alike to the user, and one of them changes.
QString TSQLiteQuery::RowOf(const std::vector<TFieldValue>& record, std::vector<TSQLParam>& params) const
{
    const auto& defs = FieldDefs();
    QStringList tests;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // Uses "is" because "=" with NULL is not true in SQL, and a null cell has to match too.
        tests << QuoteSQLIdentifier(defs[i].Name) + QStringLiteral(" is ?");
        params.push_back(ToParam(record[i], defs[i].DataType));
    }
    // Two equal rows with ids 4 and 9 give one id, so one row changes. The table must have row
    // ids.
    return QStringLiteral("rowid = (select rowid from %1 where %2 limit 1)")
        .arg(QuoteSQLIdentifier(updateTable_), tests.join(QStringLiteral(" and ")));
}

void TSQLiteQuery::ExecOnRow(const QString& sql, const std::vector<TSQLParam>& params)
{
    connection_.ExecSQL(sql, params);
    // Read straight after the statement, as sqlite3_changes counts the rows of the latest change;
    // 0 means the where clause found no row.
    if (sqlite3_changes(connection_.Handle()) == 0)
        throw EDatabaseError(QStringLiteral("The record is no longer in table %1").arg(updateTable_));
}

void TSQLiteQuery::InternalUpdate(const std::vector<TFieldValue>& before, const std::vector<TFieldValue>& after)
{
    CheckUpdateTable();
    const auto& defs = FieldDefs();
    QStringList sets;
    std::vector<TSQLParam> params;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        sets << QuoteSQLIdentifier(defs[i].Name) + QStringLiteral(" = ?");
        params.push_back(ToParam(after[i], defs[i].DataType));
    }
    // Must follow the loop, since RowOf appends its values: for two columns params holds the two
    // new values, then the two old ones, matching marks 1 to 4 in the SQL.
    const QString row = RowOf(before, params);
    ExecOnRow(QStringLiteral("update %1 set %2 where %3")
                  .arg(QuoteSQLIdentifier(updateTable_), sets.join(QLatin1Char(',')), row),
              params);
}

void TSQLiteQuery::InternalDelete(const std::vector<TFieldValue>& record)
{
    CheckUpdateTable();
    std::vector<TSQLParam> params;
    const QString row = RowOf(record, params);
    ExecOnRow(QStringLiteral("delete from %1 where %2").arg(QuoteSQLIdentifier(updateTable_), row), params);
}

} // namespace platform
