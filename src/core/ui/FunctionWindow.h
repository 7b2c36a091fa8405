#pragma once
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/RecordSave.h"
#include "core/ui/Refusals.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include "core/data/Literals.h"

class QAction;
class QBoxLayout;
class QFormLayout;
class QFrame;
class QHBoxLayout;
class ContentScroll;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The status bar's record counter: position "/" count, "0/0" for an empty list.
namespace RecordCounter {
enum Style {
    Plain,          // "3/10", "0/0"
    Prefixed,       // "记录: 3/10", "记录: 0/0"
    CurrentPrefix   // "当前记录:3/10", but "0/0" alone when the list is empty
};
QString text(int position, int count, Style style = Plain);
}

// An OK and a Cancel button, right-aligned in a row appended to `into`; each named by its caption.
struct OkCancel {
    QPushButton *ok;
    QPushButton *cancel;
};
OkCancel addOkCancelRow(QWidget *owner, QBoxLayout *into, const QString &okText, const QString &cancelText);

// Placement over the main window's client area (FitToMainWindow), in twips as the layouts give them.
struct WindowFit {
    bool testState = true;   // minimised or maximised windows are not moved
    int topTwips = 700;
    int leftTwips = 0;
};

// A panel of input boxes shown over the grid for editing (add / edit without a separate window).
// open() locks the window (OverlayPanel), shows the panel centred and focuses its first enabled box;
// OK runs the accept handler (the panel closes when it answers true), Cancel closes it.
class EditPanel : public OverlayPanel {
    Q_OBJECT
public:
    explicit EditPanel(QWidget *window, const QString &okText = u"确 定"_s,
                       const QString &cancelText = u"取 消"_s);
    // adds a labelled box; the box takes the label's caption as its accessible name
    template <class W> W *addField(const QString &label, W *box)
    {
        addRow(label, box);
        return box;
    }
    void onOpen(std::function<void(bool adding)> f) { m_onOpen = std::move(f); }
    void onAccept(std::function<bool()> f) { m_onAccept = std::move(f); }
    void onCancel(std::function<void()> f) { m_onCancel = std::move(f); }
    void open(bool adding);
    // opens on a row the window fills the boxes with itself: `fill` runs now, and again when the row is
    // shown anew after another station changed it
    void open(bool adding, const std::function<void()> &fill);
    void close();
    bool isAdding() const { return m_adding; }
    // The save of the row it opened on (RecordSave): `write` sets the boxes' values on the row and writes
    // it; a refusal leaves the row as read, and a change of another station meanwhile shows the row again
    // through the open handler (or the fill it opened with), keeping the typing that does not collide. Throws the refusal on.
    void writeRecord(Recordset &rs, const std::function<void()> &write);
    RecordSave &record() { return *m_record; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QFormLayout *form() const { return m_form; }

private:
    void addRow(const QString &label, QWidget *box);
    QFormLayout *m_form;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_adding = false;
    std::function<void(bool)> m_onOpen;
    std::function<bool()> m_onAccept;
    std::function<void()> m_onCancel;
    std::function<void()> m_fill;
    std::unique_ptr<RecordSave> m_record;
};

// The function window: toolbar, optional query panel, grids, status bar (record counter first).
// A window class derives from it and declares its parts in the constructor:
//
//   frmSet_Payment::frmSet_Payment() : FunctionWindow(u"设置付款方式"_s)
//   {
//       addTool("Add", "增 加", [this] { ... });
//       addTool("Quit", "退 出", [this] { close(); });
//       grid = addGrid();
//       grid->setColumns({...});
//       setRecordCounter(grid);
//       setFitToMainWindow();
//   }
//
// Toolbar keys are dispatched exactly (case counts); setToolMatch() selects the lower-case or the
// by-position variants. Message helpers title their boxes with the window's caption.
class FunctionWindow : public QWidget {
    Q_OBJECT
public:
    explicit FunctionWindow(const QString &caption, QWidget *parent = nullptr);
    ~FunctionWindow() override;

    // ---- toolbar
    enum ToolMatch { ExactKey, LowerCaseKey, ByPosition };
    // adds a button with its key and caption; the handler runs when its key is dispatched
    QAction *addTool(const QString &key, const QString &text, std::function<void()> handler = {},
                     const QIcon &icon = QIcon());
    void addToolSeparator();
    // handlers by key (exact or lower-case matching) or by 1-based position (separators counted)
    void onTool(const QString &key, std::function<void()> handler);
    void onToolAt(int position, std::function<void()> handler);
    void setToolMatch(ToolMatch m) { m_match = m; }
    // what a click does: finds the handler for the button and runs it; false when none matches
    bool dispatchTool(QAction *button);
    // the button's handler runs only while `grid` has a current row; without one `message` is
    // shown (nothing when it is empty), titled `title` or the window's caption
    void setToolNeedsRow(const QString &key, DataGrid *grid, const QString &message = QString(),
                         const QString &title = QString());
    QAction *toolAction(const QString &key) const;
    QToolButton *toolButton(const QString &key) const;
    void setToolEnabled(const QString &key, bool on);
    QToolBar *toolBar() const { return m_toolBar; }
    // the tool that Enter in a query field runs: by default the one captioned 查询 or 刷新
    void setQueryTool(const QString &key) { m_queryKey = key; }
    QAction *queryTool() const;

    // ---- body
    // the query panel above the grids (created on first use)
    QWidget *queryPanel();
    // The panel's groups go left to right and wrap to a new line where the window ends; a group
    // stays together. A labelled input box, named by the label:
    template <class W> W *addQueryField(const QString &label, W *box)
    {
        addQueryRow(label, box);
        return box;
    }
    // "label [from] 至 [to]" as one group (label may be empty); the boxes are named "label 从"
    // and "label 至" unless they have names
    void addQueryRange(const QString &label, QWidget *from, QWidget *to, const QString &between = u"至"_s);
    // widgets (a check box and its boxes, a button) kept together as one group, in order
    QWidget *addQueryGroup(const QList<QWidget *> &parts);
    // the next group starts a new line of the panel
    void addQueryLineBreak();
    DataGrid *addGrid(int stretch = 1);
    // grids in one row of the body, left to right (a master grid and its details)
    QList<DataGrid *> addGridsSideBySide(int count = 2);
    QVBoxLayout *body() const { return m_body; }
    EditPanel *addEditPanel(const QString &okText = u"确 定"_s,
                            const QString &cancelText = u"取 消"_s);
    QList<DataGrid *> grids() const { return m_grids; }

    // ---- status bar and record counter
    QStatusBar *statusBar() const { return m_status; }
    QLabel *counterLabel() const { return m_counter; }
    // what statusBar()->showMessage() shows, beside the counter (which a message never hides); the
    // status bar's texts wrap onto further lines rather than being cut
    QLabel *messageLabel() const { return m_message; }
    void setRecordCounter(DataGrid *grid, RecordCounter::Style style = RecordCounter::Plain);
    void updateRecordCounter();

    // ---- placement over the main window (FitToMainWindow); twips as the layouts give them
    using Fit = WindowFit;
    void setFitToMainWindow(Fit fit = Fit());
    void setFitToMainWindow(bool testState, int topTwips, int leftTwips);
    void fitToMainWindow();
    bool fitsMainWindow() const { return m_fit; }
    static int twipsToPixels(int twips) { return twips / 15; }
    // the inner size the window has at design, in twips; it opens at that size (clipped to the
    // available area), centred over the window it was opened from
    void setDesignSize(int widthTwips, int heightTwips);
    // places a panel of the window centred (or at `at`), wholly inside the window: the window grows
    // (within the screen) when the panel does not fit
    // opens over the window it was opened from, at that window's size (a window that works on
    // its owner's rows)
    void setOwnerSize() { m_ownerSize = true; }
    static void placePanel(QWidget *panel, std::optional<QPoint> at = std::nullopt);

    // ---- shared actions
    // the checkout-detail keys ("pay_list", "PayInfo", ...): FormParam := the checkout id, the checkout
    // detail window shown modally; nothing when the row has no checkout id
    bool showCheckoutDetail(const QVariant &billId);

    // ---- messages titled with the window's caption
    void info(const QString &text);
    bool ask(const QString &text, bool defaultNo = false);    // question icon, Yes/No
    void errorBox(const QString &fixedText, const QString &description);   // fixed text, line break, description
    static QString deleteQuestion() { return u"是否要删除该记录？"_s; }

    // ---- refusals and failed writes (see RefusalTargets)
    void refuse(const Refusal &r, Messages::Icon icon = Messages::Information, const QString &title = QString())
    {
        m_refusals.refuse(r, icon, title);
    }
    bool attempt(const QString &fixedText, const std::function<void()> &write) const
    {
        return m_refusals.attempt(fixedText, write);
    }
    // the window's run (core/ui/WindowRun.h): one that stopped leaves nothing to print until a run finishes
    bool attemptRun(const QString &fixedText, const std::function<void()> &run) const
    {
        return m_refusals.attemptRun(fixedText, run);
    }
    void setRefusalFocus(const QString &name, QWidget *box) { m_refusals.add(name, box); }
    void setRefusalFocus(const QString &name, DataGrid *grid, int column) { m_refusals.add(name, grid, column); }

protected:
    void resizeEvent(QResizeEvent *e) override;
    // a window manager frames the window after it shows: a window that fills the client area
    // fits again, frame included
    void moveEvent(QMoveEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void addQueryRow(const QString &label, QWidget *box);
    QToolBar *m_toolBar;
    QWidget *m_query = nullptr;
    QLayout *m_queryLayout = nullptr;
    QVBoxLayout *m_body;
    QStatusBar *m_status;
    QLabel *m_counter;
    QLabel *m_message;
    QList<DataGrid *> m_grids;
    DataGrid *m_counterGrid = nullptr;
    RecordCounter::Style m_counterStyle = RecordCounter::Plain;
    ToolMatch m_match = ExactKey;
    QString m_queryKey;
    QHash<QString, std::function<void()>> m_keyHandlers;
    QHash<int, std::function<void()>> m_posHandlers;
    struct RowNeed {
        QPointer<DataGrid> grid;
        QString message;
        QString title;
    };
    QHash<const QAction *, RowNeed> m_rowNeeds;
    bool m_fit = false;
    Fit m_fitSpec;
    bool m_placing = false;
    bool m_ownerSize = false;
    bool m_placed = false;
    ContentScroll *m_scroll = nullptr;   // a window that does not fit the main window is placed once, as it first shows
    RefusalTargets m_refusals{this};
};
