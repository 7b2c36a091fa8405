#include "PriorityPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString Sep = u". "_s;
}

PriorityPanel::PriorityPanel(QWidget *parent) : OverlayPanel(parent)
{
    Label1_0 = new QLabel(u"优先排钟的技师工种"_s, this);
    auto *left = new QLabel(u"技师工种列表"_s, this);
    auto *right = new QLabel(u"已优先排钟的技师工种列表"_s, this);
    List1_0 = new QListWidget(this);
    List1_1 = new QListWidget(this);
    left->setBuddy(List1_0);
    right->setBuddy(List1_1);
    List1_0->setAccessibleName(left->text());
    List1_1->setAccessibleName(right->text());
    Command3_0 = new QPushButton(u"->"_s, this);
    Command3_1 = new QPushButton(u"<-"_s, this);
    Command1_0 = new QPushButton(u"确 定"_s, this);
    Command1_1 = new QPushButton(u"取 消"_s, this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1_0, 0, 0, 1, 3);
    grid->addWidget(left, 1, 0);
    grid->addWidget(right, 1, 2);
    grid->addWidget(List1_0, 2, 0);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(Command3_0);
    arrows->addWidget(Command3_1);
    arrows->addStretch();
    grid->addLayout(arrows, 2, 1);
    grid->addWidget(List1_1, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1_0);
    buttons->addWidget(Command1_1);
    grid->addLayout(buttons, 3, 0, 1, 3);

    connect(Command3_0, &QPushButton::clicked, this, &PriorityPanel::add);
    connect(Command3_1, &QPushButton::clicked, this, &PriorityPanel::remove);
    connect(List1_0, &QListWidget::itemDoubleClicked, this, &PriorityPanel::add);
    connect(List1_1, &QListWidget::itemDoubleClicked, this, &PriorityPanel::remove);
    connect(Command1_0, &QPushButton::clicked, this, &PriorityPanel::confirmed);
    connect(Command1_1, &QPushButton::clicked, this, &PriorityPanel::cancelled);
    hide();
}

void PriorityPanel::fill(const QList<Entry> &all, const QList<Entry> &offered, const QStringList &chosen)
{
    List1_0->clear();
    List1_1->clear();
    m_offered = offered;
    for (const Entry &e : offered)
        List1_0->addItem(e.code + u"  "_s + e.name);
    for (const QString &code : chosen)
        for (const Entry &e : all)
            if (e.code == code) {
                List1_1->addItem(e.code + Sep + e.name);
                break;
            }
}

QStringList PriorityPanel::chosenCodes() const
{
    QStringList out;
    for (int i = 0; i < List1_1->count(); ++i) {
        const QString t = List1_1->item(i)->text();
        const int at = int(t.indexOf(Sep));
        if (at >= 0)
            out << t.left(at);
    }
    return out;
}

void PriorityPanel::add()
{
    const int row = List1_0->currentRow();
    if (row < 0 || row >= m_offered.size())
        return;
    const Entry &e = m_offered.at(row);
    if (chosenCodes().contains(e.code))
        return;
    List1_1->addItem(e.code + Sep + e.name);
}

void PriorityPanel::remove()
{
    const int row = List1_1->currentRow();
    if (row >= 0)
        delete List1_1->takeItem(row);
}
