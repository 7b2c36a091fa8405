/*
 * Builds the pieces of panel and behaviour that the service-order windows have in common: period
 * pickers filled from the current working day, captioned boxes for a layout row, and the step from
 * a grid row to its checkout. The functions keep no state and work on the window, layout or grid
 * the caller passes in.
 */
#include "OrderWindowParts.h"

#include "core/data/ServerTime.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/DateTimeBox.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace OrderWindowParts {

void addPeriodPickers(FunctionWindow *window, const QString &first, QDateTimeEdit *(&pickers)[2])
{
    QString start, end;
    GetWorkDayRange(start, end);
    QWidget *panel = window->queryPanel();
    for (int i = 0; i < 2; ++i) {
        pickers[i] = window->addQueryField(i == 0 ? first : u"至"_s,
                                           new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat), panel));
    }
}

void keepNarrow(QWidget *box)
{
    if (auto *list = qobject_cast<QComboBox *>(box)) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(10);
    }
}

void addField(QBoxLayout *row, const QString &label, QWidget *box)
{
    auto *caption = new QLabel(label, box->parentWidget());
    caption->setBuddy(box);
    box->setAccessibleName(label);
    keepNarrow(box);
    row->addWidget(caption);
    row->addWidget(box);
}

void showSettledCheckout(FunctionWindow *window, DataGrid *grid)
{
    // Without a current row the variant is null and converts to 0, so it ends in the same message
    // as a row whose BillID is 0.
    const QVariant billId = grid->currentRow() >= 0 ? grid->value(u"BillID"_s) : QVariant();
    if (billId.toDouble() > 0)
        window->showCheckoutDetail(billId.toLongLong());
    else
        window->info(u"该记录未结帐！"_s);
}

}
