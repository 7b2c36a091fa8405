/*
 * Builds the program's main frame from the menu table and turns menu clicks into opened windows.
 * buildMenus() files each action under its caption; load(), choose() and the rights code later
 * find the actions through that map. A click on an item goes to run(), which applies the entry's
 * argument and then opens its window in the way the entry asks for. Resizing reloads the
 * background picture, and closing asks first, then runs the exit handler.
 */
#include "frmMain.h"

#include "MenuRights.h"
#include "MenuTable.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
constexpr int TwipsPerInch = 1440;

// The client area: the workspace colour with the background picture at its top left, unstretched.
class Workspace : public QWidget {
public:
    explicit Workspace(QWidget *parent) : QWidget(parent) { setAutoFillBackground(false); }
    void setPicture(const QPixmap &p)
    {
        m_picture = p;
        update();
    }
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The fill comes before the picture, since the picture covers only its own size and the
        // widget does not fill its background itself.
        p.fillRect(rect(), palette().brush(QPalette::Dark));
        if (!m_picture.isNull())
            p.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
};

// Gives whole twips per pixel: 1440 / 96 = 15, and 1440 / 120 = 12. Without a screen or with a dpi
// of 0 it counts with 96.
int twipsPerPixel(const QWidget *w)
{
    const QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return qRound(TwipsPerInch / (dpi > 0 ? dpi : 96.0));
}
}

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(u"Solvane（后台管理）"_s);
    setObjectName(u"frmMain"_s);
    setCentralWidget(new Workspace(this));
    statusBar()->setObjectName(u"sbStatusBar"_s);
    m_panel = new QLabel(this);
    statusBar()->addWidget(m_panel, 1);
    buildMenus();
    // a client area of 11685 x 8340 twips when restored
    const int tpp = twipsPerPixel(this);
    // At 96 dpi this is 779 x 556 pixels for the client area. The menu and status bars lie outside
    // it, so their heights are added, which is why buildMenus() runs first.
    resize(11685 / tpp, 8340 / tpp + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    setWindowState(Qt::WindowMaximized);
    g().MainForm = this;
}

void frmMain::buildMenus()
{
    QMenu *menu = nullptr;
    // menu carries the latest top menu from one entry to the next. An Item or Separator must
    // therefore follow a Top, with no Command between them, because a Command sets menu back to
    // null.
    for (const MenuTable::Entry &e : MenuTable::entries()) {
        switch (e.kind) {
        case MenuTable::Kind::Top:
            menu = menuBar()->addMenu(e.caption);
            menu->setObjectName(QString::fromLatin1(e.control));
            menu->menuAction()->setObjectName(QString::fromLatin1(e.control));
            menu->menuAction()->setVisible(e.shownAtStart);
            // The caption is the key, so it must be unique in the table: a second entry with the
            // same caption would replace the first in the map.
            m_menus.insert(e.caption, menu);
            m_actions.insert(e.caption, menu->menuAction());
            break;
        case MenuTable::Kind::Separator:
            menu->addSeparator()->setObjectName(QString::fromLatin1(e.control));
            break;
        case MenuTable::Kind::Item: {
            QAction *a = menu->addAction(e.caption);
            a->setObjectName(QString::fromLatin1(e.control));
            // The click handler keeps this pointer, so the table entries must stay in place as
            // long as the window lives.
            const MenuTable::Entry *entry = &e;
            connect(a, &QAction::triggered, this, [this, entry] { run(*entry); });
            m_actions.insert(e.caption, a);
            break;
        }
        case MenuTable::Kind::Command: {
            QAction *a = menuBar()->addAction(e.caption);
            a->setObjectName(QString::fromLatin1(e.control));
            // The command only closes the frame, so it passes through the same question in
            // closeEvent() as the title bar's close button.
            connect(a, &QAction::triggered, this, &QWidget::close);
            m_actions.insert(e.caption, a);
            menu = nullptr;
            break;
        }
        }
    }
}

void frmMain::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // The rights code gets a lookup by caption; a caption that is not in the menu yields null.
    ApplyMenuRights(*this, [this](const QString &caption) { return action(caption); });
}

QAction *frmMain::action(const QString &caption) const
{
    return m_actions.value(caption);
}

QMenu *frmMain::topMenu(const QString &caption) const
{
    return m_menus.value(caption);
}

void frmMain::choose(const QString &caption)
{
    QAction *a = action(caption);
    if (!a || !a->isVisible() || !a->isEnabled())
        return;
    // an item under a hidden top menu cannot be reached either
    for (auto it = m_menus.cbegin(); it != m_menus.cend(); ++it)
        if (it.value()->actions().contains(a) && !it.value()->menuAction()->isVisible())
            return;
    a->trigger();
}

void frmMain::run(const MenuTable::Entry &e)
{
    if (!e.opens)
        return;
    const QString cls = QString::fromLatin1(e.opens);
    // The old window is unloaded before the argument is applied, so nothing it does while closing
    // comes after the new argument. The argument in turn must be in place before the window opens.
    if (e.how == MenuTable::Open::ClosedFirst)
        Windows::unload(cls);
    MenuTable::applyArgument(e);
    switch (e.how) {
    case MenuTable::Open::None: break;
    case MenuTable::Open::NonModal: Windows::open(cls, Windows::NonModal, this); break;
    case MenuTable::Open::Modal: Windows::open(cls, Windows::Modal, this); break;
    case MenuTable::Open::ClosedFirst: Windows::open(cls, Windows::ClosedFirst, this); break;
    // Instances are kept by the item's control name, so two items that open the same class each
    // have their own. The QPointer turns null when its window is deleted, and the next click then
    // opens a new one.
    case MenuTable::Open::SecondInstance: {
        // the frame keeps one extra instance per item; a closed one loads again
        QPointer<QWidget> &w = m_secondInstances[QString::fromLatin1(e.control)];
        if (w) {
            Windows::bringBack(w);
        } else {
            w = Windows::open(cls, Windows::NewNonModal, this);
        }
        break;
    }
    }
}

int frmMain::clientWidthTwips() const
{
    return centralWidget()->width() * twipsPerPixel(this);
}

int frmMain::clientHeightTwips() const
{
    return centralWidget()->height() * twipsPerPixel(this);
}

QString frmMain::backgroundFile(double screenWidthTwips)
{
    // Converts twips to pixels at 15 twips each: 12000 / 15360 * 1024 = 800 picks 800.bmp, while
    // 28800 gives 1920 and picks 1024.bmp. These values are exact in a float, so the comparison
    // with == holds.
    const float w = float(screenWidthTwips) / 15360.0f * 1024.0f;
    if (w == 800.0f || w == 600.0f)
        return u"/bmp/800.bmp"_s;
    return u"/bmp/1024.bmp"_s;
}

void frmMain::loadBackground()
{
    // The width of the screen, not of the window, picks the picture.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const double twips = double(s->geometry().width()) * twipsPerPixel(this);
    const QString file = QCoreApplication::applicationDirPath() + backgroundFile(twips);
    QPixmap p;
    if (!p.load(file))
        return;   // the background stays as it was
    // Set only after a successful load, so currentBackground() names the picture really shown.
    m_bgFile = file;
    // The cast relies on the constructor having made a Workspace the central widget; another
    // central widget would break it.
    static_cast<Workspace *>(centralWidget())->setPicture(p);
}

void frmMain::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    loadBackground();
}

void frmMain::closeEvent(QCloseEvent *e)
{
    if (!Messages::question(this, u"是否退出系统"_s, u"退出系统"_s)) {
        e->ignore();
        return;
    }
    e->accept();
    // Calling an empty std::function throws, so a frame without a handler just closes.
    if (m_exitHandler)
        m_exitHandler();
}
