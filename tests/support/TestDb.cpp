#include "core/ui/Messages.h"
#include "TestDb.h"

#include "core/data/BaseSchema.h"
#include "core/report/ReportEngine.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

void TestDb::installGuardReporter()
{
    Database::setGuardReporter([](const QString &finding, const SourceWhere &at) {
        QTest::qFail(qPrintable(finding), at.file_name(), int(at.line()));
    });
}

TestDb::TestDb(bool withSchema)
{
    // tests never set the machine's clock
    ServerTime::setClockSetter([](const QDateTime &) { return false; });
    installGuardReporter();
    m_path = m_dir.filePath(u"test.db"_s);
    Database::instance().openSqlite(m_path);
    if (withSchema)
        BaseSchema::create(Database::instance());
    g().reset();
    Messages::takeNotifications();
}

TestDb::~TestDb()
{
    Database::instance().close();
}

void TestDb::reopen()
{
    Database::instance().openSqlite(m_path);
}

QStringList TestDb::rows(const QString &sql, const QVariantList &params)
{
    QStringList out;
    Database::EmbeddedOnly look;   // a test reads what the embedded database stored
    Recordset r = Database::instance().query(sql, params);
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        QStringList v;
        for (int c = 0; c < r.fieldCount(); ++c)
            v << (r.value(c).isNull() ? u"null"_s : r.value(c).toString());
        out << v.join(u' ');
    }
    return out;
}

void TestDb::useSourceReports()
{
    const QString src = qEnvironmentVariable("BACKOFFICE_SOURCE_DIR");
    QVERIFY2(!src.isEmpty(), "BACKOFFICE_SOURCE_DIR is not set");
    ReportEngine::setReportFolder(QDir(src).filePath(u"report"_s));
}
