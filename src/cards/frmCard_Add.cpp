#include "frmCard_Add.h"

#include "CardBatch.h"
#include "core/data/CardRange.h"

#include "core/ui/GridColumn.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/TextLimit.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
const QString AddTitle = u"批量新增贵宾卡"_s;
}

frmCard_Add::frmCard_Add(QWidget *parent) : FormWindow(AddTitle, parent)
{
    setObjectName(u"frmCard_Add"_s);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    m_start = addField(u"起始卡号"_s, new QLineEdit);
    m_end = addField(u"结束卡号"_s, new QLineEdit);
    m_type = addField(u"卡类型"_s, new QComboBox);
    m_startDate = addField(u"有效期开始"_s, new DateTimeBox(DateTimeBox::Date));
    m_endDate = addField(u"有效期结束"_s, new DateTimeBox(DateTimeBox::Date));
    for (QDateTimeEdit *d : {m_startDate, m_endDate}) {
        d->setDisplayFormat(u"yyyy年MM月dd日"_s);
        d->setCalendarPopup(true);
    }
    m_count = addField(u"共"_s, new QLineEdit, u"张"_s);
    m_amount = addField(u"每张金额"_s, new QLineEdit, u"元"_s);
    for (QLineEdit *b : {m_count, m_amount}) {
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto *skipRow = new QWidget;
    auto *skipLayout = new QHBoxLayout(skipRow);
    skipLayout->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            skipLayout->addWidget(new QLabel(u"或"_s, skipRow));
        m_skip[k] = new QLineEdit(skipRow);
        m_skip[k]->setMaxLength(2);
        m_skip[k]->setAlignment(Qt::AlignCenter);
        m_skip[k]->setAccessibleName(u"不新增卡号包含的字符%1"_s.arg(k + 1));
        skipLayout->addWidget(m_skip[k]);
        connect(m_skip[k], &QLineEdit::textChanged, this, [this] { recount(false); });
    }
    addField(u"卡号包含有"_s, skipRow, u"不新增"_s);
    m_bar = new QProgressBar(this);
    m_bar->setAccessibleName(u"进度"_s);
    m_bar->hide();
    body()->addWidget(m_bar);
    m_confirm = addButton(u"新增确认"_s, [this] { confirm(); });
    m_confirm->setEnabled(false);
    addButton(u"取消"_s, [this] { close(); });
    setEnterMovesOn(true);

    for (QLineEdit *b : {m_start, m_end}) {
        selectAllOnFocus(b);
        b->installEventFilter(this);
        // letters arrive upper-cased
        connect(b, &QLineEdit::textEdited, this, [b](const QString &text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int at = b->cursorPosition();
                b->setText(upper);
                b->setCursorPosition(at);
            }
        });
    }

    // the two AccountMoney columns, in place already on most databases
    const Dialect &d = DBConn().dialect();
    QStringList statements = d.addColumns(u"Card_Item_Prices"_s, {u"AccountMoney "_s + d.moneyType() + u" NULL"_s});
    statements += d.addColumns(u"CardTypes_Item_Prices"_s, {u"AccountMoney "_s + d.moneyType() + u" NULL"_s});
    DBConn().execEach(statements);

    m_startDate->setDate(QDate::currentDate());
    m_count->setText(u"1"_s);
    try {
        for (const GridValueItem &t : GridValues::fromQuery(u"select CardType,CardName from CardTypes order by CardType"_s)) {
            m_typeCodes << t.value.toString();
            m_type->addItem(t.value.toString() + u"  "_s + t.text);
        }
    } catch (const DbError &e) {
        errorBox(u"读取卡类型出错"_s, e.text());
    }
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int i) { chooseType(i); });
    connect(m_startDate, &QDateTimeEdit::dateChanged, this, [this] { proposeEndDate(); });
    if (m_type->count() > 0) {
        m_type->setCurrentIndex(0);
        chooseType(0);
    }
    g().FormParam2 = QString();
}

void frmCard_Add::chooseType(int index)
{
    m_typeCode = m_typeCodes.value(index);
    try {
        Recordset r = DBConn().query(u"SELECT ValiMonth FROM CardTypes WHERE CardType=?"_s, {m_typeCode});
        if (r.eof())
            return;
        const QVariant months = r.value(0);
        bool ok = false;
        const int m = months.toInt(&ok);
        m_months = months.isNull() || !ok ? -1 : m;
        m_amount->setText(u"0"_s);
        proposeEndDate();
    } catch (const DbError &e) {
        errorBox(u"读取卡类型出错"_s, e.text());
    }
}

void frmCard_Add::proposeEndDate()
{
    // the start date plus the type's months; a type without months proposes nothing
    if (m_months >= 0)
        m_endDate->setDate(m_startDate->date().addMonths(m_months));
}

QStringList frmCard_Add::skips() const
{
    return {m_skip[0]->text(), m_skip[1]->text(), m_skip[2]->text()};
}

void frmCard_Add::recount(bool enable)
{
    typedCode(m_start);
    typedCode(m_end);
    if (enable && (m_start->text().isEmpty() || m_end->text().isEmpty())) {
        // the count box keeps what it shows
    } else {
        m_count->setText(QString::number(CardRange::CountRangeCards(m_start->text(), m_end->text(), skips())));
    }
    if (enable && m_count->text().toLongLong() > 0)
        m_confirm->setEnabled(true);
}

bool frmCard_Add::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && (o == m_start || o == m_end))
        recount(true);
    return FormWindow::eventFilter(o, e);
}

void frmCard_Add::confirm()
{
    if (m_running)
        return;
    recount(true);
    if (m_type->currentIndex() < 0 || m_typeCode.isEmpty()) {
        Messages::show(this, u"卡类型不能为空！"_s, u"错误"_s, Messages::Information);
        m_type->setFocus();
        return;
    }
    if (m_start->text().trimmed().isEmpty() || m_end->text().trimmed().isEmpty()) {
        Messages::show(nullptr, u"卡号不能为空"_s, QString(), Messages::Information);
        return;
    }
    if (const auto bad = CardRange::CheckCardRange(m_start->text(), m_end->text())) {
        info(*bad);
        return;
    }
    if (const auto bad = CardBatch::tooMany(CardRange::CountRangeCards(m_start->text(), m_end->text(), skips()))) {
        info(*bad);
        return;
    }
    if (m_startDate->date() > m_endDate->date()) {
        Messages::show(this, u"有效期结束日期必须大于开始日期！"_s, u"错误"_s, Messages::Information);
        m_endDate->setFocus();
        return;
    }
    if (m_endDate->date() <= QDate::currentDate()
        && Messages::show(this, u"结束日期小于当天，则卡已经到期，还要保存本次修改吗？"_s, u"提示"_s, Messages::Information,
                          Messages::YesNo, Messages::AnsYes) != Messages::AnsYes)
        return;
    const QString question = u"确认要立即发行"_s + m_start->text() + u"至"_s + m_end->text() + u"共 "_s + m_count->text()
        + u" 张 面值为："_s + m_amount->text() + u"的"_s + m_type->currentText() + u"吗？"_s;
    if (Messages::show(this, question, u"提示"_s, Messages::Information, Messages::YesNo, Messages::AnsYes)
        != Messages::AnsYes)
        return;

    CardBatch::Batch b;
    b.startNo = m_start->text();
    b.endNo = m_end->text();
    b.skips = skips();
    b.cardType = m_typeCode;
    b.startDay = m_startDate->date();
    b.endDay = m_endDate->date();
    b.userCode = g().LoginUserCode.toString();
    QList<CardBatch::Item> items;
    CardBatch::Existing existing;
    QString readFailure;
    Progress walk(this, Progress::ModalWithCancel, u"正在检查卡号是否已存在……"_s);
    walk.run([&](ProgressReport &report) {
        try {
            items = CardBatch::typeItems(m_typeCode);
            existing = CardBatch::firstExisting(b, &report);
        } catch (const DbError &e) {
            readFailure = e.text();
        }
    });
    if (!readFailure.isNull()) {
        errorBox(u"读取卡资料出错"_s, readFailure);
        return;
    }
    if (existing.stopped)
        return;
    if (const auto bad = CardBatch::incompleteItem(items)) {
        Messages::show(this, *bad, u"错误"_s, Messages::Information);
        return;
    }
    if (existing.cardNo) {
        Messages::show(nullptr, *existing.cardNo + u"号卡已存在，不允许再新增"_s, QString(), Messages::Information);
        return;
    }
    if (existing.walked == 0) {
        info(u"新增卡的数量为零，无法完成操作！"_s);
        return;
    }
    b.modiDate = GetServerTime();

    m_running = true;
    m_confirm->setEnabled(false);
    qint64 created = 0;
    QString failure;
    // the bar shows while the batch runs; the window stays painted and the button stays off
    Progress progress(m_bar);
    progress.run([&](ProgressReport &report) {
        try {
            created = CardBatch::create(b, items, &report, [] { g().FormParam2 = g().FormParam; });
        } catch (const DbError &e) {
            failure = e.text();
        }
    });
    m_running = false;
    m_confirm->setEnabled(true);
    if (!failure.isNull()) {
        g().FormParam2 = QString();   // nothing of the batch stayed
        Messages::show(this, u"系统发现错误未能完成发卡操作，原因：\n"_s + failure, u"错误"_s, Messages::Critical);
        return;
    }
    Messages::show(this, u"成功新增"_s + QString::number(created) + u"卡! "_s, u"提示"_s, Messages::Information);
    close();
}
