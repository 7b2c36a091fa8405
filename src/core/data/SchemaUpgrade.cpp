#include "core/data/SchemaUpgrade.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Notify.h"
#include "core/data/NumberRule.h"

#include <QDebug>
#include <QRegularExpression>
#include <cstdlib>

using namespace Qt::StringLiterals;

// The upgrade asks the database kind directly where a step exists on one engine only (the server's
// identity read in the insert's batch, the embedded database's conforming rebuild).
namespace SchemaUpgrade {

namespace {

// "Name type [not null] [collate]" lines or comma-separated declarations, in the .tables column form
QList<BaseSchema::Column> cols(const QString &decl)
{
    QString text = u"table T\n"_s + QString(decl).replace(u',', u'\n');
    return BaseSchema::parse(text).value(0).columns;
}

enum ProbeId { PPrices, PCardUseList, PRptAllSum, PM51, PBillSumRecv, PSetup, PCards, PGiftMoney, PSetupLog,
               PEmpPenalty, POrders, PXiaoFei, PCenterOrders, PMonReport, PEmpBillSum, PRolesControl, PCardPause,
               PHouseTypeAuto };

QList<Probe> makeProbes()
{
    return {
        {u"Prices"_s, QString(), false, true},
        {u"Card_UseList"_s, QString(), false, true},
        {u"RptAllSum"_s, QString(), false, true},
        {u"RptAllSum"_s, u"M51"_s, true},
        {u"BillSumRecv"_s, QString(), false, true},
        {u"System_Setup"_s, QString(), false, true},
        {u"Cards"_s, QString(), false, true},
        {u"Card_AC_Template"_s, u"Gain_GiftMoney"_s},
        {u"Setup_Log"_s, QString(), false, true},
        {u"Emp_Penalty"_s, QString(), false, true},
        {u"Orders"_s, QString(), false, true},
        {u"XiaoFei"_s, QString(), false, true},
        {u"Center_Orders"_s, QString(), false, true},
        {u"C_Mon_Report"_s, QString(), false, true},
        {u"EmpBillSum"_s, QString(), false, true},
        {u"RolesControl"_s, QString(), false, true},
        {u"Card_PauseList"_s, QString(), false, true},
        {u"HouseType_Auto"_s, QString(), false, true},
    };
}

class Builder {
public:
    QList<Step> steps;
    int n = 0;   // the number of the last numbered step

    Builder &add(const char *table, const char *decl)
    {
        Step s = base(Kind::AddColumns, table);
        s.columns = cols(QString::fromUtf8(decl));
        return push(s);
    }
    // a column changed only where it is narrower, keeping whether it takes null
    Builder &widen(const char *table, const QString &decl, int probe)
    {
        Step s = base(Kind::WidenColumns, table);
        s.columns = cols(decl);
        s.probe = probe;
        s.when = When::ColumnsShorter;
        return push(s);
    }
    Builder &create(const char *table, const char *decl)
    {
        Step s = base(Kind::CreateTable, table);
        s.columns = cols(QString::fromUtf8(decl));
        return push(s);
    }
    Builder &addDefault(const char *table, const QString &column, const QString &value)
    {
        Step s = base(Kind::AddDefault, table);
        s.constraint = u"DF_%1_%2"_s.arg(QLatin1String(table), column);
        s.columns = cols(column + u" money"_s);
        s.value = value;
        return push(s);
    }
    Builder &foreignKey(const char *table, const char *column, const char *refTable, const char *refColumn,
                        bool noCheck)
    {
        Step s = base(Kind::AddForeignKey, table);
        s.constraint = u"FK_%1_%2"_s.arg(QLatin1String(table), QLatin1String(refTable));
        s.columns = cols(u"%1 varchar(8)"_s.arg(QLatin1String(column)));
        s.refTable = QLatin1String(refTable);
        s.refColumn = QLatin1String(refColumn);
        s.withNoCheck = noCheck;
        return push(s);
    }
    Builder &special(Kind k, const char *table)
    {
        Step s = base(k, table);
        s.number = 0;
        --n;
        return push(s);
    }

private:
    Step base(Kind k, const char *table)
    {
        Step s;
        s.number = ++n;
        s.kind = k;
        s.table = QLatin1String(table);
        return s;
    }
    Builder &push(const Step &s)
    {
        steps.append(s);
        return *this;
    }
};

QString mRange(int from, int to)
{
    QStringList out;
    for (int k = from; k <= to; ++k)
        out << u"M%1 money"_s.arg(k);
    return out.join(u',');
}

void defaults(Builder &b, int from, int to)
{
    for (int k = from; k <= to; ++k)
        b.addDefault("RptAllSum", u"M%1"_s.arg(k), u"0"_s);
}

QList<Step> makeSteps()
{
    Builder b;
    b.add("MultiTime_Prices", "TimeLen int")
        .add("Multi_Times", "WeekDay varchar(20), BG varchar(40)")
        .widen("RolesControl", u"usercode varchar(8)"_s, PRolesControl)
        .create("PricesType", "PriceType id, PriceTypeName varchar(50) not null, Layer varchar(100) not null,"
                              "TNo int, UserCode varchar(10), ModiTime datetime")
        .create("Prices_Method", "ID id, TypeCode varchar(12) not null collate, MethodName varchar(30) not null collate,"
                                 "UserCode varchar(12) collate, ModiTime datetime")
        .add("Prices_Method", "HelpTxt varchar(100)")
        .create("Prices_MethodType", "ID id, TypeCode varchar(12) not null collate, TypeName varchar(30) not null collate,"
                                     "ParentCode varchar(12) collate, UserCode varchar(12) collate, ModiTime datetime")
        .create("S_Emp_Penalty", "ID id, Code nvarchar(30) collate, Penalty_Money money, Penalty_Reason varchar(50) collate,"
                                 "Penalty_Date datetime, UserCode varchar(12) collate, ModiTime datetime,"
                                 "Affirm_UserCode varchar(12) collate, Affirm_ModiTime datetime,"
                                 "Cancel_UserCode varchar(12) collate, Cancel_ModiTime datetime,"
                                 "Sanction_User varchar(30) collate, DisposeTxt varchar(50) collate")
        .add("JobKind", "DefaultXiaoFei money")
        .create("HouseType_Auto", "ID id, HouseType varchar(8), JobCode varchar(8), PriceId0 varchar(8),"
                                  "PriceId1 varchar(8), UserCode varchar(8), ModiTime datetime")
        .add("CardTypes_Item_Rebate", "HandType_List varchar(80)")
        .add("CardTypes_Item_Prices", "AccountMoney money")
        .add("CardTypes", "AutoSetValidity bit")
        .add("Card_AC_Template", "SetValidity money")
        .add("Card_ACList", "SetValidity money")
        .create("Cards_Photo", "ID id, CardNo varchar(20), Photo image, UserCode varchar(12), ModiTime datetime")
        .widen("Prices", u"HelpTxt varchar(100)"_s, PPrices)
        .special(Kind::MigratePriceType, "Prices")
        .add("Cards", "BossCardNo varchar(20)")
        .create("Card_Boss_ChangeList", "ID id, CardNo varchar(20) not null, ChangeType smallint not null,"
                                        "Remark varchar(512), AuthUser varchar(8), UserCode varchar(8), ModiTime datetime")
        .add("Card_UseList", "SuppCardNo varchar(20)")
        .add("Card_Item_UseList", "SuppCardNo varchar(20)")
        .add("Multi_Times", "Tno int, StartDate datetime, EndDate datetime")
        .add("Prices", "Ravo_FitEmpList varchar(100), Ravo_VoiceList varchar(100)")
        .add("Prices", "First_EmpList varchar(100)")
        .widen("HouseType_Auto", u"PriceId0 varchar(8)"_s, PHouseTypeAuto)
        .widen("HouseType_Auto", u"PriceId1 varchar(8)"_s, PHouseTypeAuto)
        .add("Cards", "PauseUser varchar(8), PauseTime datetime")
        .create("Card_PauseList", "ID id, Type smallint, CardNo varchar(8), Remark varchar(200),"
                                  "AuthorizeUser varchar(8), UserCode varchar(8), ModiTime datetime")
        .widen("Card_UseList", u"ReMark varchar(100)"_s, PCardUseList)
        .add("Employee", "PriceList varchar(200)")
        .add("Prices", "MaxNum money, RoleList varchar(100)")
        .add("Cards", "Birthday datetime")
        .add("Card_ACList", "SaleUser varchar(30)")
        .add("EmpBillSum", "PriceList varchar(512), RecvUser varchar(30), RecvTime datetime")
        .widen("EmpBillSum", u"Depart_Name varchar(100)"_s, PEmpBillSum)
        .add("CardTypes", "BrokeDisabled_Zero bit")
        .widen("RptAllSum", u"ItemName varchar(1024)"_s, PRptAllSum)
        .add("RptAllSum", mRange(41, 50).toLatin1().constData());
    defaults(b, 41, 50);
    b.add("LoginUserRecv", "Standard_Money money")
        .create("Contracts", "ID id, ContractNo varchar(20) not null, ContractName varchar(60) not null,"
                             "Addr varchar(100), PostCode varchar(20), ContractDate datetime not null,"
                             "StartDate datetime not null, EndDate datetime not null, BankName varchar(30),"
                             "BankCode varchar(30), Contact varchar(50), Department varchar(20), Duty varchar(20),"
                             "Tel varchar(50), TelMobile varchar(50), Fax varchar(50), EMail varchar(50),"
                             "ARCredit money, ARMoney money, Remark varchar(200), UserCode varchar(8), ModiTime datetime")
        .add("Contracts", "HelpTxt varchar(100)")
        .add("Bills", "ContractID int")
        .add("Roles", "RoleLevel int")
        .add("LoginUserRecv", "MainItemCode varchar(20)")
        .create("QzPaiType", "ID id, TypeIndex smallint, TypeName varchar(50), SpecialList varchar(256),"
                             "PriceList varchar(256), PaiRule smallint, DianZhongLast smallint, UserCode varchar(8),"
                             "ModiTime datetime")
        .add("Card_AC_Template", "Tno int, SetCardType varchar(8)")
        .add("CardTypes", "CardRank smallint")
        .add("Cards", "ClientSex smallint, ClientProfession varchar(30), ClientIDNo varchar(30),"
                      "ClientEMail varchar(50), ClientPostCode varchar(20)")
        .add("RptAllSum", mRange(51, 80).toLatin1().constData());
    const int m51 = int(b.steps.size());
    defaults(b, 51, 80);
    for (int k = m51; k < b.steps.size(); ++k) {
        b.steps[k].probe = PM51;
        b.steps[k].when = When::AnyRow;
    }
    b.add("Prices_FreePackSet", "HandMode smallint, Rule_MultipleMoney money, Rule_MultipleNum money")
        .add("HouseType_Prices", "WorkSeleList varchar(50)")
        .add("CardTypes", "BrokeDisabled_LessPay bit")
        .create("FingerInfo", "ID id, ItemType varchar(20), ItemValue varchar(50), FingerStr varchar(3200),"
                              "UserCode varchar(12), ModiTime datetime")
        .widen("BillSumRecv", u"ItemName varchar(256)"_s, PBillSumRecv)
        .widen("BillSumRecv", u"Depart_Name varchar(100)"_s, PBillSumRecv)
        .widen("System_Setup", u"Sub_Item varchar(100)"_s, PSetup)
        .widen("System_Setup", u"Item_Value varchar(100)"_s, PSetup)
        .widen("System_Setup", u"Item_Remark varchar(1000)"_s, PSetup)
        .add("Prices", "Deliver_Enabled bit")
        .add("CardTypes", "TimesLimit varchar(20)")
        .add("House_OtherStatus_Type", "DefaultTime int")
        .add("House_OtherStatus", "StartTime datetime, EndTime datetime")
        .special(Kind::VersionGuard, "Card_AC_Template")
        .add("CardTypes", "BrokeDisabled_GiftMoneyPay bit")
        .widen("RolesControl", u"NSubItem varchar(50)"_s, PRolesControl)
        .widen("Card_PauseList", u"CardNo varchar(20)"_s, PCardPause)
        .add("Emp_Penalty", "PenaltyType smallint")
        .add("S_Emp_Penalty", "PenaltyType smallint")
        .add("Card_AC_Template", "Gain_JF money")
        .add("CardTypes", "BrokeCustom bit")
        .create("Evaluation_List", "ID id, BillID int, HouseCode varchar(30), EmpCode varchar(20), EvGrade smallint,"
                                   "EvType smallint, EvTime datetime")
        .add("Contracts", "SaleUser varchar(50)")
        .create("Card_JFExchange_Template", "ID id, Tno int, TemplateName varchar(50) not null,"
                                            "UseJiFen money not null, GainMoney money not null,"
                                            "GainGiftMoney money not null, ApplyCardType varchar(200),"
                                            "UserCode varchar(12), ModiTime datetime")
        .create("Card_JFExchange_Template_Prices", "ID id, SourceID int, PriceType varchar(8), PriceID varchar(8),"
                                                   "FreeBL bit, ItemNum money, ItemMoney money, AccountMoney money,"
                                                   "UserCode varchar(12), ModiTime datetime")
        .create("Card_JFExchangeList", "ID id, CardNo varchar(20) not null, TemplateID int, TemplateName varchar(50),"
                                       "ExchangeNum money, UseJiFen money, GainMoney money, GainGiftMoney money,"
                                       "PriceList varchar(300), UserCode varchar(12), ModiTime datetime,"
                                       "AuthorizeUser varchar(12), CancelUser varchar(12), CancelTime datetime,"
                                       "CancelAuthorizeUser varchar(12), CancelSourceID int, Remark varchar(50)")
        .add("Prices", "XiaoGongBL bit")
        .add("PayMents", "RoleList varchar(100)")
        .add("Bills_Currency", "AuthUser varchar(12)")
        .create("QZClassHBSet", "ID id, HBType smallint not null, HBName varchar(50), Tno int, HBTime datetime,"
                                "SourceID int, RollTypeID int, DPSBaseNum int, UserCode varchar(12), ModiTime datetime")
        .add("HandTypes", "MaxTimeLen money, MaxOrderMoney money")
        .create("Photos", "ID id, ItemType varchar(20), ItemCode varchar(30), Photo image, UserCode varchar(12),"
                          "ModiTime datetime")
        .add("Prices", "SortNO int")
        .add("Emp_Penalty", "Penalty_Score money")
        .add("S_Emp_Penalty", "Penalty_Score money")
        .add("HandTypes", "OverTMMode smallint")
        .add("CardTypes", "TimesLimitRole varchar(50)")
        .add("CardTypes", "GiftMoneyPayRate money")
        .create("CardTypes_Item_GiftPayRate", "ID id, CardType varchar(8), PriceList varchar(800), PayRate money")
        .foreignKey("CardTypes_Item_GiftPayRate", "CardType", "CardTypes", "CardType", false)
        .add("Card_AC_Template_Prices", "ExpireDate varchar(30), TimesLimit varchar(30)")
        .add("Card_Item_Prices", "ExpireDate datetime, TimesLimit varchar(30)")
        .add("Bills", "PriceMode smallint")
        .add("Orders", "PriceMode smallint")
        .add("Card_ACList", "PayMentList varchar(200)")
        .create("CardTypes_PayRate", "ID id, CardType varchar(8), Tno int, PayRate money, PriceList varchar(800),"
                                     "UserCode varchar(8), ModiTime datetime")
        .foreignKey("CardTypes_PayRate", "CardType", "CardTypes", "CardType", true)
        .add("Employee", "HelpTxt varchar(20)")
        .add("Houses", "HelpTxt varchar(20)")
        .add("CardTypes", "GiftMoneyACLimit money")
        .add("CardTypes", "BrokeDisabled_RepCardType varchar(8)")
        .add("Bills", "ArriveTime datetime, HandList varchar(200), HouseList varchar(200), EmpList varchar(200),"
                      "PaymentList varchar(200)")
        .widen("Cards", u"Explain varchar(300)"_s, PCards)
        .add("Employee", "EmpNum varchar(12)")
        .add("CardTypes", "InputCardNoRole varchar(100)")
        .create("CardTypes_JFPaymentRate", "ID id, CardType varchar(8), Tno int, JFRate money, PayMentCode varchar(8),"
                                           "UserCode varchar(8), ModiTime datetime")
        .add("CardTypes", "MPhoneCard bit")
        .add("RptAllSum", mRange(81, 161).toLatin1().constData());
    defaults(b, 81, 161);
    // the summary rows' department, bound by the commission summary window
    b.add("EmpGongZi_Sum", "Depart_Name varchar(30)");
    // the change history holds every value a setting can take
    b.widen("Setup_Log", u"New_Value varchar(100)"_s, PSetupLog)
        .widen("Setup_Log", u"Old_Value varchar(100)"_s, PSetupLog);
    // technician codes with the leaving archive's suffix, and the month grid's day texts
    QStringList monthGrid{u"EmpName varchar(50)"_s};
    for (int day = 1; day <= 31; ++day)
        monthGrid << u"D%1 varchar(255)"_s.arg(day, 2, 10, QChar(u'0'));
    b.widen("Emp_Penalty", u"EmpCode varchar(30)"_s, PEmpPenalty)
        .widen("Orders", u"EmpCode varchar(30)"_s, POrders)
        .widen("XiaoFei", u"EmpCode varchar(30)"_s, PXiaoFei)
        .widen("Center_Orders", u"EmpCode varchar(30)"_s, PCenterOrders)
        .widen("C_Mon_Report", monthGrid.join(u','), PMonReport);
    // a technician's items and rates of a month, listed in one line of the commission summary's print
    b.widen("EmpBillSum", u"ItemNames varchar(8000)"_s, PEmpBillSum);
    // the staging rows of the request statistics and the personnel reports told apart, and the item code
    // as the catalogue holds it
    b.add("B_CrossTmp", "Row_Kind varchar(12)").add("B_CrossTmp", "PriceID varchar(8)");
    // the received amount of a per-item checkout row in the centre's own money, which its print totals
    b.add("RepSold", "Left_Money money");
    return b.steps;
}

std::function<void()> &endAction()
{
    static std::function<void()> end = [] { std::exit(0); };
    return end;
}

struct ProbeRow {
    QString name;
    int length = 0;
    bool nullable = true;   // a shape probe's
    QString type;           // a shape probe's: varchar, text, ... (the embedded file's as declared: "numeric(10,0)")
    int scale = -1;         // a shape probe's, where the server tells it: the decimals a numeric or decimal keeps
};

class DbTarget : public Target {
public:
    explicit DbTarget(Database &db) : m_db(db) {}
    const Dialect &dialect() const override { return m_db.dialect(); }
    void exec(const QString &sql, const QVariantList &params) override { m_db.exec(sql, params); }
    Recordset query(const QString &sql, const QVariantList &params) override { return m_db.query(sql, params); }
    void begin() override { m_db.begin(); }
    void commit() override { m_db.commit(); }
    void rollback() override { m_db.rollback(); }
    qint64 insertIdentity(const QString &sql, const QVariantList &params) override { return m_db.insertIdentity(sql, params); }

private:
    Database &m_db;
};

QVariant scalar(Target &t, const QString &sql)
{
    const Recordset r = t.query(sql);
    return r.isEmpty() ? QVariant() : r.value(0);
}

// rows of a probe; throws DbError when the catalogue cannot be read
QList<ProbeRow> runProbe(Target &db, const Probe &p)
{
    Recordset r = db.query(probeSql(p, db.dialect()), probeParams(p));
    QList<ProbeRow> out;
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        ProbeRow row;
        row.name = r.value(0).toString();
        row.length = db.dialect().probedLength(r.value(1));
        if (p.shape && r.fieldCount() >= 4) {
            row.nullable = r.value(2).toInt() != 0;
            row.type = r.value(3).toString().trimmed().toLower();
            if (r.fieldCount() >= 5 && !r.value(4).isNull())
                row.scale = r.value(4).toInt();
        }
        out.append(row);
    }
    return out;
}

int declaredWidth(const BaseSchema::Column &c)
{
    return Dialect::probeLength(c.type);
}

bool stepWanted(const Step &s, const QList<ProbeRow> &rows)
{
    if (s.when == When::AnyRow)
        return !rows.isEmpty();
    for (const ProbeRow &r : rows)
        for (const BaseSchema::Column &c : s.columns)
            if (r.name.compare(c.name, Qt::CaseInsensitive) == 0 && r.length < declaredWidth(c))
                return true;
    return false;
}

void runIgnoringErrors(Target &db, const QStringList &statements)
{
    for (const QString &sql : statements) {
        try {
            db.exec(sql);
        } catch (const DbError &) {
            // a savepoint the failure already ended
        }
    }
}

void rollbackQuietly(Target &db)
{
    try {
        db.rollback();
    } catch (const DbError &) {
        // the server ended the transaction itself
    }
}

// "the statement: the server's text", as a refusal names it
QString refusalOf(const QString &sql, const DbError &e)
{
    return u"%1\n    %2"_s.arg(sql, e.text());
}

// All of the statements or none; a failure leaves the database as it was for the next start.
// Answers the refused statement and why; empty when written (or not begun: another station holds
// the database, and the next start tries again).
QString runAsOneUnit(Target &db, const QStringList &statements)
{
    try {
        db.begin();
    } catch (const DbError &) {
        return QString();
    }
    QString current;
    try {
        for (const QString &sql : statements) {
            current = sql;
            db.exec(sql);
        }
        current = u"COMMIT"_s;
        db.commit();
    } catch (const DbError &e) {
        rollbackQuietly(db);
        return refusalOf(current, e);
    }
    return QString();
}

// SQLite keeps no column widths, but a text column that becomes int changes how values compare:
// the table is rebuilt with the column declared int. Like SQL Server, it refuses (throws DbError)
// while a value is not a whole number (an empty text becomes 0).
void retypeSqliteColumnToInt(Target &db, const QString &table, const QString &column)
{
    Database::EmbeddedOnly own;
    const Recordset r = db.query(u"select sql,name from sqlite_master where type='table' and name=? collate nocase"_s,
                                 {table});
    if (r.isEmpty())
        throw DbError(u"Cannot find the object \"%1\"."_s.arg(table));
    const QString name = r.text(u"name"_s);
    QString sql = r.text(u"sql"_s);
    const QRegularExpression def(u"\\b%1\\s+n?(?:var)?char\\s*\\(\\s*\\d+\\s*\\)(?:\\s+COLLATE\\s+\\w+)?"_s
                                     .arg(column),
                                 QRegularExpression::CaseInsensitiveOption);
    if (!def.match(sql).hasMatch())
        return;
    sql.replace(def, column + u" int"_s);
    const QString temp = name + u"__retype"_s;
    sql.replace(sql.indexOf(name), name.size(), temp);
    const QString trimmed = u"trim(%1)"_s.arg(column);
    db.exec(u"SAVEPOINT retype"_s);
    try {
        const QString bad = u"select count(*) from %1 where %2<>'' and (%2 glob '*[^0-9]*' and "
                                           "not (%2 glob '-*' and substr(%2,2) not glob '*[^0-9]*' and %2<>'-'))"_s
                                .arg(name, trimmed);
        if (scalar(db, bad).toInt() > 0)
            throw DbError(u"%1.%2 holds values that are not whole numbers"_s.arg(name, column));
        db.exec(u"update %1 set %2=0 where %3=''"_s.arg(name, column, trimmed));
        db.exec(sql);
        db.exec(u"insert into %1 select * from %2"_s.arg(temp, name));
        db.exec(u"drop table %1"_s.arg(name));
        db.exec(u"alter table %1 rename to %2"_s.arg(temp, name));
        db.exec(u"RELEASE retype"_s);
    } catch (const DbError &) {
        runIgnoringErrors(db, {u"ROLLBACK TO retype"_s, u"RELEASE retype"_s});
        throw;
    }
}

} // namespace

qint64 Target::insertIdentity(const QString &sql, const QVariantList &params)
{
    if (dialect().isSqlServer()) {
        const Recordset r = query(dialect().withIdentity(sql), params);
        return r.isEmpty() ? 0 : r.value(0).toLongLong();
    }
    exec(sql, params);
    Database::EmbeddedOnly own;
    return scalar(*this, u"select last_insert_rowid()"_s).toLongLong();
}

const QList<Probe> &probes()
{
    static const QList<Probe> p = makeProbes();
    return p;
}

const QList<Step> &steps()
{
    static const QList<Step> s = makeSteps();
    return s;
}

QString probeSql(const Probe &p, const Dialect &d)
{
    return p.shape ? d.columnShapeProbe() : d.columnProbe(p.column.isEmpty(), p.withoutDefault);
}

QVariantList probeParams(const Probe &p)
{
    if (p.column.isEmpty())
        return {p.table};
    return {p.table, p.column};
}

namespace {

// one index of a table as the catalogue describes it
struct IndexShape {
    QString name;
    bool unique = false;
    bool plain = true;          // nonclustered, not a key's, no filter
    QStringList keys;
    QStringList included;
};

QList<IndexShape> indexShapes(Target &db, const QString &table)
{
    QList<IndexShape> out;
    Recordset r = db.query(db.dialect().indexColumnsProbe(), {u"dbo."_s + table});
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        const QString name = r.value(0).toString();
        if (out.isEmpty() || out.last().name != name) {
            IndexShape i;
            i.name = name;
            i.unique = r.value(1).toInt() != 0;
            i.plain = r.value(2).toInt() == 2 && r.value(3).toInt() == 0 && r.value(4).toInt() == 0
                && r.value(5).toInt() == 0;
            out << i;
        }
        (r.value(7).toInt() != 0 ? out.last().included : out.last().keys) << r.value(6).toString();
    }
    return out;
}

bool sameNames(const QStringList &a, const QStringList &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](const QString &x, const QString &y) {
               return x.compare(y, Qt::CaseInsensitive) == 0;
           });
}

// the index present is of the shape: the key in order, the covering columns included beside it (the
// server, in any order) or following it (the embedded database)
bool ofShape(const IndexShape &i, const BaseSchema::Index::Shape &s, const Dialect &d)
{
    if (!i.plain || i.unique != s.unique)
        return false;
    if (d.isSqlite())
        return i.included.isEmpty() && sameNames(i.keys, s.columns + s.include);
    QStringList included = i.included, include = s.include;
    const auto byName = [](const QString &x, const QString &y) { return x.compare(y, Qt::CaseInsensitive) < 0; };
    std::sort(included.begin(), included.end(), byName);
    std::sort(include.begin(), include.end(), byName);
    return sameNames(i.keys, s.columns) && sameNames(included, include);
}

const IndexShape *named(const QList<IndexShape> &present, const QString &name)
{
    for (const IndexShape &i : present)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// the index is the one this program declares: same name, same definition
bool madeByProgram(const BaseSchema::Index &declared, const QList<IndexShape> &present, const Dialect &d)
{
    const IndexShape *i = named(present, declared.name);
    return i && ofShape(*i, {declared.columns, declared.include, declared.unique}, d);
}

// the index is one an older program declared under the name: the program's, to be made as declared now
bool madeEarlier(const BaseSchema::Index &declared, const QList<IndexShape> &present, const Dialect &d)
{
    const IndexShape *i = named(present, declared.name);
    return i && std::any_of(declared.earlier.begin(), declared.earlier.end(),
                            [&](const BaseSchema::Index::Shape &s) { return ofShape(*i, s, d); });
}

// What a widening step does with the probed columns: the char/varchar ones shorter than declared
// change (keeping null or not null); max, text and the like are wide enough; a column of another
// type that is shorter is not changed and told.
struct WidenPlan {
    QList<BaseSchema::Column> changed;
    QStringList notWidened;
};

WidenPlan widenPlan(const Step &s, const QList<ProbeRow> &probed)
{
    WidenPlan plan;
    for (const BaseSchema::Column &c : s.columns) {
        for (const ProbeRow &r : probed) {
            if (r.name.compare(c.name, Qt::CaseInsensitive) != 0)
                continue;
            const bool sized = r.type.isEmpty() || r.type == u"varchar"_s || r.type == u"char"_s;
            if (r.length < 0 || r.length >= declaredWidth(c))
                break;   // varchar(max) answers -1
            if (!sized) {
                if (r.type != u"text"_s && r.type != u"ntext"_s && r.type != u"image"_s && r.type != u"xml"_s)
                    plan.notWidened << u"%1.%2 (%3) 不是 varchar 列，未加宽为 %4"_s.arg(s.table, c.name, r.type, c.type);
                break;
            }
            BaseSchema::Column k = c;
            k.notNull = !r.nullable;
            if (r.type == u"char"_s)   // a fixed width stays fixed: only the width grows
                k.type = u"char(%1)"_s.arg(declaredWidth(c));
            plan.changed << k;
            break;
        }
    }
    return plan;
}

QStringList renderWiden(const Step &s, const Dialect &d, const QList<BaseSchema::Column> &changed,
                        const QList<IndexShape> *present)
{
    if (d.isSqlite())   // the embedded schema keeps no widths
        return {};
    QList<BaseSchema::Index> dependent;
    for (const BaseSchema::Index &i : BaseSchema::indexes()) {
        if (i.table.compare(s.table, Qt::CaseInsensitive) != 0
            || (present && !madeByProgram(i, *present, d) && !madeEarlier(i, *present, d)))
            continue;
        for (const BaseSchema::Column &c : changed)
            if (i.allColumns().contains(c.name, Qt::CaseInsensitive)) {
                dependent << i;
                break;
            }
    }
    QStringList out;
    for (const BaseSchema::Index &i : dependent)
        out << d.dropIndexIfExists(s.table, i.name);
    for (const BaseSchema::Column &c : changed)
        out << d.alterColumn(s.table, c.name, c.type + (c.notNull ? u" NOT NULL"_s : u" NULL"_s));
    for (const BaseSchema::Index &i : dependent)
        out << BaseSchema::indexSql(i, d);
    return out;
}

} // namespace

QStringList render(const Step &s, const Dialect &d)
{
    QStringList defs;
    for (const BaseSchema::Column &c : s.columns)
        defs << BaseSchema::columnDef(c, d, s.table);
    QString one;
    switch (s.kind) {
    case Kind::AddColumns:
        return d.addColumns(s.table, defs);
    case Kind::CreateTable:
        one = BaseSchema::createSql(BaseSchema::Table{s.table, s.columns, {}}, d);
        break;
    case Kind::WidenColumns:
        return renderWiden(s, d, s.columns, nullptr);
    case Kind::AddDefault:
        one = d.addDefault(s.table, s.constraint, s.columns.value(0).name, s.value);
        break;
    case Kind::AddForeignKey:
        one = d.addForeignKey(s.table, s.constraint, s.columns.value(0).name, s.refTable, s.refColumn, s.withNoCheck);
        break;
    case Kind::MigratePriceType:
    case Kind::VersionGuard:
        break;
    }
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QString guardText()
{
    return u"此版本的后台程序必须要与8.1.49或之后的收银程序配合使用，请更新收银程序并运行后再运行后台程序!"_s;
}

QString guardTitle()
{
    return u"提示"_s;
}

void setEndProgram(std::function<void()> end)
{
    endAction() = end ? std::move(end) : [] { std::exit(0); };
}

Result UpgradeSchema()
{
    return UpgradeSchema(DBConn());
}

namespace {
std::function<bool()> &refusalReader()
{
    static std::function<bool()> reader;
    return reader;
}

// once a start: in the log, and to the operator who may act on it
void tellRefusals(const QStringList &refused)
{
    if (refused.isEmpty())
        return;
    const QString text = refusalText(refused);
    qWarning().noquote() << text;
    bool told = false;
    try {
        told = refusalReader() && refusalReader()();
    } catch (const DbError &) {
        // rights that cannot be read: the log has it
    }
    if (told)
        Notify::inform(text, u"结构更新"_s);
}
}

void setRefusalReader(std::function<bool()> operatorIsTold)
{
    refusalReader() = std::move(operatorIsTold);
}

QString refusalText(const QStringList &refused)
{
    if (refused.isEmpty())
        return QString();
    return u"数据库拒绝了以下结构更新，这些更新已撤销，数据保持原样，下次启动时将再次尝试。"
           "请数据库管理员处理：\n"_s
        + refused.join(u'\n');
}

Result UpgradeSchema(Database &db)
{
    DbTarget t(db);
    if (db.dialect().isSqlite()) {
        QStringList same;
        try {
            same = BaseSchema::reorder(db);
        } catch (const DbError &e) {
            same << e.text();   // the file keeps its order; the next start tries again
        }
        if (!same.isEmpty())
            Notify::inform(u"文字比较已不分全角半角，以下唯一键中的值现在被视为相同，已原样保留，请修改其中之一：\n"_s
                               + same.join(u'\n'),
                           u"结构更新"_s);
    }
    const Result r = UpgradeSchema(t);
    // after a failed item-type migration the table keeps its old shape, so that the next start migrates
    if (r == Result::Completed && db.dialect().isSqlite() && !t.migrationPending) {
        const QStringList report = BaseSchema::conform(db);
        if (!report.isEmpty())
            Notify::inform(u"数据库结构已更新，以下数据不符合列的类型、宽度或主键，已原样保留，请修改：\n"_s
                               + report.join(u'\n'),
                           u"结构更新"_s);
    }
    if (r == Result::Completed) {
        const QStringList failed = createIndexes(t);
        if (!failed.isEmpty())
            Notify::inform(u"以下索引未能建立，查询会较慢，请数据库管理员处理：\n"_s + failed.join(u'\n'),
                           u"结构更新"_s);
    }
    return r;
}

QStringList createIndexes(Target &db)
{
    QSet<QString> present;
    try {
        const Database::EmbeddedOnly own;   // the catalogue of the database at hand
        Recordset r = db.query(db.dialect().indexNames());
        for (r.moveFirst(); !r.eof(); r.moveNext())
            present.insert(r.value(0).toString().toLower());
    } catch (const DbError &e) {
        return {u"(%1)"_s.arg(e.text())};
    }
    QStringList failed;
    const auto told = [](const BaseSchema::Index &i, const QString &why) {
        return u"%1 (%2: %3): %4"_s.arg(i.name, i.table, i.allColumns().join(u','), why);
    };
    for (const BaseSchema::Index &i : BaseSchema::indexes()) {
        if (present.contains(i.name.toLower())) {
            if (i.earlier.isEmpty())
                continue;
            // an older program's shape of it is made again as declared now, in one unit: a refusal
            // leaves the old one for the next start
            try {
                if (!madeEarlier(i, indexShapes(db, i.table), db.dialect()))
                    continue;   // the declared one, or the site's own
            } catch (const DbError &e) {
                failed << told(i, e.text());
                continue;
            }
            const QString no = runAsOneUnit(db, {db.dialect().dropIndexIfExists(i.table, i.name),
                                                 BaseSchema::indexSql(i, db.dialect())});
            if (!no.isEmpty())
                failed << told(i, no);
            continue;
        }
        try {
            if (runProbe(db, Probe{i.table, {}, false}).isEmpty())
                continue;   // a table this database does not have (yet)
            db.exec(BaseSchema::indexSql(i, db.dialect()));
        } catch (const DbError &e) {
            failed << told(i, e.text());
        }
    }
    return failed;
}

namespace {

// The catalogue as the refusal check reads it, a probe a table, read again after a change to it.
class Catalogue {
public:
    explicit Catalogue(Target &db) : m_db(db) {}
    const QList<ProbeRow> &columns(const QString &table, bool withoutDefault)
    {
        const QString key = table.toLower() + (withoutDefault ? u"|d"_s : QString());
        auto it = m_rows.constFind(key);
        if (it == m_rows.constEnd())
            it = m_rows.insert(key, runProbe(m_db, Probe{table, {}, withoutDefault}));
        return *it;
    }
    void changed(const QString &table)
    {
        m_rows.remove(table.toLower());
        m_rows.remove(table.toLower() + u"|d"_s);
    }

private:
    Target &m_db;
    QHash<QString, QList<ProbeRow>> m_rows;
};

const ProbeRow *rowOf(const QList<ProbeRow> &rows, const QString &column)
{
    for (const ProbeRow &r : rows)
        if (r.name.compare(column, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// A probed column of the server that holds whole numbers only: an integer kind, bit, or a numeric or
// decimal of no decimals
bool holdsWholeNumbersOnly(const ProbeRow &column)
{
    static const QStringList whole{u"tinyint"_s, u"smallint"_s, u"int"_s, u"bigint"_s, u"bit"_s};
    if (whole.contains(column.type))
        return true;
    return (column.type == u"numeric"_s || column.type == u"decimal"_s) && column.scale <= 0;
}

// What Prices.PriceType holds by its type: the old text codes, the types' ids (a number of any kind),
// or neither (a type that holds no codes, told and left alone)
enum class Held { Codes, Ids, Neither };

// The server by its type's name. The embedded file by the affinity of the declared type (SQLite's
// rules, in their order); a column declared without a type (or as blob) keeps its values as written,
// so that they tell: a text among them is a code.
Held heldBy(Target &db, const ProbeRow &column, QString &statement)
{
    const QString &type = column.type;
    if (!db.dialect().isSqlite()) {
        static const QStringList text{u"char"_s, u"varchar"_s, u"nchar"_s, u"nvarchar"_s, u"text"_s, u"ntext"_s};
        if (text.contains(type))
            return Held::Codes;
        return NumberRule::applies(type) ? Held::Ids : Held::Neither;
    }
    switch (Dialect::affinityOf(type)) {
    case Dialect::TextAffinity: return Held::Codes;
    case Dialect::NoAffinity: break;
    default: return Held::Ids;
    }
    const Database::EmbeddedOnly own;   // the stored kind of a value
    statement = u"select 1 from Prices where typeof(PriceType)='text' and trim(PriceType)<>'' limit 1"_s;
    return db.query(statement).isEmpty() ? Held::Ids : Held::Codes;
}

// The items whose type a number column holds as no whole number (a fraction, on the embedded file
// also a text), told in one line; empty when every type is an id. The server's whole-number types
// hold no other; the embedded file keeps any value in any column.
QString notIdsIn(Target &db, const ProbeRow &column, QString &statement)
{
    if (!db.dialect().isSqlite() && holdsWholeNumbersOnly(column))
        return QString();
    Recordset r;
    if (db.dialect().isSqlite()) {
        const Database::EmbeddedOnly own;
        statement = u"select PriceID,PriceType from Prices where PriceType is not null and not (typeof(PriceType)='integer' "
                    "or typeof(PriceType)='real' and PriceType=CAST(PriceType AS INTEGER) "
                    "or typeof(PriceType)='text' and trim(PriceType)='') order by PriceID"_s;
        r = db.query(statement);
    } else {
        statement = u"select PriceID,PriceType from Prices where PriceType<>FLOOR(PriceType) order by PriceID"_s;
        r = db.query(statement);
    }
    constexpr int listed = 20;
    QStringList items;
    for (r.moveFirst(); !r.eof() && items.size() < listed; r.moveNext())
        items << u"项目 %1 的类别 %2"_s.arg(r.value(0).toString(), r.value(1).toString());
    if (items.isEmpty())
        return QString();
    if (r.recordCount() > listed)
        items << u"…（共 %1 项）"_s.arg(r.recordCount());
    return u"项目类别转换：Prices.PriceType 是数字列，其值即项目类别的编号，未转换；以下项目的类别不是整数，请修改：%1"_s
        .arg(items.join(u"、"_s));
}

// Whether the server holds a foreign key step's reference: under the step's name, or under any other
// from the same column to the same key (made by hand or by another tool, beside which the server
// would refuse the step's as a second cascade path)
bool referenceThere(Target &db, const Step &s)
{
    if (!db.query(db.dialect().objectProbe(), {s.constraint}).isEmpty())
        return true;
    const Recordset rs = db.query(db.dialect().referencesProbe(), {u"dbo."_s + s.refTable});
    const auto same = [](const QVariant &v, const QString &name) {
        return v.toString().trimmed().compare(name, Qt::CaseInsensitive) == 0;
    };
    for (int k = 0; k < rs.recordCount(); ++k)
        if (same(rs.valueAt(k, 1), s.table) && same(rs.valueAt(k, 2), s.columns.value(0).name)
            && same(rs.valueAt(k, 3), s.refColumn))
            return true;
    return false;
}

// What of a step the catalogue shows still to be done: nothing for a table or a column that is there,
// a default already bound or a reference of the column to its key under any name; nothing either where the statement could only fail
// (its table, column or referenced table missing). Of several added columns only the missing ones are
// added. The whole step when the catalogue cannot be read.
QStringList stillNeeded(Target &db, const Step &s, const QStringList &rendered, Catalogue &cat)
{
    try {
        switch (s.kind) {
        case Kind::CreateTable:
            return cat.columns(s.table, false).isEmpty() ? rendered : QStringList();
        case Kind::AddColumns: {
            const QList<ProbeRow> &present = cat.columns(s.table, false);
            Step missing = s;
            missing.columns.clear();
            for (const BaseSchema::Column &c : s.columns)
                if (!rowOf(present, c.name))
                    missing.columns << c;
            if (present.isEmpty() || missing.columns.isEmpty())
                return {};
            return missing.columns.size() == s.columns.size() ? rendered : render(missing, db.dialect());
        }
        case Kind::AddDefault:
            return rowOf(cat.columns(s.table, true), s.columns.value(0).name) ? rendered : QStringList();
        case Kind::AddForeignKey:
            if (!rowOf(cat.columns(s.table, false), s.columns.value(0).name) || cat.columns(s.refTable, false).isEmpty())
                return {};
            return referenceThere(db, s) ? QStringList() : rendered;
        case Kind::WidenColumns:
        case Kind::MigratePriceType:
        case Kind::VersionGuard:
            break;
        }
    } catch (const DbError &) {
        // the catalogue cannot be read: the step is tried as it stands
    }
    return rendered;
}

// A step that failed was refused when its change is not in place although its table is there (a
// table of an older or optional part of the suite may be missing). Unknown when the catalogue
// cannot be read: then nothing is told.
bool refused(Target &db, const Step &s, Catalogue &cat)
{
    try {
        const QList<ProbeRow> cols = cat.columns(s.table, false);
        switch (s.kind) {
        case Kind::CreateTable:
            return cols.isEmpty();
        case Kind::AddColumns:
            for (const BaseSchema::Column &c : s.columns)
                if (!cols.isEmpty() && !rowOf(cols, c.name))
                    return true;
            return false;
        case Kind::AddDefault:
            return rowOf(cat.columns(s.table, true), s.columns.value(0).name) != nullptr;
        case Kind::AddForeignKey:
            return !cols.isEmpty() && rowOf(cols, s.columns.value(0).name) && !referenceThere(db, s);
        case Kind::WidenColumns:
        case Kind::MigratePriceType:
        case Kind::VersionGuard:
            return false;
        }
    } catch (const DbError &) {
        // the catalogue cannot be read: nothing is known
    }
    return false;
}

QString stepName(const Step &s)
{
    return s.number > 0 ? u"第%1步"_s.arg(s.number) : u"项目类别转换"_s;
}

} // namespace

Result UpgradeSchema(Target &db)
{
    QHash<int, QList<ProbeRow>> probed;   // probe -> rows, for the steps it guards in this run
    QSet<int> failed;
    Catalogue catalogue(db);
    for (const Step &s : steps()) {
        if (s.kind == Kind::MigratePriceType) {
            db.migrationPending = !MigratePriceType(db);
            catalogue.changed(s.table);
            continue;
        }
        if (s.kind == Kind::VersionGuard) {
            bool found = false;
            try {
                found = !runProbe(db, probes().at(PGiftMoney)).isEmpty();
            } catch (const DbError &) {
                // an unreadable probe counts as not found
            }
            if (found)
                continue;
            tellRefusals(db.refused);
            Notify::inform(guardText(), guardTitle());
            endAction()();
            return Result::Stopped;
        }
        const QStringList sql = render(s, db.dialect());
        if (sql.isEmpty())
            continue;
        if (s.probe >= 0) {
            if (!probed.contains(s.probe) && !failed.contains(s.probe)) {
                try {
                    probed.insert(s.probe, runProbe(db, probes().at(s.probe)));
                } catch (const DbError &) {
                    failed.insert(s.probe);
                }
            }
            if (!failed.contains(s.probe) && !stepWanted(s, probed.value(s.probe)))
                continue;
        }
        if (s.kind == Kind::WidenColumns) {
            if (failed.contains(s.probe))
                continue;   // without the columns' shape nothing is changed
            const WidenPlan plan = widenPlan(s, probed.value(s.probe));
            for (const QString &column : plan.notWidened)
                db.refused << u"%1：%2"_s.arg(stepName(s), column);
            if (plan.changed.isEmpty())
                continue;
            QList<IndexShape> present;
            try {
                present = indexShapes(db, s.table);
            } catch (const DbError &) {
                // indexes unknown: none is taken for the program's own, none is touched
            }
            const QString no = runAsOneUnit(db, renderWiden(s, db.dialect(), plan.changed, &present));
            catalogue.changed(s.table);
            if (!no.isEmpty())
                db.refused << u"%1（加宽 %2 的列，已撤销）：%3"_s.arg(stepName(s), s.table, no);
            continue;
        }
        QString firstFailure;
        for (const QString &one : stillNeeded(db, s, sql, catalogue)) {
            try {
                db.exec(one);
                catalogue.changed(s.table);
            } catch (const DbError &e) {
                if (firstFailure.isEmpty())
                    firstFailure = refusalOf(one, e);
            }
        }
        if (!firstFailure.isEmpty() && refused(db, s, catalogue))
            db.refused << u"%1：%2"_s.arg(stepName(s), firstFailure);
    }
    tellRefusals(db.refused);
    return Result::Completed;
}

bool MigratePriceType(Target &db)
{
    // Codes are migrated in one pass: every old code gets its new type first, then all items are
    // re-pointed by one statement, so an old code that reads like a new id cannot move items that
    // were already re-pointed (one update per code would merge such types).
    QList<QPair<QString, qint64>> map;
    QString current;   // the statement running, for the refusal
    auto run = [&](const QString &sql, const QVariantList &params = {}) {
        current = sql;
        db.exec(sql, params);
    };
    auto repoint = [&] {
        if (map.isEmpty())
            return;
        QString sql = u"UPDATE Prices SET PriceType=CASE PriceType"_s;
        QVariantList params;
        for (const auto &m : map) {
            sql += u" WHEN ? THEN ?"_s;
            params << m.first << QString::number(m.second);
        }
        run(sql + u" ELSE PriceType END WHERE %1<>''"_s.arg(db.dialect().blank(u"PriceType"_s)), params);
    };
    bool notNull = false;
    QString type;   // the column's type on the server
    try {
        const QList<ProbeRow> prices = runProbe(db, probes().at(PPrices));
        const ProbeRow *column = rowOf(prices, u"PriceType"_s);
        if (!column)
            return true;
        switch (heldBy(db, *column, current)) {
        case Held::Codes:
            break;
        case Held::Ids:   // of whatever kind: a value that is no id is told, nothing is moved
            if (const QString told = notIdsIn(db, *column, current); !told.isEmpty())
                db.refused << told;
            return true;
        case Held::Neither:
            db.refused << u"项目类别转换：Prices.PriceType 的类型 %1 既不是文字也不是数字，未转换"_s.arg(column->type);
            return true;
        }
        notNull = !column->nullable;
        type = column->type;
    } catch (const DbError &e) {
        // nothing is known to migrate: a catalogue that cannot be read says nothing, values that cannot be
        // read are told
        if (!current.isEmpty())
            db.refused << u"项目类别转换：%1"_s.arg(refusalOf(current, e));
        return true;
    }
    // new types, re-pointed items and the column's new type are one unit: a half-done migration
    // would leave ids that the next start takes for codes and makes types of
    try {
        db.begin();
    } catch (const DbError &) {
        return false;   // another station holds the database; the next start migrates
    }
    try {
        // the server neither compares a text or ntext column nor makes it distinct, and changes it to no
        // number: it becomes the (max) type of its kind first, within the unit
        if (!db.dialect().isSqlite() && (type == u"text"_s || type == u"ntext"_s))
            run(db.dialect().alterColumn(u"Prices"_s, u"PriceType"_s,
                                         (type == u"text"_s ? u"varchar(max)"_s : u"nvarchar(max)"_s) + (notNull ? u" NOT NULL"_s : u" NULL"_s)));
        current = u"select distinct PriceType from Prices where %1 <>''"_s.arg(db.dialect().blank(u"PriceType"_s));
        const Recordset codes = db.query(current);
        current = u"select "_s + db.dialect().now();
        const QString now = scalar(db, current).toString();
        int tno = 1;
        Recordset list = codes.clone();
        for (list.moveFirst(); !list.eof(); list.moveNext(), ++tno) {
            if (tno > 999) {
                // more types than layer codes: nothing of it is kept
                rollbackQuietly(db);
                Notify::inform(u"项目类别层数过大，操作无效！"_s, u"结构更新"_s);
                return false;
            }
            const QString layer = QString::number(tno).rightJustified(3, u'0');
            current = u"insert into PricesType (PriceTypeName,Layer,TNo,UserCode,ModiTime) values (?,?,?,?,?)"_s;
            map.append({list.value(0).toString(),
                        db.insertIdentity(current, {list.value(0).toString(), layer, tno, loginUser(), now})});
        }
        repoint();
        const QString alter = db.dialect().alterColumn(u"Prices"_s, u"PriceType"_s, notNull ? u"int NOT NULL"_s : u"int NULL"_s);
        current = alter.isEmpty() ? u"Prices.PriceType int"_s : alter;
        if (alter.isEmpty())   // the embedded database keeps no widths but must compare the codes as numbers
            retypeSqliteColumnToInt(db, u"Prices"_s, u"PriceType"_s);
        else
            run(alter);
        current = u"COMMIT"_s;
        db.commit();
        return true;
    } catch (const DbError &e) {
        // nothing of the migration stays: the column keeps its codes and the next start tries again
        rollbackQuietly(db);
        db.refused << u"项目类别转换（Prices.PriceType，已撤销）：%1"_s.arg(refusalOf(current, e));
    }
    return false;
}

QList<BaseSchema::Table> finalShape()
{
    QList<BaseSchema::Table> out;
    auto table = [&](const QString &name) -> BaseSchema::Table & {
        for (BaseSchema::Table &t : out)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return t;
        out.append(BaseSchema::Table{name, {}, {}});
        return out.last();
    };
    auto column = [](BaseSchema::Table &t, const BaseSchema::Column &c) -> BaseSchema::Column & {
        for (BaseSchema::Column &x : t.columns)
            if (x.name.compare(c.name, Qt::CaseInsensitive) == 0)
                return x;
        t.columns.append(c);
        return t.columns.last();
    };
    for (const Step &s : steps()) {
        switch (s.kind) {
        case Kind::AddColumns:
        case Kind::CreateTable:
            for (const BaseSchema::Column &c : s.columns)
                column(table(s.table), c);
            break;
        case Kind::AddForeignKey: {
            BaseSchema::Column &c = column(table(s.table), s.columns.value(0));
            c.refTable = s.refTable;
            c.refColumn = s.refColumn;
            break;
        }
        case Kind::WidenColumns:
            for (const BaseSchema::Column &c : s.columns)
                column(table(s.table), c).type = c.type;
            break;
        case Kind::AddDefault:
            column(table(s.table), s.columns.value(0)).defaultValue = s.value;
            break;
        case Kind::MigratePriceType:
            column(table(s.table), cols(u"PriceType int"_s).value(0)).type = u"int"_s;
            break;
        case Kind::VersionGuard:
            break;
        }
    }
    return out;
}

}
