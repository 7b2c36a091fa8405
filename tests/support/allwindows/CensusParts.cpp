#include "allwindows/CensusParts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace CensusParts {

namespace {
// "k/n": the part and the number of parts (0 and 1 when unset)
std::pair<int, int> partOfRun()
{
    const QStringList part = qEnvironmentVariable("BACKOFFICE_CENSUS_PART").split(u'/');
    const int n = part.size() == 2 ? std::max(1, part.at(1).toInt()) : 1;
    return {std::clamp(part.at(0).toInt(), 0, n - 1), n};
}

// the file a part writes its runs into: one per part and number of parts, so that a list of another
// parting is never read
QString listOf(int k, int n)
{
    const QString dir = qEnvironmentVariable("BACKOFFICE_CENSUS_DIR");
    const QString name = qEnvironmentVariable("BACKOFFICE_CENSUS_NAME");
    if (dir.isEmpty() || name.isEmpty())
        return QString();
    return QDir(dir).filePath(u"%1.%2of%3.txt"_s.arg(name).arg(k).arg(n));
}

// Lines of a part's list, a run after another: "run\t<run>", "window\t<run>\t<window>",
// "count\t<run>\t<what>\t<counted>\t<more than>", "item\t<run>\t<what>\t<a thing counted once>".
QString field(QString s) { return s.replace(u'\t', u' ').replace(u'\n', u' '); }
}

Part::Part()
{
    std::tie(m_index, m_count) = partOfRun();
    m_run = QString::fromUtf8(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        m_run += u'(' + QString::fromUtf8(tag) + u')';
    // the list of an earlier test run goes as this one's first part starts
    static bool started = false;
    if (!std::exchange(started, true) && m_count > 1)
        if (const QString list = listOf(m_index, m_count); !list.isEmpty())
            QFile::remove(list);
}

QList<WindowRuns::Target> Part::of(const QList<WindowRuns::Target> &all)
{
    const QList<WindowRuns::Target> mine = share(all);
    for (const WindowRuns::Target &t : mine)
        m_windows.insert(t.name);
    return mine;
}

void Part::needs(const QString &what, qint64 counted, qint64 moreThan)
{
    m_needs.append({what, counted, moreThan, {}});
}

void Part::needs(const QString &what, const QSet<QString> &distinct, qint64 moreThan)
{
    m_needs.append({what, distinct.size(), moreThan, distinct});
}

QStringList Part::done()
{
    QStringList faults;
    for (const auto &[what, counted] : std::as_const(m_reached))
        if (counted <= 0)
            faults << (m_count == 1 ? u"the census made no %1"_s.arg(what)
                                    : u"part %1 of %2 made no %3"_s.arg(m_index).arg(m_count).arg(what));
    if (m_count == 1) {
        for (const Need &n : std::as_const(m_needs))
            if (n.counted <= n.moreThan)
                faults << u"%1: %2, the census needs more than %3"_s.arg(n.what).arg(n.counted).arg(n.moreThan);
        return faults;
    }
    qInfo("part %d of %d: %d windows", m_index, m_count, int(m_windows.size()));
    if (m_windows.isEmpty())
        faults << u"part %1 of %2 went over no window"_s.arg(m_index).arg(m_count);
    const int planned = qEnvironmentVariableIntValue("BACKOFFICE_CENSUS_WINDOWS");
    if (planned > 0 && m_windows.size() > planned)
        faults << u"part %1 of %2 holds %3 windows, a part is planned for %4 (configure again: the parts are counted "
                  "from the menu table)"_s.arg(m_index).arg(m_count).arg(m_windows.size()).arg(planned);
    const QString list = listOf(m_index, m_count);
    if (list.isEmpty())
        return faults << u"a part with no census name or folder to write down what it went over"_s;
    QStringList lines{u"run\t"_s + field(m_run)};
    for (const QString &w : std::as_const(m_windows))
        lines << u"window\t%1\t%2"_s.arg(field(m_run), field(w));
    for (const Need &n : std::as_const(m_needs)) {
        lines << u"count\t%1\t%2\t%3\t%4"_s.arg(field(m_run), field(n.what)).arg(n.distinct.isEmpty() ? n.counted : 0)
                     .arg(n.moreThan);
        for (const QString &d : n.distinct)
            lines << u"item\t%1\t%2\t%3"_s.arg(field(m_run), field(n.what), field(d));
    }
    QFile out(list);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append) || out.write((lines.join(u'\n') + u'\n').toUtf8()) < 0)
        faults << list + u": "_s + out.errorString();
    return faults;
}

QStringList wholeFaults()
{
    const int n = partOfRun().second;
    const QString name = qEnvironmentVariable("BACKOFFICE_CENSUS_NAME");
    if (listOf(0, n).isEmpty())
        return {u"no census name or folder of the parts' lists"_s};
    QStringList faults;
    QStringList runs;   // in the order the parts ran them
    QHash<QString, QSet<int>> ranBy;
    QHash<QString, QSet<QString>> wentOver;
    QMap<std::pair<QString, QString>, std::pair<qint64, qint64>> counts;   // (run, what): counted, more than
    QMap<std::pair<QString, QString>, QSet<QString>> items;
    for (int part = 0; part < n; ++part) {
        QFile list(listOf(part, n));
        if (!list.open(QIODevice::ReadOnly)) {
            faults << u"part %1 of %2 left no list (it failed, ran out of time or did not run)"_s.arg(part).arg(n);
            continue;
        }
        for (const QString &line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u'\t');
            if (f.size() < 2)
                continue;
            const QString &run = f.at(1);
            if (!runs.contains(run))
                runs << run;
            if (f.at(0) == u"run"_s)
                ranBy[run].insert(part);
            else if (f.at(0) == u"window"_s && f.size() == 3)
                wentOver[run].insert(f.at(2));
            else if (f.at(0) == u"count"_s && f.size() == 5) {
                auto &c = counts[{run, f.at(2)}];
                c.first += f.at(3).toLongLong();
                c.second = f.at(4).toLongLong();
            } else if (f.at(0) == u"item"_s && f.size() == 4)
                items[{run, f.at(2)}].insert(f.at(3));
        }
    }
    if (runs.isEmpty())
        return faults << name + u": no part wrote down a run"_s;
    const QList<WindowRuns::Target> menu = WindowRuns::menuTargets();
    for (const QString &run : std::as_const(runs)) {
        for (int part = 0; part < n; ++part)
            if (!ranBy.value(run).contains(part))
                faults << u"%1: part %2 of %3 did not finish it"_s.arg(run).arg(part).arg(n);
        QStringList missed;
        for (const WindowRuns::Target &t : menu)
            if (!wentOver.value(run).contains(t.name))
                missed << t.name;
        if (!missed.isEmpty())
            faults << u"%1: no part went over %2"_s.arg(run, missed.join(u", "_s));
        qInfo("%s: %d parts went over %d windows", qPrintable(run), n, int(wentOver.value(run).size()));
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const qint64 counted = it.value().first + items.value(it.key()).size();
        qInfo("%s: %lld %s", qPrintable(it.key().first), counted, qPrintable(it.key().second));
        if (counted <= it.value().second)
            faults << u"%1: %2 %3, the census needs more than %4"_s.arg(it.key().first).arg(counted).arg(it.key().second)
                          .arg(it.value().second);
    }
    return faults;
}

}
