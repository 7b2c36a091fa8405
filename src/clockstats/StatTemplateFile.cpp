#include "StatTemplate.h"

#include "core/data/BaseSchema.h"
#include "core/data/SqlGuard.h"
#include "core/data/TextUtil.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

using namespace Qt::StringLiterals;

namespace StatTemplate {

QByteArray TemplateFileBytes(const StatTemplateModel &model)
{
    QString text = kFileHeader;
    for (int n = 0; n < StatTemplateModel::kColumns; ++n) {
        const QString definition = SerializeColumnDefinition(model.columns[size_t(n)]);
        if (!definition.isEmpty())
            text += u"\r\n"_s + QString::number(n) + u"@@@"_s + definition;
    }
    text += u"\r\n"_s;
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

namespace {
// the longest line a stored template can give: the column number and its definition at the widths of
// their settings columns, with "@@@" between
int maxLineBytes()
{
    int width = 3;
    if (const BaseSchema::Table *t = BaseSchema::find(u"System_Setup"_s))
        for (const BaseSchema::Column &c : t->columns)
            if (c.name == u"Item_Value"_s || c.name == u"Item_Remark"_s)
                width += SqlGuard::textWidth(c.type);
    return width;
}
}

QString ReadTemplateFile(const QByteArray &bytes, StatTemplateModel &model)
{
    if (bytes.size() > kMaxFileBytes)
        return u"该文件格式非法,文件大小超过%1KB!"_s.arg(kMaxFileBytes / 1024);
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(bytes);
    if (text.isEmpty())
        return u"该文件内容为空"_s;
    // a line ends at CR LF or at a lone CR; a lone LF stays inside the line
    QStringList lines = text.split(u'\r');
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].startsWith(u'\n'))
            lines[i].remove(0, 1);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();   // after the last line's end
    if (lines.first() != kFileHeader)
        return u"该文件格式非法,文件首部标识出错!"_s;
    const QStringList countable = CountableItems();
    StatTemplateModel read = model;
    for (StatColumn &c : read.columns)
        c = ParseColumnDefinition(QString());
    static const int lineBytes = maxLineBytes();
    for (int i = 1; i < lines.size(); ++i)
        if (ByteLen(lines.at(i)) > lineBytes)
            return u"该文件格式非法,第%1行超出长度!"_s.arg(i + 1);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(u"@@@"_s);
        if (parts.size() != 2)
            continue;
        bool number = false;
        const double value = parts.at(0).trimmed().toDouble(&number);
        if (!number || parts.at(0).trimmed().isEmpty())
            continue;
        if (!std::isfinite(value))   // "nan" and "inf" read as numbers, but name no column
            return u"该文件格式非法,第%1行的项目序号出错!"_s.arg(i + 1);
        const double whole = std::floor(value);
        if (whole < 0 || whole > StatTemplateModel::kColumns - 1)
            continue;
        read.columns[size_t(whole)] = ParseColumnDefinition(parts.at(1), [&countable](const QString &list) { return CleanItemList(list, countable); });
    }
    model.columns = read.columns;
    return {};
}

}
