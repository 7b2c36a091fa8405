#include "frmSet_HTSet.h"

#include "RoundingRules.h"

#include "core/data/DbError.h"
#include "core/ui/Messages.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

frmSet_HTSet::frmSet_HTSet(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("设置计时规则"));
    setAccessibleName(windowTitle());
    auto *lay = new QVBoxLayout(this);
    auto *boxes = new QGridLayout;
    const char *labels[3][2] = {{"1.当余数大于", "分钟时,按半个钟计算"},
                                {"2.当余数大于", "分钟时,按1个钟计算"},
                                {"3.最小计算单位(钟数)", ""}};
    const char *names[3] = {"1.当余数大于           分钟时,按半个钟计算", "2.当余数大于           分钟时,按1个钟计算",
                            "3.最小计算单位(钟数)"};
    for (int i = 0; i < 3; ++i) {
        auto *before = new QLabel(QString::fromUtf8(labels[i][0]), this);
        m_box[i] = new QLineEdit(this);
        m_box[i]->setAccessibleName(QString::fromUtf8(names[i]));
        m_box[i]->installEventFilter(this);
        before->setBuddy(m_box[i]);
        boxes->addWidget(before, i, 0);
        boxes->addWidget(m_box[i], i, 1);
        boxes->addWidget(new QLabel(QString::fromUtf8(labels[i][1]), this), i, 2);
    }
    lay->addLayout(boxes);
    m_byHour = new QRadioButton(QStringLiteral("以小时为单位"), this);
    m_byMinute = new QRadioButton(QStringLiteral("以分钟为单位"), this);
    m_byHour->setAccessibleName(m_byHour->text());
    m_byMinute->setAccessibleName(m_byMinute->text());
    auto *options = new QHBoxLayout;
    options->addWidget(m_byHour);
    options->addWidget(m_byMinute);
    lay->addLayout(options);
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("保 存"), this);
    m_exit = new QPushButton(QStringLiteral("退 出"), this);
    m_save->setAccessibleName(m_save->text());
    m_exit->setAccessibleName(m_exit->text());
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);
    lay->addLayout(buttons);

    connect(m_byHour, &QRadioButton::clicked, this, &frmSet_HTSet::applyOption);
    connect(m_byMinute, &QRadioButton::clicked, this, &frmSet_HTSet::applyOption);
    connect(m_save, &QPushButton::clicked, this, &frmSet_HTSet::save);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);

    const RoundingRules::Values v = RoundingRules::load();
    m_box[0]->setText(v.halfClock);
    m_box[1]->setText(v.wholeClock);
    m_box[2]->setText(v.minUnit);
    (v.byMinute ? m_byMinute : m_byHour)->setChecked(true);
    applyOption();
}

void frmSet_HTSet::applyOption()
{
    for (QLineEdit *b : m_box)
        b->setEnabled(m_byHour->isChecked());
}

void frmSet_HTSet::save()
{
    RoundingRules::Values v;
    v.halfClock = m_box[0]->text();
    v.wholeClock = m_box[1]->text();
    v.minUnit = m_box[2]->text();
    v.byMinute = !m_byHour->isChecked();
    if (const auto refusal = RoundingRules::check(v)) {
        Messages::info(this, *refusal, windowTitle());
        return;
    }
    try {
        RoundingRules::save(v);
    } catch (const DbError &e) {
        Messages::error(this, QStringLiteral("保存出错:"), e.text(), windowTitle());
        return;
    }
    Messages::info(this, QStringLiteral("保存成功!"), windowTitle());
}

bool frmSet_HTSet::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && m_box[0]->isEnabled())
        m_box[0]->setFocus();
    return QWidget::event(e);
}

bool frmSet_HTSet::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn)
        if (auto *b = qobject_cast<QLineEdit *>(o))
            QTimer::singleShot(0, b, &QLineEdit::selectAll);   // after the click that focused it
    return QWidget::eventFilter(o, e);
}
