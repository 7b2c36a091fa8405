/*
 * Asks what to print and on which paper, and leaves the matching template name in the global
 * PrintChoice. One lambda builds both radio groups, and the name is looked up when the print
 * button is clicked.
 */
#include "salaries/frmsalaPrint.h"

#include "core/data/Globals.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

frmsalaPrint::frmsalaPrint(QWidget *parent) : FormWindow(u"打印"_s, parent)
{
    setObjectName(u"frmsalaPrint"_s);
    body()->addWidget(new QLabel(u"您正准备打印的是："_s, this));
    const auto group = [this](const QString &first, const QString &second, bool secondChecked) {
        auto *box = new QGroupBox(this);
        auto *row = new QHBoxLayout(box);
        auto *a = new QRadioButton(first, box);
        auto *b = new QRadioButton(second, box);
        for (QRadioButton *r : {a, b}) {
            r->setAccessibleName(r->text());
            row->addWidget(r);
        }
        (secondChecked ? b : a)->setChecked(true);
        body()->addWidget(box);
        // Keeping the second button is enough: the two exclude each other, so its state tells
        // both.
        return b;
    };
    m_stubs = group(u"工资表"_s, u"工资条"_s, false);
    m_continuous = group(u"A4纸"_s, u"连续纸"_s, true);
    addButton(u"打印"_s, [this] {
        static const char *files[2][2] = {{"b_salary.rpt", "b_salarya4.rpt"}, {"b_salatit.rpt", "b_salatita4.rpt"}};
        // Row 1 is stubs, column 1 is A4: stubs on continuous paper give [1][0], b_salatit.rpt.
        g().PrintChoice = QString::fromLatin1(files[m_stubs->isChecked()][!m_continuous->isChecked()]);
        close();
    });
    addButton(u"取消"_s, [this] {
        g().PrintChoice.clear();
        close();
    });
}
