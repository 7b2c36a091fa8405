#pragma once
#include "GridColumn.h"

#include <QFrame>
#include <QStringList>
#include <functional>

class DataGrid;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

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
// Code list forms: commas ",A,B," (a comma before every code and after the last) or slashes
// "/A/B/"; nothing selected gives "". Two lists that share the cell are joined in list order,
// the second list's separator starting where the first ends (",A,B,/C/D/").
class PickListPanel : public QFrame {
    Q_OBJECT
public:
    enum Placement {
        Centred,   // centred in the window
        OverGrid   // left at the grid's left + a third of the panel's width, top at its top + a quarter of its height
    };

    explicit PickListPanel(QWidget *window, const QString &okText = QStringLiteral("确 定"),
                           const QString &cancelText = QStringLiteral("取 消"));

    // adds a list (at most two) with its label, its code separator and whether a "全选" box goes with it;
    // `column` names the grid column it writes when it has one of its own (else the column of open())
    int addList(const QString &label, QChar separator = u',', bool selectAll = false,
                const QString &column = QString());
    void fill(int list, const QList<GridValueItem> &codesAndNames);
    void fill(int list, const QString &sql, const QString &codeField, const QString &nameField,
              const QVariantList &params = {});
    // shows the panel over the grid for the current row's cell, grid (and toolbar) disabled
    void open(DataGrid *grid, const QString &column, Placement placement = Centred, bool disableToolbar = false);
    void confirm();   // OK
    void cancel();    // Cancel
    // clock of the stamp written on OK (server unless the window uses the workstation clock)
    void setStampServerClock(bool on) { m_serverClock = on; }
    // whether OK stamps the row (operator and time); on unless a window's panel writes no stamp
    void setStampOnConfirm(bool on) { m_stamp = on; }
    // OK keeps the codes of the cell that no list offers (after the selected ones) instead of dropping them
    void setKeepUnlistedCodes(bool on) { m_keepUnlisted = on; }
    // runs after a confirmed panel wrote the cell (dependent displays)
    void onConfirmed(std::function<void()> f) { m_confirmed = std::move(f); }

    QListWidget *list(int i) const;
    QCheckBox *selectAllBox(int i) const;
    QLabel *listLabel(int i) const;
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    void select(int list, const QStringList &codes);   // selects exactly these codes
    QStringList selectedCodes(int list) const;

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
    };
    void setControlsEnabled(bool on);
    QList<ListPart> m_lists;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    DataGrid *m_grid = nullptr;
    QString m_column;
    bool m_disableToolbar = false;
    bool m_serverClock = true;
    bool m_stamp = true;
    bool m_keepUnlisted = false;
    std::function<void()> m_confirmed;
};
