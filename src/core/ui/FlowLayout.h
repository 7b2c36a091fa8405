#pragma once
#include <QLayout>
#include <QList>

// Items left to right, wrapping to a new line where the width ends (the query panels: each item
// is a group that stays together, as "日期 [起] 至 [止]"). A label added on its own goes to a new
// line with the item after it, a box added on its own with the item before it, a range's word
// between two boxes ("至 [止]", added as a field of its own) with the box before it, and a range
// ("从 [起] 至 [止]") with the check box before it that names it.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 6);
    ~FlowLayout() override;
    void addItem(QLayoutItem *item) override;
    // the next item starts a new line
    void addBreak();
    // widgets kept together on one line (a label and its box), as one item; answers the group
    QWidget *addGroup(const QList<QWidget *> &parts);
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;
    bool bound(int index) const;
    QList<QLayoutItem *> m_items;
    QList<const QLayoutItem *> m_breaks;
};
