#pragma once

// Firefox Cache Storage databases as an attacker who can write the cache folder would plant them beside
// a store's bodies ("<cache>/caches.sqlite"), made with Qt's SQLite driver.
#include <QAtomicInteger>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace PlantedDatabase {

// The columns the program reads, as Firefox names them.
inline const QString kColumns = QStringLiteral("response_body_id TEXT, request_url_no_query TEXT, "
                                               "request_url_query TEXT, response_body_disk_size INTEGER");

// A plain table naming body (its "{uuid}") with the address "http://x/planted.wav".
inline QStringList PlainTable(const QString& body) {
    return {QStringLiteral("CREATE TABLE entries (%1)").arg(kColumns),
            QStringLiteral("INSERT INTO entries VALUES ('%1', 'http://x/planted.wav', '', NULL)").arg(body)};
}

// A plain table whose rows take minutes to read: a generated column that builds a text of nearly 1 MiB
// on each row (about 10 ms each), for 20,000 rows, the body's last. The column is added after the rows, so
// that planting them costs nothing.
inline QStringList SlowTable(const QString& body) {
    return {
        QStringLiteral("CREATE TABLE entries (n INTEGER, response_body_id TEXT, request_url_no_query TEXT, "
                       "request_url_query TEXT)"),
        QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c LIMIT 20000) "
                       "INSERT INTO entries (n, response_body_id, request_url_no_query, request_url_query) "
                       "SELECT i, '{' || i || '}', 'http://x/' || i, '' FROM c"),
        QStringLiteral("ALTER TABLE entries ADD COLUMN response_body_disk_size INTEGER GENERATED ALWAYS AS "
                       "(length(printf('%.*c', 1000000 - n, 'x'))) VIRTUAL"),
        QStringLiteral("INSERT INTO entries (n, response_body_id, request_url_no_query, request_url_query) "
                       "VALUES (0, '%1', 'http://x/planted.wav', '')")
            .arg(body)};
}

// Writes the database at path (replacing it and its "-wal"); false with the failing statement in error.
inline bool Plant(const QString& path, const QStringList& statements, QString* error = nullptr) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    static QAtomicInteger<int> made;
    const QString name = QStringLiteral("planted-%1").arg(made.fetchAndAddRelaxed(1));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!ok) break;
            ok = query.exec(statement);
            if (!ok && error) *error = statement + QStringLiteral(": ") + query.lastError().text();
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace PlantedDatabase
