#include "A_Find.h"

#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/DateTimeBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QComboBox *named(QComboBox *b, const QString &name)
{
    b->setAccessibleName(name);
    return b;
}

// "并且" / "或者" as one group, "并且" set
void joinPair(QGridLayout *grid, int row, const QString &name, QRadioButton *&andButton, QRadioButton *&orButton)
{
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    andButton = new QRadioButton(u"并且"_s);
    orButton = new QRadioButton(u"或者"_s);
    andButton->setAccessibleName(name + u"并且"_s);
    orButton->setAccessibleName(name + u"或者"_s);
    auto *group = new QButtonGroup(box);
    group->addButton(andButton);
    group->addButton(orButton);
    andButton->setChecked(true);
    l->addWidget(andButton);
    l->addWidget(orButton);
    l->addStretch();
    grid->addWidget(box, row, 1, 1, 3);
}
}

A_Find::A_Find(QWidget *parent) : FormWindow(u"确定查找条件"_s, parent)
{
    setObjectName(u"A_Find"_s);
    auto *grid = new QGridLayout;
    body()->addLayout(grid);
    grid->addWidget(new QLabel(u"请选择输入查找条件："_s), 0, 0, 1, 4);

    m_birthday = new QCheckBox(u"生日"_s);
    m_birthday->setAccessibleName(u"生日"_s);
    m_birthText = new QLineEdit(u"06-10"_s);
    m_birthText->setAccessibleName(u"生日日期"_s);
    m_birthPicker = new DateTimeBox(DateTimeBox::Date);
    m_birthPicker->setAccessibleName(u"选择生日"_s);
    m_birthHint = new QLabel(u"(按日查生日格式为mm-dd; 按月度为mm) "_s);
    grid->addWidget(m_birthday, 1, 0);
    grid->addWidget(m_birthText, 1, 1);
    grid->addWidget(m_birthPicker, 1, 2);
    grid->addWidget(m_birthHint, 1, 3);
    connect(m_birthday, &QCheckBox::toggled, this, [this](bool on) {
        m_birthText->setEnabled(on);
        m_birthPicker->setEnabled(on);
    });
    connect(m_birthPicker, &QDateTimeEdit::dateChanged, this,
            [this](const QDate &d) { m_birthText->setText(d.toString(u"MM-dd"_s)); });

    const QStringList ops{u"="_s, u">="_s, u"<="_s, u">"_s, u"<"_s, u"<>"_s, u"Like"_s};
    for (int n = 0; n < 3; ++n) {
        const QString caption = u"项目"_s + QString::number(n + 1);
        const int row = 2 + n * 2;
        m_rowCheck[n] = new QCheckBox(caption);
        m_rowCheck[n]->setAccessibleName(caption);
        m_field[n] = named(new QComboBox, caption + u"字段"_s);
        m_op[n] = named(new QComboBox, caption + u"条件"_s);
        m_op[n]->addItems(ops);
        m_value[n] = named(new QComboBox, caption + u"数据"_s);
        m_value[n]->setEditable(true);
        m_field[n]->setMinimumContentsLength(8);
        m_value[n]->setMinimumContentsLength(10);
        grid->addWidget(m_rowCheck[n], row, 0);
        grid->addWidget(m_field[n], row, 1);
        grid->addWidget(m_op[n], row, 2);
        grid->addWidget(m_value[n], row, 3);
        connect(m_rowCheck[n], &QCheckBox::toggled, this, [this, n] { enableRow(n); });
        connect(m_field[n], &QComboBox::activated, this, [this, n] { fieldChosen(n); });
        if (n < 2)
            joinPair(grid, row + 1, caption + u"与下一项"_s, m_joinAnd[n], m_joinOr[n]);
    }
    m_sortCheck = new QCheckBox(u"排序项"_s);
    m_sortCheck->setAccessibleName(u"排序项"_s);
    m_sort = named(new QComboBox, u"排序字段"_s);
    auto *orderBox = new QWidget;
    auto *ol = new QHBoxLayout(orderBox);
    ol->setContentsMargins(0, 0, 0, 0);
    m_asc = new QRadioButton(u"由小到大"_s);
    m_desc = new QRadioButton(u"由大到小"_s);
    m_asc->setAccessibleName(u"由小到大"_s);
    m_desc->setAccessibleName(u"由大到小"_s);
    m_asc->setChecked(true);
    ol->addWidget(m_asc);
    ol->addWidget(m_desc);
    ol->addStretch();
    grid->addWidget(m_sortCheck, 7, 0);
    grid->addWidget(m_sort, 7, 1);
    grid->addWidget(orderBox, 7, 2, 1, 2);
    connect(m_sortCheck, &QCheckBox::toggled, m_sort, &QWidget::setEnabled);

    m_confirm = addButton(u"确认"_s, [this] { confirm(); });
    m_cancel = addButton(u"取消"_s, [this] { cancel(); });

    // loading
    g().DialogOK = 0;
    m_birthText->setEnabled(false);
    m_birthPicker->setEnabled(false);
    loadCatalogue();
}

void A_Find::loadCatalogue()
{
    Globals &G = g();
    m_table = G.FindTable.toString();
    m_itemFlag = G.SelItemIndex;
    m_catalogue.clear();
    attempt(u"读取查找字段出错"_s, [&] { m_catalogue = FindConditions::catalogue(m_table, m_itemFlag); });
    const bool staff = m_table == u"S_Employee"_s;
    for (QWidget *w : std::initializer_list<QWidget *>{m_birthday, m_birthText, m_birthPicker, m_birthHint})
        w->setVisible(staff);
    if (staff) {
        m_birthPicker->setDate(QDate::currentDate());
        m_birthText->setText(QDate::currentDate().toString(u"MM-dd"_s));
    }
    QStringList captions;
    for (const FindConditions::Entry &e : std::as_const(m_catalogue))
        captions << e.caption;
    m_sort->clear();
    m_sort->addItems(captions);
    m_sort->setCurrentIndex(-1);
    m_sort->setEnabled(m_sortCheck->isChecked());
    for (int n = 0; n < 3; ++n) {
        m_field[n]->clear();
        m_field[n]->addItems(captions);
        m_field[n]->setCurrentIndex(-1);
        if (!m_rowCheck[n]->isChecked())
            m_op[n]->setCurrentIndex(0);
        enableRow(n);
        m_chosen[n].clear();
    }
}

void A_Find::clearRows()
{
    m_birthday->setChecked(false);
    m_sortCheck->setChecked(false);
    for (int n = 0; n < 3; ++n) {
        m_rowCheck[n]->setChecked(false);
        m_value[n]->clear();
        m_value[n]->setEditText(QString());
    }
}

void A_Find::enableRow(int n)
{
    const bool on = m_rowCheck[n]->isChecked();
    m_field[n]->setEnabled(on);
    m_op[n]->setEnabled(on);
    m_value[n]->setEnabled(on);
}

void A_Find::fieldChosen(int n)
{
    const int i = m_field[n]->currentIndex();
    if (i < 0 || i >= m_catalogue.size())
        return;
    const FindConditions::Entry &e = m_catalogue.at(i);
    if (e.caption == m_chosen[n])
        return;
    m_chosen[n] = e.caption;
    if (e.caption != u"备注"_s) {
        m_value[n]->clear();
        QStringList values;
        try {
            values = FindConditions::values(m_table, e);
        } catch (const DbError &) {
            values.clear();   // no list: the value is typed
        }
        m_value[n]->addItems(values);
        m_value[n]->setEditText(QString());
    }
    if (m_sort->currentIndex() < 0)
        m_sort->setCurrentIndex(i);
}

void A_Find::confirm()
{
    FindConditions::Question q;
    q.table = m_table;
    q.catalogue = m_catalogue;
    q.birthday = m_birthday->isVisible() && m_birthday->isChecked();
    q.birthdayText = m_birthText->text();
    for (int n = 0; n < 3; ++n) {
        q.rows[n].on = m_rowCheck[n]->isChecked();
        q.rows[n].field = m_field[n]->currentIndex();
        q.rows[n].op = m_op[n]->currentText();
        q.rows[n].value = m_value[n]->currentText();
    }
    q.firstJoinAnd = m_joinAnd[0]->isChecked();
    q.secondJoinAnd = m_joinAnd[1]->isChecked();
    q.sortOn = m_sortCheck->isChecked();
    q.sortField = m_sort->currentIndex();
    q.ascending = m_asc->isChecked();
    const Checked<FindConditions::Answer> a = FindConditions::answer(q);
    if (!a.passed())
        return refuse(*a.refusal, Messages::Information, u"数据格式有误！"_s);
    Globals &G = g();
    G.FindFilter = a.value.filter;
    G.FindFormula = a.value.formula;
    G.FindSortField = a.value.sortField;
    G.FindSortOrder = a.value.sortOrder;
    replyDialogOK();
    hide();
}

void A_Find::cancel()
{
    // a caller that set DialogOK before showing must not take the old answers as confirmed
    g().DialogOK = 0;
    hide();
}

void A_Find::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    const Globals &G = g();
    if (G.FindTable.toString() != m_table || (m_table == u"Q_Salary"_s && G.SelItemIndex != m_itemFlag)) {
        clearRows();
        loadCatalogue();
    }
}

void A_Find::closeEvent(QCloseEvent *e)
{
    // the close box cancels; the dialog stays loaded for its caller (an unload closes it hidden)
    if (!isVisible())
        return FormWindow::closeEvent(e);
    e->ignore();
    cancel();
}
