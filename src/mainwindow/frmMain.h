#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <functional>

class QLabel;
class QMenu;
namespace MenuTable { struct Entry; }

// The program's frame: caption, the menu bar of the menu table, one status-bar panel and the
// background picture. Function windows lie over its client area; none is its child.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);

    // the load, run once while the window is still hidden: applies the operator's menu rights
    void load();

    // the action of a top menu, an item or the exit command, found by its caption
    QAction *action(const QString &caption) const;
    QMenu *topMenu(const QString &caption) const;
    // runs an item as a click on it does (only when it is shown and enabled)
    void choose(const QString &caption);

    // what a confirmed exit runs: the login window's unload, which ends the program
    void setExitHandler(std::function<void()> handler) { m_exitHandler = std::move(handler); }

    // the client area in twips, read by the function windows that place themselves over it
    int clientWidthTwips() const;
    int clientHeightTwips() const;

    // the picture file for a screen of this width in twips, relative to the program folder
    static QString backgroundFile(double screenWidthTwips);
    QString currentBackground() const { return m_bgFile; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildMenus();
    void run(const MenuTable::Entry &e);
    void loadBackground();

    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QPointer<QWidget>> m_secondInstances;
    std::function<void()> m_exitHandler;
    QLabel *m_panel = nullptr;
    QString m_bgFile;
    bool m_loaded = false;
};
