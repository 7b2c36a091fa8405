#pragma once
#include "core/ui/GridColumn.h"
#include "core/ui/OverlayPanel.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include "core/data/Literals.h"

class DataGrid;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class RecordSave;

// The hidden panel through which the operator edits a code list held in a grid cell. Its lists are
// filled from code tables (names shown, codes kept); the codes that stand in the cell are selected
// when it opens; OK writes the selected codes back as a code list, stamps the row and writes it.
//
//   pick = new PickListPanel(this);                       // child of the window
//   pick->addList("允许结帐的权限列表", u',', true);       // commas, with "全选"
//   grid->onCellButton([this](int col) {
//       if (grid->column(col).caption != "适用角色") return;
//       pick->fill(0, "select RoleID, RoleName from Roles order by RoleID", "RoleID", "RoleName");
//       pick->open(grid, "适用角色", PickListPanel::Centred);
//   });
//
// Code list forms (CodeLists, RuleTexts.h): commas ",A,B," (a comma before every code and after the
// last) or slashes "/A/B/"; nothing selected gives "". Two lists that share the cell are joined in
// list order, the second list's separator starting where the first ends (",A,B,/C/D/", an item rule).
//
// The rule windows use the three kinds below (SingleListPanel, SelectAllListPanel, ItemRulePanel):
// they keep the stored codes their lists do not offer and may complete a row begun on the new-row
// line (onBeforeWrite sets its link fields). While open, the panel locks its window (OverlayPanel).
// When another station changed the row meanwhile, OK's write is refused and the panel stays open on the
// row as stored now, keeping each tick of the operator's that the other station's change left alone
// (record(), RecordSave).
class PickListPanel : public OverlayPanel {
    Q_OBJECT
public:
    enum Placement {
        Centred,   // centred in the window
        OverGrid,  // left at the grid's left + a third of the panel's width, top at its top + a quarter of its height
        Fixed      // left where it stands
    };
    // the text of a list row
    enum RowText {
        NameOnly,         // name
        CodeTabName,      // code, one blank, a tab, name
        CodeTwoBlanks,    // code, two blanks, name
        CodeThreeBlanks   // code, three blanks, name
    };

    explicit PickListPanel(QWidget *window, const QString &okText = u"确 定"_s,
                           const QString &cancelText = u"取 消"_s);
    ~PickListPanel() override;

    // adds a list (at most two) with its label, its code separator and whether a "全选" box goes with it;
    // `column` names the grid column it writes when it has one of its own (else the column of open())
    int addList(const QString &label, QChar separator = u',', bool selectAll = false,
                const QString &column = QString());
    void setListLabel(int list, const QString &text);
    // a text above the lists
    QLabel *addNote(const QString &text);
    // room for a window's own controls between the lists and the buttons
    QVBoxLayout *extraLayout() const { return m_extra; }
    void fill(int list, const QList<GridValueItem> &codesAndNames);
    void fill(int list, const QString &sql, const QString &codeField, const QString &nameField,
              const QVariantList &params = {}, RowText form = NameOnly);
    // fills every list with the same rows
    void fillAll(const QString &sql, const QString &codeField, const QString &nameField, RowText form);
    static QString rowText(const QString &code, const QString &name, RowText form);
    // shows the panel over the grid for the current row's cell, the rest of the window locked
    void open(DataGrid *grid, const QString &column, Placement placement = Centred);
    // opens without a grid cell, centred over `over`: the window fills and selects the lists itself
    // and its accept handler (onAccept) writes what OK takes
    void openOver(QWidget *over, const QString &mode);
    void confirm();   // OK
    void cancel();    // Cancel
    // selects in each list the codes of the grid's current cell (as open() does)
    void showCell();
    // the save of the row the panel opened on: a window whose onAccept writes the row shows it anew
    // through record().showAgain(fill) after another station changed it
    RecordSave &record() { return *m_record; }
    // the column (mode word) of the open panel
    QString column() const { return m_column; }
    DataGrid *grid() const { return m_grid; }

    // ---- options
    // clock of the stamp written on OK (server unless the window uses the workstation clock)
    void setStampServerClock(bool on) { m_serverClock = on; }
    // whether OK stamps the row (operator and time); on unless a window's panel writes no stamp
    void setStampOnConfirm(bool on) { m_stamp = on; }
    // OK keeps the codes of the cell that no list offers (after the selected ones) instead of
    // dropping them, as long as they still exist in the code table the list was filled from; in
    // an item rule each table keeps its own
    void setKeepUnlistedCodes(bool on) { m_keepUnlisted = on; }
    // OK on the grid's new-row line makes the line a new record before writing
    void setWorksOnNewRow(bool on) { m_onNewRow = on; }
    // "全选" keeps its state when the panel opens again
    void setSelectAllSticky(bool on) { m_stickyAll = on; }
    // runs on OK once the row is current, before the lists are written (link fields, defaults)
    void onBeforeWrite(std::function<void()> f) { m_beforeWrite = std::move(f); }
    // replaces the writing of OK; the panel closes only when it answers true
    void onAccept(std::function<bool()> f) { m_accept = std::move(f); }
    // runs after a confirmed panel wrote the cell (dependent displays)
    void onConfirmed(std::function<void()> f) { m_confirmed = std::move(f); }

    QListWidget *list(int i) const;
    QCheckBox *selectAllBox(int i) const;
    QLabel *listLabel(int i) const;
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    void select(int list, const QStringList &codes);   // selects exactly these codes
    // selects the rows whose code stands in the text with the list's separator, deselects the others
    void selectFrom(int list, const QString &text);
    QStringList selectedCodes(int list) const;
    QStringList codes(int list) const;                 // the codes of the rows in order
    // the text OK writes for the column: the lists' codes joined in list order, stored codes that
    // no row offers kept when asked
    QString joinedText(const QString &column, const QString &stored) const;

    // code list texts
    static QStringList splitCodes(const QString &text, QChar separator);
    static bool listHas(const QString &text, const QString &code, QChar separator);
    // appends the codes to a code list: a separator first unless the text ends with one, each code followed by one
    static QString appendCodes(QString text, const QStringList &codes, QChar separator);

private:
    struct ListPart {
        QLabel *label;
        QListWidget *list;
        QCheckBox *all;
        QChar sep;
        QString column;
        QString codeTable;   // the code table the list was filled from (codes that no longer
        QString codeField;   // exist there are dropped on OK), empty when unknown
    };
    bool codeExists(int list, const QString &code) const;
    QStringList storedCodes(const QString &stored, const QString &column, int list) const;
    QList<ListPart> m_lists;
    QVBoxLayout *m_main;
    QVBoxLayout *m_extra;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    DataGrid *m_grid = nullptr;
    QString m_column;
    bool m_serverClock = true;
    bool m_stamp = true;
    bool m_keepUnlisted = false;
    bool m_onNewRow = false;
    bool m_stickyAll = false;
    std::function<void()> m_beforeWrite;
    std::function<bool()> m_accept;
    std::function<void()> m_confirmed;
    std::unique_ptr<RecordSave> m_record;
};

// One list of codes for one or more code-list columns (the column is the mode word of open()).
class SingleListPanel : public PickListPanel {
    Q_OBJECT
public:
    explicit SingleListPanel(QWidget *window, const QString &label = QString());
};

// A single list with "全选" (its state kept between openings) and a heading above the list.
class SelectAllListPanel : public PickListPanel {
    Q_OBJECT
public:
    explicit SelectAllListPanel(QWidget *window, const QString &heading = QString());
    void setHeading(const QString &text) { setListLabel(0, text); }
};

// The two item tables of an item rule, written into one rule column as ",05,08,/12/15/". Both
// tables hold the same items, read once per window (fillOnce).
class ItemRulePanel : public PickListPanel {
    Q_OBJECT
public:
    ItemRulePanel(QWidget *window, const QString &ruleColumn, const QString &tableOneLabel,
                  const QString &tableTwoLabel, const QString &explanation = QString());
    // fills both tables (code, two blanks, name) unless table one already has rows
    void fillOnce(const QString &sql = u"Select PriceID,PriceName From Prices Order By PriceID"_s);
    QString ruleColumn() const { return m_ruleColumn; }
    // opens over the grid with its current row's rule, centred in the window
    void openRule(DataGrid *grid) { open(grid, m_ruleColumn, Centred); }

private:
    QString m_ruleColumn;
};

// Rebuilds a code-list column's value list (stored list -> "/name/name") from every row of the
// grid's recordset; nameSql reads the name of one code, bound as its one parameter
// ("Select TypeName From HandTypes Where HandType=?"). A code without a row shows an empty name.
void CodeListDisplay(DataGrid *grid, const QString &column, const QString &nameSql);
