#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <cmath>
#include <compare>
#include <optional>

class MoneyOverflow;   // a database failure: core/data/DbError.h

// An amount of money as a whole count of ten-thousandths, the precision and the range of the money
// columns (SQL Server's money is the same 64-bit count), so that sums and splits are exact (0.1 + 0.2
// is 0.3) and every value a money column holds is an amount. Rounding is the stations' rule: half away
// from zero at the 4th decimal (2nd for a two-decimal text). Arithmetic past the range throws
// MoneyOverflow (core/data/DbError.h).
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static constexpr qint64 unitsPerYuan = 10000;
    // the largest and smallest amounts, those of a money column (922337203685477.5807 and
    // -922337203685477.5808)
    static Money highest();
    static Money lowest();

    // the decimal text a double from the embedded database stands for: 15 significant digits below
    // 10^11, which give back the decimal it was made from (0.1 + 0.2 is 0.3), the shortest text that
    // reads back as the same double from there on, where 15 digits would drop decimals it holds
    static QString decimalOf(double value);
    // a double from the embedded database, read as the decimal it stands for (1.00005 is 1.0001);
    // throws MoneyOverflow when it is not finite or past a money column's range
    static Money fromDouble(double value);
    // A double as the embedded database keeps an amount: to the ten-thousandth. The double nearest to
    // an amount (every value a money column holds) is that amount as it is, up to 2^39 where doubles
    // still keep every ten-thousandth apart; any other is rounded to the nearest ten-thousandth.
    static double toTenThousandth(double v)
    {
        const double units = std::round(v * unitsPerYuan);
        // v * 10^4 is itself rounded: the amount v stands for may be one unit either side
        for (const double n : {units, units - 1, units + 1})
            if (n / unitsPerYuan == v)
                return v;
        return units / unitsPerYuan;
    }
    // a typed or computed number read as fromDouble reads it; none when not finite or past a money
    // column's range, so that it is refused rather than taken as another amount
    static std::optional<Money> fromNumber(double value);
    // "12.5", "-0.30", "1e3": the decimal text of a money column; empty for anything else or out of range
    static std::optional<Money> fromText(QStringView text);
    // the value of a money column: null is zero, numbers and decimal texts as above; throws
    // MoneyOverflow for a number past the range
    static Money fromVariant(const QVariant &value);

    qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / unitsPerYuan; }
    // bound back as a number
    QVariant toVariant() const { return toDouble(); }
    // "12.35" or "12.3456"; decimals is 0 to 4, the cut rounded half away from zero
    QString toText(int decimals = 2) const;
    bool isZero() const { return m_units == 0; }

    Money operator-() const { return Money() - *this; }
    Money &operator+=(Money o)
    {
        if (__builtin_add_overflow(m_units, o.m_units, &m_units))
            overflowed();
        return *this;
    }
    Money &operator-=(Money o)
    {
        if (__builtin_sub_overflow(m_units, o.m_units, &m_units))
            overflowed();
        return *this;
    }
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend Money operator*(Money a, qint64 count)
    {
        qint64 u = 0;
        if (__builtin_mul_overflow(a.m_units, count, &u))
            overflowed();
        return Money(u);
    }
    friend Money operator*(qint64 count, Money a) { return a * count; }
    friend auto operator<=>(Money, Money) = default;

    // times a count or a rate (1.5 clocks, a 0.85 discount), taken to 12 decimals, the result rounded
    // half away from zero at the 4th decimal
    Money scaled(double factor) const;
    // this amount times a quantity held as money, rounded half to even at 4 places
    Money times(Money quantity) const;
    // this amount divided by another, rounded half to even at 4 places; 0 for a zero divisor (these
    // three throw MoneyOverflow for a result past the range)
    Money over(Money divisor) const;
    // the shortest decimal text: "30", "1.5", "-0.25"
    QString plainText() const;
    // parts adding up exactly to this amount: n equal shares cut toward zero, the last part carrying
    // what remains; an empty list for n < 1
    QList<Money> split(int parts) const;
    // parts in proportion to the weights, each boundary rounded half away from zero, so the parts add
    // up exactly; equal shares when the weights add up to zero
    QList<Money> split(const QList<Money> &weights) const;

    // throws MoneyOverflow: an amount past the range, the figure read where there is one
    [[noreturn]] static void overflowed(double figure = NAN);

private:
    static std::optional<Money> parse(QStringView text, int extraExponent);
    // units computed wider, held when they fit
    static Money checked(__int128 units);
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)
