#include "StatTemplate.h"

#include <QStringDecoder>
#include <cmath>
#include <QStringEncoder>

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

QString ReadTemplateFile(const QByteArray &bytes, StatTemplateModel &model)
{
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
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(u"@@@"_s);
        if (parts.size() != 2)
            continue;
        bool number = false;
        const double value = parts.at(0).trimmed().toDouble(&number);
        if (!number || parts.at(0).trimmed().isEmpty())
            continue;
        const double whole = std::floor(value);
        if (whole < 0 || whole > StatTemplateModel::kColumns - 1)
            continue;
        read.columns[size_t(whole)] = ParseColumnDefinition(parts.at(1), [&countable](const QString &list) { return CleanItemList(list, countable); });
    }
    model.columns = read.columns;
    return {};
}

}
