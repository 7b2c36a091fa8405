#include "frmSet_HTSet.h"

#include "RoundingRules.h"

#include "core/data/DbError.h"
#include "core/ui/SelectOnFocus.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmSet_HTSet::frmSet_HTSet(QWidget *parent) : FormWindow(u"设置计时规则"_s, parent)
{
    setWindowFlags(Qt::Window);
    const char *labels[3][2] = {{"1.当余数大于", "分钟时,按半个钟计算"},
                                {"2.当余数大于", "分钟时,按1个钟计算"},
                                {"3.最小计算单位(钟数)", ""}};
    const char *names[3] = {"1.当余数大于           分钟时,按半个钟计算", "2.当余数大于           分钟时,按1个钟计算",
                            "3.最小计算单位(钟数)"};
    for (int i = 0; i < 3; ++i) {
        m_box[i] = new QLineEdit;
        m_box[i]->setAccessibleName(QString::fromUtf8(names[i]));
        selectAllOnFocus(m_box[i]);
        addField(QString::fromUtf8(labels[i][0]), m_box[i], QString::fromUtf8(labels[i][1]));
    }
    m_byHour = new QRadioButton(u"以小时为单位"_s, this);
    m_byMinute = new QRadioButton(u"以分钟为单位"_s, this);
    m_byHour->setAccessibleName(m_byHour->text());
    m_byMinute->setAccessibleName(m_byMinute->text());
    auto *options = new QHBoxLayout;
    options->addWidget(m_byHour);
    options->addWidget(m_byMinute);
    body()->addLayout(options);
    m_save = addButton(u"保 存"_s, [this] { save(); });
    m_exit = addButton(u"退 出"_s, [this] { close(); });

    connect(m_byHour, &QRadioButton::clicked, this, &frmSet_HTSet::applyOption);
    connect(m_byMinute, &QRadioButton::clicked, this, &frmSet_HTSet::applyOption);

    m_record = std::make_unique<RecordSave>(this);
    showStored();
}

void frmSet_HTSet::showStored()
{
    m_read = RoundingRules::load();
    m_box[0]->setText(m_read.halfClock);
    m_box[1]->setText(m_read.wholeClock);
    m_box[2]->setText(m_read.minUnit);
    (m_read.byMinute ? m_byMinute : m_byHour)->setChecked(true);
    applyOption();
    m_record->shown();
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
        refuse(*refusal);
        return;
    }
    // only what the operator changed, over what was read: another station's setting stands
    bool changedMeanwhile = false;
    const bool saved = attempt(u"保存出错:"_s, [&] {
        try {
            RoundingRules::saveOver(m_read, v);
        } catch (const DbConflict &) {
            changedMeanwhile = true;
            throw;
        }
    });
    if (!saved) {
        if (changedMeanwhile)
            m_record->showAgain([this] { showStored(); });
        return;
    }
    showStored();
    info(u"保存成功!"_s);
}

bool frmSet_HTSet::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && m_box[0]->isEnabled())
        m_box[0]->setFocus();
    return FormWindow::event(e);
}
