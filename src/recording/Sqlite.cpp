// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/Sqlite.h"

#include <QUrl>

#include <sqlite3.h>

namespace lumaret {

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt_);
}

// Frees this statement before taking the other's; the source is left null, which the destructor's
// finalize accepts.
SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void SqliteStatement::bind(int index, double value)
{
    sqlite3_bind_double(stmt_, index, value);
}

void SqliteStatement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(stmt_, index, value);
}

void SqliteStatement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes the library copy the bytes, needed because utf8 is destroyed when
    // this returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int index, const QByteArray& blob)
{
    sqlite3_bind_blob(stmt_, index, blob.constData(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(stmt_, index);
}

void SqliteStatement::bind(int index, std::optional<double> value)
{
    if (value) {
        bind(index, *value);
    } else {
        bindNull(index);
    }
}

int SqliteStatement::step()
{
    // A statement whose prepare failed holds null and reports SQLITE_MISUSE, so callers see
    // neither a row nor done.
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

void SqliteStatement::reset()
{
    // Clearing the bindings as well means any parameter not bound again on reuse reads NULL rather
    // than the last value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

std::int64_t SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

QString SqliteStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The length comes from the library rather than a terminator, and a NULL column gives a null
    // QString.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column)) : QString();
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    const void* data = sqlite3_column_blob(stmt_, column);
    // A NULL or empty blob gives an empty QByteArray.
    return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column))
                : QByteArray();
}

int SqliteDb::open(const QString& path, bool readOnly)
{
    return openWith(path.toUtf8(),
                    readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
}

int SqliteDb::openImmutable(const QString& path)
{
    // The path goes in as a file URL; immutable=1 has the library read without locks or change
    // checks.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    return openWith(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

int SqliteDb::openWith(const QByteArray& name, int flags)
{
    // Any earlier connection is closed first, so one object holds at most one connection.
    close();
    // Serialized: a long read (a resume, an export) runs on a thread of its
    // own while the window's thread goes on writing events.
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The open call can leave a handle behind even when it fails; closing it frees that and
        // leaves db_ null.
        close();
        return rc;
    }
    // Errors come back as primary codes only.
    sqlite3_extended_result_codes(db_, 0);
    // The library's advice for files of unknown origin: no writes to the
    // schema behind its back, no triggers or views of the file's own running
    // with our statements. This program's schema has neither.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    exec("PRAGMA cell_size_check=ON");
    return SQLITE_OK;
}

void SqliteDb::close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

int SqliteDb::exec(const char* sql)
{
    return db_ ? sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

SqliteStatement SqliteDb::prepare(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    // On any failure the returned statement is empty, so a later step gives SQLITE_MISUSE rather
    // than a crash.
    if (!db_ || sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return SqliteStatement();
    }
    return SqliteStatement(stmt);
}

std::optional<std::int64_t> SqliteDb::queryInt(const char* sql)
{
    SqliteStatement s = prepare(sql);
    // Empty when preparing fails, there is no row, or stepping errs; only the first column of the
    // first row is read.
    if (s.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return s.columnInt(0);
}

std::int64_t SqliteDb::lastInsertRowId() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

QString SqliteDb::errorText() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no database");
}

int SqliteDb::errorCode() const
{
    return db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE;
}

bool isDamagedCode(int code)
{
    // Extended codes keep the primary in the low byte: SQLITE_CORRUPT_VTAB, 267, masks to 11,
    // which is SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

} // namespace lumaret
