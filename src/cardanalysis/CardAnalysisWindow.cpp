/*
 * Builds the common parts of an analysis window and leaves it to the subclass to call them while
 * it sets itself up. addPeriod must run before periodStart or periodEnd, and addResultGrid before
 * updateCardButtons or printAnalysis, since these use the stored pointers without a test. The card
 * type list is optional: without it the code, the name and the item list come back empty. Printing
 * through a template takes its rows from RptAllSum and its title from m_title, so the analysis
 * must have filled both beforehand.
 */
#include "CardAnalysisWindow.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>

using namespace Qt::StringLiterals;

CardAnalysisWindow::CardAnalysisWindow(const QString &caption, QWidget *parent) : FunctionWindow(caption, parent) {}

void CardAnalysisWindow::addPeriod(const QString &fromLabel, const QString &toLabel, QWidget *panel)
{
    QString start, end;
    // Both texts have to be in ServerTime::kFormat, as the boxes are filled by parsing them with
    // it.
    GetWorkDayRange(start, end);
    const QString labels[2] = {fromLabel, toLabel};
    auto *row = panel ? new QHBoxLayout : nullptr;
    for (int i = 0; i < 2; ++i) {
        auto *box = new DateTimeBox(QDateTime::fromString(i ? end : start, ServerTime::kFormat), panel ? panel : queryPanel());
        if (row) {
            box->setAccessibleName(labels[i]);
            if (i)
                row->addWidget(new QLabel(toLabel, panel));
            row->addWidget(box);
        } else {
            box->setAccessibleName(labels[i]);
        }
        m_picker[i] = box;
    }
    if (!row)
        addQueryRange(fromLabel, m_picker[0], m_picker[1], toLabel);
    // The panel must already have a box layout, because the result of the cast is used at once.
    if (row)
        qobject_cast<QBoxLayout *>(panel->layout())->addLayout(row);
}

void CardAnalysisWindow::updateCardButtons(const QStringList &keys)
{
    const bool card = m_grid->currentRow() >= 0 && !m_grid->text(u"卡号"_s).isEmpty();
    for (const QString &k : keys)
        setToolEnabled(k, card);
    // Only the case without a card writes the counter; otherwise its present text stays.
    if (!card)
        counterLabel()->setText(u"0/0"_s);
}

void CardAnalysisWindow::addCardTypeBox(const QString &label)
{
    m_cardType = addQueryField(label, new ConditionBox(false, queryPanel()));
    m_cardType->clearToAll();
    // A failed read is reported and goes no further, so the window can still be used with the
    // entries the list has by then.
    try {
        // and the types the cards hold that the catalogue no longer has, by their codes
        const Dialect &d = DBConn().dialect();
        CatalogueCodes::Offer types =
            CatalogueCodes::offer(CatalogueCodes::CardType, true, {CatalogueCodes::heldIn(d, u"Cards"_s, u"CardType"_s)});
        // Keeps types without a name out of the offer.
        types.where = d.blank(u"CardName"_s) + u"<>''"_s;
        m_cardType->addOffered(types);
    } catch (const DbError &e) {
        errorBox(u"读取卡类型时出错，原因："_s, e.text());
    }
    m_cardType->setCurrentIndex(0);
}

QString CardAnalysisWindow::cardTypeCode() const
{
    return m_cardType ? m_cardType->code() : QString();
}

QString CardAnalysisWindow::cardTypeName() const
{
    return m_cardType ? m_cardType->chosenText() : QString();
}

QList<GridValueItem> CardAnalysisWindow::cardTypeItems() const
{
    QList<GridValueItem> items;
    // Entry 0 stands for all types and has no code to translate, so the items start at 1.
    for (int i = 1; m_cardType && i < m_cardType->count(); ++i)
        items.append({m_cardType->itemData(i), m_cardType->itemText(i)});
    return items;
}

DataGrid *CardAnalysisWindow::addResultGrid(RecordCounter::Style style)
{
    m_grid = addGrid();
    m_grid->setReadOnly();
    setRecordCounter(m_grid, style);
    return m_grid;
}

QString CardAnalysisWindow::periodStart() const
{
    return m_picker[0]->dateTime().toString(ServerTime::kFormat);
}

QString CardAnalysisWindow::periodEnd() const
{
    return m_picker[1]->dateTime().toString(ServerTime::kFormat);
}

void CardAnalysisWindow::showCardInfo()
{
    if (!m_grid || m_grid->currentRow() < 0)
        return;
    const QString cardNo = m_grid->text(u"卡号"_s);
    if (cardNo.isEmpty())
        return;
    Windows::showWith(u"frmCard_Info"_s, cardNo);
}

bool CardAnalysisWindow::printAnalysis(const QString &templateName, const QStringList &sortFields)
{
    const QString path = ReportEngine::templatePath(templateName);
    if (!ReportEngine::templateExists(path)) {
        // The preview shows the grid as it is: m_title and the sort fields play no part, and the
        // caption serves as header.
        GridPrintSettings s;
        s.header = m_grid->caption();
        GridPrintPreview(this, m_grid->view(), s);
        return true;
    }
    ReportEngine r;
    r.setTemplate(path);
    // The title becomes a quoted literal in the formula, so an apostrophe in it is doubled: A'B is
    // passed as 'A''B'.
    r.setFormula(0, u"SumTitle='"_s + QString(m_title).replace(u'\'', u"''"_s) + u'\'');
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    for (int i = 0; i < sortFields.size(); ++i)
        r.setSortField(i, sortFields.at(i));
    return printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintError);
}
