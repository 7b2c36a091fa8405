#pragma once
#include <QString>
#include <QVariant>

class FunctionWindow;
class QComboBox;
class QWidget;

// A query panel in lines of labelled boxes, left to right (the window's
// query groups): a box labelled "至" (or unlabelled) and a box after a check box stay in the group
// before it; a new line starts where the row number changes.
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
    // the window's query panel
    QWidget *panel() const;

private:
    void addBox(int row, const QString &label, QWidget *box);
    void toRow(int row);
    void append(const QList<QWidget *> &parts);
    FunctionWindow *m_window;
    QWidget *m_group = nullptr;   // the group being filled
    int m_row = 0;
};

// the sum's text for a footer; "0" for null
QString footerText(const QVariant &sum);
