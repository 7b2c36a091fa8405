#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

// Opens windows by their class name. Each class has one shared instance (unloaded when closed)
// unless it is opened as a new instance. Tests intercept modal opens and answer them.
class Windows {
public:
    using Factory = std::function<QWidget *()>;
    enum Mode {
        NonModal,      // shown, or brought to the front when already open
        Modal,         // shown modally on the shared instance; returns when it closes
        ClosedFirst,   // the open instance is unloaded first, then shown non-modally
        NewInstance,   // a new instance, shown modally
        NewNonModal    // a new instance, shown non-modally
    };

    static void registerWindow(const QString &className, Factory factory);
    static bool isRegistered(const QString &className);
    static QStringList registered();

    // Opens the window; answers it (nullptr when no such class is registered, or when a test
    // interceptor answered the open). Modal modes return nullptr after the window has closed
    // (it is unloaded then; replies come back through the globals).
    static QWidget *open(const QString &className, Mode mode = NonModal, QWidget *parent = nullptr);
    // Opens the window with arguments: each is set as a property of the window (by its name) after
    // the window is created or loaded and before it shows; the window reads them when it shows.
    static QWidget *openWith(const QString &className, Mode mode, const QVariantMap &arguments,
                             QWidget *parent = nullptr);
    // the arguments of the last openWith (tests read them in the interceptor)
    static QVariantMap lastArguments();
    // the shared instance when it is loaded
    static QWidget *instance(const QString &className);
    // creates (loads) the shared instance without showing it
    static QWidget *load(const QString &className);
    static void unload(const QString &className);
    static void unloadAll();

    // Tests: the interceptor sees every open first; returning true means "handled, do not show".
    using Interceptor = std::function<bool(const QString &className, Mode mode)>;
    static void setInterceptor(Interceptor f);
    static QStringList openLog();
    static void clearLog();

    // Shows the window, or brings an open one to the front: un-minimised (minimised alone or with its
    // owner), raised and active. A non-modal open does it.
    static void bringBack(QWidget *w);

    // Runs a widget modally (a dialog's exec or a local loop until it closes).
    static void runModal(QWidget *w);

    // ---- window arguments and replies
    // How a called window answers its caller.
    enum Reply {
        NoReply,           // the caller reloads whatever happened
        FormParamOK,       // the entry and count windows: FormParam is "OK" after a save
        FormParam2Set,     // the card editor: FormParam2 not empty ("OK", "Remove", ...)
        DialogOKSet        // the staff and salary dialogs: DialogOK is 1 (cleared before showing)
    };
    // Sets FormParam (and FormParam2 when given), shows the window modally (or by `mode`) and
    // answers whether the caller should reload its list: always for NoReply, else when the reply came.
    static bool showWith(const QString &className, const QVariant &formParam,
                         Reply reply = NoReply, Mode mode = Modal);
    static bool showWith(const QString &className, const QVariant &formParam, const QVariant &formParam2,
                         Reply reply = NoReply, Mode mode = Modal);
    // whether the reply of the given kind stands in the globals now
    static bool replied(Reply reply);
};
