#include "core/report/PrintSubject.h"
#include "core/data/DateForm.h"
#include "core/ui/DataGrid.h"
#include "core/ui/OptionalDateEdit.h"
#include "core/ui/OverlayPanel.h"

#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const char *const ConditionsProperty = "printConditions";

// a period box of the window's query: shown, enabled, not in a list or an edit panel, not empty
bool queryBox(const QDateTimeEdit *box, const QWidget *window, const QWidget *panel)
{
    if (box->window() != window || !box->isVisibleTo(window) || !box->isEnabled() || box->isReadOnly())
        return false;
    if (panel && !panel->isAncestorOf(box))
        return false;
    if (const auto *optional = qobject_cast<const OptionalDateEdit *>(box); optional && optional->isEmpty())
        return false;
    for (const QWidget *p = box->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const DataGrid *>(p) || qobject_cast<const OverlayPanel *>(p))
            return false;
    return true;
}

// a range's label from its first box's name ("结帐时间 从": "结帐时间")
QString rangeLabel(const QDateTimeEdit *from)
{
    QString name = from->accessibleName().trimmed();
    for (const QString &end : {u"从"_s, u"至"_s, u"起"_s, u"开始"_s})
        if (name.endsWith(end))
            name.chop(end.size());
    name = name.trimmed();
    static const QRegularExpression plain(u"^(从|由|时间从|日期从)?$"_s);
    return plain.match(name).hasMatch() ? QString() : name;
}

// a period box's value: a day, or a day and its time to the second, in the program's one form; a box
// that shows its minutes but not its seconds names the whole minute, from its first second as the
// start of a range, to its last as the end; a box that shows less (no year, a time alone) as it shows it
QString boxValue(const QDateTimeEdit *box, bool end)
{
    const QDateTimeEdit::Sections shown = box->displayedSections();
    if (!(shown & QDateTimeEdit::YearSection))
        return box->text().trimmed();
    if (!(shown & QDateTimeEdit::TimeSections_Mask))
        return DateForm::of(box->date());
    if (shown & QDateTimeEdit::SecondSection)
        return DateForm::of(box->dateTime());
    if (shown & QDateTimeEdit::MinuteSection) {
        const QTime t = box->time();
        return DateForm::of(QDateTime(box->date(), QTime(t.hour(), t.minute(), end ? 59 : 0)));
    }
    return box->text().trimmed();
}

QString periodOf(const QWidget *window)
{
    const QWidget *panel = window->findChild<QWidget *>(u"queryPanel"_s);
    QList<const QDateTimeEdit *> boxes;
    for (const QDateTimeEdit *b : window->findChildren<QDateTimeEdit *>())
        if (queryBox(b, window, panel))
            boxes << b;
    // a query panel without period boxes: the window's own elsewhere
    if (boxes.isEmpty() && panel)
        for (const QDateTimeEdit *b : window->findChildren<QDateTimeEdit *>())
            if (queryBox(b, window, nullptr))
                boxes << b;
    QStringList parts;
    for (qsizetype i = 0; i < boxes.size(); i += 2) {
        const QString label = rangeLabel(boxes.at(i));
        QString range = boxValue(boxes.at(i), false);
        if (i + 1 < boxes.size())
            range += u"至"_s + boxValue(boxes.at(i + 1), true);
        parts << (label.isEmpty() ? range : label + u"："_s + range);
    }
    return parts.join(u"  "_s);
}

// the parts chosen in the window's trees shown (a sub-table), each after its tree's name: a node
// names a part of what the window prints where the window gave it its PartRole text
QString partOf(const QWidget *window)
{
    QStringList parts;
    for (const QTreeWidget *tree : window->findChildren<QTreeWidget *>()) {
        const QTreeWidgetItem *node = tree->currentItem();
        if (!node || tree->window() != window || !tree->isVisibleTo(window))
            continue;
        const QString text = node->data(0, PrintSubject::PartRole).toString().simplified();
        if (text.isEmpty())
            continue;
        const QString name = tree->accessibleName().trimmed();
        parts << (name.isEmpty() ? text : name + u"："_s + text);
    }
    return parts.join(u"  "_s);
}
}

QString PrintSubject::heading() const
{
    return part.isEmpty() || title.isEmpty() ? title + part : title + u"  "_s + part;
}

PrintSubject printSubject(const QWidget *window)
{
    PrintSubject s;
    if (!window)
        return s;
    window = window->window();
    s.title = window->windowTitle().trimmed();
    s.part = partOf(window);
    if (const QVariant set = window->property(ConditionsProperty); set.isValid() && !set.toString().isEmpty()) {
        s.conditions = set.toString();
        return s;
    }
    s.conditions = periodOf(window);
    // the caption names its period itself
    if (!s.conditions.isEmpty() && namesConditions({s.title}, s.conditions))
        s.conditions.clear();
    return s;
}

void setPrintConditions(QWidget *window, const QString &conditions)
{
    if (window)
        window->window()->setProperty(ConditionsProperty, conditions);
}

QStringList namedDates(const QString &text)
{
    static const QRegularExpression date(u"(\\d{4})-(\\d{1,2})-(\\d{1,2})"_s);
    QStringList out;
    for (auto it = date.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out << u"%1-%2-%3"_s.arg(m.captured(1)).arg(m.captured(2).toInt(), 2, 10, QChar(u'0')).arg(m.captured(3).toInt(), 2, 10, QChar(u'0'));
    }
    return out;
}

QString unnamedConditions(const QStringList &texts, const QString &conditions)
{
    const QString all = texts.join(u'\n');
    if (conditions.isEmpty() || all.contains(conditions))
        return QString();
    const QStringList shown = namedDates(all);
    static const QRegularExpression between(u"\\s{2,}"_s);
    QStringList unnamed;
    for (const QString &part : conditions.split(between, Qt::SkipEmptyParts)) {
        const QStringList dates = namedDates(part);
        if (!all.contains(part)
            && (dates.isEmpty() || !std::all_of(dates.begin(), dates.end(), [&](const QString &d) { return shown.contains(d); })))
            unnamed << part;
    }
    return unnamed.join(u"  "_s);
}

bool namesConditions(const QStringList &texts, const QString &conditions)
{
    return unnamedConditions(texts, conditions).isEmpty();
}

QString PrintFooter::pageOf(int page, int count)
{
    return u"第 %1 页 共 %2 页"_s.arg(page).arg(count);
}
