/*
 * Puts '!' before each LIKE wildcard and before '!' itself: 5%! becomes 5!%!!.
 */
#include "core/data/LikePattern.h"

namespace LikePattern {

QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_' || c == u'[')
            out += u'!';
        out += c;
    }
    return out;
}

}
