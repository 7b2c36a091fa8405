/*
 * Builds a choice of three radio buttons; both push buttons store their reply before they close
 * the window.
 */
#include "techaccounts/frmEmpRptSele.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmEmpRptSele::frmEmpRptSele(QWidget *parent) : FormWindow(u"选择报表格式"_s, parent)
{
    setObjectName(u"frmEmpRptSele"_s);
    auto *frame = new QGroupBox(this);
    frame->setAccessibleName(u"报表格式"_s);
    auto *v = new QVBoxLayout(frame);
    const QString captions[3] = {u"技师提成明细列表"_s, u"技师提成汇总列表"_s, u"技师提成月报表"_s};
    for (int i = 0; i < 3; ++i) {
        m_option[i] = new QRadioButton(captions[i], frame);
        v->addWidget(m_option[i]);
        // clicked fires on a user's click but not on setChecked, so the first option checked below
        // relies on m_chosen starting at 0.
        connect(m_option[i], &QRadioButton::clicked, this, [this, i] { m_chosen = short(i); });
    }
    m_option[0]->setChecked(true);
    body()->addWidget(frame);
    addButton(u"确认"_s, [this] {
        replyFormParam2(int(m_chosen));
        close();
    });
    addButton(u"取消"_s, [this] {
        replyFormParam2(QString());
        close();
    });
}
