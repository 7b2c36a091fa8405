#pragma once
#include "core/data/CatalogueCodes.h"
#include "core/ui/GridColumn.h"

#include <QComboBox>
#include <QString>
#include <QVariantList>

// The condition box of the query panels: "(全部)" first, which adds no condition, then entries that
// each keep their code. A condition uses the chosen entry's code, never its shown text; a box that
// takes typing answers the typed text when no entry is chosen (a chosen entry edited counts as typed).
class ConditionBox : public QComboBox {
    Q_OBJECT
public:
    static const QString AllEntry;   // "(全部)"

    explicit ConditionBox(bool typing = false, QWidget *parent = nullptr);

    // only "(全部)", selected
    void clearToAll();
    // appends the rows of a query (values bound): one column gives plain values, two columns show the
    // second and keep the first as code; rows whose first column is null are skipped. Throws DbError.
    void addRows(const QString &sql, const QVariantList &params = {});
    // appends "code<between>name" entries of a two-column query, each keeping its code. Throws DbError.
    void addCoded(const QString &sql, const QString &between, const QVariantList &params = {});
    void addEntries(const QList<GridValueItem> &items);
    // appends the entries of a list of a window that reads history (CatalogueCodes::offered): the
    // catalogue's, each showing its name (its code where the list shows codes, "code<between>name"
    // where `between` is given), and the values only the history holds, each showing itself. Throws
    // DbError.
    void addOffered(const CatalogueCodes::Offer &offer, const QString &between = QString());
    // those entries, code and shown text, for a list of another kind (a pick list). Throws DbError.
    static QList<GridValueItem> offeredEntries(const CatalogueCodes::Offer &offer, const QString &between = QString());
    // clearToAll() and addRows / addCoded in one step
    void fillRows(const QString &sql, const QVariantList &params = {});
    void fillCoded(const QString &sql, const QString &between, const QVariantList &params = {});
    void fillOffered(const CatalogueCodes::Offer &offer, const QString &between = QString());

    // the chosen entry's code, or the typed text; empty for "(全部)" or nothing
    QString code() const;
    bool isChosen() const { return !code().isEmpty(); }
    // the shown text of the chosen entry or the typed text; empty for "(全部)" or nothing
    QString chosenText() const;
    // whether an entry after "(全部)" is chosen as it stands (not typed)
    bool entryChosen() const;
};
