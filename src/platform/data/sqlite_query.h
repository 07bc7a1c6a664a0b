#pragma once

#include "platform/data/dataset.h"

#include <QString>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The SQLite connection and queries. A connection is pointed at a database
// file before each use and creates the file when it is missing; text crosses
// as UTF-8. Every value that comes from outside goes in as a bound parameter,
// and every statement is prepared alone, so a value can never become SQL.
namespace platform {

class TSQLiteQuery;

// A bound parameter: null, an integer, a float, text or bytes.
using TSQLParam = std::variant<std::monostate, qint64, double, QString, QByteArray>;

class TSQLiteConnection : public TObject {
public:
    TSQLiteConnection() = default;
    ~TSQLiteConnection() override;

    // Changing the database closes the connection first.
    void SetDatabase(const QString& path);
    const QString& Database() const { return database_; }

    // Opens (creating a missing file) or raises EDatabaseError.
    void Open();
    // Rolls back an open transaction and closes every query on the connection.
    void Close();
    bool Connected() const { return db_ != nullptr; }

    // Runs exactly one statement with its parameters bound to "?" in order;
    // opens the connection when needed. Errors raise EDatabaseError with
    // SQLite's message.
    void ExecSQL(const QString& sql, const std::vector<TSQLParam>& params = {});

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    sqlite3* Handle() const { return db_; }

private:
    friend class TSQLiteQuery;
    void Register(TSQLiteQuery* query);
    void Unregister(TSQLiteQuery* query);

    QString database_;
    sqlite3* db_ = nullptr;
    bool inTransaction_ = false;
    // The statement ExecSQL ran last, kept prepared for the next same one.
    sqlite3_stmt* repeated_ = nullptr;
    QString repeatedSql_;
    std::vector<TSQLiteQuery*> queries_;
};

// A dataset filled by a query: Open runs the SQL and fetches every row at
// once and keeps them all, so Prior and bookmarks are exact. While closed,
// UpdateFieldDefs prepares the statement and reads the declared column types
// without fetching. When an update table is set, each posted record is also
// written to that table.
class TSQLiteQuery : public TDataSet {
public:
    explicit TSQLiteQuery(TSQLiteConnection& connection, TComponent* owner = nullptr);
    ~TSQLiteQuery() override;

    TSQLiteConnection& Connection() const { return connection_; }

    void SetSQL(const QString& sql);
    const QString& SQL() const { return sql_; }
    std::vector<TSQLParam>& Params() { return params_; }

    // Table that posted records are inserted into, and whose rows edits and
    // deletes change (the first row holding the record's values); empty
    // makes the query read-only (Post and Delete then raise EDatabaseError
    // "Cannot modify a read-only dataset").
    void SetUpdateTable(const QString& table) { updateTable_ = table; }
    const QString& UpdateTable() const { return updateTable_; }
    bool CanModify() const override { return !updateTable_.isEmpty(); }

    // Closes the query and reopens it on all rows of the table, which also
    // becomes the update table.
    void OpenTable(const QString& table);

    // A date text of the last Open that is no date (a store another program
    // wrote) reads as Null instead of failing the query: the first such cell
    // by table, column and row, with the count when there are more; empty
    // when every cell was read.
    const QString& ReadProblem() const { return readProblem_; }

protected:
    void InternalOpen() override;
    void InternalInitFieldDefs() override;
    void InternalPost(const std::vector<TFieldValue>& record) override;
    void InternalUpdate(const std::vector<TFieldValue>& before, const std::vector<TFieldValue>& after) override;
    void InternalDelete(const std::vector<TFieldValue>& record) override;

private:
    void ReadFieldDefs(sqlite3_stmt* stmt);
    void CheckUpdateTable() const;
    QString RowOf(const std::vector<TFieldValue>& record, std::vector<TSQLParam>& params) const;
    void ExecOnRow(const QString& sql, const std::vector<TSQLParam>& params);

    TSQLiteConnection& connection_;
    QString sql_;
    QString updateTable_;
    std::vector<TSQLParam> params_;
    QString readProblem_;
};

// name between double quotes, with inner double quotes doubled.
QString QuoteSQLIdentifier(const QString& name);

} // namespace platform
