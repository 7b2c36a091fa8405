#include "frmSet_HandKeys.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/Windows.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

const QString frmSet_HandKeys::RequestType = QStringLiteral("手牌发卡");

namespace {
const QString kCode = QStringLiteral("手牌号");
const QString kType = QStringLiteral("手牌类型");
const QString kGroup = QStringLiteral("团体手牌");
const QString kCard1 = QStringLiteral("卡号1");
const QString kCard2 = QStringLiteral("卡号2");
const QString kPause = QStringLiteral("暂停使用");
const QString kOther = QStringLiteral("请求服务卡号");
const QString kRead1 = QStringLiteral("发卡1");
const QString kRead2 = QStringLiteral("发卡2");
const QString kReadOther = QStringLiteral("发请求服务卡");
}

QColor frmSet_HandKeys::pausedColor() { return QColor(249, 123, 123); }

frmSet_HandKeys::frmSet_HandKeys(QWidget *parent) : FunctionWindow(QStringLiteral("设置手牌"), parent)
{
    setToolMatch(ByPosition);
    addTool(QString(), QStringLiteral("设置手牌类型"), [this] { openTypes(); });
    addTool(QStringLiteral("view"), QStringLiteral("打印表格"), [this] { printPreview(); });
    addTool(QStringLiteral("ExportFile"), QStringLiteral("导 出"), [this] { ExportGrid(this, m_grid->view()); });
    addTool(QStringLiteral("exit"), QStringLiteral("退 出"), [this] { close(); });

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(kCode, QStringLiteral("HandCode")),
        // code and name are the type table's first two columns
        GridColumn(kType, QStringLiteral("HandType")).valuesFrom(QStringLiteral("Select * From HandTypes")).dropDown(),
        GridColumn(kGroup, QStringLiteral("GroupBL")).checkBox(),
        GridColumn(kCard1, QStringLiteral("CardNo")),
        GridColumn(kRead1).locked().button(),
        GridColumn(kCard2, QStringLiteral("CardNo2")),
        GridColumn(kRead2).locked().button(),
        GridColumn(kPause, QStringLiteral("PauseBL")).checkBox(),
        GridColumn(kReadOther).locked().button(),
        GridColumn(kOther, QStringLiteral("Other")),
        GridColumn(QStringLiteral("操作员"), QStringLiteral("UserCode")).locked(),
        GridColumn(QStringLiteral("修改日期"), QStringLiteral("ModiTime")).format(QStringLiteral("yy-MM-dd hh:mm")).locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    // a refused edit is not stamped: the stamp follows an accepted cell only
    m_grid->setAutoStamp(true, false);
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onBeforeDelete([this](GridDelete &e) { e.cancel = !ask(QStringLiteral("是否要删除该记录?")); });
    m_grid->onCellStyle([this](int row, int column, GridStyle &s) {
        if (column == m_grid->columnIndex(kPause) && m_grid->column(column).isChecked(m_grid->valueAt(row, kPause)))
            s.background = pausedColor();
    });
    const QString reads[] = {kRead1, kRead2, kReadOther};   // card slots 1, 2, 3
    for (int slot = 1; slot <= 3; ++slot)
        m_grid->column(reads[slot - 1]).onButton([this, slot] {
            if (m_grid->currentRow() >= 0 && !m_grid->text(kCode).isEmpty())
                startCardRead(slot);
        });
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    setFitToMainWindow(true, 700, 0);

    // the card-read panel
    Picture1 = new OverlayPanel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto *swipe = new QLabel(QStringLiteral("请刷卡..."), Picture1);
    swipe->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    Command1 = new QPushButton(QStringLiteral("关 闭"), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(Command1->text());
    auto *panel = new QVBoxLayout(Picture1);
    panel->addWidget(swipe, 0, Qt::AlignCenter);
    panel->addWidget(Command1, 0, Qt::AlignCenter);
    connect(Command1, &QPushButton::clicked, this, &frmSet_HandKeys::endCardRead);
    m_card = new CardReadRequest(RequestType, CardReadRequest::OneShot, this);
    m_card->onAnswer([this](const QString &code) { cardAnswered(code); });

    const QString key = DBConn().columnExists(QStringLiteral("HandKeys"), QStringLiteral("ID")) ? QStringLiteral("ID")
                                                                                               : QStringLiteral("HandCode");
    m_grid->setRecordset(DBConn().queryEditable(QStringLiteral("Select * From HandKeys Order By HandCode"),
                                                QStringLiteral("HandKeys"), key));
}

void frmSet_HandKeys::openTypes()
{
    Windows::open(QStringLiteral("frmSet_HandKeyType"), Windows::Modal, this);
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
        QStringLiteral("Select HandCode From HandKeys Where (CardNo=? or CardNo2=? or Other=?) and HandCode<>?"),
        {card, card, card, handCode});
    return other.isNull() ? QString() : other.toString();
}

void frmSet_HandKeys::beforeCellUpdate(GridCellUpdate &e)
{
    const bool tagCard = e.caption == kCard1 || e.caption == kCard2;
    if (!tagCard && e.caption != kOther)
        return;
    const QString code = m_grid->text(kCode);
    if (tagCard && code.isEmpty()) {
        e.cancel = true;   // no tag to bind the card to
        return;
    }
    const QString card = e.newValue.toString();
    if (card.isEmpty())
        return;
    // every card column of the other tags: one card never opens two tags
    QString holder;
    try {
        holder = cardHolder(card, code);
    } catch (const DbError &err) {
        errorBox(QStringLiteral("检查卡号出错:"), err.text());
        e.cancel = true;
        return;
    }
    if (!holder.isEmpty()) {
        info(QStringLiteral("该卡号已被 ") + holder + QStringLiteral(" 使用，不可重复使用！"));
        e.cancel = true;
    }
}

void frmSet_HandKeys::startCardRead(int slot)
{
    m_slot = slot;
    Picture1->openPanel();
    try {
        m_card->post();
    } catch (const DbError &e) {
        endCardRead();
        errorBox(QStringLiteral("发送刷卡请求出错:"), e.text());
    }
}

void frmSet_HandKeys::cardAnswered(const QString &code)
{
    const int row = m_grid->currentRow();
    if (row >= 0) {
        QString holder;
        try {
            holder = cardHolder(code, m_grid->text(kCode));
        } catch (const DbError &e) {
            errorBox(QStringLiteral("检查卡号出错:"), e.text());
            endCardRead();
            return;
        }
        if (holder.isEmpty())
            m_grid->setValue(m_slot == 1 ? kCard1 : m_slot == 2 ? kCard2 : kOther, code);
        else
            info(QStringLiteral("该卡号已被 ") + holder + QStringLiteral(" 使用，不可重复使用！"));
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
