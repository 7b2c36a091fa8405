#include "frmEmp_Edit.h"

using namespace Qt::StringLiterals;

frmEmp_Edit::frmEmp_Edit(QWidget *parent) : FormWindow(u"技师详细信息"_s, parent)
{
    setObjectName(u"frmEmp_Edit"_s);
}
