#pragma once
#include "core/data/Money.h"
#include "core/data/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class PreparedStatement;
class SqlValue;
namespace PrivateProfile {
class Snapshot;
}

// The arithmetic of commission lines: the rule that pays a technician at the clock count reached,
// the rate by price kind, clock kind and ladder, and the rating of one line into computed rows
// (split at an upgrade threshold). Everything a run reads is taken once into its RunContext.
namespace Commission {

struct RuleHeader {
    int id = 0;
    int target = 0;                    // 0: no upgrade
    std::optional<Money> threshold;    // AutoUp_Num
};

struct ItemRate {
    Money rates[8];      // in the order of Rules::rateKinds()
    QString ladders[8];
    QString group;       // Price_Group
    int id = 0;
};

struct PriceRow {
    QString name;
    Money empSum, card, group, fee;
    bool commission = false;
};

struct Technician {
    QString name;
    bool left = false;
};

// What one run reads and keeps: snapshots taken at its start, the running clock counts and the
// values of the order group being rated.
class RunContext {
public:
    int subTableId = 0;
    QString iniFile;       // sys.ini (the program's folder unless a test names another)
    QString iniError;      // why the run could not write or read sys.ini (empty: it could)
    QString userCode;

    // snapshots
    QHash<int, RuleHeader> headers;
    QHash<QString, int> memberRule;                // technician -> rule of the first member row
    QHash<int, QHash<QString, ItemRate>> rates;    // rule -> item -> rates
    QHash<QString, PriceRow> prices;
    QHash<QString, Money> weights;                 // CalNum of items with a row that is not Null
    QHash<QString, Technician> technicians;

    // values of the current order group (texts in UTF-8, as they are written)
    QByteArray billCode;
    QByteArray empName;
    int clockKind = 0;
    int groupRule = 0;
    Money groupThreshold;

    RunContext();
    // the rules, items, weights and technicians as they stand now
    void loadSnapshots();
    // the running counts from the technicians' clock totals
    void seedClockCounts();
    // the group values for a technician at its running count
    void beginGroup(const QString &empCode);

    // the running clock counts, in list order; codes match exactly
    Money *countOf(const QString &empCode);
    void setCount(const QString &empCode, Money count);
    int countEntries() const { return int(m_codes.size()); }

    // a sys.ini value, read once per run
    QString iniValue(const QString &section, const QString &key);
    // the ini numbers a line looks up ("<item>TC" / "M<quantity>.TC", "项目数量统计为金额" / "<item>.Money"),
    // found once per run
    Money fixedAmount(const QString &itemName, Money quantity);
    Money perUnitMoney(const QString &itemName);
    // the workstation's clock as "yyyy-mm-dd hh:mm:ss" (the zone's offset taken once per run)
    QString clockText();
    // a text written on row after row (slot: which one), made UTF-8 once while it stays the same
    enum TextSlot { EmpCodeText, PriceNameText, PriceKindText, UserCodeText, StampText, TextSlots };
    QByteArrayView utf8Of(TextSlot slot, const QString &text);
    // the one insert of computed rows, prepared on first use and dropped with endRows()
    PreparedStatement &rowWriter();
    void endRows() { m_writer.reset(); }

    // The sub-table's list as the run leaves it, on the embedded database: what readList reads in the
    // run's transaction (the rows the run keeps), with each row written appended as a read of it gives
    // it. Empty where the run could not tell a row's key or form: the list is then read again.
    std::function<Recordset()> readList;
    std::optional<Recordset> list;
    // the list begun from what readList reads, the rows written from now on taking keys from firstKey up
    void beginList(Recordset kept, qint64 firstKey);
    // a row written (the insert's values, in its order) appended to the list
    void listWritten(std::initializer_list<SqlValue> written);
    // the list kept only while the database's next key follows the rows appended
    void endList(qint64 nextKey);

private:
    friend Money GetRunClockCount(RunContext &, const QString &);
    QList<QString> m_codes;
    QList<Money> m_counts;
    QHash<QString, int> m_index;
    QHash<QString, QString> m_ini;
    QHash<QPair<QString, qint64>, Money> m_fixed;
    QHash<QString, Money> m_perUnit;
    std::shared_ptr<PreparedStatement> m_writer;
    std::vector<int> m_listFrom;   // each field of the list: the insert's value it takes, -1 for the key
    qint64 m_nextKey = 0;
    std::shared_ptr<PrivateProfile::Snapshot> m_iniFile;
    std::optional<int> m_zoneOffset;
    qint64 m_stampSecs = -1;
    QString m_stamp;
    struct Utf8Text {
        QString text;
        QByteArray utf8;
        bool made = false;
    };
    Utf8Text m_utf8[TextSlots];
};

int GetEmpRule(const RunContext &ctx, const QString &empCode, Money count);
Money GetClockWeight(const RunContext &ctx, const QString &priceId, Money clocks);
Money GetRunClockCount(RunContext &ctx, const QString &empCode);

struct Rate {
    Money amount;
    Money rate;
};
Rate GetCommissionRate(const RunContext &ctx, const QString &priceId, Money clocks, const QString &priceKind,
                       int rule, int clockKind);

struct Row {
    QString priceName;
    Money itemNum;
    Money changeNum;
    Money price;
    Money money;
};
// the rows of one line, in writing order (old rule first); the running count moves as the line says.
// Throws DbError naming the technician and the item when an amount is past what a money column holds.
QList<Row> RateLine(RunContext &ctx, const QString &empCode, const QString &priceId, Money quantity,
                    const QString &priceKind, const QString &itemName);
// rates the line and writes its rows (bound values, the workstation's clock as ModiTime); the times
// are "yyyy-mm-dd hh:mm:ss" texts in UTF-8, empty for none
QList<Row> AddCommissionRow(RunContext &ctx, const QString &empCode, const QString &priceId, Money quantity,
                            QByteArrayView start, QByteArrayView end, const QString &priceKind,
                            const QString &itemName);

// the amount earned by total clocks under the setting "技师提成表" / "总钟数提成标准"; 0 when none applies
Money CalcTotalClockStandard(const QString &empCode, const QString &remark);
}
