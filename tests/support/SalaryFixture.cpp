#include "support/SalaryFixture.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"

#include <QDate>
#include <QStringList>

namespace SalaryFixture {

void addStaff()
{
    Database &db = DBConn();
    db.exec(u"insert into S_Depart (Kind,Code,Name,CodeLevel) values ('01','0101','前台','1'),('01','0102','财务','1')"_s);
    db.exec(u"insert into MS_Code (Kind,Code,Name,CodeLevel) values ('B1','B1','员工级别','0'),"
            "('B1','01','经理','1'),('B1','02','店员','1')"_s);
    const QString later = QDate::currentDate().addYears(1).toString(u"yyyy-MM-dd"_s);
    db.exec(u"insert into S_Employee (CODE,Name,DEP_CODE,LevelB,Leave_Date,Bank_No,Kind_Code) values "
            "('001','张三','前台','经理',null,'6222001','技工'),"
            "('002','李四','财务','经理',?,'6222002','普工'),"
            "('003','王五','前台','店员',null,'6','普工')"_s,
            {later});
    db.exec(u"insert into Z_disp ([table],Field,field_name,Filed_Width) values ('S_Employee','Leave_Date','离职日期',1200),"
            "('S_Employee','Kind_Code','工种',900)"_s);
}

void addCaptions(int count)
{
    for (int i = 1; i <= count; ++i)
        DBConn().exec(u"insert into Z_disp ([table],Field,field_name) values ('Q_CheckTotal',?,?)"_s,
                      {u"T%1"_s.arg(i), u"考勤%1"_s.arg(i)});
}

int addTable(const QString &name, const QStringList &ranks)
{
    Database &db = DBConn();
    const QVariant top = db.scalar(u"select max(ItemFlag) from S_Item_Rank"_s);
    const int n = top.isNull() ? 0 : top.toInt() + 1;
    for (int k = 0; k < 60; ++k)
        db.exec(u"insert into S_Item (S_CODE,S_RepName,ItemFlag,S_DISP,S_Ord) values (?,?,?,0,?)"_s,
                {u"S%1"_s.arg(k), name, n, k});
    for (const QString &r : ranks)
        db.exec(u"insert into S_Item_Rank (Rank,S_Name,ItemFlag) values (?,?,?)"_s, {r, name, n});
    return n;
}

void setItem(int itemFlag, int k, const QString &name, const QString &formula, const QString &carryOver)
{
    DBConn().exec(u"update S_Item set S_Name=?, S_CAL=?, Last_Code=? where ItemFlag=? and S_CODE=?"_s,
                  {name, formula.isEmpty() ? QVariant() : formula, carryOver.isEmpty() ? QVariant() : carryOver,
                   itemFlag, u"S%1"_s.arg(k)});
}

void addSheetRows(int year, int month, int itemFlag, const QStringList &codes)
{
    for (const QString &c : codes)
        DBConn().exec(u"insert into S_Salary (year,month,EMPCODE,ItemFlag,Prof_Name,Prof_date) values (?,?,?,?,?,?)"_s,
                      {year, month, c, itemFlag, loginUser(), u"2024-01-05 10:00"_s});
}

}
