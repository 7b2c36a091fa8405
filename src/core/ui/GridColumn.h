#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// One item of a column's value list: the stored value and the text shown for it.
struct GridValueItem {
    QVariant value;
    QString text;
};

// A grid column, declared in the grid's fixed column order:
//
//   GridColumn("类别", "PayMentType").values({{0, "现金"}, {1, "非现金"}}).dropDown()
//   GridColumn("操作时间", "ModiTime").dateTime().locked()   // the one date-time form
//   GridColumn("允许", "Allowed").checkBox()            // 1 checked, 0 unchecked
//   GridColumn("适用角色", "RoleList").locked().button()  // cell button -> GridCellButton
//   GridColumn("类别", "Kind").values(...).dropDown().allowEmpty()   // may be emptied (Null)
//   GridColumn("类别", "PriceType").valuesFrom("select PriceType, TypeName from PricesType").dropDown()
//   GridColumn("适用角色", "RoleList").locked().onButton([this] { ... })   // its own button handler
//   GridColumn("初始密码", "PassWord").masked()          // "******", never printed or exported
//   GridColumn("计算机名", "ComputerName").required()    // no row written without it
//
// Display formats: date and time patterns applied to stored date texts (a date or a date-time in the
// one form of DateForm through dateTime() and date(), a month, day and time through monthDay(), a
// time of day "hh:mm"), and number patterns ("0", "0.00", "#,##0.00", "0%"). Money without a format
// of its own shows two decimals in a grid that takes no edits (RecordsetModel); a count (a column
// whose caption names one, or plainNumber()) shows as held. A number footer takes its column's form.
struct GridColumn {
    enum Style { Plain, CheckBox, DropDown };

    QString caption;
    QString field;              // recordset field; empty for an unbound column
    QString displayFormat;
    QString nullText;          // shown for a Null value (empty: the format's text)
    bool visible = true;
    bool readOnly = false;      // the operator cannot type into it (a cell button still works)
    bool hasButton = false;
    QString footerText;         // what the footer shows
    QString footerFigure;       // a footer's number as given: shown in the form of the column's cells
    int widthPx = 0;            // 0: the grid's default
    Style style = Plain;
    QList<GridValueItem> valueItems;
    bool translate = false;     // show the item's text for the stored value
    bool anyText = false;       // a drop-down that also takes a typed text
    bool emptyEntry = false;    // the drop-down offers an empty entry first (stores Null)
    int listRows = 0;           // entries the open drop-down shows at once (0: the style's default)
    bool textTip = false;       // a cell's whole text is its tooltip (narrow columns)
    bool secret = false;        // shows a mask, never the value; left out of prints and exports
    bool asStored = false;      // a number shown as held, not as money (a rate or a count in a money column)
    bool mustHold = false;      // a row is not written while the column is empty (required)
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    Qt::Alignment alignment = {};   // default: numbers right, texts left
    QString valuesSql;          // value list read by the grid at every load (valuesFrom)
    QVariantList valuesParams;
    std::function<void()> buttonHandler;   // the cell button of this column (onButton)

    GridColumn() = default;
    GridColumn(const QString &caption, const QString &field = QString()) : caption(caption), field(field) {}

    // builders
    GridColumn &format(const QString &f) { displayFormat = f; return *this; }
    // a date-time or a date in the program's one form ("2025-11-01 08:00:00", "2025-11-01")
    GridColumn &dateTime();
    GridColumn &date();
    // a time with its month and day but no year, where a list keeps that form ("11-01 18:03")
    GridColumn &monthDay(bool seconds = false);
    GridColumn &showNullAs(const QString &t) { nullText = t; return *this; }
    GridColumn &hidden(bool h = true) { visible = !h; return *this; }
    GridColumn &locked(bool l = true) { readOnly = l; return *this; }
    GridColumn &button(bool b = true) { hasButton = b; return *this; }
    // a row is written only with a value here: a new row, or one whose value was emptied, is refused
    // ("…不能为空，请输入…！") with the cursor in this cell
    GridColumn &required(bool on = true) { mustHold = on; return *this; }
    // a text, or a number shown as the column shows its cells ("500" under money: "500.00")
    GridColumn &footer(const QString &t);
    GridColumn &width(int px) { widthPx = px; return *this; }
    GridColumn &tip(bool on = true) { textTip = on; return *this; }
    // a password: the cell shows a mask, prints and exports leave the column out
    GridColumn &masked(bool on = true) { secret = on; readOnly = readOnly || on; return *this; }
    GridColumn &align(Qt::Alignment a) { alignment = a; return *this; }
    // a rate or a count that the database keeps in a money column: shown as held ("4", "1.5"),
    // where money shows two decimals; a column whose caption names a count needs no call
    GridColumn &plainNumber(bool on = true) { asStored = on; return *this; }
    // shown as held, not as money: declared so, or a count by its caption
    bool showsAsHeld() const;
    // value items; translation is switched on with them
    GridColumn &values(const QList<GridValueItem> &items, bool translated = true)
    {
        valueItems = items;
        translate = translated;
        return *this;
    }
    // value items read from a query each time the grid loads rows: its first column is the stored
    // value, its second (when there is one) the shown text; params are bound to its "?"
    GridColumn &valuesFrom(const QString &sql, const QVariantList &params = {}, bool translated = true)
    {
        valuesSql = sql;
        valuesParams = params;
        translate = translated;
        return *this;
    }
    // a cell button with its own handler (run for the current row)
    GridColumn &onButton(std::function<void()> handler)
    {
        hasButton = true;
        buttonHandler = std::move(handler);
        return *this;
    }
    // a drop-down list; with anyText the operator may also type a text that is not in the list
    GridColumn &dropDown(bool typedText = false)
    {
        style = DropDown;
        anyText = typedText;
        return *this;
    }
    // the open drop-down shows n entries at once
    GridColumn &visibleItems(int n)
    {
        listRows = n;
        return *this;
    }
    // the column may be emptied: its drop-down list starts with an empty entry
    GridColumn &allowEmpty(bool on = true)
    {
        emptyEntry = on;
        return *this;
    }
    GridColumn &checkBox(const QVariant &checked = 1, const QVariant &unchecked = 0)
    {
        style = CheckBox;
        checkedValue = checked;
        uncheckedValue = unchecked;
        return *this;
    }

    // the shown text of a stored value (translation and format applied)
    QString displayText(const QVariant &stored) const;
    // the stored value for a shown text through the value list (the text itself when no item has it)
    QVariant storedValue(const QString &text) const;
    bool isChecked(const QVariant &stored) const;
};

namespace GridValues {
// the value items of a query: its first column the stored value, its second (when there is one)
// the shown text; throws DbError
QList<GridValueItem> fromQuery(const QString &sql, const QVariantList &params = {});
// the same with the code before the name in the shown text: code, `between`, name ("01  技师")
QList<GridValueItem> codedFromQuery(const QString &sql, const QString &between, const QVariantList &params = {});
}

namespace GridFormat {
// a value shown in a display format; an empty format gives the value's plain text
QString apply(const QVariant &v, const QString &format);
// a number pattern ("0", "0.00", "#,##0.00", "0%"), not a date pattern
bool isNumberFormat(const QString &format);
// a text that is one plain number ("500", "-3.25"), as sums are given to footers
bool isFigure(const QString &text);
// a caption that names a count or a quantity ("数量", "人数", "钟数", "加钟", "余额数"), not an amount
bool namesCount(const QString &caption);
// a caption that names an amount of money ("实收金额", "上日未收金额", "单价", "欠款")
bool namesMoney(const QString &caption);
}
