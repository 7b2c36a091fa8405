#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "cards/frmCard_Edit.h"
#include "clockstats/StatTemplate.h"
#include "commissions/frmEmpGongZi_List.h"
#include "commissions/frmEmpGongZi_TCEdit.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/SafeFile.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/PagePreview.h"
#include "core/report/ReportEngine.h"
#include "core/data/TextUtil.h"
#include "core/ui/EditNavigation.h"
#include "core/ui/GridModelInfo.h"
#include "core/ui/Messages.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"
#include "salaries/B_S_Print.h"
#include "support/TestDb.h"
#include "support/ExportedFiles.h"
#include "technicians/frmEmp_Edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSet>
#include <QBuffer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class Fault { FullDisk, ReadOnly };

// the files the census's folder holds before anything is written: every name an action writes there
const QStringList OlderFiles{u"export.xls"_s,   u"export.csv"_s,        u"template.txt"_s, u"print.pdf"_s,
                             u"other.dat"_s,    u"sys.ini"_s,           u"PhotoTemp.bak"_s, u"PhotoTempSave.bak"_s,
                             u"Sala_out.txt"_s, u"Sala_out_code.txt"_s};

QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(QDir(folder).filePath(name));
        out.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
    }
    return out;
}

// A folder where nothing can be written, holding an older file of every name written there. It holds
// for root too where the census may mount: a small tmpfs filled to its last byte, or remounted
// read-only. Elsewhere a full disk is an error injected into the program's writes (ENOSPC), and a
// folder without write permission its mode (not for root, who is then given EACCES the same way).
class FaultyFolder {
public:
    explicit FaultyFolder(Fault fault) : m_fault(fault)
    {
        m_path = QDir(m_base.path()).filePath(u"disk"_s);
        QDir().mkpath(m_path);
        const QByteArray at = QFile::encodeName(m_path);
        m_mounted = ::mount("tmpfs", at.constData(), "tmpfs", 0, "size=256k,mode=0777") == 0;
        for (const QString &name : OlderFiles) {
            QFile f(QDir(m_path).filePath(name));
            if (!f.open(QIODevice::WriteOnly))
                m_error = u"cannot place the older %1"_s.arg(name);
            f.write(name == u"sys.ini"_s ? QByteArray("[Older]\r\nKept=1\r\n") : "older " + name.toUtf8() + "\r\n");
        }
        if (fault == Fault::FullDisk && m_mounted) {
            const int fd = ::open(QFile::encodeName(QDir(m_path).filePath(u"filler"_s)).constData(), O_CREAT | O_WRONLY, 0644);
            static const char block[4096] = {};
            while (::write(fd, block, sizeof block) > 0) {
            }
            while (::write(fd, block, 1) > 0) {
            }
            ::close(fd);
            m_how = u"a 256 KB tmpfs filled to its last byte"_s;
        } else if (fault == Fault::FullDisk) {
            m_inject = ENOSPC;
            m_how = u"a full disk injected into the writes (no tmpfs may be mounted here)"_s;
        } else if (m_mounted && ::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) {
            m_how = u"a tmpfs mounted read-only"_s;
        } else if (::geteuid() != 0) {
            ::chmod(at.constData(), 0555);
            m_how = u"a folder without write permission"_s;
        } else {
            m_inject = EACCES;
            m_how = u"a folder without write permission, injected (root may not mount here)"_s;
        }
        m_older = filesIn(m_path);
    }
    ~FaultyFolder()
    {
        const QByteArray at = QFile::encodeName(m_path);
        if (m_mounted)
            ::umount2(at.constData(), MNT_DETACH);
        ::chmod(at.constData(), 0755);
    }
    QString path() const { return m_path; }
    QString how() const { return m_how; }
    QString error() const { return m_error; }
    // the words a manager must read for a file not written here
    QString reason() const { return m_fault == Fault::FullDisk ? u"磁盘已满"_s : u"文件夹不可写"_s; }
    bool holds(const QString &file) const { return QFileInfo(file).absolutePath() == m_path; }
    int injected(const QString &file) const { return holds(file) ? m_inject : 0; }
    // what changed since the older files were placed (or since the last change told): "" when nothing
    QString changed()
    {
        const QMap<QString, QByteArray> now = filesIn(m_path);
        QStringList out;
        for (auto it = m_older.begin(); it != m_older.end(); ++it)
            if (!now.contains(it.key()))
                out << it.key() + u" is gone"_s;
            else if (now.value(it.key()) != it.value())
                out << u"%1 now holds %2 bytes"_s.arg(it.key()).arg(now.value(it.key()).size());
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!m_older.contains(it.key()))
                out << it.key() + u" is left behind"_s;
        m_older = now;   // told once
        return out.join(u", "_s);
    }

private:
    QTemporaryDir m_base;
    Fault m_fault;
    QString m_path, m_how, m_error;
    bool m_mounted = false;
    int m_inject = 0;
    QMap<QString, QByteArray> m_older;
};

// the class of the window a widget stands in
QString classOf(const QWidget *w)
{
    return w ? QString::fromLatin1(w->window()->metaObject()->className()) : QString();
}

QAbstractButton *buttonOf(QWidget *w, const QString &caption)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && MenuWindows::captionOf(b).remove(u' ') == QString(caption).remove(u' '))
            return b;
    return nullptr;
}

QPointer<QWidget> openFromMenu(const QString &className)
{
    for (const MenuWindows::Item &item : MenuWindows::all())
        if (item.className == className) {
            QPointer<QWidget> w = MenuWindows::open(item);
            MenuWindows::settle();
            return w;
        }
    return nullptr;
}

// what a file written into the census's folder is: an export, a print, sys.ini, a photo working file
// or another whole file (a template, a salary file)
QString kindOf(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    if (name.startsWith(u"export."_s))
        return u"export"_s;
    if (name == u"print.pdf"_s)
        return u"print"_s;
    if (name == u"sys.ini"_s)
        return u"sys.ini"_s;
    if (name.startsWith(u"PhotoTemp"_s))
        return u"photo"_s;
    return u"file"_s;
}

// The sources that write a file, by their calls of the one mechanism, with the kinds of file each
// call writes ("file": any but a print): files outside the mechanism's own that write through it.
// Prints to a file go through the print preview alone.
QMap<QString, QSet<QString>> writersInTheCode()
{
    QMap<QString, QSet<QString>> out;
    const QString src = qEnvironmentVariable("BACKOFFICE_SOURCE_DIR") + u"/src"_s;
    static const QRegularExpression call(
        u"\\b(ExportGrid|SafeFile::write|SafeFile::Writer|PrivateProfile::writeString|encodeJpeg)\\s*\\(|->(showStored)\\s*\\("_s);
    static const QHash<QString, QString> kinds{{u"ExportGrid"_s, u"export"_s},
                                               {u"PrivateProfile::writeString"_s, u"sys.ini"_s},
                                               {u"encodeJpeg"_s, u"photo"_s},
                                               {u"showStored"_s, u"photo"_s}};
    static const QSet<QString> mechanism{u"SafeFile"_s, u"ExportGrid"_s, u"PrivateProfile"_s, u"PrintPages"_s};
    QDirIterator it(src, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = QFileInfo(file).completeBaseName();
        QFile f(file);
        if (mechanism.contains(name) || !f.open(QIODevice::ReadOnly))
            continue;
        for (const QRegularExpressionMatch &m : call.globalMatch(QString::fromUtf8(f.readAll()))) {
            const QString what = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            out[name] << kinds.value(what, u"file"_s);
        }
    }
    return out;
}

// a module that writes through a window: reached with it
const QHash<QString, QString> WrittenThrough{{u"HolderPhoto"_s, u"frmCard_Edit_Photo"_s},
                                             {u"CommissionRun"_s, u"frmEmpGongZi_List"_s}};

// what a grid shows: its headings, then each row's cells as displayed (a tick as the one mark of one)
QList<QStringList> screenOf(const QTableView *grid)
{
    QList<QStringList> out;
    const QList<int> cols = gridVisibleColumns(grid);
    const QAbstractItemModel *m = grid->model();
    QStringList heads;
    for (int c : cols)
        heads << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    out << heads;
    for (int r = 0; r < gridDataRows(grid); ++r) {
        QStringList row;
        for (int c : cols) {
            const QModelIndex at = m->index(r, c);
            const QVariant tick = at.data(Qt::CheckStateRole);
            row << (tick.isValid() ? tickText(tick.toInt() == Qt::Checked) : at.data(Qt::DisplayRole).toString());
        }
        out << row;
    }
    return out;
}

} // namespace

// Every action of the program that writes a file, on a full disk and into a folder where nothing may
// be written: the manager is told which file and why, the older file stays as it was and nothing is
// left behind. And every export holds what its screen shows.
class tst_FileCensus : public QObject {
    Q_OBJECT

    struct Attempt {
        QString file;
        QString actor;   // the window whose action wrote it
        qsizetype shownAt = 0;
    };
    FaultyFolder *m_folder = nullptr;
    QList<Attempt> m_attempts;   // into the folder, since the last check
    QString m_actor;
    QStringList m_faults;
    QSet<QString> m_reached;     // windows (and modules) that tried to write a file there
    QStringList m_driven;        // what the census did, for its log
    int m_tried = 0;             // files tried in the folder
    bool m_csv = false;          // export boxes answered with a text file
    int m_exportBoxes = 0;       // export boxes answered by a press
    bool m_keepProgress = false;
    int m_prints[2] = {0, 0};    // grid prints, report prints
    QString m_picture;           // a picture the photo editor loads
    DialogCatcher *m_catcher = nullptr;   // while the census drives windows itself

    // the next window that shows is the one the census drives: kept, not declined
    void keepNext()
    {
        if (m_catcher)
            m_catcher->expectSubject();
    }
    // a window the census made, shown and kept
    template<typename W>
    W *showKept(W *w)
    {
        w->setProperty(DialogCatcher::KeptByTest, true);
        w->show();
        MenuWindows::settle();
        return w;
    }

    // the manager was told of every file not written, nothing claims it was, the folder is as it was
    void check(const QString &what)
    {
        const QList<Messages::Shown> shown = Messages::shown();
        static const QStringList done{u"报表已打印到文件"_s, u"导出成功至"_s, u"已成功导出到"_s, u"报表输出完毕"_s};
        for (const Messages::Shown &m : shown)
            for (const QString &word : done)
                if (m.text.contains(word) && (m.text.contains(m_folder->path()) || !m_attempts.isEmpty()))
                    m_faults << u"%1: says \"%2\" of a file it could not write"_s.arg(what, m.text);
        for (const Attempt &a : std::as_const(m_attempts)) {
            const QString name = QFileInfo(a.file).fileName();
            bool told = false;
            QStringList said;
            for (qsizetype i = std::min(a.shownAt, shown.size()); i < shown.size(); ++i) {
                const QString &text = shown.at(i).text;
                said << text;
                told = told || (text.contains(name) && text.contains(m_folder->reason()));
            }
            if (!told)
                m_faults << u"%1: %2 was not written and the manager was not told which file and why (%3)"_s.arg(
                    what, name, said.isEmpty() ? u"nothing said"_s : said.join(u" | "_s));
            m_reached << a.actor + u':' + kindOf(a.file);
        }
        m_attempts.clear();
        if (const QString changed = m_folder->changed(); !changed.isEmpty())
            m_faults << u"%1: %2"_s.arg(what, changed);
    }

    // a print of the pages to the folder, as the operator prints from the preview
    void print(const QList<PrintPage> &pages, const QPageLayout &layout, int kind)
    {
        ++m_prints[kind];
        PagePreview preview(pages, layout, QApplication::activeWindow());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(m_folder->path()).filePath(u"print.pdf"_s));
        m_keepProgress = true;   // its progress shows as the operator sees it, not declined
        preview.printShowingProgress(&printer);
        m_keepProgress = false;
    }

    void watch(bool on)
    {
        if (!on) {
            qApp->removeEventFilter(this);
            SafeFile::setWriteHook({});
            setFileDialogHook({});
            setGridPrintHook({});
            ReportEngine::setPreviewHook({});
            return;
        }
        SafeFile::setWriteHook([this](const QString &file) {
            if (!m_folder->holds(file))
                return 0;
            m_attempts << Attempt{file, m_actor, Messages::shown().size()};
            ++m_tried;
            return m_folder->injected(file);
        });
        answerFileBoxes();
        setGridPrintHook([this](const QTableView *, const GridPrint &p) { print(p.pages, p.layout(), 0); });
        ReportEngine::setPreviewHook([this](const ReportEngine &r) { print(r.pages(), r.pageLayout(), 1); });
    }

    // file boxes answered with the folder (a run's catcher cancels them from its start: set again after it)
    void answerFileBoxes()
    {
        setFileDialogHook([this](const FileDialogRequest &r) {
            if (!r.save)
                return r.title == u"请选择照片文件..."_s ? m_picture : QString();
            QString name = u"other.dat"_s;
            if (r.title == u"导出文件"_s) {
                name = m_csv ? u"export.csv"_s : u"export.xls"_s;
                ++m_exportBoxes;
            } else if (classOf(r.owner) == u"frmEmp_SumZS_Template_List"_s) {
                name = u"template.txt"_s;
            }
            return QDir(m_folder->path()).filePath(name);
        });
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && m_keepProgress && qobject_cast<QProgressDialog *>(o))
            o->setProperty(DialogCatcher::KeptByTest, true);
        return false;
    }

    // every button of every menu window: what it prints, the files it exports (a workbook, then again
    // a text file), each into the folder
    void pressEveryButton()
    {
        QTemporaryDir scratch;   // sys.ini and the working files of the windows pressed, where they may be written
        setProgramFolder(scratch.path());
        WindowRuns::PressHooks hooks;
        hooks.opened = [this](QWidget *w) {
            qApp->installEventFilter(this);   // before the run's catcher
            answerFileBoxes();
            WindowRuns::demoPeriod(w);
        };
        hooks.before = [this](QWidget *w) {
            answerFileBoxes();
            m_actor = classOf(w);
        };
        hooks.after = [this](QWidget *w, const QString &pressing) {
            const bool exported = std::exchange(m_exportBoxes, 0) > 0;
            check(pressing);
            if (w)
                for (OverlayPanel *p : w->findChildren<OverlayPanel *>())
                    if (p->isOpen())
                        p->closePanel();
            if (!exported || !w)
                return;
            // the same export into a text file (written with or without rows)
            QAbstractButton *again = buttonOf(w, pressing.section(u" / "_s, -1));
            if (!again)
                return;
            m_csv = true;
            Messages::clear();
            again->click();
            MenuWindows::settle();
            m_csv = false;
            check(pressing + u" (csv)"_s);
        };
        hooks.laterEnabled = true;
        hooks.bodyButtons = true;
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(WindowRuns::menuTargets(), hooks);
        m_faults << run.failures;
        setProgramFolder(QString());
        if (m_prints[0] == 0 || m_prints[1] == 0)
            m_faults << u"no grid print or no report print reached the printer (%1 and %2)"_s.arg(m_prints[0]).arg(m_prints[1]);
    }

    // An action that writes a file without a file box (sys.ini and the photo working files beside the
    // program, the salary files in the current folder) or from a window no menu item opens: `act`
    // answers the window it acted on, which is then closed as the operator closes it (a close may
    // write too). `files`: how many files the action and the close try to write at least.
    void drive(const QString &actor, const QString &what, int files, const std::function<QWidget *()> &act)
    {
        m_actor = actor;
        m_driven << actor;
        const int before = m_tried;
        Messages::clear();
        const QPointer<QWidget> w = act();
        MenuWindows::settle();
        QStringList said;
        for (const Messages::Shown &m : Messages::shown())
            said << m.text;
        check(actor + u" / "_s + what);
        Messages::clear();
        if (w)
            w->close();
        MenuWindows::settle();
        check(actor + u" / "_s + what + u" (closed)"_s);
        WindowRuns::closeAll();
        if (m_tried - before < files)
            m_faults << u"%1 / %2: %3 files tried of %4 (the action was not reached; it said: %5)"_s.arg(actor, what)
                            .arg(m_tried - before).arg(files).arg(said.join(u" | "_s));
    }

    void driveEach()
    {
        const QString here = QDir::currentPath();
        setProgramFolder(m_folder->path());
        QDir::setCurrent(m_folder->path());
        Database &db = DBConn();
        const QString card = db.scalar(u"select min(CardNo) from Cards"_s).toString();
        const QString technician = db.scalar(u"select min(EmpCode) from Employee"_s).toString();
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        {
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            picture.save(&b, "PNG");
        }
        db.exec(u"delete from Cards_Photo where CardNo=?"_s, {card});
        db.exec(u"insert into Cards_Photo (CardNo, Photo) values (?, ?)"_s, {card, png});
        db.exec(u"insert into Photos (ItemType, ItemCode, Photo) values ('Employee', ?, ?)"_s, {technician, png});
        const QVariant sheet = db.scalar(u"select min(ID) from EmpGongZi_Bills where SourceID is null"_s);
        // the commission sheet's list on a sub-table: the first one, or the one named
        const auto commissionList = [this, sheet](const QString &subTable) -> frmEmpGongZi_List * {
            g().FormParam = sheet;
            const QPointer<frmEmpGongZi_List> list = qobject_cast<frmEmpGongZi_List *>(Windows::load(u"frmEmpGongZi_List"_s));
            if (!list)
                return nullptr;
            showKept(list.data());
            QTreeWidget *tree = list->tree();
            for (int i = 1; i < tree->topLevelItemCount(); ++i)
                if (subTable.isEmpty() || tree->topLevelItem(i)->text(0).contains(subTable)) {
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(i)).center());
                    break;
                }
            return list;
        };

        drive(u"frmRptPayRecv"_s, u"its choice kept in sys.ini"_s, 1, [this]() -> QWidget * {
            keepNext();
            return openFromMenu(u"frmRptPayRecv"_s);
        });
        drive(u"frmRptSum_Multi_Time"_s, u"its ticks kept in sys.ini"_s, 1, [this]() -> QWidget * {
            keepNext();
            const QPointer<QWidget> w = openFromMenu(u"frmRptSum_Multi_Time"_s);
            auto *points = w ? w->findChild<QListWidget *>() : nullptr;
            if (points && points->count() > 0)
                points->item(0)->setCheckState(points->item(0)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return w;
        });
        drive(u"frmRealWork"_s, u"its birthday tick and start day kept in sys.ini"_s, 2, [this]() -> QWidget * {
            g().FormParam = u"Holiday"_s;
            keepNext();
            const QPointer<QWidget> w = Windows::open(u"frmRealWork"_s);
            MenuWindows::settle();
            if (!w)
                return nullptr;
            if (auto *tick = w->findChild<QCheckBox *>(); tick && tick->isVisible())
                tick->click();
            for (QDateTimeEdit *start : w->findChildren<QDateTimeEdit *>())
                if (start->accessibleName().startsWith(u"起始日"_s))
                    start->setDateTime(start->dateTime().addDays(1));
            return w;
        });
        drive(u"frmCard_ErrorUse"_s, u"its rules kept in sys.ini"_s, 1, [this]() -> QWidget * {
            keepNext();
            const QPointer<QWidget> w = openFromMenu(u"frmCard_ErrorUse"_s);
            if (QAbstractButton *query = w ? buttonOf(w, u"查询"_s) : nullptr) {
                query->click();
                if (QAbstractButton *sum = buttonOf(w, u"统计"_s))
                    sum->click();
            }
            return w;
        });
        drive(u"frmEmpGongZi_List"_s, u"a commission run's sample keys in sys.ini"_s, 1, [&]() -> QWidget * {
            frmEmpGongZi_List *list = commissionList(u"下半月"_s);   // its clocks are not counted yet
            if (QAbstractButton *run = list ? buttonOf(list, u"统计提成"_s) : nullptr)
                run->click();
            return list;
        });
        drive(u"frmEmpGongZi_TCEdit"_s, u"its item list's key in sys.ini"_s, 1, [&]() -> QWidget * {
            frmEmpGongZi_List *list = commissionList(QString());
            if (!list)
                return nullptr;
            list->grid()->setCurrentRow(0);
            return showKept(new frmEmpGongZi_TCEdit);
        });
        drive(u"frmCard_Edit"_s, u"a card's photo shown"_s, 1, [this]() -> QWidget * {
            g().FormParam = u"Edit"_s;
            g().EditRecordset = DBConn().queryEditable(u"select * from Cards order by CardNo"_s, u"Cards"_s, u"Id"_s);
            g().EditRecordID = DBConn().scalar(u"select Id from Cards where CardNo=(select min(CardNo) from Cards)"_s).toInt();
            return showKept(new frmCard_Edit);
        });
        drive(u"frmEmp_Edit"_s, u"a technician's photo shown"_s, 1, [this]() -> QWidget * {
            Recordset list = DBConn().query(u"select *, 0 AS EmpOld from Employee order by EmpCode"_s);
            list.moveFirst();
            EditNavigation::handOver(list, u"Edit"_s, QVariant(), false, u"ID"_s);
            return showKept(new frmEmp_Edit);
        });
        drive(u"frmCard_Edit_Photo"_s, u"a photo shown, another loaded and saved"_s, 2, [&]() -> QWidget * {
            g().PhotoItemType = u"Card"_s;
            g().PhotoItemCode = card;
            keepNext();
            const QPointer<QWidget> w = Windows::open(u"frmCard_Edit_Photo"_s, Windows::NewNonModal);
            MenuWindows::settle();
            if (!w)
                return nullptr;
            if (QAbstractButton *load = buttonOf(w, u"从文件加载"_s))
                load->click();
            if (QAbstractButton *save = buttonOf(w, u"保存"_s))
                save->click();
            if (DBConn().scalar(u"select Photo from Cards_Photo where CardNo=?"_s, {card}).toByteArray() != png)
                m_faults << u"frmCard_Edit_Photo: a photo was stored from a working file that could not be written"_s;
            return w;
        });
        drive(u"B_S_Out"_s, u"the salary files"_s, 2, [this]() -> QWidget * {
            keepNext();
            const QPointer<QWidget> w = openFromMenu(u"B_S_Out"_s);
            QAbstractButton *out = w ? buttonOf(w, u"输出到文件"_s) : nullptr;
            for (bool accounts : {true, false}) {
                Windows::setInterceptor([accounts](const QString &cls, Windows::Mode) {
                    if (cls != u"B_S_Print"_s)
                        return false;
                    B_S_Print d;
                    d.accounts()->setChecked(accounts);
                    d.confirm();
                    return true;
                });
                if (out)
                    out->click();
                MenuWindows::settle();
                Windows::setInterceptor({});
            }
            return w;
        });
        drive(u"frmEmp_SumZS_Template_List"_s, u"a template exported"_s, 1, [this]() -> QWidget * {
            g().FormParam = DBConn().scalar(u"select min(Sub_Item) from System_Setup where Main_Item=?"_s, {StatTemplate::kMainItem});
            keepNext();
            const QPointer<QWidget> w = Windows::open(u"frmEmp_SumZS_Template_List"_s);
            MenuWindows::settle();
            if (QAbstractButton *out = w ? buttonOf(w, u"导出"_s) : nullptr)
                out->click();
            return w;
        });
        setProgramFolder(QString());
        QDir::setCurrent(here);
    }

    void census(Fault fault)
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        m_faults.clear();
        m_reached.clear();
        m_driven.clear();
        m_tried = m_prints[0] = m_prints[1] = 0;
        FaultyFolder folder(fault);
        QVERIFY2(folder.error().isEmpty(), qPrintable(folder.error()));
        m_folder = &folder;
        qInfo("the folder: %s", qPrintable(folder.how()));
        QTemporaryDir pictures;
        m_picture = pictures.filePath(u"photo.png"_s);
        QImage(64, 48, QImage::Format_RGB32).save(m_picture);
        Messages::setScripted(true);
        watch(true);
        pressEveryButton();
        {
            DialogCatcher catcher;
            m_catcher = &catcher;
            qApp->installEventFilter(this);
            answerFileBoxes();
            driveEach();
            m_catcher = nullptr;
        }
        watch(false);
        m_folder = nullptr;
        const QMap<QString, QSet<QString>> writers = writersInTheCode();
        QVERIFY2(!writers.isEmpty(), "the sources (BACKOFFICE_SOURCE_DIR) hold no writer of a file");
        for (auto it = writers.begin(); it != writers.end(); ++it) {
            const QString through = WrittenThrough.value(it.key(), it.key());
            for (const QString &kind : it.value()) {
                const bool reached = std::any_of(m_reached.begin(), m_reached.end(), [&](const QString &r) {
                    return r.startsWith(through + u':')
                        && (kind == u"file"_s ? !r.endsWith(u":print"_s) : r.endsWith(u':' + kind));
                });
                if (!reached)
                    m_faults << u"%1 writes a file (%2) that no action of the census tried to write: %3"_s.arg(
                        it.key(), kind,
                        m_driven.contains(through) ? u"driven, but it wrote no such file there"_s
                                                   : u"drive it in tst_filecensus (driveEach) or reach it by a button"_s);
            }
        }
        qInfo("%lld windows wrote into the folder; %d grid prints and %d report prints", qlonglong(m_reached.size()),
              m_prints[0], m_prints[1]);
        for (const QString &f : std::as_const(m_faults))
            qInfo("%s", qPrintable(f));
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
    }

private slots:
    void initTestCase()
    {
        registerAllWindows();
        ReportEngine::setReportFolder(QDir(qEnvironmentVariable("BACKOFFICE_SOURCE_DIR")).filePath(u"report"_s));
    }

    void everyFileOnAFullDisk() { census(Fault::FullDisk); }
    void everyFileIntoAReadOnlyFolder() { census(Fault::ReadOnly); }

    // every export of every window over the month holds its screen: the headings as captioned, every
    // value as shown, figures of number columns as numbers rounded as shown (a workbook), the same texts
    // (a text file)
    void everyExportAsItsScreen()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        QTemporaryDir out;
        QSet<QString> compared;
        QString answer;
        WindowRuns::visitWindows(WindowRuns::menuTargets(), [&](const WindowRuns::Target &t, QWidget *w) {
            if (!w)
                return;
            // what a manager ticks to see the month: every cashier, the leave register's period
            for (QCheckBox *tick : w->findChildren<QCheckBox *>())
                if ((tick->text() == u"全部收银"_s || tick->text() == u"考勤时间"_s) && !tick->isChecked())
                    tick->click();
            if (WindowRuns::showMonthRows(w) == 0)
                return;
            // after the run's catcher, which cancels file boxes
            setFileDialogHook([&](const FileDialogRequest &r) { return r.title == u"导出文件"_s ? answer : QString(); });
            for (QAbstractButton *b : MenuWindows::buttons(w, true)) {
                if (!MenuWindows::captionOf(b).contains(u"导"_s) || !b->isEnabled())
                    continue;
                const QString xls = out.filePath(u"%1.xls"_s.arg(compared.size()));
                const QString csv = out.filePath(u"%1.csv"_s.arg(compared.size()));
                answer = xls;
                Messages::clear();
                b->click();
                MenuWindows::settle();
                if (!QFile::exists(xls))
                    continue;   // no export, or no rows
                const QString name = t.name + u" / "_s + MenuWindows::captionOf(b);
                const XlsSheet sheet = XlsSheet::read(xls);
                // the grid exported: the one whose headings the sheet holds
                const QTableView *grid = nullptr;
                for (const QTableView *v : w->findChildren<QTableView *>())
                    if (v->isVisible() && !sheet.cells.isEmpty() && screenOf(v).value(0) == sheet.cells.first())
                        grid = v;
                if (!grid) {
                    m_faults << u"%1: the headings %2 are no grid's of the window"_s.arg(
                        name, sheet.cells.value(0).join(u" | "_s));
                    continue;
                }
                compared << classOf(w);
                const QList<QStringList> screen = screenOf(grid);
                // the columns of figures: a field of a number type shown as it stands (no value list)
                QList<bool> figures;
                const auto *info = dynamic_cast<const GridModelInfo *>(grid->model());
                for (int c : gridVisibleColumns(grid)) {
                    const Recordset *rs = info ? info->gridRecordset() : nullptr;
                    const int f = rs && !info->columnTranslates(c) ? rs->fieldIndex(info->columnDataField(c)) : -1;
                    figures << (f >= 0 && isNumberFieldType(rs->fieldType(f)));
                }
                if (sheet.cells.size() != screen.size())
                    m_faults << u"%1: %2 rows exported of %3 shown"_s.arg(name).arg(sheet.cells.size() - 1).arg(screen.size() - 1);
                int differ = 0;   // cells; the first few named
                for (qsizetype r = 1; r < std::min(sheet.cells.size(), screen.size()); ++r)
                    for (qsizetype c = 0; c < screen.at(r).size(); ++c) {
                        const QString shown = screen.at(r).at(c), cell = sheet.cells.at(r).value(c);
                        bool same = cell == shown || cell == CutByteLen(shown, 255);   // a workbook's text cell
                        bool ok = false;
                        const double figure = QString(shown).remove(u',').toDouble(&ok);
                        // a figure: the number shown, in a format that shows it as the screen does (not
                        // General under money's two decimals)
                        if (XlsSheet::isNumber(sheet.types.at(r).value(c)))
                            same = ok && qAbs(figure - cell.toDouble()) <= 1e-9 * std::max(1.0, qAbs(figure))
                                && XlsSheet::shownAs(cell.toDouble(), sheet.format(r, c)) == shown.trimmed();
                        else if (ok && figures.value(c))
                            same = false;   // a figure stored as a text
                        if (!same && ++differ <= 5)
                            m_faults << u"%1: row %2, %3: \"%4\" (%5) exported where the screen shows \"%6\""_s.arg(
                                name).arg(r).arg(screen.at(0).at(c), cell, sheet.format(r, c), shown);
                    }
                if (differ > 5)
                    m_faults << u"%1: %2 cells in all differ from the screen"_s.arg(name).arg(differ);
                // the same as a text file: the screen's texts
                answer = csv;
                b->click();
                MenuWindows::settle();
                if (readCsv(csv) != screen)
                    m_faults << name + u": the text file differs from the screen"_s;
            }
        });
        setFileDialogHook({});
        QSet<QString> exporters;
        const QString src = qEnvironmentVariable("BACKOFFICE_SOURCE_DIR") + u"/src"_s;
        static const QRegularExpression call(u"\\bExportGrid\\s*\\(\\s*this\\b"_s);
        QDirIterator it(src, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (f.open(QIODevice::ReadOnly) && call.match(QString::fromUtf8(f.readAll())).hasMatch())
                exporters << QFileInfo(file).completeBaseName();
        }
        for (const QString &e : exporters)
            if (!compared.contains(e))
                m_faults << e + u": exports a grid that the census did not export with rows of the month"_s;
        qInfo("%lld windows' exports compared with their screens", qlonglong(compared.size()));
        for (const QString &f : std::as_const(m_faults))
            qInfo("%s", qPrintable(f));
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
    }
};

QB_TEST_MAIN(tst_FileCensus)
#include "tst_filecensus.moc"
