/*
 * Scans program sources as text with regular expressions and lists the places that write table
 * rows. all() walks the .cpp files, joins the split string literals of a file, gathers its
 * table-name constants, then makes one pass each for INSERT, UPDATE and the calls that open a
 * recordset for writing, adding a Write per match kept. The joining has to come first, since the
 * later patterns need a statement in one piece. uncoded() stands apart from the scan: it is a
 * fixed lookup from a table's name to the reason its rows have no code.
 */
#include "allwindows/CodeWriters.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace CodeWriters {

namespace {

// the source with its string literals that follow one another joined into one ("a"_s "b" → "ab"), as
// the statements are split over lines
QString joined(QString text)
{
    // The seam runs from a closing quote over an optional _s, white space, whole // comment lines
    // and an optional u to the next opening quote. Cutting it out turns "update T "_s // note,
    // line break, "set A=1" into "update T set A=1", which the UPDATE pattern can then match.
    static const QRegularExpression seam(uR"re("(?:_s)?\s*(?://[^\n]*\n\s*)*u?")re"_s);
    return text.replace(seam, QString());
}

// the arguments of the call whose "(" stands at `open`, split at its top-level commas
QStringList arguments(const QString &text, qsizetype open)
{
    // The scan starts on the "(" itself, so depth is 1 inside the call and only commas at that
    // depth part arguments. For (sql, u"T"_s, {a, b}) the comma in the braces stands at depth 2,
    // which leaves three arguments.
    QStringList out;
    int depth = 0;
    bool quoted = false;
    qsizetype from = open + 1;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // An escaped character is stepped over, so that \" does not end the literal and the
            // commas and brackets after it still count as text.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                quoted = false;
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'(' || c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u'}' || c == u']') {
            if (--depth == 0) {
                out << text.mid(from, i - from).trimmed();
                return out;
            }
        } else if (c == u',' && depth == 1) {
            out << text.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    // Reached only where the text ends before the call closes: the argument left open is dropped
    // and those already ended by a comma are returned.
    return out;
}

// a table named by a literal (u"T"_s) or by a constant of the file that holds one; empty otherwise
QString tableNamed(const QString &arg, const QHash<QString, QString> &constants)
{
    // The anchors make the whole argument one literal, so an expression such as u"T"_s + x does
    // not match here. It then goes to the constants as a name, is not found there and gives an
    // empty string.
    static const QRegularExpression literal(uR"re(^u?"(\w+)"(?:_s)?$)re"_s);
    if (const auto m = literal.match(arg); m.hasMatch())
        return m.captured(1);
    return constants.value(arg);
}

// The cut is a fixed 90 characters, not the statement's end, so a short statement is followed by
// the code after it. White space is collapsed after the cut, which can make the result shorter
// than 90.
QString opening(const QString &text, qsizetype at)
{
    return text.mid(at, 90).simplified();
}

} // namespace

QList<Write> all(const QString &sourceDir)
{
    // The pattern asks for a column list in brackets, so an INSERT that goes straight on to VALUES
    // or SELECT is not matched. The % in the name lets a placeholder such as %1 match too, so that
    // a table named at run time is still listed.
    static const QRegularExpression insert(uR"re(\binsert\s+into\s+\[?([\w%]+)\]?\s*\(([^)]*)\))re"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    // The SET list is taken lazily up to the first WHERE, the literal's closing quote or the end
    // of the text, whichever comes first. Conditions after WHERE therefore never count as columns
    // set.
    static const QRegularExpression update(uR"re(\bupdate\s+\[?([\w%]+)\]?\s+set\s+(.*?)(?:\bwhere\b|"|$))re"_s,
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression editable(uR"re(\b(queryEditable|setEditable)\s*\()re"_s);
    static const QRegularExpression constant(uR"re(\b(k\w+)\s*(?:=|\{)\s*u"(\w+)"_s)re"_s);
    // A column counts only at the start of the SET list or after a comma, and only with an =
    // behind it. From "A=ISNULL(B,0), [C]=1" this gives A and C: the 0 after the inner comma has
    // no = behind it.
    static const QRegularExpression assigned(uR"re((?:^|,)\s*\[?(\w+)\]?\s*=)re"_s);
    QList<Write> out;
    QDirIterator it(sourceDir + u"/src"_s, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(u"/src/core/"_s))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = joined(QString::fromUtf8(f.readAll()));
        const QString module = QFileInfo(path).completeBaseName();
        // Constants are gathered anew for each file, so a k... name is resolved only by a
        // definition in the same file. Where a file defines one name twice, the later text wins.
        QHash<QString, QString> constants;
        for (auto m = constant.globalMatch(text); m.hasNext();) {
            const auto c = m.next();
            constants.insert(c.captured(1), c.captured(2));
        }
        // A name with a placeholder becomes the empty table name that Write uses for a table named
        // at run time; the row is kept, not skipped.
        const auto table = [](const QString &named) { return named.contains(u'%') ? QString() : named; };
        for (auto m = insert.globalMatch(text); m.hasNext();) {
            const auto i = m.next();
            Write w{module, table(i.captured(1)), opening(text, i.capturedStart()), false, {}};
            for (const QString &c : i.captured(2).split(u','))
                w.columns << c.trimmed().remove(u'[').remove(u']');
            out << w;
        }
        for (auto m = update.globalMatch(text); m.hasNext();) {
            const auto u = m.next();
            Write w{module, table(u.captured(1)), opening(text, u.capturedStart()), false, {}};
            for (auto a = assigned.globalMatch(u.captured(2)); a.hasNext();)
                w.columns << a.next().captured(1);
            out << w;
        }
        for (auto m = editable.globalMatch(text); m.hasNext();) {
            const auto e = m.next();
            // The match ends just behind the "(", so one position back is the bracket that
            // arguments() has to start on.
            const QStringList args = arguments(text, e.capturedEnd() - 1);
            const bool query = e.captured(1) == u"queryEditable"_s;
            // a recordset's setEditable(table, key); a drop-down's setEditable(on) writes nothing
            if (query ? args.size() < 3 : args.size() != 2)
                continue;
            // The table is the second argument of queryEditable, after the query, and the first of
            // setEditable. The columns stay empty, since such a recordset may write any of them.
            out << Write{module, tableNamed(args.at(query ? 1 : 0), constants), opening(text, e.capturedStart()), true, {}};
        }
    }
    return out;
}

QString uncoded(const QString &table)
{
    static const QHash<QString, QString> reasons = [] {
        const QList<std::pair<QString, QStringList>> byReason{
            {u"report rows staged for the operator who runs the report"_s,
             {u"RptAllSum"_s, u"BillSumRecv"_s, u"EmpBillSum"_s, u"LoginUserRecv"_s, u"RepSold"_s, u"C_Mon_Report"_s,
              u"B_CrossTmp"_s, u"Temp_CancelOrder_Query"_s, u"Self_Item"_s, u"y_转帐清单表"_s}},
            {u"ledger, log and register lines numbered by their id: a card's, a technician's or a staff member's "
             "code only says whose line it is"_s,
             {u"Card_UseList"_s, u"Card_Item_UseList"_s, u"Card_ACList"_s, u"Card_AC_QianKuan"_s, u"Card_JFExchangeList"_s,
              u"Card_Boss_ChangeList"_s, u"Card_PauseList"_s, u"Card_ItemConvertMoney"_s, u"Card_Item_Prices"_s,
              u"Cards_Photo"_s, u"Photos"_s, u"FingerInfo"_s, u"EmpMoney"_s, u"Logs"_s, u"Setup_Log"_s, u"C_CheckLog"_s,
              u"CheckWork"_s, u"EmpLoyee_OutJob_List"_s, u"Request_Affirm"_s, u"Lock_House_Emp"_s, u"QzPaiZhong_Detail"_s,
              u"PersonHoliday"_s, u"PersonCheck"_s, u"PersonTrain"_s, u"PersonBody"_s, u"PersonBorrow"_s,
              u"S_Emp_Holiday"_s, u"Emp_Penalty"_s, u"S_Emp_Penalty"_s}},
            {u"the stations' orders, tips and clock queue: their codes pick a technician, an item or a booking"_s,
             {u"Orders"_s, u"Center_Orders"_s, u"XiaoFei"_s, u"QzControlTemp"_s}},
            {u"rules and lines of another row: their code columns pick a catalogue's rows (an item, a card "
             "type, a room type, a job kind, a payment method, an operator's rights)"_s,
             {u"CardTypes_Item_Prices"_s, u"CardTypes_Item_Rebate"_s, u"CardTypes_Item_GiftPayRate"_s,
              u"CardTypes_JFPaymentRate"_s, u"CardTypes_PayRate"_s, u"Card_AC_Template_Prices"_s,
              u"Card_JFExchange_Template_Prices"_s, u"CouponTypes_PriceList"_s, u"HouseType_Prices"_s,
              u"HouseType_Bed_Prices"_s, u"HouseType_Auto"_s, u"Prices_ServiceSet"_s, u"Prices_TicketSet"_s,
              u"Prices_Stay_OverTime"_s, u"Emp_ShangZhongShu_Set"_s, u"Group_PriceTemplate_Price"_s,
              u"Group_PriceTemplate_MultiPrice"_s, u"Group_Booking_Price"_s, u"Group_Booking_MultiPrice"_s,
              u"Group_Booking_HandCode"_s, u"MultiTime_Prices"_s, u"RolesControl"_s}},
            {u"rows kept in the order of a sort number (序号, 排序号) that the operator may repeat; other rows refer to "
             "them by their id"_s,
             {u"Prices_PackSet"_s, u"HouseType_PackSet"_s, u"Prices_FreePackSet"_s, u"Prices_XiuXiFei"_s,
              u"HouseType_LeastMoney"_s, u"Prices_LeastMoney"_s, u"Multi_Times"_s, u"Card_AC_Template"_s,
              u"Card_JFExchange_Template"_s, u"QZClassHBSet"_s, u"House_OtherStatus_Type"_s}},
            {u"rows named by a name and found by their id (a commission rule or sheet, a price template, a "
             "preparation method, an item type whose position code the program gives)"_s,
             {u"EmpGongZi_PriceTC"_s, u"EmpGongZi_Bills"_s, u"Group_PriceTemplate"_s, u"Prices_Method"_s,
              u"PricesType"_s}},
            {u"rows of a run or of a count: the program gives them their keys (commission lines and totals, clock "
             "totals, salary sheets, group commission counts and payments, booking numbers, rota categories 1 to "
             "5, salary items S0 to S59, the shift kinds the technician copy names)"_s,
             {u"EmpGongZi_OrderList"_s, u"EmpGongZi_Sum"_s, u"Emp_ShangZhongShu"_s, u"Emp_ShangZhongShu_List"_s,
              u"S_Salary"_s, u"S_Item_Rank"_s, u"Group_TC"_s, u"Group_TCList"_s, u"Group_TC_PayMoney"_s,
              u"Group_Booking"_s, u"QzPaiType"_s, u"S_Item"_s, u"C_Rolls_K"_s}},
            {u"settings: the program names them (main item, sub item), each read or written where the program needs it"_s,
             {u"System_Setup"_s}},
            {u"places: two of one computer name and controller number are both kept"_s, {u"Place_Set"_s}},
        };
        // The lists are turned round into one entry per table under its lower-case name, matching
        // the lower-casing of the lookup below. A table named under two reasons would keep the
        // later one, so a new table belongs in one list only.
        QHash<QString, QString> out;
        for (const auto &[reason, tables] : byReason)
            for (const QString &t : tables)
                out.insert(t.toLower(), reason);
        return out;
    }();
    return reasons.value(table.toLower());
}

}
