// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thin owner of one SQLite connection and its prepared statements. Every
// call returns SQLite's result code; nothing throws. The file may come from
// anywhere (a copy from another machine, a half-written disk), so the
// connection is opened with the library's settings for untrusted databases.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace lumaret {

class SqliteStatement {
public:
    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool valid() const { return stmt_ != nullptr; }

    // Parameters count from 1, as in SQL.
    void bind(int index, double value);
    void bind(int index, std::int64_t value);
    void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
    void bind(int index, const QString& text);
    void bind(int index, const QByteArray& blob);
    void bindNull(int index);
    void bind(int index, std::optional<double> value);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Ready for the next execution; bindings are cleared too.
    void reset();

    // Columns count from 0.
    bool isNull(int column) const;
    double columnDouble(int column) const;
    std::int64_t columnInt(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb() { close(); }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens (creating it unless readOnly) the file at path.
    int open(const QString& path, bool readOnly);
    // Opens the file at path for reading as a file nothing changes: no
    // locks, no journal files, so a folder we may not write is no obstacle.
    int openImmutable(const QString& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs statements without parameters (schema, pragmas, transactions).
    int exec(const char* sql);
    // An empty statement when the text does not compile; errorText() says why.
    SqliteStatement prepare(const char* sql);
    // The first column of the first row of a query without parameters.
    std::optional<std::int64_t> queryInt(const char* sql);
    std::int64_t lastInsertRowId() const;

    QString errorText() const;
    int errorCode() const;
    sqlite3* handle() const { return db_; }

private:
    int openWith(const QByteArray& name, int flags);

    sqlite3* db_ = nullptr;
};

// Result codes that mean the file is not a usable database, as opposed to a
// full disk or a locked file: such a store is set aside, not retried.
bool isDamagedCode(int code);

} // namespace lumaret
