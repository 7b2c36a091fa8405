#include "frmSet_HandKeys.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Windows.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString frmSet_HandKeys::RequestType = u"手牌发卡"_s;

namespace {
const QString kHandKeyNo = u"手牌号"_s;
const QString kHandKeyType = u"手牌类型"_s;
const QString kGroup = u"团体手牌"_s;
const QString kCard1 = u"卡号1"_s;
const QString kCard2 = u"卡号2"_s;
const QString kPause = u"暂停使用"_s;
const QString kOther = u"请求服务卡号"_s;
const QString kRead1 = u"发卡1"_s;
const QString kRead2 = u"发卡2"_s;
const QString kReadOther = u"发请求服务卡"_s;
}

QColor frmSet_HandKeys::pausedColor() { return QColor(249, 123, 123); }

frmSet_HandKeys::frmSet_HandKeys(QWidget *parent) : FunctionWindow(u"设置手牌"_s, parent)
{
    setToolMatch(ByPosition);
    addTool(QString(), u"设置手牌类型"_s, [this] { openTypes(); });
    addTool(u"view"_s, u"打印表格"_s, [this] { printPreview(); });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"exit"_s, u"退 出"_s, [this] { close(); });

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kHandKeyNo, u"HandCode"_s),
        // code and name are the type table's first two columns
        GridColumn(kHandKeyType, u"HandType"_s).valuesFrom(u"Select * From HandTypes"_s).dropDown(),
        GridColumn(kGroup, u"GroupBL"_s).checkBox(),
        GridColumn(kCard1, u"CardNo"_s),
        GridColumn(kRead1).locked().button(),
        GridColumn(kCard2, u"CardNo2"_s),
        GridColumn(kRead2).locked().button(),
        GridColumn(kPause, u"PauseBL"_s).checkBox(),
        GridColumn(kReadOther).locked().button(),
        GridColumn(kOther, u"Other"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"修改日期"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    // a refused edit is not stamped: the stamp follows an accepted cell only
    m_grid->setAutoStamp(true, false);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(u"是否要删除该记录?"_s); });
    m_grid->onCellStyle([this](int row, int column, GridStyle &s) {
        if (column == m_grid->columnIndex(kPause) && m_grid->column(column).isChecked(m_grid->valueAt(row, kPause)))
            s.background = pausedColor();
    });
    const QString reads[] = {kRead1, kRead2, kReadOther};   // card slots 1, 2, 3
    for (int slot = 1; slot <= 3; ++slot)
        m_grid->column(reads[slot - 1]).onButton([this, slot] {
            if (m_grid->currentRow() >= 0 && !m_grid->text(kHandKeyNo).isEmpty())
                startCardRead(slot);
        });
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow(true, 700, 0);

    // the card-read panel
    Picture1 = new OverlayPanel(this);
    Picture1->setObjectName(u"Picture1"_s);
    auto *swipe = new QLabel(u"请刷卡..."_s, Picture1);
    swipe->setStyleSheet(u"font-size: 20pt; font-weight: bold;"_s);
    Command1 = new QPushButton(u"关 闭"_s, Picture1);
    Command1->setObjectName(u"Command1"_s);
    Command1->setAccessibleName(Command1->text());
    auto *panel = new QVBoxLayout(Picture1);
    panel->addWidget(swipe, 0, Qt::AlignCenter);
    panel->addWidget(Command1, 0, Qt::AlignCenter);
    connect(Command1, &QPushButton::clicked, this, &frmSet_HandKeys::endCardRead);
    m_card = new CardReadRequest(RequestType, CardReadRequest::OneShot, this);
    m_card->onAnswer([this](const QString &code) { cardAnswered(code); });

    const QString key = DBConn().columnExists(u"HandKeys"_s, u"ID"_s) ? u"ID"_s
                                                                                               : u"HandCode"_s;
    m_grid->setRecordset(DBConn().queryEditable(u"Select * From HandKeys Order By HandCode"_s,
                                                u"HandKeys"_s, key));
}

void frmSet_HandKeys::openTypes()
{
    Windows::open(u"frmSet_HandKeyType"_s, Windows::Modal, this);
    m_grid->reloadValueLists();
}

void frmSet_HandKeys::printPreview()
{
    GridPrintSettings s;
    s.header = windowTitle();
    s.orientation = QPageLayout::Landscape;
    GridPrintPreview(this, m_grid->view(), s);
}

QString frmSet_HandKeys::cardHolder(const QString &card, const QString &handCode) const
{
    const QVariant other = DBConn().scalar(
        u"Select HandCode From HandKeys Where (CardNo=? or CardNo2=? or Other=?) and HandCode<>?"_s,
        {card, card, card, handCode});
    return other.isNull() ? QString() : other.toString();
}

void frmSet_HandKeys::beforeCellUpdate(GridCellUpdate &e)
{
    const bool tagCard = e.caption == kCard1 || e.caption == kCard2;
    if (!tagCard && e.caption != kOther)
        return;
    const QString code = m_grid->text(kHandKeyNo);
    if (tagCard && code.isEmpty()) {
        e.cancel = true;   // no tag to bind the card to
        return;
    }
    const QString card = e.newValue.toString();
    if (card.isEmpty())
        return;
    // every card column of the other tags: one card never opens two tags
    QString holder;
    if (!attempt(u"检查卡号出错:"_s, [&] { holder = cardHolder(card, code); })) {
        e.cancel = true;
        return;
    }
    if (!holder.isEmpty()) {
        info(u"该卡号已被 "_s + holder + u" 使用，不可重复使用！"_s);
        e.cancel = true;
    }
}

void frmSet_HandKeys::startCardRead(int slot)
{
    m_slot = slot;
    Picture1->openPanel();
    if (!attempt(u"发送刷卡请求出错:"_s, [this] { m_card->post(); }))
        endCardRead();
}

void frmSet_HandKeys::cardAnswered(const QString &code)
{
    const int row = m_grid->currentRow();
    if (row >= 0) {
        QString holder;
        if (!attempt(u"检查卡号出错:"_s, [&] { holder = cardHolder(code, m_grid->text(kHandKeyNo)); })) {
            endCardRead();
            return;
        }
        if (holder.isEmpty())
            m_grid->setValue(m_slot == 1 ? kCard1 : m_slot == 2 ? kCard2 : kOther, code);
        else
            info(u"该卡号已被 "_s + holder + u" 使用，不可重复使用！"_s);
    }
    endCardRead();
}

void frmSet_HandKeys::endCardRead()
{
    m_card->stop();
    Picture1->closePanel();
    m_grid->setFocus();
}

void frmSet_HandKeys::placePanel()
{
    Picture1->adjustSize();
    FunctionWindow::placePanel(Picture1);
}

void frmSet_HandKeys::resizeEvent(QResizeEvent *e)
{
    FunctionWindow::resizeEvent(e);
    placePanel();
}
