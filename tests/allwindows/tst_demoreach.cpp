#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPointer>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// a button's caption without its blanks and accelerator
QString plain(QString c)
{
    c.remove(u' ');
    c.remove(u"(&"_s);
    c.remove(u'&');
    return c;
}

// the rows the window's lists show: a grid's records (not its new-row line), a tree's or list's rows
int shownRows(QWidget *w)
{
    int rows = 0;
    for (DataGrid *g : w->findChildren<DataGrid *>())
        if (g->isVisible())
            rows = qMax(rows, g->rowCount());
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        bool inGrid = false;
        for (QWidget *p = v->parentWidget(); p && !inGrid; p = p->parentWidget())
            inGrid = qobject_cast<DataGrid *>(p) || qobject_cast<QComboBox *>(p);
        if (!inGrid && v->isVisible() && v->model() && v->window() == w)
            rows = qMax(rows, v->model()->rowCount());
    }
    return rows;
}

// what an operator presses to see a window's rows
const QStringList kQueries{u"查询"_s, u"统计"_s, u"重新统计"_s, u"开始统计"_s, u"开始查询"_s, u"查询明细"_s, u"刷新"_s, u"查找"_s};

// windows that hold no list of the month's rows: statements seen only in print, the personnel
// statistics chosen by their own buttons, the initialisation of one card typed in, and forms
const QSet<QString> kNoList{u"合约单位消费统计表"_s, u"合约单位销售人业绩统计表"_s, u"点钟操作分析表"_s, u"工作站对帐单统计表"_s,
                            u"人事日报..."_s, u"人事月报..."_s, u"贵宾卡初始化"_s, u"设置房间计时规则"_s, u"设置系统参数"_s,
                            u"关于本系统(&A) "_s};

}

// Over the small demo month every menu window shows rows once its query has run: the period pickers
// set to the month, each query button pressed (and those a press shows), the lists then read.
class tst_DemoReach : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAllWindows(); }

    void everyWindowShowsRows()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QStringList empty;
        int windows = 0;
        WindowRuns::visitWindows(WindowRuns::menuTargets(), [&](const WindowRuns::Target &t, QWidget *opened) {
            ++windows;
            QPointer<QWidget> w = opened;
            if (!w) {
                empty << t.name + u": does not open"_s;
                return;
            }
            const QList<QDateTimeEdit *> pickers = w->findChildren<QDateTimeEdit *>();
            for (int i = 0; i < pickers.size(); ++i)
                pickers.at(i)->setDateTime(i % 2 == 0 ? QDateTime(QDate(2025, 3, 1), QTime(0, 0))
                                                      : QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)));
            WindowRuns::demoChoices(w);
            QSet<QAbstractButton *> pressed;
            for (bool more = true; more && w;) {
                more = false;
                for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
                    if (!b->isVisible() || !b->isEnabled() || b->window() != w || pressed.contains(b)
                        || !kQueries.contains(plain(MenuWindows::captionOf(b))))
                        continue;
                    pressed.insert(b);
                    more = true;
                    Messages::clear();
                    b->click();
                    MenuWindows::settle();
                    break;   // the press may have shown or hidden buttons
                }
            }
            if (w && shownRows(w) == 0 && !kNoList.contains(t.name))
                empty << t.name;
        });
        qInfo("%d windows", windows);
        QVERIFY(windows > 30);
        QVERIFY2(empty.isEmpty(), qPrintable(u"windows showing no rows:\n"_s + empty.join(u'\n')));
    }
};

QB_TEST_MAIN(tst_DemoReach)
#include "tst_demoreach.moc"
