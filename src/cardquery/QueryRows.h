#pragma once
#include <QString>
#include <QVariant>

class FunctionWindow;
class QComboBox;
class QHBoxLayout;
class QWidget;

// The query panel of a card query window in rows of labelled boxes, left to right.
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

// "(全部)" and then the names of the rows, each entry holding its code (first column: code, second:
// name); "(全部)" holds an empty code
void fillCodeList(QComboBox *box, const QString &sql);
// the code of the chosen entry; empty for "(全部)" or nothing chosen
QString chosenCode(const QComboBox *box);
// "(全部)" and the first column of the rows
void fillTextList(QComboBox *box, const QString &sql);
// the sum's text for a footer; "0" for null
QString footerText(const QVariant &sum);
