#include "core/ui/TextLimit.h"

#include "core/data/BaseSchema.h"
#include "core/data/CodeKeys.h"
#include "core/data/SqlGuard.h"
#include "core/data/TextUtil.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

QValidator::State CodePageValidator::validate(QString &text, int &) const
{
    if (!TextUtil::unencodable(text).isEmpty())
        return Invalid;
    return m_bytes > 0 && ByteLen(text) > m_bytes ? Invalid : Acceptable;
}

int columnTextWidth(const QString &table, const QString &column)
{
    const BaseSchema::Table *t = BaseSchema::find(table);
    if (!t || t->isView())
        return -1;
    for (const BaseSchema::Column &c : t->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return SqlGuard::codePageWidth(c.type);
    return -1;
}

bool limitToColumn(QLineEdit *box, const QString &table, const QString &column)
{
    const int width = columnTextWidth(table, column);
    if (width < 0)
        return false;
    box->setValidator(new CodePageValidator(width, box));
    if (width > 0 && (box->maxLength() <= 0 || box->maxLength() > width))
        box->setMaxLength(width);
    return true;
}

QString typedCode(QLineEdit *box, const QString &held)
{
    const QString code = CodeKeys::typed(box->text(), {held});
    if (code != box->text())
        box->setText(code);
    return code;
}
