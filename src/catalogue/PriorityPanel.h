#pragma once
#include "core/ui/OverlayPanel.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// The panel that arranges an ordered code list: the offered entries on the left, the chosen ones in
// their order on the right, "->" and "<-" (or a double-click) between them. Shown over its window,
// which it locks while open.
class PriorityPanel : public OverlayPanel {
    Q_OBJECT
public:
    struct Entry {
        QString code;
        QString name;
    };

    explicit PriorityPanel(QWidget *parent = nullptr);

    // all: every known entry; offered: those listed on the left; chosen: the codes of the stored list
    void fill(const QList<Entry> &all, const QList<Entry> &offered, const QStringList &chosen);
    // the codes of the right-hand list in their order
    QStringList chosenCodes() const;
    void add();      // "->"
    void remove();   // "<-"

    QLabel *Label1_0 = nullptr;
    QListWidget *List1_0 = nullptr;    // offered: "code  name"
    QListWidget *List1_1 = nullptr;    // chosen: "code. name"
    QPushButton *Command3_0 = nullptr; // ->
    QPushButton *Command3_1 = nullptr; // <-
    QPushButton *Command1_0 = nullptr; // 确 定
    QPushButton *Command1_1 = nullptr; // 取 消

Q_SIGNALS:
    void confirmed();
    void cancelled();

private:
    QList<Entry> m_offered;
};
