#include "main/TestMain.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/FormWindow.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// what a window opens over itself before it goes on with its own work
enum class Box { Message, Input, File, Preview, ModalWindow };

void openBox(Box box, QWidget *owner, QTableView *list)
{
    switch (box) {
    case Box::Message: Messages::warning(owner, u"统计完毕!"_s); break;
    case Box::Input: Messages::input(owner, u"数量："_s); break;
    case Box::File: ShowFileDialog(owner, true, u"导出"_s, u"文本文件|*.txt"_s); break;
    case Box::Preview: GridPrintPreview(owner, list, GridPrintSettings{}); break;
    case Box::ModalWindow: Windows::open(u"tstOwnBoxesDialog"_s, Windows::NewInstance, owner); break;
    }
}

// a list window whose 统 计 opens the box, then writes on its own status bar; 退 出 closes it
class ListWindow : public FunctionWindow {
public:
    explicit ListWindow(Box box) : FunctionWindow(u"减钟明细查询"_s)
    {
        auto *model = new QStandardItemModel(3, 2, this);
        m_list = new QTableView(this);
        m_list->setModel(model);
        body()->addWidget(m_list);
        addTool(u"Stat"_s, u"统 计"_s, [this, box] {
            openBox(box, this, m_list);
            statusBar()->showMessage(u"统计完毕"_s);
        });
        addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });
    }

private:
    QTableView *m_list;
};

// a form whose 开始统计 opens the box; 退 出 closes it or rejects it
class Form : public FormWindow {
public:
    Form(Box box, bool rejects) : FormWindow(u"合约单位消费统计表"_s)
    {
        m_list = new QTableView(this);
        m_list->setModel(new QStandardItemModel(3, 2, this));
        body()->addWidget(m_list);
        addButton(u"开始统计"_s, [this, box] {
            openBox(box, this, m_list);
            setWindowTitle(windowTitle() + u"（已统计）"_s);
        });
        addButton(u"退 出"_s, [this, rejects] { rejects ? reject() : (void)close(); });
    }

private:
    QTableView *m_list;
};

// presses the button as a screen reader does, through its accessible action (a mouse click does
// not reach a button that a box blocks, the action does)
void pressAccessibly(QWidget *button)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

QAbstractButton *buttonOf(QWidget *window, const QString &caption)
{
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}
}

// A window stays until the box it opened over itself is answered: its exit pressed meanwhile (as a
// screen reader presses a button the box blocks) waits, and the window closes once the box is answered
// and its own work after the box is done.
class TstOwnBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Windows::registerWindow(u"tstOwnBoxesDialog"_s, [] { return new FormWindow(u"明细"_s); });
    }
    void init() { Messages::setScripted(false); }
    void cleanup() { Messages::setScripted(true); }

    void windowStaysUnderItsBox_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("window");   // "list", "form", "form rejects"
        QTest::newRow("message box over a list") << int(Box::Message) << "list";
        QTest::newRow("input box over a list") << int(Box::Input) << "list";
        QTest::newRow("file box over a list") << int(Box::File) << "list";
        QTest::newRow("preview over a list") << int(Box::Preview) << "list";
        QTest::newRow("modal window over a list") << int(Box::ModalWindow) << "list";
        QTest::newRow("preview over a form") << int(Box::Preview) << "form";
        QTest::newRow("message box over a form") << int(Box::Message) << "form";
        QTest::newRow("preview over a form that rejects") << int(Box::Preview) << "form rejects";
    }
    void windowStaysUnderItsBox()
    {
        QFETCH(int, box);
        QFETCH(QString, window);
        QPointer<QWidget> w = window == u"list"_s ? static_cast<QWidget *>(new ListWindow(Box(box)))
                                                  : new Form(Box(box), window == u"form rejects"_s);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        QAbstractButton *run = buttonOf(w, window == u"list"_s ? u"统 计"_s : u"开始统计"_s);
        QAbstractButton *quit = buttonOf(w, u"退 出"_s);
        QVERIFY(run && quit);

        bool boxShown = false, keptWhileShown = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            if (!modal || modal == w)
                return;
            watch.stop();
            boxShown = true;
            pressAccessibly(quit);
            QTest::qWait(250);   // the press and what it queues, in the box's own loop
            keptWhileShown = w && w->isVisible();
            if (!modal)
                return;
            if (auto *d = qobject_cast<QDialog *>(modal.data()))
                d->reject();
            else
                modal->close();
        });
        watch.start();
        run->click();
        watch.stop();
        QVERIFY(boxShown);
        QVERIFY2(keptWhileShown, "the window closed under its box");
        // once the box is answered and the window's work after it is done, the window goes
        QTRY_VERIFY(!w);
    }
};

QB_TEST_MAIN(TstOwnBoxes)
#include "tst_ownboxes.moc"
