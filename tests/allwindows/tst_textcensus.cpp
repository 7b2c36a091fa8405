#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/SqlGuard.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;

// named: the folder's files are compiled together (unity build)
namespace TextCensus {

// the text a run types, and into which of a window's text boxes (the others keep what they hold, so
// that the window's own checks pass and the text reaches a write)
QString g_hostile;
int g_box = 0;
constexpr int kBoxes = 6;

// what the database says in its own words about a text it cannot hold
bool isRawDatabaseText(const QString &text)
{
    static const QStringList raw{u"String or binary data"_s, u"CHECK constraint"_s, u"constraint failed"_s,
                                 u"would be truncated"_s};
    for (const QString &r : raw)
        if (text.contains(r, Qt::CaseInsensitive))
            return true;
    return false;
}

bool holdsNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// the text boxes of a window an operator can type into, but those that hold a number (a number box
// refuses a text before anything is written)
QList<QWidget *> textBoxes(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        if (auto *le = qobject_cast<QLineEdit *>(w)) {
            if (le->isReadOnly() || qobject_cast<QAbstractSpinBox *>(le->parentWidget()))
                continue;
            if (auto *cb = qobject_cast<QComboBox *>(le->parentWidget()); cb && !cb->isEditable())
                continue;
            if (!holdsNumber(le->text()))
                out << le;
        } else if (auto *pe = qobject_cast<QPlainTextEdit *>(w); pe && !pe->isReadOnly()) {
            out << pe;
        }
    }
    return out;
}

QString textOf(QWidget *box)
{
    if (auto *le = qobject_cast<QLineEdit *>(box))
        return le->text();
    return static_cast<QPlainTextEdit *>(box)->toPlainText();
}

// the whole text typed as one key event (as an input method commits it), over what the box held
void typeHostile(QWidget *window)
{
    const QList<QWidget *> boxes = textBoxes(window);
    if (g_box >= boxes.size() || textOf(boxes.at(g_box)) == g_hostile)
        return;
    QWidget *box = boxes.at(g_box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, g_hostile, Qt::NoModifier);
}


} // namespace TextCensus

using namespace TextCensus;

// Every menu window over the demo month: an over-long text, or one holding a character code page 936
// lacks, typed into every text box before every press (and into what a press opens, then taken with
// its save button); no message holds the database's own words and nothing stored holds such a character.
class tst_TextCensus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAllWindows(); }

    void overlongAndUncarriedTexts_data()
    {
        QTest::addColumn<QString>("typed");
        // wider than any text column (1,200 bytes), and a character code page 936 lacks
        QTest::newRow("double-byte") << QString(600, QChar(0x957F));
        QTest::newRow("emoji") << u"A长\U0001F600"_s;
    }

    void overlongAndUncarriedTexts()
    {
        QFETCH(QString, typed);
        g_hostile = typed;
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QStringList raw;
        auto collect = [&](const QString &where) {
            for (const Messages::Shown &m : Messages::shown())
                if (isRawDatabaseText(m.text))
                    raw << where + u": "_s + m.text;
            Messages::clear();
        };
        WindowRuns::PressHooks hooks;
        hooks.before = [](QWidget *w) { typeHostile(w); };
        hooks.after = [&](QWidget *w, const QString &pressing) {
            collect(pressing);
            if (!w)
                return;
            QPointer<QWidget> window(w);
            for (QPushButton *b : MenuWindows::saveButtons(w)) {
                if (!window)
                    break;
                QPointer<QPushButton> button(b);
                typeHostile(window);
                if (!button)
                    continue;
                const QString caption = button->text();
                QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
                MenuWindows::settle();
                collect(pressing + u" / "_s + caption);
            }
        };
        QStringList failures;
        int pressed = 0;
        for (g_box = 0; g_box < kBoxes; ++g_box) {
            const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(WindowRuns::menuTargets(), hooks);
            pressed += run.pressed;
            failures << run.failures;
        }
        qInfo("%d presses", pressed);
        raw.removeDuplicates();
        QVERIFY2(raw.isEmpty(), qPrintable(u"\n"_s + raw.join(u'\n')));
        failures.removeDuplicates();
        QVERIFY2(failures.isEmpty(), qPrintable(u"\n"_s + failures.join(u'\n')));

        // nothing stored holds a character the shared database would turn into "?"
        QStringList stored;
        const Database::EmbeddedOnly own;
        for (const BaseSchema::Table &t : BaseSchema::tables()) {
            if (t.isView() || !DBConn().tableExists(t.name))
                continue;
            QStringList tests;
            for (const BaseSchema::Column &c : t.columns)
                if (c.type.contains(u"char"_s) && SqlGuard::textWidth(c.type) > 0)
                    tests << u"gbklen(\"%1\")>100000"_s.arg(c.name);
            if (tests.isEmpty())
                continue;
            const int n = DBConn().scalar(u"select count(*) from %1 where %2"_s.arg(t.name, tests.join(u" or "_s))).toInt();
            if (n > 0)
                stored << u"%1: %2 rows"_s.arg(t.name).arg(n);
        }
        QVERIFY2(stored.isEmpty(), qPrintable(stored.join(u'\n')));
    }
};

QB_TEST_MAIN(tst_TextCensus)
#include "tst_textcensus.moc"
