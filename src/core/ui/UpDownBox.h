#pragma once
#include <QAbstractSpinBox>
#include <functional>

// A number box with up-down buttons whose arithmetic is given; typing into it is free. It is as wide
// as the longest value it is given ("2026" of a year box) at its font, as Qt's own spin boxes are as
// wide as their bounds: its text alone would make it as narrow as an empty box.
//
//   auto *year = new UpDownBox([](const QString &text, int steps) { return text.toInt() + steps; },
//                              u"9999"_s);
class UpDownBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    using Step = std::function<int(const QString &text, int steps)>;
    UpDownBox(Step step, const QString &longestValue, QWidget *parent = nullptr);
    void stepBy(int steps) override;
    QLineEdit *edit() const { return lineEdit(); }
    QString longestValue() const { return m_longest; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString &, int &) const override { return QValidator::Acceptable; }

private:
    QSize longestSize() const;
    Step m_step;
    QString m_longest;
};
