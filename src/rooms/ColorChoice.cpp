/*
 * Converts between Qt colours and integers with red in the low byte, and asks for a colour by
 * dialog or, when a script is set, by calling the script instead.
 */
#include "ColorChoice.h"
#include "core/ui/OwnBoxes.h"

#include <QColorDialog>

namespace {
ColorChoice::Script &script()
{
    static ColorChoice::Script s;
    return s;
}
}

void ColorChoice::setScript(Script s) { script() = std::move(s); }

QColor ColorChoice::toQColor(int v)
{
    // 255 (0x0000FF) gives pure red, 16711680 (0xFF0000) pure blue.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int ColorChoice::fromQColor(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

std::optional<QColor> ColorChoice::colorOfText(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // The range is tested before narrowing to int: "16777216" is one too many and gives nothing.
    if (!ok || v < 0 || v > 0xFFFFFF)
        return std::nullopt;
    return toQColor(int(v));
}

std::optional<int> ColorChoice::choose(QWidget *parent)
{
    std::optional<int> picked;
    if (script()) {
        picked = script()(m_color);
    } else {
        QColorDialog dlg(toQColor(m_color), parent);
        if (OwnBoxes::exec(dlg) == QDialog::Accepted)
            picked = fromQColor(dlg.selectedColor());
    }
    if (picked)
        m_color = *picked;
    return picked;
}
