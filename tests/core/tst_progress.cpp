#include "main/TestMain.h"
#include "core/ui/Progress.h"

#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// a window with a status bar, as a function window has
struct Window : QWidget {
    QStatusBar *status = new QStatusBar(this);
    Window()
    {
        auto *l = new QVBoxLayout(this);
        l->addStretch();
        l->addWidget(status);
        show();
    }
};
}

class TstProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusBarRun();
    void longRunShownByHalfPercents();
    void secondStartRefused();
    void failureEndsRun();
    void cancelAsksToStop();
    void modalWithoutStatusBar();
};

void TstProgress::statusBarRun()
{
    Window w;
    Progress p(&w, Progress::StatusBar, u"计算提成"_s);
    QVERIFY(p.bar() && p.bar()->parent() == w.status);
    QCOMPARE(p.bar()->accessibleName(), u"计算提成"_s);
    QVERIFY(p.bar()->isHidden());
    bool ran = false;
    QVERIFY(p.run([&](ProgressReport &r) {
        r.begin(3);
        QVERIFY(p.bar()->isVisible());
        r.step();
        r.step();
        QCOMPARE(p.bar()->value(), 2);
        QCOMPARE(p.bar()->maximum(), 3);
        r.step(5);   // never past the end
        QCOMPARE(p.bar()->value(), 3);
        QVERIFY(!r.stopRequested());
        ran = true;
    }));
    QVERIFY(ran);
    QVERIFY(p.bar()->isHidden());
    QVERIFY(!p.dialog());
}

// a run of many steps moves the bar by half a percent at a time, and ends it full
void TstProgress::longRunShownByHalfPercents()
{
    Window w;
    Progress p(&w);
    int changes = 0;
    QObject::connect(p.bar(), &QProgressBar::valueChanged, [&] { ++changes; });
    p.run([&](ProgressReport &r) {
        r.begin(10000);
        for (int i = 0; i < 9999; ++i)
            r.step();
        QVERIFY(p.bar()->value() >= 9950);
        r.step();
        QCOMPARE(p.bar()->value(), 10000);
    });
    QVERIFY2(changes <= 201, qPrintable(QString::number(changes)));
}

void TstProgress::secondStartRefused()
{
    Window w;
    Progress p(&w);
    int inner = 0;
    QVERIFY(p.run([&](ProgressReport &r) {
        r.begin(1);
        QVERIFY(p.isRunning());
        QVERIFY(!p.run([&](ProgressReport &) { ++inner; }));
    }));
    QCOMPARE(inner, 0);
    QVERIFY(!p.isRunning());
    QVERIFY(p.run([&](ProgressReport &) { ++inner; }));
    QCOMPARE(inner, 1);
}

void TstProgress::failureEndsRun()
{
    Window w;
    Progress p(&w);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, p.run([](ProgressReport &r) {
        r.begin(2);
        throw std::runtime_error("failed");
    }));
    QVERIFY(p.bar()->isHidden());
    QVERIFY(!p.isRunning());
}

void TstProgress::cancelAsksToStop()
{
    Window w;
    Progress p(&w, Progress::ModalWithCancel, u"正在导出"_s);
    QVERIFY(!p.bar());
    int steps = 0;
    QVERIFY(p.run([&](ProgressReport &r) {
        r.begin(100);
        QProgressDialog *d = p.dialog();
        QVERIFY(d && d->isVisible() && d->isModal());
        QCOMPARE(d->labelText(), u"正在导出"_s);
        QPushButton *cancel = d->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), u"取消"_s);
        while (!r.stopRequested() && steps < 100) {
            if (++steps == 10)
                QTest::mouseClick(cancel, Qt::LeftButton);
            r.step();
        }
    }));
    QCOMPARE(steps, 10);
    QVERIFY(p.dialog()->isHidden());
    // a new run starts unstopped
    QVERIFY(p.run([&](ProgressReport &r) {
        r.begin(1);
        QVERIFY(!r.stopRequested());
    }));
}

void TstProgress::modalWithoutStatusBar()
{
    QWidget w;
    w.show();
    Progress p(&w);
    QVERIFY(!p.bar());
    QVERIFY(p.run([&](ProgressReport &r) {
        r.begin(2);
        QVERIFY(p.dialog() && p.dialog()->isVisible());
        QVERIFY(!p.dialog()->findChild<QPushButton *>());
    }));
    QVERIFY(p.dialog()->isHidden());
}

QB_TEST_MAIN(TstProgress)
#include "tst_progress.moc"
