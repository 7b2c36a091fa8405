#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "clockstats/ClockStatsWindows.h"
#include "clockstats/frmEmp_SumZS_Template_List.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/PickListPanel.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QStringEncoder>
#include <QtTest>

using namespace Qt::StringLiterals;

// The template editor: pages of column rows, the pickers, the formula button and the template print.
class TstTemplateEditor : public QObject, public WindowTest<frmEmp_SumZS_Template_List> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newTemplatePages();
    void pagesKeepWhatWasTyped();
    void kindAndValueKind();
    void itemPicker();
    void formulaButton();
    void printStagesNamedColumns();
    void printWithoutTemplateFile();
    void columnToolbar();
    void moveAndDeleteFromTheWindow();
    void exportFile();
    void importFile_data();
    void importFile();

private:
    using Row = frmEmp_SumZS_Template_List::Row;
    QPushButton *moveButton(const QString &caption) const
    {
        for (QPushButton *b : w->movePanel()->findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    const Row &row(int r) const { return w->row(r); }
    void page(int k) { QTest::mouseClick(w->pageButton(k), Qt::LeftButton); }
    // typed over the box's text (Chinese comes in as the input method commits it)
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        box->insert(text);
    }

    std::unique_ptr<QTemporaryDir> m_reports;
    QStringList m_printed;
};

void TstTemplateEditor::init()
{
    WindowTest::init(u"op"_s);
    registerClockStatsWindows();
    DBConn().exec(u"Insert Into Prices (PriceID,PriceName,TcEnable,HourNum) Values ('001','足疗',1,60),('002','推拿',1,60),"
                  "('003','按摩',1,60),('004','修脚',1,60)"_s);
    DBConn().exec(u"Insert Into TimeKind (TimeType,TimeName) Values (1,'轮钟'),(2,'点钟')"_s);
    g().FormParam = QString();
    m_reports = std::make_unique<QTemporaryDir>();
    ReportEngine::setReportFolder(m_reports->path());
    m_printed.clear();
    ReportEngine::setPreviewHook([this](const ReportEngine &r) { m_printed << r.formulaValue(u"SumTitle"_s) << r.text(); });
}

void TstTemplateEditor::cleanup()
{
    setFileDialogHook({});
    ReportEngine::setPreviewHook({});
    ReportEngine::setReportFolder(QString());
    WindowTest::cleanup();
}

void TstTemplateEditor::newTemplatePages()
{
    open();
    QCOMPARE(w->windowTitle(), u"模板明细定义"_s);
    for (int k = 0; k < 6; ++k) {
        page(k);
        QCOMPARE(w->frame()->title(), (QStringList{u"第一页"_s, u"第二页"_s, u"第三页"_s, u"第四页"_s, u"第五页"_s, u"第六页"_s}).at(k));
        for (int r = 0; r < 27; ++r) {
            QCOMPARE(row(r).label->text(), u"M%1"_s.arg(27 * k + r));
            QVERIFY(row(r).name->text().isEmpty());
            QCOMPARE(row(r).kind->currentText(), u"按项目统计"_s);
            QVERIFY(!row(r).print->isChecked());
            QCOMPARE(row(r).guestKind->currentText(), u"全部"_s);
            QCOMPARE(row(r).valueKind->currentText(), u"钟数"_s);
            QVERIFY(row(r).rule->isVisible());
            QVERIFY(!row(r).formula->isVisible());
        }
    }
    QCOMPARE(row(3).rule->accessibleName(), u"M138 钟数规则"_s);
    QCOMPARE(w->pageButton(5)->styleSheet(), u"background-color: rgb(172,200,168);"_s);
    QVERIFY(w->pageButton(0)->styleSheet().isEmpty());
}

void TstTemplateEditor::pagesKeepWhatWasTyped()
{
    open();
    type(row(2).name, u"足疗"_s);
    type(row(2).rule, u"1-2"_s);
    QTest::mouseClick(row(2).print, Qt::LeftButton);
    QCOMPARE(row(2).print->styleSheet(), u"color: rgb(128,0,0);"_s);
    page(1);
    QVERIFY(row(2).name->text().isEmpty());
    type(row(0).name, u"推拿"_s);
    page(0);
    QCOMPARE(row(2).name->text(), u"足疗"_s);
    QCOMPARE(row(2).rule->text(), u"1-2"_s);
    QVERIFY(row(2).print->isChecked());
    // the shown page's button neither stores nor shows again
    type(row(2).name, u"改"_s);
    w->model().columns[2].name = u"held"_s;
    page(0);
    QCOMPARE(row(2).name->text(), u"改"_s);
    QCOMPARE(w->model().columns[2].name, u"held"_s);
    QCOMPARE(w->model().columns[27].name, u"推拿"_s);
}

void TstTemplateEditor::kindAndValueKind()
{
    open();
    StatColumn &c = w->model().columns[1];
    c.items = u",001,"_s;
    c.clockKinds = u",2,"_s;
    page(1);
    page(0);
    QCOMPARE(row(1).items->text(), u"足疗"_s);
    QCOMPARE(row(1).kinds->text(), u"点钟"_s);
    type(row(1).rule, u"*1-3"_s);
    row(1).kind->setCurrentIndex(1);
    QVERIFY(row(1).formula->isVisible());
    QVERIFY(!row(1).items->isVisible());
    row(1).kind->setCurrentIndex(0);
    page(1);
    page(0);
    QCOMPARE(w->model().columns[1].items, u",001,"_s);
    QCOMPARE(w->model().columns[1].clockKinds, u",2,"_s);
    QCOMPARE(row(1).rule->text(), u"*1-3"_s);
    row(1).valueKind->setCurrentIndex(1);
    QVERIFY(!row(1).rule->isVisible());
    QCOMPARE(row(1).valueKind->styleSheet(), u"color: rgb(128,0,0);"_s);
    row(1).valueKind->setCurrentIndex(0);
    QVERIFY(row(1).rule->isVisible());
    QCOMPARE(row(1).rule->text(), u"*1-3"_s);
    // the formula box shows only the held formula
    w->model().columns[1].formula = u"[M0]*2"_s;
    row(1).formula->setText(u"typed"_s);
    QCOMPARE(row(1).formula->text(), u"[M0]*2"_s);
}

void TstTemplateEditor::itemPicker()
{
    open();
    w->model().columns[0].items = u",003,001,002,"_s;
    DBConn().exec(u"Update Prices Set TcEnable=0 Where PriceID='002'"_s);
    page(1);
    page(0);
    QTest::mouseClick(row(0).itemsButton, Qt::LeftButton);
    PickListPanel *pick = w->pickPanel();
    QVERIFY(pick->isOpen());
    QCOMPARE(pick->listLabel(0)->text(), u"请选择项目"_s);
    QListWidget *list = pick->list(0);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    QCOMPARE(texts, (QStringList{u"001  足疗"_s, u"003  按摩"_s, u"004  修脚"_s}));
    QCOMPARE(ticked(list), (QStringList{u"001"_s, u"003"_s}));
    QVERIFY(!w->pageButton(1)->isEnabled());
    QVERIFY(!w->button(u"保 存"_s)->isEnabled());
    QVERIFY(!w->nameBox()->isEnabled());
    QTest::mouseClick(pick->okButton(), Qt::LeftButton);
    QCOMPARE(w->model().columns[0].items, u",001,003,"_s);
    QCOMPARE(row(0).items->text(), u"足疗,按摩"_s);
    QVERIFY(w->pageButton(1)->isEnabled());
    // cancel keeps, nothing ticked empties
    QTest::mouseClick(row(0).itemsButton, Qt::LeftButton);
    tick(list, {});
    QTest::mouseClick(pick->cancelButton(), Qt::LeftButton);
    QCOMPARE(w->model().columns[0].items, u",001,003,"_s);
    QTest::mouseClick(row(0).itemsButton, Qt::LeftButton);
    tick(list, {});
    QTest::mouseClick(pick->okButton(), Qt::LeftButton);
    QVERIFY(w->model().columns[0].items.isEmpty());
    QVERIFY(row(0).items->text().isEmpty());
    // clock kinds, numbered in their own list
    QTest::mouseClick(row(0).kindsButton, Qt::LeftButton);
    QCOMPARE(pick->listLabel(0)->text(), u"请选择上钟类别"_s);
    tick(list, {u"2"_s});
    QTest::mouseClick(pick->okButton(), Qt::LeftButton);
    QCOMPARE(w->model().columns[0].clockKinds, u",2,"_s);
    QCOMPARE(row(0).kinds->text(), u"点钟"_s);
}

void TstTemplateEditor::formulaButton()
{
    open();
    w->model().columns[4].formula = u"[M0]"_s;
    w->model().columns[4].kind = u"1"_s;
    w->ShowPage();
    QString given;
    intercept([&given](const QString &name, Windows::Mode) {
        if (name != u"frmEmp_SumZS_Template_Formula"_s)
            return false;
        given = g().FormParam2.toString();
        g().FormParam2 = u"[M0]+[M1]"_s;
        return true;
    });
    QTest::mouseClick(row(4).formulaButton, Qt::LeftButton);
    QCOMPARE(given, u"[M0]"_s);
    QCOMPARE(w->model().columns[4].formula, u"[M0]+[M1]"_s);
    QCOMPARE(row(4).formula->text(), u"[M0]+[M1]"_s);
    // a cancelled formula window answers the formula it was given
    intercept([](const QString &, Windows::Mode) { return true; });
    QTest::mouseClick(row(4).formulaButton, Qt::LeftButton);
    QCOMPARE(w->model().columns[4].formula, u"[M0]+[M1]"_s);
}

void TstTemplateEditor::printStagesNamedColumns()
{
    QFile::copy(QDir(QString::fromLocal8Bit(qgetenv("BACKOFFICE_SOURCE_DIR"))).filePath(u"report/EmpSumZS_Template.rpt"_s),
                m_reports->filePath(u"EmpSumZS_Template.rpt"_s));
    DBConn().exec(u"Insert Into RptAllSum (UserCode,PriceName) Values ('op','old'),('other','keep')"_s);
    open();
    type(w->nameBox(), u"足'疗统计"_s);
    StatColumn &f = w->model().columns[30];
    f = {u"合计"_s, u"1"_s, QString(), QString(), QString(), u"[M0]+[M1]"_s, u"0"_s, u"0"_s, u"0"_s};
    w->model().columns[5].items = u",001,009,"_s;
    type(row(5).name, u"足疗"_s);
    row(5).guestKind->setCurrentIndex(2);
    row(5).valueKind->setCurrentIndex(1);
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->button(u"打 印"_s), Qt::LeftButton);
    QCOMPARE(Messages::shown().first().text, u"是否要打印当前模板?"_s);
    QCOMPARE(TestDb::rows(u"Select UserCode,PriceName,Tno,BillCode,ItemName,Depart_Name,CurrencyName From RptAllSum Order By ID"_s),
             (QStringList{u"other keep null null null null null"_s, u"op 足疗 5 项目 足疗,009 团体 应收额"_s,
                          u"op 合计 30 公式 [M0]+[M1] null null"_s}));
    QCOMPARE(m_printed.size(), 2);
    QCOMPARE(m_printed.at(0), u"足'疗统计"_s);
    QVERIFY(m_printed.at(1).contains(u"合计"_s));
}

void TstTemplateEditor::printWithoutTemplateFile()
{
    open();
    type(row(0).name, u"足疗"_s);
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->button(u"打 印"_s), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"未找到报表文件："_s + ReportEngine::templatePath(u"EmpSumZS_Template.rpt"_s));
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QCOMPARE(TestDb::rows(u"Select PriceName From RptAllSum Where UserCode='op'"_s), QStringList{u"足疗"_s});
    QVERIFY(m_printed.isEmpty());
}

void TstTemplateEditor::columnToolbar()
{
    open();
    type(row(26).name, u"末"_s);
    QTest::mouseClick(row(26).label, Qt::RightButton, {}, QPoint(3, 3));
    QVERIFY(w->columnToolbar()->isVisible());
    QCOMPARE(w->actionColumn(), 26);
    const auto actions = w->columnToolbar()->actions();
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions.at(2)->text(), u"移动动指定位置"_s);
    actions.at(1)->trigger();   // down: the column goes to page two, page one stays shown
    QVERIFY(!w->columnToolbar()->isVisible());
    QCOMPARE(w->shownPage(), 0);
    QVERIFY(row(26).name->text().isEmpty());
    QCOMPARE(w->model().columns[27].name, u"末"_s);
    // another click hides the toolbar
    QTest::mouseClick(row(3).label, Qt::RightButton, {}, QPoint(3, 3));
    QVERIFY(w->columnToolbar()->isVisible());
    QTest::mouseClick(row(3).name, Qt::LeftButton);
    QVERIFY(!w->columnToolbar()->isVisible());
    // up on M0 says nothing
    QTest::mouseClick(row(0).label, Qt::RightButton, {}, QPoint(3, 3));
    w->columnToolbar()->actions().at(0)->trigger();
    QVERIFY(Messages::shown().isEmpty());
    // insert with M161 named
    w->model().columns[161].name = u"L"_s;
    QTest::mouseClick(row(5).label, Qt::RightButton, {}, QPoint(3, 3));
    w->columnToolbar()->actions().at(3)->trigger();
    QCOMPARE(Messages::lastText(), u"M161已设置了内容，不允许再插入新项"_s);
    QCOMPARE(Messages::shown().last().title, u"模板明细定义"_s);
}

void TstTemplateEditor::moveAndDeleteFromTheWindow()
{
    open();
    for (int r = 0; r < 10; ++r)
        type(row(r).name, u"C%1"_s.arg(r));
    QTest::mouseClick(row(5).label, Qt::RightButton, {}, QPoint(3, 3));
    w->columnToolbar()->actions().at(2)->trigger();
    QVERIFY(w->movePanel()->isOpen());
    QVERIFY(!w->pageButton(1)->isEnabled());
    w->moveTarget()->setCurrentIndex(9);
    QTest::mouseClick(w->moveAfter(), Qt::LeftButton);
    QTest::mouseClick(moveButton(u"确 定"_s), Qt::LeftButton);
    QVERIFY(!w->movePanel()->isOpen());
    QCOMPARE((QStringList{row(5).name->text(), row(9).name->text()}), (QStringList{u"C6"_s, u"C5"_s}));
    // the panel keeps the last choice
    QTest::mouseClick(row(0).label, Qt::RightButton, {}, QPoint(3, 3));
    w->columnToolbar()->actions().at(2)->trigger();
    QCOMPARE(w->moveTarget()->currentText(), u"M9"_s);
    QVERIFY(w->moveAfter()->isChecked());
    QTest::mouseClick(moveButton(u"取 消"_s), Qt::LeftButton);
    QCOMPARE(row(0).name->text(), u"C0"_s);
    // delete asks; No keeps the column
    Messages::script({Messages::AnsNo, Messages::AnsYes});
    QTest::mouseClick(row(0).label, Qt::RightButton, {}, QPoint(3, 3));
    w->columnToolbar()->actions().at(4)->trigger();
    QCOMPARE(Messages::lastText(), u"是否要删除该项？"_s);
    QCOMPARE(row(0).name->text(), u"C0"_s);
    w->columnToolbar()->actions().at(4)->trigger();
    QCOMPARE(row(0).name->text(), u"C1"_s);
}

void TstTemplateEditor::exportFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.txt"_s);
    setFileDialogHook([&path](const FileDialogRequest &r) {
        return r.filter.isEmpty() && r.defaultExt.isEmpty() ? path : QString();
    });
    open();
    w->model().columns[1] = {u"合计"_s, u"1"_s, QString(), QString(), QString(), u"[M0]*2"_s, u"1"_s, u"0"_s, u"0"_s};
    w->model().columns[0].items = u",001,"_s;
    w->ShowPage();
    type(row(0).name, u"足疗"_s);   // on the shown page: the export takes it over
    QTest::mouseClick(w->button(u"导 出"_s), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"已成功导出到 "_s + QFileInfo(path).absoluteFilePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QStringEncoder gbk("GBK");
    const QByteArray expected = gbk.encode(u"KVQ_EmpSumZS_Template:\r\n0@@@"_s + StatTemplate::SerializeColumnDefinition(w->model().columns[0])
                                           + u"\r\n1@@@"_s + StatTemplate::SerializeColumnDefinition(w->model().columns[1]) + u"\r\n"_s);
    QCOMPARE(bytes, expected);
    const QByteArray firstLine = gbk.encode(u"\r\n0@@@A/足疗/"_s);
    QVERIFY(bytes.contains(firstLine));
    QVERIFY(bytes.contains("\r\n1@@@B/"));
    // column 0 without a name: the existing file keeps its bytes
    type(row(0).name, QString());
    Messages::clear();
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->button(u"导 出"_s), Qt::LeftButton);
    QCOMPARE(Messages::shown().first().text, u"文件：t.txt 已存在，是否要覆盖？"_s);
    QCOMPARE(Messages::lastText(), u"项目0的名称不能为空"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

void TstTemplateEditor::importFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("names");   // M0..M8 after the import
    const QStringList old{u"旧"_s, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString()};
    const QStringList none(9);
    QStringEncoder gbk("GBK");
    QTest::newRow("header alone") << QByteArray("KVQ_EmpSumZS_Template:\r\n") << u"导入成功"_s << none;
    QTest::newRow("empty file") << QByteArray() << u"该文件内容为空"_s << old;
    QTest::newRow("LF line ends") << QByteArray("KVQ_EmpSumZS_Template:\n0@@@A/x/Y/Null/Null/Null/0/0\n") << u"该文件格式非法,文件首部标识出错!"_s << old;
    QTest::newRow("header with a blank") << QByteArray("KVQ_EmpSumZS_Template: \r\n") << u"该文件格式非法,文件首部标识出错!"_s << old;
    QTest::newRow("header in other case") << QByteArray("kvq_EmpSumZS_Template:\r\n") << u"该文件格式非法,文件首部标识出错!"_s << old;
    QStringList lines = none;
    lines[7] = u"七"_s;
    lines[2] = u"二"_s;
    QTest::newRow("lines used and skipped")
        << QByteArray(gbk.encode(u"KVQ_EmpSumZS_Template:\r\nx@@@A/x/Y/Null/Null/Null/0/0\r\n200@@@A/x/Y/Null/Null/Null/0/0\r"
                      "-1@@@A/x/Y/Null/Null/Null/0/0\r\n3@@@A/a@@@b/Y/Null/Null/Null/0/0\r\n7.9@@@A/七/Y/Null/Null/Null/0/0\r\n"
                      "5@@@\r\n2@@@A/二二/Y/Null/Null/Null/0/0\r\n2@@@A/二/Y/Null/Null/Null/0/0\r\n\r\n"_s))
        << u"导入成功"_s << lines;
    // bounds: refused unread, or before any column changes
    QTest::newRow("2 MB") << QByteArray("KVQ_EmpSumZS_Template:\r\n") + QByteArray(2 << 20, '\r')
                          << u"该文件格式非法,文件大小超过1024KB!"_s << old;
    QTest::newRow("a line over the widths")
        << QByteArray("KVQ_EmpSumZS_Template:\r\n1@@@A/b/Y/Null/Null/Null/0/0\r\n2@@@B/x/Y/") + QByteArray(1100, '1') + "\r\n"
        << u"该文件格式非法,第3行超出长度!"_s << old;
    QTest::newRow("nan") << QByteArray("KVQ_EmpSumZS_Template:\r\nnan@@@A/b/Y/Null/Null/Null/0/0\r\n")
                         << u"该文件格式非法,第2行的项目序号出错!"_s << old;
    QTest::newRow("inf") << QByteArray("KVQ_EmpSumZS_Template:\r\n1@@@A/b/Y/Null/Null/Null/0/0\r\n-inf@@@A/b/Y/Null/Null/Null/0/0\r\n")
                         << u"该文件格式非法,第3行的项目序号出错!"_s << old;
    QTest::newRow("a definition that cannot be read")
        << QByteArray("KVQ_EmpSumZS_Template:\r\n1@@@A/b/Y/Null/Null/Null/0/0\r\n2@@@A/abc\r\n")
        << u"系统出现错误，原因：\r\n"_s << old;
}

void TstTemplateEditor::importFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"in.txt"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    setFileDialogHook([&path](const FileDialogRequest &) { return path; });
    open();
    type(w->nameBox(), u"模板"_s);
    w->minutesBox()->setText(u"15"_s);
    w->handGroupBox()->setChecked(false);
    page(1);
    page(0);
    type(row(0).name, u"旧"_s);   // on the shown page, not yet stored
    page(1);
    Messages::script({Messages::AnsYes});
    QTest::mouseClick(w->button(u"导 入"_s), Qt::LeftButton);
    QCOMPARE(Messages::shown().first().text, u"是否要导入文件：in.txt 的设置？当前的设置将会被清空."_s);
    QVERIFY(Messages::lastText().startsWith(message));
    QStringList got;
    for (int n = 0; n < 9; ++n)
        got << w->model().columns[size_t(n)].name;
    QCOMPARE(got, names);
    QCOMPARE(w->nameBox()->text(), u"模板"_s);
    QCOMPARE(w->minutesBox()->text(), u"15"_s);
    QVERIFY(!w->handGroupBox()->isChecked());
    if (message == u"导入成功"_s) {
        QCOMPARE(w->shownPage(), 0);
        QCOMPARE(row(0).name->text(), names.at(0));
    }
}

QB_TEST_MAIN(TstTemplateEditor)
#include "tst_templateeditor.moc"
