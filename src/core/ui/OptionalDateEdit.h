#pragma once
#include "core/ui/DateTimeBox.h"

#include <QVariant>

// A date box that may also be empty: its minimum date stands for "no date" and shows blank.
class OptionalDateEdit : public DateTimeBox {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);
    bool isEmpty() const { return date() == minimumDate(); }
    void setEmpty() { setDate(minimumDate()); }
    // a stored date, or empty for NULL or a text that is no date
    void setValue(const QVariant &stored);
    // "yyyy-mm-dd", or NULL when empty
    QVariant value() const;
    // the date of a stored value (a date, a date-time or a text beginning "yyyy-mm-dd"); invalid for NULL
    static QDate dateOf(const QVariant &stored);
};
