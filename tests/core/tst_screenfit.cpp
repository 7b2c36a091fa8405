#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Placement.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::StringLiterals;

// What the window bases do so that every figure shows whole: footers and money in the grids,
// status texts and messages, query rows, forms taller than the screen, maximised windows.
class TstScreenFit : public QObject, public WindowTestBase {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

    static QRect inWindow(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        // money as a table of the suite holds it (REAL, known by its name) and as a declared type
        DBConn().exec(u"create table Sums (Name varchar(20), Num money, RecvMoney real, Rate real)"_s);
        DBConn().exec(u"insert into Sums values ('甲', 2, 514.8, 0.5), ('乙', 1, 562, 0.25), ('丙', 3, 136943.9561, 1)"_s);
    }
    void cleanup()
    {
        g().MainForm = nullptr;
        m_db.reset();
    }

    // a column is as wide as its footer, which stands right under numbers
    void footersShowWhole()
    {
        FunctionWindow w(u"合计"_s);
        DataGrid *grid = w.addGrid();
        grid->setColumns({GridColumn(u"名称"_s, u"Name"_s), GridColumn(u"数"_s, u"Num"_s), GridColumn(u"金额"_s, u"RecvMoney"_s)});
        grid->setFootersVisible(true);
        verifyExposed(&w);
        grid->setRecordset(DBConn().query(u"select * from Sums"_s));
        grid->setFooter(u"名称"_s, u"合计"_s);
        grid->setFooter(u"数"_s, u"38503.00"_s);
        grid->setFooter(u"金额"_s, u"8471659.79"_s);
        const QFontMetrics fm(grid->font());
        for (const QString &c : {u"数"_s, u"金额"_s}) {
            const int col = grid->columnIndex(c);
            QVERIFY2(grid->view()->columnWidth(col) >= fm.horizontalAdvance(grid->column(col).footerText) + 6, qPrintable(c));
            QCOMPARE(grid->footerAlignment(col), Qt::AlignRight);
        }
        QCOMPARE(grid->footerAlignment(0), Qt::AlignLeft);
    }

    // each kind of value in its one form: money two decimals in a list (by the field's type, or a
    // computed sum by its caption), a count as held (by its caption, or declared), a column's own
    // format; a grid that takes edits shows money so too, save an amount finer than a fen, which it
    // shows as stored; what is stored stays as it was. A number
    // footer takes its column's form, given before or after the rows
    void figureForms_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("edits");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("footer");
        const QStringList held{u"2"_s, u"1"_s, u"3"_s};
        QTest::newRow("money field") << 1 << false << QStringList{u"514.80"_s, u"562.00"_s, u"136943.96"_s} << u"500.00"_s;
        QTest::newRow("money field, editing") << 1 << true << QStringList{u"514.80"_s, u"562.00"_s, u"136943.9561"_s} << u"500.00"_s;
        QTest::newRow("money type") << 2 << false << QStringList{u"2.00"_s, u"1.00"_s, u"3.00"_s} << u"500.00"_s;
        QTest::newRow("count by caption") << 3 << false << held << u"500"_s;
        QTest::newRow("own format") << 4 << false << held << u"500"_s;
        QTest::newRow("declared count") << 5 << false << held << u"500"_s;
        QTest::newRow("rate") << 6 << false << QStringList{u"0.5"_s, u"0.25"_s, u"1"_s} << u"500"_s;
        QTest::newRow("computed sum") << 7 << false << QStringList{u"1.00"_s, u"0.50"_s, u"2.00"_s} << u"500.00"_s;
        QTest::newRow("computed sum, editing") << 7 << true << QStringList{u"1.00"_s, u"0.50"_s, u"2.00"_s} << u"500.00"_s;
    }
    void figureForms()
    {
        QFETCH(int, column);
        QFETCH(bool, edits);
        QFETCH(QStringList, cells);
        QFETCH(QString, footer);
        FunctionWindow w(u"金额"_s);
        DataGrid *grid = w.addGrid();
        grid->setColumns({GridColumn(u"名称"_s, u"Name"_s), GridColumn(u"金额"_s, u"RecvMoney"_s), GridColumn(u"合计"_s, u"Num"_s),
                          GridColumn(u"数量"_s, u"Num"_s), GridColumn(u"个"_s, u"Num"_s).format(u"0"_s),
                          GridColumn(u"折算"_s, u"Num"_s).plainNumber(), GridColumn(u"比率"_s, u"Rate"_s),
                          GridColumn(u"应收金额"_s, u"Calc"_s)});
        grid->setReadOnly(!edits);
        grid->setFootersVisible(true);
        const QString caption = grid->column(column).caption;
        grid->setFooter(caption, u"500"_s);
        grid->setRecordset(DBConn().query(u"select *, Rate * 2 as Calc from Sums"_s));
        verifyExposed(&w);
        QStringList shown;
        for (int r = 0; r < grid->rowCount(); ++r)
            shown << grid->view()->model()->index(r, column).data().toString();
        QCOMPARE(shown, cells);
        QCOMPARE(grid->column(column).footerText, footer);
        grid->setFooter(caption, u"500.0000"_s);   // given in another form
        QCOMPARE(grid->column(column).footerText, footer);
        QCOMPARE(grid->valueAt(2, u"金额"_s).toDouble(), 136943.9561);
        QVERIFY(grid->view()->columnWidth(column) >= grid->view()->fontMetrics().horizontalAdvance(cells.last()) + 8);
    }

    // a list window that names no counter still says where it stands in its first list
    void counterWithoutDeclaring()
    {
        FunctionWindow w(u"统计"_s);
        DataGrid *grid = w.addGrid();
        grid->setRecordset(DBConn().query(u"select * from Sums"_s));
        verifyExposed(&w);
        QCOMPARE(w.counterLabel()->text(), u"1/3"_s);
    }

    // a summary longer than the window wraps and shows whole; a message shows beside the counter
    void statusTextsShowWhole()
    {
        FunctionWindow w(u"结帐"_s);
        DataGrid *grid = w.addGrid();
        grid->setRecordset(DBConn().query(u"select * from Sums"_s));
        w.setRecordCounter(grid, RecordCounter::Prefixed);
        auto *totals = new QLabel(&w);
        totals->setAccessibleName(u"付款汇总"_s);
        w.statusBar()->addWidget(totals, 1);
        w.resize(420, 300);
        verifyExposed(&w);
        QString summary;
        for (const QString &pay : {u"现金"_s, u"贵宾卡"_s, u"银行卡"_s, u"微信"_s, u"支付宝"_s, u"港币"_s, u"美元"_s, u"挂帐"_s})
            summary += u"%1(人民币)3670笔: 197525.00；"_s.arg(pay);
        totals->setText(summary);
        w.statusBar()->showMessage(u"设置/查询/打印员工工资薪资数据"_s);
        QTRY_VERIFY(totals->height() >= totals->heightForWidth(totals->width()));
        QVERIFY(totals->wordWrap() && totals->height() > totals->fontMetrics().height() + 4);   // more than a line
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        QCOMPARE(w.messageLabel()->text(), u"设置/查询/打印员工工资薪资数据"_s);
        for (QLabel *l : {w.counterLabel(), w.messageLabel(), totals}) {
            QVERIFY2(l->isVisible(), qPrintable(l->accessibleName()));
            QVERIFY(w.rect().contains(inWindow(l)));
        }
        QCOMPARE(w.counterLabel()->text(), u"记录: 1/3"_s);
        QVERIFY(!inWindow(w.counterLabel()).intersects(inWindow(w.messageLabel())));
    }

    // a query row wraps a label together with its box, a box added on its own with what stands
    // before it, and a range's "至 [止]" with the box before it where the line holds the range, and a
    // tick that names a range with the range, at every width
    void queryRowsKeepLabelsWithBoxes_data()
    {
        QTest::addColumn<int>("width");
        for (int width = 360; width <= 760; width += 20)
            QTest::addRow("%d", width) << width;
    }
    void queryRowsKeepLabelsWithBoxes()
    {
        QFETCH(int, width);
        QWidget panel;
        auto *flow = new FlowLayout(&panel, 8);
        QList<QWidget *> pairs;   // each with the one before it
        const auto lone = [&](QWidget *w) {
            pairs << w;
            flow->addWidget(w);
            return w;
        };
        auto *times = new QLabel(u"使用次数"_s);
        flow->addGroup({new QLabel(u"卡号"_s), new QLineEdit});
        flow->addGroup({times, new QComboBox});
        lone(new QLineEdit);                      // the value beside the comparison
        auto *tick = new QCheckBox(u"收款时间"_s);
        flow->addWidget(tick);
        QWidget *from = lone(new QLineEdit);      // the time the tick names
        QWidget *to = flow->addGroup({new QLabel(u"至"_s), new QLineEdit});   // the range's end, a field of its own
        auto *label = new QLabel(u"收款方式"_s);
        flow->addWidget(label);                   // a label added on its own
        lone(new QComboBox);
        // a tick that names a range, then the range as one group
        QWidget *arrivalTick = flow->addGroup({new QCheckBox(u"预到时间"_s)});
        QWidget *arrival = flow->addGroup({new QLabel(u"从"_s), new QLineEdit, new QLabel(u"至"_s), new QLineEdit});
        panel.resize(width, flow->heightForWidth(width));
        panel.show();
        flow->setGeometry(panel.rect());
        const int range = tick->sizeHint().width() + from->sizeHint().width() + to->sizeHint().width() + 2 * 8;
        const QMargins m = flow->contentsMargins();
        if (range <= width - m.left() - m.right())
            pairs << to;
        if (arrivalTick->sizeHint().width() + 8 + arrival->sizeHint().width() <= width - m.left() - m.right())
            pairs << arrival;
        for (QWidget *w : std::as_const(pairs)) {
            const int i = flow->indexOf(w);
            const QRect before = flow->itemAt(i - 1)->geometry(), box = w->geometry();
            QVERIFY2(before.top() == box.top() && before.right() < box.left(), qPrintable(w->metaObject()->className()));
        }
    }

    // a form taller than the screen puts its lists beside its fields before it scrolls
    void formUsesFreeWidthFirst()
    {
        FormWindow w(u"登记团体预约信息"_s);
        QList<QLineEdit *> boxes;
        for (int i = 0; i < 14; ++i)
            boxes << w.addField(u"项目%1"_s.arg(i), new QLineEdit);
        auto *grid = new DataGrid(&w);
        grid->setMinimumSize(300, 640);
        w.body()->addWidget(grid, 1);
        auto *tick = new QCheckBox(u"清除所有手牌"_s, &w);
        w.body()->addWidget(tick);
        w.addButton(u"保  存"_s, {});
        verifyExposed(&w);
        // one under the other they would need more than the screen's height
        QVERIFY(boxes.last()->height() * 14 + grid->minimumHeight() > Placement::room(&w).height());
        QVERIFY(w.bodyBeside());
        QScrollArea *scroll = w.findChild<QScrollArea *>();
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QVERIFY(inWindow(grid).left() > inWindow(boxes.last()).right());
        QVERIFY(w.rect().contains(inWindow(tick)));
        QVERIFY(w.rect().contains(inWindow(boxes.last())));
    }

    // a form of fields alone, taller than the screen: its fields in two columns
    void formFieldsInTwoColumns()
    {
        FormWindow w(u"合约单位编辑"_s);
        QList<QLineEdit *> boxes;
        for (int i = 0; i < 34; ++i)
            boxes << w.addField(u"项目%1"_s.arg(i), new QLineEdit);
        w.addButton(u"保  存"_s, {});
        verifyExposed(&w);
        QCOMPARE(w.fieldColumns(), 2);
        QVERIFY(!w.findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
        QVERIFY(inWindow(boxes.last()).left() > inWindow(boxes.first()).right());
        for (QLineEdit *b : std::as_const(boxes)) {
            QVERIFY(w.rect().contains(inWindow(b)));
            QCOMPARE(inWindow(w.fieldLabel(b)).top(), inWindow(b).top());   // beside its label
        }
    }

    // no window covers the main window's menu bar; a maximised one fills the client area below it,
    // whatever its kind
    void windowsLeaveTheMenuBar_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("list maximised") << u"list"_s << true;
        QTest::newRow("form maximised") << u"form"_s << true;
        QTest::newRow("dialog maximised") << u"dialog"_s << true;   // of neither base: a print preview
        QTest::newRow("tall form") << u"form"_s << false;
    }
    void windowsLeaveTheMenuBar()
    {
        QFETCH(QString, kind);
        QFETCH(bool, maximised);
        QMainWindow main;
        main.menuBar()->addMenu(u"系统维护"_s);
        auto *client = new QWidget;
        main.setCentralWidget(client);
        main.setWindowState(Qt::WindowMaximized);
        verifyExposed(&main);
        g().MainForm = &main;
        std::unique_ptr<QWidget> w;
        if (kind == u"list"_s) {
            auto *f = new FunctionWindow(u"员工信息"_s);
            f->addGrid();
            w.reset(f);
        } else if (kind == u"dialog"_s) {
            w = std::make_unique<QDialog>();
            w->setWindowTitle(u"打印预览"_s);
        } else {
            auto *f = new FormWindow(u"贵宾卡信息"_s);
            auto *tall = new QWidget;
            tall->setMinimumSize(200, 2000);
            f->body()->addWidget(tall);
            w.reset(f);
        }
        if (maximised)
            w->setWindowState(Qt::WindowMaximized);
        verifyExposed(w.get());
        QTest::qWait(20);
        const QRect menu(main.menuBar()->mapToGlobal(QPoint(0, 0)), main.menuBar()->size());
        QVERIFY2(!w->frameGeometry().intersects(menu), qPrintable(u"%1,%2"_s.arg(w->frameGeometry().y()).arg(menu.bottom())));
        if (maximised) {
            QVERIFY(!w->isMaximized());
            QCOMPARE(w->frameGeometry(), QRect(client->mapToGlobal(QPoint(0, 0)), client->size()));
        }
    }
};

QB_TEST_MAIN(TstScreenFit)
#include "tst_screenfit.moc"
