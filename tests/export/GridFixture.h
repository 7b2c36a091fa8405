#pragma once
#include "core/ui/GridModelInfo.h"
#include "core/data/Recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include "core/data/Literals.h"

// A small grid model over a recordset, standing in for the program's grid in export and print tests.
class GridFixture : public QAbstractTableModel, public GridModelInfo {
public:
    struct Col {
        QString caption;
        QString field;
        QString format;                      // "0.00" or a date-time format
        QHash<QString, QString> valueList;   // stored value -> shown text (translating)
    };
    GridFixture(Recordset *rs, QList<Col> cols) : m_rs(rs), m_cols(std::move(cols)) {}

    int rowCount(const QModelIndex & = {}) const override { return m_rs ? m_rs->recordCount() : 0; }
    int columnCount(const QModelIndex & = {}) const override { return int(m_cols.size()); }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return m_cols.at(s).caption;
        return {};
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole || !m_rs)
            return {};
        const Col &c = m_cols.at(i.column());
        if (c.field.isEmpty())
            return u"row%1"_s.arg(i.row() + 1);
        const QVariant v = m_rs->valueAt(i.row(), m_rs->fieldIndex(c.field));
        if (!c.valueList.isEmpty())
            return c.valueList.value(v.toString(), v.toString());
        if (c.format == u"0.00"_s && !v.isNull())
            return QString::number(v.toDouble(), 'f', 2);
        return v.toString();
    }
    const Recordset *gridRecordset() const override { return m_rs; }
    QString columnDataField(int c) const override { return m_cols.at(c).field; }
    QString columnNumberFormat(int c) const override { return m_cols.at(c).format; }
    bool columnTranslates(int c) const override { return !m_cols.at(c).valueList.isEmpty(); }

private:
    Recordset *m_rs;
    QList<Col> m_cols;
};
