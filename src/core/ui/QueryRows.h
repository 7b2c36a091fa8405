#pragma once
#include <QString>
#include <QVariant>

class FunctionWindow;
class QComboBox;
class QHBoxLayout;
class QWidget;

// A query panel in rows of labelled boxes, left to right (at most three rows).
class QueryRows {
public:
    QueryRows(FunctionWindow *window, int rows);
    // a labelled box in the row; the box is named by the label unless it has a name
    template <class W> W *add(int row, const QString &label, W *box)
    {
        addBox(row, label, box);
        return box;
    }
    void addWidget(int row, QWidget *w);
    QWidget *panel() const { return m_panel; }

private:
    void addBox(int row, const QString &label, QWidget *box);
    QWidget *m_panel;
    QHBoxLayout *m_rows[3] = {};
};

// the sum's text for a footer; "0" for null
QString footerText(const QVariant &sum);
