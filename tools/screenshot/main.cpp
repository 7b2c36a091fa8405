// screenshot: one list window of the program over a database, laid out and drawn offscreen into a PNG
// (the README's picture of the demo month).
//   screenshot DB OUT.png [--operator CODE] [--size WxH]
#include "cards/CardsWindows.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/QtTranslation.h"
#include "core/ui/Windows.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    // Qt picks its platform while QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setChineseLocale();
    installQtTranslation();
    QStringList a = QApplication::arguments();
    QString op = u"001"_s;
    QSize size(1280, 720);
    // Takes out each option with its value, leaving the program name and the two paths. After a
    // removal the next argument has slid into place k, so k steps back to meet it: with --size at
    // 1, the database path moves from 3 to 1.
    for (qsizetype k = 1; k + 1 < a.size(); ++k)
        if (a.at(k) == u"--operator"_s) {
            op = a.at(k + 1);
            a.remove(k, 2);
            --k;
        } else if (a.at(k) == u"--size"_s) {
            const QStringList wh = a.at(k + 1).split(u'x');
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
            a.remove(k, 2);
            --k;
        }
    if (a.size() != 3 || !size.isValid()) {
        QTextStream(stderr) << "usage: screenshot DB OUT.png [--operator CODE] [--size WxH]\n";
        return 2;
    }
    try {
        Database::instance().openSqlite(a.at(1));
        // The operator and the form parameter are set before the window is loaded, so they are in
        // place while it is being built.
        g().LoginUserCode = op;
        g().LoginUserName = DBConn().scalar(u"select ChineseName from Users where UserCode=?"_s, {op}).toString();
    } catch (const DbError &e) {
        QTextStream(stderr) << "screenshot: " << e.text() << '\n';
        return 1;
    }
    Messages::setScripted(true);   // a message would wait for an answer nobody gives
    registerCardsWindows();
    g().FormParam = u"Query"_s;
    // The cast gives null both for no window and for one of another type.
    auto *w = qobject_cast<FunctionWindow *>(Windows::load(u"frmCard"_s));
    if (!w)
        return 1;
    w->resize(size);
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return 1;
    // Keeps the event loop running for 200 ms, so work queued by showing the window can finish
    // before the grab.
    QTest::qWait(200);
    if (!w->grab().save(a.at(2))) {
        QTextStream(stderr) << "screenshot: cannot write " << a.at(2) << '\n';
        return 1;
    }
    // Messages raised meanwhile are reported but do not change the exit code, as the picture is
    // already saved.
    for (const Messages::Shown &m : Messages::shown())
        QTextStream(stderr) << "screenshot: the window said " << m.text << '\n';
    return 0;
}
