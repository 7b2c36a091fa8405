#pragma once
#include <QString>
#include <QVariantList>

struct sqlite3;

// Another station on the test's database file: a SQLite connection of its own (with the shared
// database's text comparison), writing between a window's read and its save.
class OtherStation {
public:
    explicit OtherStation(const QString &path);
    ~OtherStation();
    OtherStation(const OtherStation &) = delete;
    OtherStation &operator=(const OtherStation &) = delete;
    // runs one statement with bound values; the rows it changed, or -1 with error() set
    int exec(const QString &sql, const QVariantList &params = {});
    QString error() const { return m_error; }
    // how long a statement waits for a lock the program holds before it fails (5 s at first)
    void setBusyTimeout(int ms);

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};
