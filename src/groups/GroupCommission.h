#pragma once
#include <QList>
#include <QString>
#include <QVariant>

class ProgressReport;

// The group leader's commission on a booking: the difference between the guests' and the leader's
// agreed price on every order line the guests settled themselves.
namespace GroupCommission {

struct PriceRow {
    QString priceGroup;
    QString priceId;
    double guidePrice = 0;
    double guestPrice = 0;
};

struct MultiPriceRow {
    QString priceId;
    double itemNum = 0;
    double guidePrice = 0;
    double guestPrice = 0;
};

// A booking's agreed prices (Group_Booking_Price, ordered by PriceGroup, PriceID) and its prices for
// exact counts (Group_Booking_MultiPrice), read once.
struct BookingPrices {
    QList<PriceRow> prices;
    QList<MultiPriceRow> multiPrices;
    static BookingPrices read(const QString &bookingNo);
};

// The commission of one item for one count: the by-count row's difference for exactly that count,
// else the unit difference of the item's first price row times the count; 0 for an item not agreed.
double GetGroupPriceDiff(const QString &itemId, double count, const BookingPrices &prices);

// Works out the booking's commission total before deductions (0 when no order line counts). With
// store, rewrites the booking's Group_TCList rows, its Group_TC header (Pay_Money kept) and the
// counted order lines' Group_TcMoney in one transaction: on a failure (DbError, rethrown) the
// previous result stays. extraCondition is program-built SQL appended to the order-line selection
// (beginning with " And "), its values bound through extraParams. progress (may be null) follows a
// stored count; the count cannot be stopped.
double CalcGroupTC(const QString &bookingNo, const QString &extraCondition, bool store, ProgressReport *progress,
                   const QVariantList &extraParams = {});

// "2", "1.5": a count as the summary rows name it
QString countText(double count);

}
