#pragma once
#include <QString>
#include <QTest>
#include <QWidget>

// Types text into a box key by key, Chinese included (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget *box, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
