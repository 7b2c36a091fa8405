#pragma once
#include "core/data/Money.h"
#include "core/data/Recordset.h"

#include <memory>

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// A staging table of the reports and the rows one operator owns in it. The owner key is the logged-in
// operator's code in UserCode unless other key columns are given (C_Mon_Report: Depart_Name and
// UserCode; B_CrossTmp: Prof_Name, or VSum for the numeric code). A report run clears the owner's
// rows, inserts its own stamped rows, reads them back and prints them with selectionFormula().
class PreparedStatement;

class Staging {
public:
    using Keys = QList<QPair<QString, QVariant>>;
    explicit Staging(const QString &table);                 // owner: UserCode = LoginUserCode
    Staging(const QString &table, const Keys &ownerKeys);

    QString table() const { return m_table; }
    // a staging table (the schema's, or one a run has staged into in this program): rows of the program's own
    static bool isStagingTable(const QString &table);
    const Keys &ownerKeys() const { return m_keys; }
    // the captions the report gives the staged columns ({"M2", "实收金额"}): a figure past what money
    // holds that a row would stage is refused naming the row by its codes and the column by its caption;
    // a column given none takes the caption the window that runs gives it (MoneyRange::caption)
    Staging &captions(const QHash<QString, QString> &captions);
    QString caption(const QString &column) const;
    // the codes staged columns hold where they are of another kind than the column's name says
    // ({"PriceID", "CardNo"}: a card's number staged where an item's code stands): a refused row is
    // named by them as its window names it ("卡号 100006", never "项目 100006")
    Staging &codes(const QHash<QString, QString> &held);
    // a figure the run works out for `column` (a sum it read): one past what money holds is refused
    // naming the column by its caption, the rows behind it listed to be mended (throws MoneyOverflow)
    Money figure(const QString &column, const QVariant &value) const;

    // deletes every row the owner has in the table (answers the rows deleted); a run clears inside the
    // Transaction that stages its rows, so that a run failing on the way leaves the owner's rows whole
    int clear();
    // inserts one row: the owner keys set, UserName (LoginUserName) and ModiTime (the server's time)
    // where the table has them and the row does not give them
    void insert(const QVariantMap &values);
    // Many rows of the same columns through one batched prepared statement (run inside a
    // Transaction; the rows are written before the next statement): the owner keys and stamps as
    // insert() adds them.
    class Inserter {
    public:
        Inserter(const Staging &staging, const QStringList &columns);
        ~Inserter();
        Inserter(const Inserter &) = delete;
        Inserter &operator=(const Inserter &) = delete;
        void insert(const QVariantList &values);   // one value per column, in order
    private:
        std::unique_ptr<PreparedStatement> m_st;
        QVariantList m_extra;
        QString m_table;
        QHash<QString, QString> m_captions;
        QHash<QString, QString> m_codes;
        QStringList m_columns;
    };
    // Many rows of the same columns in a few multi-row statements (run inside a Transaction): the
    // owner keys and stamps as insert() adds them; answers the rows inserted
    int insertRows(const QStringList &columns, const QList<QVariantList> &rows);
    // inserts the rows of a query in one statement: columns name the table's columns that the
    // select's result columns fill, in order (the select becomes a named query whose columns take
    // those names, so it holds no ORDER BY); owner keys and stamps are added as above
    int insertFrom(const QStringList &columns, const QString &selectSql, const QVariantList &params = {});
    // the owner's rows, optionally ordered ("ID" or "Tno, ID"), read-only
    Recordset rows(const QString &orderBy = QString()) const;
    // "{Table.Key}='value'" for each key, joined with " And " (a quote inside a value doubled)
    QString selectionFormula() const;

    // A window's last run: the owner's rows as the run left them, all stamped with its ModiTime.
    // Another window or workstation of the same owner that staged since changes the mark.
    struct RunMark {
        QString stamp;
        qint64 rows = -1, lastId = 0, stamped = 0;
        bool operator==(const RunMark &) const = default;
        bool isSet() const { return !stamp.isEmpty(); }
    };
    // the owner's rows now, counted against the stamp (throws DbError)
    RunMark runMark(const QString &stamp) const;
    // whether the owner's rows are still exactly the marked run's (throws DbError)
    bool isLastRun(const RunMark &mark) const;
    // selectionFormula() narrowed to the run's stamp
    QString selectionFormula(const RunMark &mark) const;

private:
    QString checkedColumn(const QString &column) const;
    QString ownerWhere(QVariantList &params) const;
    void stamps(QStringList &cols, QStringList &values, QVariantList &params, const QStringList &given) const;
    QString m_table;
    Keys m_keys;
    QHash<QString, QString> m_captions;   // by the column's name in lower case
    QHash<QString, QString> m_codes;      // the code a column holds, by the column's name in lower case
};
