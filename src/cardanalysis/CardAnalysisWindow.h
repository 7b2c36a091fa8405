#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

#include <QStringList>

class QComboBox;
class QDateTimeEdit;
class ReportEngine;

// What the card analysis windows share: the period pickers preset to the business day, the card
// type list, the read-only result grid with its record counter and header sort, the card detail of
// the current row and printing through a template (the grid's preview when the file is missing).
class CardAnalysisWindow : public FunctionWindow {
    Q_OBJECT
public:
    explicit CardAnalysisWindow(const QString &caption, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QComboBox *cardTypeBox() const { return m_cardType; }
    QString reportTitle() const { return m_title; }

    // "卡信息": the current row's card number into FormParam and frmCard_Info shown modally
    void showCardInfo();

protected:
    // the two pickers in the query panel, or in one row of a panel's box layout
    void addPeriod(const QString &fromLabel, const QString &toLabel, QWidget *panel = nullptr);
    // the card type list in the query panel
    void addCardTypeBox(const QString &label);
    // a read-only grid with the record counter in the given style
    DataGrid *addResultGrid(RecordCounter::Style style);
    // a current row without card number turns these buttons off and the counter to "0/0"
    void updateCardButtons(const QStringList &keys);
    QString periodStart() const;
    QString periodEnd() const;
    // the chosen card type's code and name, empty for "(全部)"
    QString cardTypeCode() const;
    QString cardTypeName() const;
    // the card type's name for each code, for the grid's translated column
    QList<GridValueItem> cardTypeItems() const;
    // prints the operator's staged rows with the template (title formula, selection, sort fields);
    // without the file the grid's preview opens; answers false when the report failed
    bool printAnalysis(const QString &templateName, const QStringList &sortFields = {});

    QString m_title;

private:
    QDateTimeEdit *m_picker[2] = {nullptr, nullptr};
    ConditionBox *m_cardType = nullptr;
    DataGrid *m_grid = nullptr;
};
