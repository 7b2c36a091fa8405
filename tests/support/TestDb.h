#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QTemporaryDir>

// A fresh embedded database file with the whole base schema, opened as DBConn,
// and the globals reset. One per test case (init/cleanup) or per test class.
class TestDb {
public:
    explicit TestDb(bool withSchema = true);
    ~TestDb();
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    // reopens the same file (a second start of the program)
    void reopen();
    // the rows of a query on DBConn, one text per row: values joined by blanks, null as "null"
    static QStringList rows(const QString &sql, const QVariantList &params = {});
    // statements SQL Server would refuse fail the running test at the caller's line
    static void installGuardReporter();
    // report templates from the source tree's report folder
    static void useSourceReports();

private:
    QTemporaryDir m_dir;
    QString m_path;
};
