#pragma once
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The colour dialog of the room-type and room-status windows. Colours are kept as Windows colour
// values (red in the low byte). The dialog remembers its colour from one use to the next; it
// starts at 0 (black).
class ColorChoice {
public:
    // Shows the dialog in its full form starting at the remembered colour; the chosen colour, or
    // nothing when the operator cancels (the remembered colour is then unchanged).
    std::optional<int> choose(QWidget *parent);
    int color() const { return m_color; }
    void setColor(int value) { m_color = value; }

    static QColor toQColor(int windowsColor);
    static int fromQColor(const QColor &c);
    // the colour a cell text names (a decimal Windows colour value), nothing for any other text
    static std::optional<QColor> colorOfText(const QString &text);

    // Tests answer the dialog instead of showing it: given the starting colour, the chosen one or
    // nothing for Cancel.
    using Script = std::function<std::optional<int>(int start)>;
    static void setScript(Script s);

private:
    int m_color = 0;
};
