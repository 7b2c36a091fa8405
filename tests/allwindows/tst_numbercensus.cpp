#include "main/TestMain.h"
#include "allwindows/CensusParts.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "catalogue/BaseCodes.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/NumberRule.h"
#include "core/data/SqlGuard.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "salaries/SalaryCalc.h"
#include "support/GridDriver.h"
#include "support/Keystrokes.h"
#include "support/TestDb.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QTableView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

// named: the folder's files are compiled together (unity build)
namespace NumberCensus {

// the magnitude of a number text one step further from zero in its last digit ("2147483647" ->
// "2147483648", "-922337203685477.5808" -> "-922337203685477.5809")
QString beyond(const QString &limit)
{
    QString s = limit;
    int i = int(s.size()) - 1;
    for (; i >= 0; --i) {
        if (s.at(i) == u'.')
            continue;
        if (!s.at(i).isDigit())
            break;
        if (s.at(i) != u'9') {
            s[i] = QChar(s.at(i).unicode() + 1);
            return s;
        }
        s[i] = u'0';
    }
    return s.insert(i + 1, u'1');
}

// the census's values for a column type and domain: an ordinary one, 0, -50, the largest and smallest,
// one beyond each, 1e308, inf, -0.001, a fraction finer than the column and one finer than the domain's
// scale, a text
QStringList valuesFor(const QString &type, const NumberRule::Domain &domain = {})
{
    QStringList v{u"12"_s, u"0"_s, u"-50"_s};
    const QString hi = NumberRule::largest(type), lo = NumberRule::smallest(type);
    if (!hi.isEmpty())
        v << hi << beyond(hi);
    if (!lo.isEmpty())
        v << lo << (lo == u"0"_s ? u"-1"_s : beyond(lo));
    v << u"1e308"_s << u"inf"_s << u"-0.001"_s;
    static const QRegularExpression scale(u"\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)"_s);
    const auto m = scale.match(type);
    const int places = type.endsWith(u"money"_s) ? 4 : m.hasMatch() ? m.captured(1).toInt() : 0;
    v << u"0."_s + QString(places, u'0') + u'1';
    if (domain.scale >= 0 && domain.scale < places)
        v << u"0."_s + QString(domain.scale, u'0') + u'1';
    v << u"abc"_s;
    v.removeDuplicates();
    return v;
}

// whether a refusal names the box: its caption, blanks aside, or the words a window's own check uses for it
bool namesBox(const QString &text, const QString &caption)
{
    static const QHash<QString, QString> ownWords{{u"隔n小时计费一次"_s, u"计费小时间隔"_s}};
    const QString box = QString(caption).remove(u' ');
    const QString said = QString(text).remove(u' ');
    return said.contains(box) || (ownWords.contains(box) && said.contains(ownWords.value(box)));
}

// The faults of a refusal a manager reads: a table's or a column's name, or a limit of more than twelve
// digits (the number typed itself may be quoted); empty when none.
QString refusalFault(const QString &text, const QString &typed)
{
    static const QSet<QString> names = [] {
        QSet<QString> n;
        for (const BaseSchema::Table &t : BaseSchema::tables()) {
            n.insert(t.name.toLower());
            for (const BaseSchema::Column &c : t.columns)
                if (c.name.size() >= 4)
                    n.insert(c.name.toLower());
        }
        return n;
    }();
    static const QRegularExpression word(u"[A-Za-z_][A-Za-z0-9_]*"_s);
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (names.contains(w.toLower()))
            return u"names the table or column "_s + w;
    }
    static const QRegularExpression number(u"\\d[\\d.]*"_s);
    const QString typedDigits = QString(typed).remove(QRegularExpression(u"[^0-9]"_s));
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QString n = it.next().captured(0);
        const QString digits = QString(n).remove(u'.');
        if (digits.size() > 12 && digits != typedDigits)
            return u"quotes the limit "_s + n;
    }
    return QString();
}

// a refusal in the program's words: Chinese, and none of the database's own
bool isOwnRefusal(const QString &text)
{
    static const QStringList raw{u"Conversion failed"_s, u"CHECK constraint"_s, u"constraint failed"_s, u"overflow"_s,
                                 u"Arithmetic"_s, u"takes a number"_s, u"out of range"_s};
    for (const QString &r : raw)
        if (text.contains(r, Qt::CaseInsensitive))
            return false;
    for (QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// the value stored at the grid's row for the column, read from its table by the row's key
QVariant storedAt(DataGrid *grid, int row, const QString &field, bool *known)
{
    Recordset &rs = grid->recordset();
    const QString key = rs.keyField();
    *known = false;
    if (key.isEmpty() || rs.fieldIndex(key) < 0 || row >= rs.recordCount())
        return QVariant();
    const QVariant k = rs.valueAt(row, rs.fieldIndex(key));
    if (k.isNull())
        return QVariant();
    Recordset r = DBConn().query(u"select %1 from %2 where %3=?"_s.arg(field, rs.baseTable(), key), {k});
    if (r.eof())
        return QVariant();
    *known = true;
    return r.value(0);
}

// the same amount: two numbers equal at the column's 4 decimals
bool sameNumber(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false, okB = false;
    const double x = a.toString().trimmed().toDouble(&okA), y = b.toString().trimmed().toDouble(&okB);
    if (!okA || !okB)
        return a.toString().trimmed() == b.toString().trimmed();
    return std::isfinite(x) && std::isfinite(y) && std::abs(x - y) <= 0.00005 * std::max(1.0, std::abs(x) * 1e-12);
}

// every number stored outside the type of its column, table by table
QStringList storedBeyondColumns()
{
    QStringList out;
    const Database::EmbeddedOnly own;
    for (const BaseSchema::Table &t : BaseSchema::tables()) {
        if (t.isView() || !DBConn().tableExists(t.name))
            continue;
        for (const BaseSchema::Column &c : t.columns) {
            if (c.type == u"id"_s || !NumberRule::applies(c.type))
                continue;
            const QString hi = NumberRule::largest(c.type), lo = NumberRule::smallest(c.type);
            const QString name = u'"' + c.name + u'"';
            QString test = u"(%1>1e308 or %1<-1e308 or %1<>%1)"_s.arg(name);   // infinite, not a number
            if (!hi.isEmpty())
                test += u" or %1>%2 or %1<%3"_s.arg(name, hi, lo);
            const int n = DBConn().scalar(u"select count(*) from %1 where typeof(%2) in ('real','integer') and (%3)"_s
                                              .arg(t.name, name, test))
                              .toInt();
            if (n > 0)
                out << u"%1.%2 (%3): %4 rows outside the column"_s.arg(t.name, c.name, c.type).arg(n);
        }
    }
    return out;
}

// The domain a value typed for a column meets: the column's, or for a salary figure its item's own (the
// item of that code in the salary table of the sheet row the statement names by its id).
NumberRule::Domain typedDomain(const SqlGuard::Param &into, const QVariant &salaryRow)
{
    if (into.table.compare(u"S_Salary"_s, Qt::CaseInsensitive) == 0 && !salaryRow.isNull()) {
        const QVariant table = DBConn().scalar(u"select ItemFlag from S_Salary where id=?"_s, {salaryRow});
        for (const SalaryCalc::SalaryItem &item : SalaryCalc::ReadSalaryItems(table.toInt()))
            if (!table.isNull() && item.code.compare(into.column->name, Qt::CaseInsensitive) == 0)
                return SalaryCalc::TypedDomain(item);
    }
    return into.column->domain;
}

// the boxes of a window that hold a number and take typing (a form's number fields)
QList<QLineEdit *> numberBoxes(QWidget *window)
{
    QList<QLineEdit *> out;
    for (QLineEdit *le : window->findChildren<QLineEdit *>()) {
        if (!le->isVisible() || !le->isEnabled() || le->isReadOnly() || qobject_cast<QAbstractSpinBox *>(le->parentWidget())
            || qobject_cast<QComboBox *>(le->parentWidget()))
            continue;
        if (le->parent() && le->parent()->objectName() == u"qt_scrollarea_viewport"_s)
            continue;   // a grid's cell editor
        bool number = false;
        le->text().trimmed().toDouble(&number);
        if (number)
            out << le;
    }
    return out;
}


QString g_typed;

// the windows a manager reaches through presses whose numbers no menu window shows: the grid of the
// commission rules (技师提成管理, a sheet's 明细, its 提成规则) and the item boxes of a card type that has
// items (贵宾卡类型设置, the 明细定义 of type 03)
QList<WindowRuns::Target> gridsBeyondTheMenu()
{
    return {WindowRuns::reachedThrough(u"技师提成管理"_s, {u"明细"_s, u"提成规则"_s})};
}
QList<WindowRuns::Target> formsBeyondTheMenu()
{
    return {WindowRuns::reachedThrough(u"贵宾卡类型设置"_s, {u"明细定义@03"_s})};
}

// Values these boxes once stored that a manager must be refused, whatever the columns declare: typed into
// them (a grid's column, "<window> / <column>", or a form's box in a window, "<window>" and the box) and
// never taken. An upgrade threshold is a clock count, a default end whole minutes, rates and an item's
// quantity to two decimals and its price to the fen.
struct MustRefuse {
    QString where;
    QString box;   // a form's box; empty for a grid's column
    QString value;
};
const QList<MustRefuse> &mustRefuse()
{
    static const QString rules = u"技师提成管理 / 明细 / 提成规则 / 升级应达到钟数"_s;
    static const QString items = u"贵宾卡类型设置 / 明细定义@03"_s;
    static const QList<MustRefuse> all{{rules, {}, u"-50"_s},
                                       {rules, {}, u"0.001"_s},
                                       {u"设置房间其它状态 / 默认结束时间(分钟)"_s, {}, u"-50"_s},
                                       {u"贵宾卡类型设置 / 积分倍率"_s, {}, u"0.001"_s},
                                       {u"贵宾卡类型设置 / 赠送金额自动支付比例"_s, {}, u"0.001"_s},
                                       {items, u"项目1的数量"_s, u"0.001"_s},
                                       {items, u"项目1的标准单价"_s, u"0.001"_s}};
    return all;
}
bool mustBeRefused(const QString &where, const QString &box, const QString &value)
{
    return std::any_of(mustRefuse().begin(), mustRefuse().end(), [&](const MustRefuse &m) {
        return (m.box.isEmpty() ? m.where == where : where.startsWith(m.where)) && m.box == box && m.value == value;
    });
}

// the value typed into the cell of the grid's first row as a keyboard types it: through the X server
// (xdotool) on a desktop, else with Qt key events; answers why it could not type
QString typeCell(DataGrid *grid, int column, const QString &caption, const QString &value)
{
    if (!Keystrokes::onXServer())
        return GridDriver::typeInto(grid, 0, caption, value) ? QString() : u"no editor opens"_s;
    GridDriver::clickCell(grid, 0, caption);
    GridDriver::doubleClickCell(grid, 0, caption);
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : grid->viewOf(column)->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;   // closed editors linger until they are deleted later
    if (!editor)
        return u"no editor opens"_s;
    if (const QString fault = Keystrokes::activate(editor); !fault.isEmpty())
        return fault;
    editor->setFocus();
    // a leading minus as its key (xdotool would read "-5" as an option of its own)
    const bool minus = value.startsWith(u'-');
    const QStringList first = minus ? QStringList{u"key"_s, u"ctrl+a"_s, u"minus"_s} : QStringList{u"key"_s, u"ctrl+a"_s};
    if (const QString fault = Keystrokes::typeOnX(editor, first, minus ? 2 : 1, minus ? value.mid(1) : value); !fault.isEmpty())
        return fault;
    if (editor)
        if (const QString fault = Keystrokes::xdotool(editor, {u"key"_s, u"Return"_s}, 1); !fault.isEmpty())
            return fault;
    QCoreApplication::processEvents();   // the view commits a finished editor through a queued call
    QCoreApplication::processEvents();
    return {};
}

} // namespace NumberCensus

using namespace NumberCensus;

// Every menu window over the demo month, on a desktop of its own: each editable number column of its
// grids takes the census's values for its type (typed into a written row, the row then written), and
// each box holding a number in it and in what its buttons open takes the values before each press and
// save. Each value is either saved as the cell showed it or refused with a message in the program's own
// (Chinese) words; a refused value leaves the row as it was; nothing stored lies outside its column.
class tst_NumberCensus : public QObject {
    Q_OBJECT

    // what a manager sets up before pricing items by time of day, beside the demo month's own band:
    // a time band and two items priced by band (the price list opens on the second), so that the
    // band's price list takes rows
    static void setUpTimeBands()
    {
        Database &db = DBConn();
        Recordset items = db.query(u"select PriceID from Prices where not PriceID is null order by PriceID"_s);
        for (int k = 0; k < 2 && !items.eof(); ++k, items.moveNext())
            db.exec(u"update Prices set MTPriceEnable=1 where PriceID=?"_s, {items.value(u"PriceID"_s)});
        const bool everyDay[7] = {true, true, true, true, true, true, true};
        db.exec(u"insert into Multi_Times (Tno,StartTime,EndTime,WeekDay) values (1,'10:00:00','18:00:00',?)"_s,
                {BaseCodes::weekDayList(everyDay)});
    }

private slots:
    void initTestCase() { registerAllWindows(); }

    void gridColumnsTakeTheirValues()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        setUpTimeBands();
        QStringList faults, unreached, mustTyped;
        int columns = 0, typed = 0, opened = 0;
        CensusParts::Part part;   // run in parts side by side
        WindowRuns::visitWindows(part.of(WindowRuns::menuTargets() + gridsBeyondTheMenu()), [&](const WindowRuns::Target &t, QWidget *w) {
            if (!w) {
                unreached << t.name + u": did not open"_s;
                return;
            }
            ++opened;
            WindowRuns::showMonthRows(w);
            Messages::clear();
            for (DataGrid *grid : w->findChildren<DataGrid *>()) {
                if (!grid->isVisible() || !grid->recordset().isEditable())
                    continue;
                for (int c = 0; c < grid->columnCount(); ++c) {
                    const QString type = grid->numberType(c);
                    const NumberRule::Domain domain = type.isEmpty() ? NumberRule::Domain() : grid->numberColumn(c)->domain;
                    const GridColumn &col = grid->column(c);
                    // a check box or a drop-down takes only its own values
                    if (type.isEmpty() || col.readOnly || !col.visible || col.style == GridColumn::CheckBox
                        || col.style == GridColumn::DropDown)
                        continue;
                    // a list the operator only reads (its cells take no typing)
                    const QAbstractItemModel *model = grid->view()->model();
                    if (grid->rowCount() > 0 && !(model->flags(model->index(0, c)) & Qt::ItemIsEditable))
                        continue;
                    const QString where = t.name + u" / "_s + col.caption;
                    // a detail list empty for its master's row: the master's other rows, until one has details
                    for (DataGrid *master : w->findChildren<DataGrid *>()) {
                        if (grid->rowCount() > 0)
                            break;
                        if (master == grid || !master->isVisible())
                            continue;
                        for (int r = 0; r < std::min(master->rowCount(), 30) && grid->rowCount() == 0; ++r) {
                            master->setCurrentRow(r);
                            QCoreApplication::processEvents();
                        }
                    }
                    Messages::clear();
                    if (grid->rowCount() == 0 && grid->allowAdd()) {
                        // an empty list that takes new rows: a first row made with an ordinary value
                        typeCell(grid, c, col.caption, u"12"_s);
                        grid->writeRow();
                        Messages::clear();
                    }
                    if (grid->rowCount() == 0) {
                        unreached << where + u": the grid shows no written row to type into, and takes none"_s;
                        continue;
                    }
                    ++columns;
                    QStringList values = valuesFor(type, domain);
                    for (const MustRefuse &m : mustRefuse())
                        if (m.where == where && m.box.isEmpty() && !values.contains(m.value))
                            values << m.value;
                    for (const QString &value : std::as_const(values)) {
                        if (!grid || !w->isVisible())
                            break;
                        bool known = false;
                        const QVariant before = storedAt(grid, 0, col.field, &known);
                        Messages::clear();
                        if (const QString fault = typeCell(grid, c, col.caption, value); !fault.isEmpty()) {
                            unreached << where + u" = "_s + value + u": "_s + fault;
                            break;
                        }
                        ++typed;
                        grid->writeRow();
                        const QList<Messages::Shown> shown = Messages::shown();
                        Messages::clear();
                        const QVariant after = storedAt(grid, 0, col.field, &known);
                        const QString label = where + u" = "_s + value + u": "_s;
                        if (mustBeRefused(where, {}, value)) {
                            mustTyped << where + u" = "_s + value;
                            if (shown.isEmpty())
                                faults << label + u"taken, though a manager must be refused it"_s;
                        }
                        if (!shown.isEmpty()) {
                            for (const Messages::Shown &m : shown) {
                                if (m.icon == Messages::Question)
                                    continue;
                                if (!isOwnRefusal(m.text))
                                    faults << label + u"refused in the database's words: "_s + m.text;
                                else if (const QString why = refusalFault(m.text, value); !why.isEmpty())
                                    faults << label + u"the refusal "_s + why + u": "_s + m.text;
                                else if (!namesBox(m.text, col.caption))
                                    faults << label + u"the refusal does not name the box: "_s + m.text;
                            }
                            if (known && !sameNumber(before, after) && !sameNumber(after, grid->textAt(0, col.caption)))
                                faults << label + u"refused, yet stored as "_s + after.toString();
                            continue;
                        }
                        if (!known)
                            continue;
                        const QString cell = grid->textAt(0, col.caption);
                        if (!sameNumber(after, cell))
                            faults << label + u"the cell shows "_s + cell + u", stored "_s + after.toString();
                        const NumberRule::Fit f = NumberRule::fit(type, value);
                        if (!f || !sameNumber(f.value, after))
                            faults << label + u"saved as another number: "_s + after.toString();
                        else if (const NumberRule::Fit d = NumberRule::typed(type, value, domain); !d)
                            faults << label + u"saved, though its domain refuses it: "_s
                                          + NumberRule::message(col.caption, d);
                    }
                }
            }
        });
        qInfo("%d number columns, %d values typed", columns, typed);
        for (const MustRefuse &m : mustRefuse())
            if (m.box.isEmpty() && part.holds(m.where.section(u" / "_s, 0, -2))
                && !mustTyped.contains(m.where + u" = "_s + m.value))
                unreached << m.where + u" = "_s + m.value + u": not typed"_s;
        part.reached(u"windows opened"_s, opened);
        part.needs(u"number columns"_s, columns, 20);
        const QStringList parted = part.done();
        QVERIFY2(parted.isEmpty(), qPrintable(parted.join(u'\n')));
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        unreached.removeDuplicates();
        for (const QString &u : std::as_const(unreached))
            qWarning("not reached: %s", qPrintable(u));
        const QStringList stored = storedBeyondColumns();
        QVERIFY2(stored.isEmpty(), qPrintable(stored.join(u'\n')));
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(faults.size())));
        QVERIFY2(unreached.isEmpty(), qPrintable(u"%1 columns or windows not reached, listed above"_s.arg(unreached.size())));
    }

    void formBoxesTakeTheirValues_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char *v : {"12", "0", "-50", "99999999999999999999", "-99999999999999999999", "1e308", "inf", "-0.001",
                              "0.001", "0.00001", "abc"})
            QTest::newRow(v) << QString::fromLatin1(v);
    }

    void formBoxesTakeTheirValues()
    {
        QFETCH(QString, typed);
        g_typed = typed;
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QStringList raw;
        int boxes = 0;
        auto collect = [&](const QString &where) {
            for (const Messages::Shown &m : Messages::shown())
                if (m.icon != Messages::Question && !m.text.isEmpty() && !isOwnRefusal(m.text) && m.text.contains(u"Conversion"_s))
                    raw << where + u": "_s + m.text;
            Messages::clear();
        };
        QList<QPointer<QLineEdit>> typedBoxes;
        QStringList typedNames;   // every box typed into (a text typed before holds no number to find it by)
        auto typeAll = [&](QWidget *w) {
            for (QLineEdit *le : numberBoxes(w)) {
                le->setFocus();
                QTest::keyClick(le, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(le, g_typed);
                typedBoxes << le;
                typedNames << le->accessibleName();
                ++boxes;
            }
        };
        // the numbers each save writes into number columns, to tie the boxes to what was stored
        QStringList notAsShown, untied, mustTyped;
        int tied = 0;
        int ordinarySaves = 0;
        QList<QVariant> written;
        QList<SqlGuard::Param> writtenInto;
        QList<QVariant> writtenRow;   // the id a statement compares, for a salary figure's item
        QStringList writtenTexts;     // what went into text columns: a box of digits that is a text (a telephone)
        QStringList refusals;
        Database::setStatementWatch([&](const QString &sql, const QVariantList &params) {
            const SqlGuard::Shape &sh = SqlGuard::shape(sql);
            for (int i = 0; i < params.size() && i < sh.params.size(); ++i)
                if (sh.params.at(i).assigned && !sh.params.at(i).number && params.at(i).typeId() == QMetaType::QString)
                    writtenTexts << params.at(i).toString().trimmed();
            QVariant row;
            for (int i = 0; i < params.size() && i < sh.params.size(); ++i)
                if (sh.params.at(i).compared && sh.params.at(i).column
                    && sh.params.at(i).column->name.compare(u"id"_s, Qt::CaseInsensitive) == 0)
                    row = params.at(i);
            for (int i = 0; i < params.size() && i < sh.params.size(); ++i)
                if (sh.params.at(i).assigned && sh.params.at(i).number) {
                    written << params.at(i);
                    writtenInto << sh.params.at(i);
                    writtenRow << row;
                }
        });
        auto save = [&](QWidget *w, const QString &pressing) {
            QPointer<QWidget> window(w);
            for (QPushButton *b : MenuWindows::saveButtons(w)) {
                if (!window)
                    break;
                QPointer<QPushButton> button(b);
                typedBoxes.clear();
                // an ordinary value new at each save, so that a save that writes nothing has kept what
                // was already stored instead of taking the box as shown
                if (typed == u"12"_s)
                    g_typed = QString::number(12 + ++ordinarySaves);
                else if (typed == u"-50"_s)
                    g_typed = QString::number(-50 - ++ordinarySaves);
                typeAll(window);
                if (!button)
                    continue;
                const QString caption = button->text();
                // what each box shows at the press (a form that saves may close)
                QList<QPair<QString, QString>> showing;
                for (const QPointer<QLineEdit> &le : std::as_const(typedBoxes))
                    showing.append({le->accessibleName().isEmpty() ? le->objectName() : le->accessibleName(), le->text()});
                written.clear();
                writtenInto.clear();
                writtenRow.clear();
                writtenTexts.clear();
                // the save's own question ("一定要保存…？") answered Yes, as the operator who typed would;
                // what is left of the queue goes with the messages collected below
                Messages::script({Messages::AnsYes, Messages::AnsYes, Messages::AnsYes});
                QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
                MenuWindows::settle();
                const QString where = pressing + u" / "_s + caption;
                bool refused = false;
                QString asked;
                for (const Messages::Shown &m : Messages::shown()) {
                    refused = refused || (m.icon != Messages::Question && isOwnRefusal(m.text));
                    if (m.icon == Messages::Question)
                        asked = m.text;
                    else if (const QString why = refusalFault(m.text, g_typed); !why.isEmpty())
                        refusals << where + u": the refusal "_s + why + u": "_s + m.text;
                    else if (m.text.endsWith(u"请重输！"_s)) {
                        // the number rule's refusal names a box that was typed into
                        bool named = false;
                        for (const auto &[box, text] : std::as_const(showing))
                            named = named || (!box.isEmpty() && m.text.startsWith(box));
                        for (const QString &box : std::as_const(typedNames))
                            named = named || (!box.isEmpty() && m.text.startsWith(box));
                        if (!named)
                            refusals << where + u": the refusal names no box typed into: "_s + m.text;
                    }
                }
                // a save that wrote numbers took each box as it showed it (what the box shows
                // now: the program may round it there visibly)
                for (qsizetype k = 0; k < typedBoxes.size(); ++k) {
                    const QPointer<QLineEdit> &le = typedBoxes.at(k);
                    const QString box = showing.at(k).first;
                    const QString text = (le ? le->text() : showing.at(k).second).trimmed();
                    const bool mustRefuseIt = mustBeRefused(where, box, showing.at(k).second.trimmed());
                    if (mustRefuseIt)
                        mustTyped << box;
                    if (mustRefuseIt && std::any_of(written.begin(), written.end(), [&](const QVariant &v) { return sameNumber(v, text); }))
                        notAsShown << where + u" / "_s + box + u": saved "_s + text + u", though a manager must be refused it"_s;
                    bool number = false;
                    const double shown = text.toDouble(&number);
                    if (!number || !std::isfinite(shown) || writtenTexts.contains(text)
                        || writtenTexts.contains(showing.at(k).second.trimmed()))
                        continue;
                    if (written.isEmpty()) {
                        // zero cannot be new at each save: a save after one that stored it writes nothing
                        if (!refused && typed != u"0"_s)
                            untied << where + u" / "_s + box + u": the save wrote no number column"_s
                                          + (asked.isEmpty() ? QString() : u" (after the question \""_s + asked + u"\")"_s);
                        continue;
                    }
                    bool found = false;
                    for (qsizetype w = 0; w < written.size(); ++w) {
                        if (!sameNumber(written.at(w), text))
                            continue;
                        found = true;
                        // taken as shown: only where the domain of the column it went into takes it
                        const BaseSchema::Column *c = writtenInto.at(w).column;
                        if (const NumberRule::Fit d = NumberRule::typed(c->type, text, typedDomain(writtenInto.at(w), writtenRow.at(w)));
                            !d)
                            notAsShown << where + u" / "_s + box + u": saved into "_s + writtenInto.at(w).table + u'.'
                                              + c->name + u" though its domain refuses it: "_s + NumberRule::message(box, d);
                    }
                    if (found) {
                        ++tied;
                        continue;
                    }
                    QStringList values;
                    for (const QVariant &v : std::as_const(written))
                        values << v.toString();
                    values.removeDuplicates();
                    notAsShown << where + u" / "_s + box + u": the box showed "_s + text
                                      + u", the save wrote "_s + values.join(u", "_s);
                }
                collect(where);
            }
        };
        // the windows reached through presses: their number boxes typed into and saved as they open
        CensusParts::Part part;   // run in parts side by side
        QList<WindowRuns::Target> targets = part.of(WindowRuns::menuTargets() + formsBeyondTheMenu());
        QHash<QWidget *, QString> beyond;
        QStringList unreached;
        for (const WindowRuns::Target &t : formsBeyondTheMenu()) {
            if (!part.holds(t.name))
                continue;
            targets.removeIf([&](const WindowRuns::Target &o) { return o.name == t.name; });
            unreached << t.name;
            targets << WindowRuns::Target{t.name, [t, &beyond] {
                                              QWidget *w = t.open();
                                              if (w)
                                                  beyond.insert(w, t.name);
                                              return w;
                                          }};
        }
        WindowRuns::PressHooks hooks;
        hooks.opened = [&](QWidget *w) {
            const QString name = beyond.take(w);
            if (name.isEmpty())
                return;
            if (!numberBoxes(w).isEmpty())
                unreached.removeAll(name);
            save(w, name);
        };
        hooks.before = [&](QWidget *w) { typeAll(w); };
        // a form a press opens: its number boxes typed into and taken with its save buttons
        hooks.caught = [&](QWidget *w, const QString &pressing) {
            typeAll(w);
            save(w, pressing);
        };
        hooks.after = [&](QWidget *w, const QString &pressing) {
            collect(pressing);
            if (w)
                save(w, pressing);
        };
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(targets, hooks);
        Database::setStatementWatch({});
        qInfo("%d presses, %d number boxes typed into, %d saved as shown", run.pressed, boxes, tied);
        for (const MustRefuse &m : mustRefuse())
            if (!m.box.isEmpty() && m.value == typed && part.holds(m.where) && !mustTyped.contains(m.box))
                unreached << m.where + u" / "_s + m.box + u" = "_s + m.value + u": not typed and saved"_s;
        QVERIFY2(unreached.isEmpty(), qPrintable(u"\nshowing no number to type into:\n"_s + unreached.join(u'\n')));
        part.reached(u"presses"_s, run.pressed);
        part.needs(u"number boxes typed into"_s, boxes, 0);
        const QStringList parted = part.done();
        QVERIFY2(parted.isEmpty(), qPrintable(parted.join(u'\n')));
        untied.removeDuplicates();
        QVERIFY2(untied.isEmpty(), qPrintable(u"\nnot tied to a column:\n"_s + untied.join(u'\n')));
        notAsShown.removeDuplicates();
        QVERIFY2(notAsShown.isEmpty(), qPrintable(u"\nnot saved as shown:\n"_s + notAsShown.join(u'\n')));
        raw.removeDuplicates();
        QVERIFY2(raw.isEmpty(), qPrintable(u"\n"_s + raw.join(u'\n')));
        refusals.removeDuplicates();
        QVERIFY2(refusals.isEmpty(), qPrintable(u"\n"_s + refusals.join(u'\n')));
        QStringList failures = run.failures;
        failures.removeDuplicates();
        QVERIFY2(failures.isEmpty(), qPrintable(u"\n"_s + failures.join(u'\n')));
        const QStringList stored = storedBeyondColumns();
        QVERIFY2(stored.isEmpty(), qPrintable(stored.join(u'\n')));
    }
};

QB_TEST_MAIN(tst_NumberCensus)
#include "tst_numbercensus.moc"
