#include "core/ui/Progress.h"

#include <QApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStatusBar>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// how often a run lets the windows repaint
constexpr int kRepaintMs = 50;
}

Progress::Progress(QWidget *window, Kind kind, const QString &label) : m_window(window), m_kind(kind), m_label(label)
{
    if (kind != StatusBar)
        return;
    QStatusBar *status = window ? window->findChild<QStatusBar *>() : nullptr;
    if (!status) {
        m_kind = Modal;
        return;
    }
    m_bar = new QProgressBar(status);
    m_bar->setAccessibleName(label.isEmpty() ? u"进度"_s : label);
    m_bar->setMaximumWidth(240);
    status->addPermanentWidget(m_bar);
    m_bar->hide();
}

Progress::Progress(QProgressBar *bar) : m_bar(bar) {}

std::unique_ptr<Progress> Progress::barIn(QLayout *layout, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setAccessibleName(u"进度"_s);
    bar->hide();
    layout->addWidget(bar);
    return std::make_unique<Progress>(bar);
}

Progress::~Progress()
{
    delete m_dialog;
}

bool Progress::run(const std::function<void(ProgressReport &)> &fn)
{
    if (m_running)
        return false;
    struct Running {
        Progress *p;
        ~Running()
        {
            p->end();
            p->m_running = false;
        }
    } running{this};
    m_running = true;
    m_stopped = false;
    fn(*this);
    return true;
}

void Progress::begin(int total)
{
    m_stopped = false;
    m_clock.start();
    m_total = std::max(total, 0);
    m_done = m_shownDone = 0;
    if (m_bar) {
        m_bar->setRange(0, std::max(total, 0));
        m_bar->setValue(0);
        m_bar->show();
    } else if (m_kind != StatusBar) {
        if (!m_dialog) {
            const QString label = m_label.isEmpty() ? u"正在处理，请稍候……"_s : m_label;
            m_dialog = new QProgressDialog(label, QString(), 0, 0, m_window);
            m_dialog->setWindowTitle(m_window ? m_window->window()->windowTitle() : QApplication::applicationDisplayName());
            m_dialog->setAccessibleName(label);
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            m_dialog->setMinimumDuration(0);
            if (m_kind == ModalWithCancel) {
                m_dialog->setCancelButtonText(u"取消"_s);
                QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] { m_stopped = true; });
            } else {
                m_dialog->setCancelButton(nullptr);
            }
        }
        m_dialog->setRange(0, std::max(total, 0));
        m_dialog->setValue(0);
        m_dialog->show();
    }
    showSteps();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Progress::step(int steps)
{
    m_done = std::min(m_done + steps, m_total);
    // shown when it moves the bar by half a percent or ends it: a bar asked for its value at every
    // step of a run of thousands measures its text each time, and a modal one runs the event loop
    const bool shown = (m_done - m_shownDone) * 200 >= m_total || m_done == m_total;
    if (shown && m_bar && m_bar->isVisible()) {
        // painted at the event loop's next turn (keepResponsive), not there and then as the bar
        // would: a run's time went to painting its bar
        m_bar->setUpdatesEnabled(false);
        m_bar->setValue(m_done);
        m_bar->setUpdatesEnabled(true);
    }
    else if (shown && m_dialog && m_dialog->isVisible())
        m_dialog->setValue(m_done);
    if (shown) {
        m_shownDone = m_done;
        showSteps();
    }
    keepResponsive();
}

void Progress::showSteps()
{
    if (m_stepsText.isEmpty())
        return;
    const QString text = QString(m_stepsText).arg(m_done).arg(m_total);
    if (m_bar) {
        m_bar->setFormat(text);
        m_bar->setTextVisible(true);
    } else if (m_dialog) {
        const QString label = m_label.isEmpty() ? text : m_label + u"\n"_s + text;
        m_dialog->setLabelText(label);
        m_dialog->setAccessibleName(label);
    }
}

void Progress::end()
{
    if (m_bar)
        m_bar->hide();
    if (m_dialog)
        m_dialog->hide();
}

bool Progress::stopRequested() const
{
    return m_stopped;
}

void Progress::keepResponsive()
{
    if (m_clock.isValid() && m_clock.elapsed() < kRepaintMs)
        return;
    m_clock.start();
    // only the modal's own button takes input: anything else clicked mid-run could start it again
    // or close the window under it
    QCoreApplication::processEvents(m_dialog && m_dialog->isVisible() ? QEventLoop::AllEvents
                                                                      : QEventLoop::ExcludeUserInputEvents);
}
