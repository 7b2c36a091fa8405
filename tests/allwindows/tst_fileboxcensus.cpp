#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "clockstats/StatTemplate.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/PagePreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/OverlayPanel.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"
#include "support/LockHolders.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

// Every file box of every window (export, print to file, photo, template, floor plan …), opened on the
// database's own folder while the program holds the file: after each the program still holds its lock,
// and another SQLite client that opens and closes the file meanwhile loses none of the program's writes.
class tst_FileBoxCensus : public QObject {
    Q_OBJECT

    QString m_path;     // the open database file
    QString m_folder;   // its folder, which every box lists
    QString m_subfolder;   // a folder in it
    QStringList m_faults;
    QSet<QString> m_reached;   // window classes whose file box was opened
    QSet<QString> m_printed;   // windows whose print dialog was opened
    int m_boxes = 0;

    // the program's locks on the database file and its -shm (or on another file), as the kernel tells
    // another process
    bool holdsLock() const { return holdsLock(m_path) && holdsLock(m_path + u"-shm"_s); }
    static bool holdsLock(const QString &path) { return LockHolders::heldHere(path); }
    // another client on the file: opens it, runs the statement, closes it; its first value
    QString touch(const QString &sql = QString()) const
    {
        QProcess p;
        QStringList args{m_path};
        if (!sql.isEmpty())
            args << sql;
        p.start(QStringLiteral(DBTOUCH_EXE), args);
        if (!p.waitForFinished(NeverEnds::ms()) || p.exitCode() != 0)
            return u"dbtouch: "_s + QString::fromUtf8(p.readAllStandardError()).trimmed();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // the folder model lists the database file with its type, as the box shows it
    static bool listed(QFileSystemModel *m, const QString &path)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < NeverEnds::ms()) {
            const QModelIndex i = m->index(path);
            if (i.isValid() && !m->type(i).isEmpty() && !m->data(i, Qt::DecorationRole).isNull())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    // the box is open on the folder: the lock, another client's open and close, a write after it
    void check(const QString &name, QWidget *box, const std::function<bool()> &listFolder)
    {
        ++m_boxes;
        box->setProperty(DialogCatcher::KeptByTest, true);
        box->show();
        if (!listFolder()) {
            m_faults << name + u": the box did not list the database's folder"_s;
            return;
        }
        if (!holdsLock()) {
            m_faults << name + u": the program no longer holds its lock on the database file"_s;
            return;
        }
        const QString other = touch();
        if (other.startsWith(u"dbtouch"_s)) {
            m_faults << name + u": "_s + other;
            return;
        }
        {
            const Database::EmbeddedOnly own;   // the census's own table
            DBConn().exec(u"insert into CensusMarks (N) values (?)"_s, {m_boxes});
        }
        const QString seen = touch(u"select count(*) from CensusMarks where N=%1"_s.arg(m_boxes));
        if (seen != u"1"_s)
            m_faults << name + u": a write made after another client closed the file is lost (%1)"_s.arg(seen);
        box->close();
        if (!holdsLock())
            m_faults << name + u": the program no longer holds its lock once the box closed"_s;
    }

    // the detail list in the program's words and forms: the database file's modification date in the one
    // date-time form ("2025-12-14 20:28:05", no English month) and whole within its column, and a
    // folder's type in Chinese
    QString detailsShown(QFileDialog *box) const
    {
        auto *tree = box->findChild<QTreeView *>(u"treeView"_s);
        if (!tree || !tree->model())
            return u"no detail list"_s;
        QAbstractItemModel *m = tree->model();
        const QString file = QFileInfo(m_path).fileName(), folder = QFileInfo(m_subfolder).fileName();
        std::optional<QString> date, type;
        for (int r = 0; r < m->rowCount(tree->rootIndex()); ++r) {
            const QString name = m->index(r, 0, tree->rootIndex()).data().toString();
            if (name == folder)
                type = m->index(r, 2, tree->rootIndex()).data().toString();
            else if (name == file)
                date = m->index(r, 3, tree->rootIndex()).data().toString();
        }
        if (!type)
            return u"the folder beside the database is not in the detail list"_s;
        if (*type != u"文件夹"_s)
            return u"a folder's type shown as \"%1\""_s.arg(*type);
        if (!date)
            return u"the database file is not in the detail list"_s;
        static const QRegularExpression form(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s);
        if (!form.match(*date).hasMatch())
            return u"the date \"%1\" not in the program's form"_s.arg(*date);
        if (tree->fontMetrics().horizontalAdvance(*date) + 8 > tree->header()->sectionSize(3))
            return u"the date \"%1\" cut in its column"_s.arg(*date);
        return QString();
    }

    static QString classOf(const QWidget *w)
    {
        return w ? QString::fromLatin1(w->window()->metaObject()->className()) : u"?"_s;
    }

    void fileBox(const FileDialogRequest &req)
    {
        FileDialogRequest onFolder = req;
        onFolder.initialFolder = m_folder;
        const auto box = makeFileDialog(req.owner, onFolder);
        const QString name = classOf(req.owner) + u" / file box \""_s + req.title + u'"';
        check(name, box.get(), [&] {
            const QList<QFileSystemModel *> models = box->findChildren<QFileSystemModel *>();
            if (models.isEmpty() || !listed(models.constFirst(), m_path))
                return false;
            if (!listed(models.constFirst(), m_subfolder))
                m_faults << name + u": the folder beside the database is not listed"_s;
            else if (const QString fault = detailsShown(box.get()); !fault.isEmpty())
                m_faults << name + u": "_s + fault;
            return true;
        });
        m_reached << classOf(req.owner);
    }

    // the print dialog of a window's print: its output file typed up to the database's folder, which
    // its completion lists
    void printBox()
    {
        QWidget *window = QApplication::activeWindow();
        const QString name = classOf(window);
        if (m_printed.contains(name))
            return;
        m_printed << name;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const auto box = makePrintDialog(&printer, window);
        check(name + u" / print dialog"_s, box.get(), [&] {
            for (QLineEdit *edit : box->findChildren<QLineEdit *>()) {
                QCompleter *c = edit->completer();
                auto *m = c ? qobject_cast<QFileSystemModel *>(c->model()) : nullptr;
                if (!m)
                    continue;
                edit->setEnabled(true);
                edit->clear();
                edit->setFocus();
                QTest::keyClicks(edit, m_folder + u'/');
                return listed(m, m_path);
            }
            return false;
        });
    }

    void watch(bool on)
    {
        if (!on) {
            setFileDialogHook({});
            setGridPreviewHook({});
            ReportEngine::setPreviewHook({});
            return;
        }
        setFileDialogHook([this](const FileDialogRequest &req) {
            fileBox(req);
            return QString();
        });
        setGridPreviewHook([this](const QList<PrintPage> &, const GridPrintSettings &) { printBox(); });
        ReportEngine::setPreviewHook([this](const ReportEngine &) { printBox(); });
    }

    // the window classes that hold a file box, read from the sources: each one must be reached
    static QSet<QString> boxHolders()
    {
        QSet<QString> out;
        const QString src = qEnvironmentVariable("BACKOFFICE_SOURCE_DIR") + u"/src"_s;
        static const QRegularExpression call(u"\\b(ShowFileDialog|ExportGrid)\\(\\s*this\\b"_s);
        QDirIterator it(src, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.contains(u"/src/core/"_s))
                continue;
            QFile f(file);
            if (f.open(QIODevice::ReadOnly) && call.match(QString::fromUtf8(f.readAll())).hasMatch())
                out << QFileInfo(file).completeBaseName();
        }
        return out;
    }

    // the windows with a file box that no menu window's button opens as it is: opened as their callers
    // open them
    static QList<WindowRuns::Target> innerWindows()
    {
        return {
            {u"frmCard_Edit_Photo"_s,
             [] {
                 g().PhotoItemType = u"Card"_s;
                 g().PhotoItemCode = DBConn().scalar(u"select min(CardNo) from Cards"_s).toString();
                 return Windows::open(u"frmCard_Edit_Photo"_s);
             }},
            {u"A_EmpEnter"_s,
             [] {
                 g().FormParam = u"Edit"_s;
                 g().StaffListFilter = u"0"_s;
                 g().EditRecordset = DBConn().queryEditable(u"select * from S_Employee order by ID"_s, u"S_Employee"_s, u"ID"_s);
                 g().EditRecordID = g().EditRecordset.isEmpty() ? 0 : g().EditRecordset.value(u"ID"_s).toInt();
                 return Windows::open(u"A_EmpEnter"_s);
             }},
            {u"frmEmp_SumZS_Template_List"_s,
             [] {
                 g().FormParam = QString();
                 return Windows::open(u"frmEmp_SumZS_Template_List"_s);
             }},
        };
    }

private slots:
    void initTestCase() { registerAllWindows(); }

    void everyFileBoxKeepsTheLock()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        m_path = QString::fromUtf8(sqlite3_db_filename(DBConn().sqliteHandle(), "main"));
        m_folder = QFileInfo(m_path).absolutePath();
        m_subfolder = QDir(m_folder).filePath(u"photos"_s);
        QVERIFY(QDir().mkpath(m_subfolder));
        QVERIFY2(holdsLock(), "the kernel names no lock of the program's on the database or its -shm");
        {
            const Database::EmbeddedOnly own;
            DBConn().execScript(u"create table CensusMarks (N int)"_s);
        }
        // the clock statistics export their rows once a template has run over the month
        if (DBConn().scalar(u"select count(*) from System_Setup where Main_Item=?"_s, {StatTemplate::kMainItem}).toInt() == 0)
            DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,?,'00',?)"_s,
                          {StatTemplate::kMainItem, u"钟数"_s,
                           u"A/钟数/Y/,%1,/Null/Null/0/0"_s.arg(DBConn().scalar(u"select min(PriceID) from Prices"_s).toString())});
        QList<WindowRuns::Target> targets = WindowRuns::menuTargets() + innerWindows();
        WindowRuns::PressHooks hooks;
        hooks.opened = [this](QWidget *w) {
            watch(true);   // the run's catcher cancels file boxes from its start
            WindowRuns::demoPeriod(w);
            // the floor plan is chosen by a double click on the picture
            for (QWidget *picture : w->findChildren<QWidget *>())
                if (classOf(w) == u"A_EmpEnter"_s && picture->accessibleName() == u"照片"_s && picture->isVisible())
                    QTest::mouseDClick(picture, Qt::LeftButton);
        };
        hooks.before = [this](QWidget *) { watch(true); };
        // a panel a press opened would lock the window's other buttons
        hooks.after = [](QWidget *w, const QString &) {
            if (w)
                for (OverlayPanel *p : w->findChildren<OverlayPanel *>())
                    if (p->isOpen())
                        p->closePanel();
        };
        hooks.laterEnabled = true;
        hooks.bodyButtons = true;
        const WindowRuns::ButtonRun run = WindowRuns::pressEveryButton(targets, hooks);
        watch(false);
        qInfo("%d file boxes opened over %d presses; %d windows printed", m_boxes, run.pressed, int(m_printed.size()));
        for (const QString &r : run.refused)
            qInfo("refused to open: %s", qPrintable(r));
        for (const QString &c : boxHolders())
            if (!m_reached.contains(c))
                m_faults << c + u": holds a file box that no press of the census opened (open it as its caller does in innerWindows)"_s;
        if (m_printed.isEmpty())
            m_faults << u"no print reached its print dialog"_s;
        QVERIFY2(m_faults.isEmpty() && run.failures.isEmpty(),
                 qPrintable(u"\n"_s + (m_faults + run.failures).join(u'\n')));
    }

    // a box opens on the folder asked for, or where Qt's own boxes open (not on the machine's drives)
    void boxOpensWhereAsked()
    {
        for (const QString &folder : {QDir::tempPath(), QString()}) {
            const auto box = makeFileDialog(nullptr, {true, u"导出文件"_s, QString(), QString(), QString(), folder});
            const QFileDialog plain(nullptr, QString(), folder);
            QCOMPARE(box->directory(), plain.directory());
            const auto *lookIn = box->findChild<QComboBox *>(u"lookInCombo"_s);
            QVERIFY(lookIn);
            QCOMPARE(lookIn->currentText(), QDir::toNativeSeparators(plain.directory().absolutePath()));
        }
    }

    void printDialogRefusesTheDatabaseFile_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QTest::newRow(*suffix ? suffix : "file") << QString::fromLatin1(suffix);
    }
    // The print dialog's output file named as the database file or one of its own: refused as Print is
    // pressed, before Qt opens the file to test it. The program keeps its locks once the dialog closed,
    // and another client that opens and closes the file meanwhile loses none of its writes.
    void printDialogRefusesTheDatabaseFile()
    {
        QFETCH(QString, suffix);
        TestDb db;
        m_path = QFileInfo(db.path()).absoluteFilePath();
        const QString shm = m_path + u"-shm"_s;
        {
            const Database::EmbeddedOnly own;
            DBConn().execScript(u"create table CensusMarks (N int)"_s);
        }
        QVERIFY(holdsLock() && holdsLock(shm));
        Messages::setScripted(true);
        Messages::clear();
        // Qt's own question whether to replace the file, answered as the operator did (是)
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [] {
            if (auto *q = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                q->button(QMessageBox::Yes) ? q->button(QMessageBox::Yes)->click() : q->accept();
        });
        answer.start(50);
        QPrinter printer(QPrinter::HighResolution);
        const auto box = makePrintDialog(&printer, nullptr);
        box->setProperty(DialogCatcher::KeptByTest, true);
        box->show();
        auto *printers = box->findChild<QComboBox *>(u"printers"_s);
        auto *line = box->findChild<QLineEdit *>(u"filename"_s);
        auto *buttons = box->findChild<QDialogButtonBox *>();
        QVERIFY(printers && line && buttons);
        printers->setCurrentIndex(printers->count() - 1);   // to a file
        QVERIFY(line->isEnabled());
        line->setText(m_path + suffix);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        const bool stayedOpen = box->isVisible();
        box->reject();
        answer.stop();
        QVERIFY2(holdsLock(), "the program no longer holds its lock on the database file");
        QVERIFY2(holdsLock(shm), "the program no longer holds its lock on the database's shared memory");
        const QString other = touch();
        QVERIFY2(!other.startsWith(u"dbtouch"_s), qPrintable(other));
        {
            const Database::EmbeddedOnly own;
            DBConn().exec(u"insert into CensusMarks (N) values (1)"_s);
        }
        QCOMPARE(touch(u"select count(*) from CensusMarks"_s), u"1"_s);
        QVERIFY2(Messages::lastText().contains(u"不能选择正在使用的数据库文件"_s), qPrintable(Messages::lastText()));
        QVERIFY(stayedOpen);   // for another name
        QVERIFY(!QFileInfo::exists(m_path + u"-journal"_s));
    }

    // the open database file (or its log) chosen in a box is refused, also once its folder was renamed
    // while open: only SQLite opens it
    void databaseFileIsNotChosen()
    {
        TestDb db;
        Messages::setScripted(true);
        Messages::clear();
        const QString path = QFileInfo(db.path()).absoluteFilePath();
        for (const QString &chosen : {path, path + u"-wal"_s, QFileInfo(path).absolutePath() + u"/./"_s + QFileInfo(path).fileName()}) {
            setFileDialogHook([&](const FileDialogRequest &) { return chosen; });
            QCOMPARE(ShowFileDialog(nullptr, true, u"导出文件"_s, u"csv 文件(*.csv)|*.csv"_s), QString());
            QVERIFY2(Messages::lastText().contains(u"数据库文件"_s), qPrintable(Messages::lastText()));
        }
        const QString other = QFileInfo(path).absolutePath() + u"/list.csv"_s;
        setFileDialogHook([&](const FileDialogRequest &) { return other; });
        QCOMPARE(ShowFileDialog(nullptr, true, u"导出文件"_s, u"csv 文件(*.csv)|*.csv"_s), other);
        // a database the program holds whose folder was renamed while open: its files by their new names,
        // the journal not there yet too
        QVERIFY(QDir(db.dir()).mkdir(u"data"_s));
        Database station(u"station"_s);
        station.openSqlite(QDir(db.dir()).filePath(u"data/center.db"_s));
        station.execScript(u"create table t (x int)"_s);
        QVERIFY(QDir(db.dir()).rename(u"data"_s, u"data2"_s));
        const QString moved = QDir(db.dir()).filePath(u"data2/center.db"_s);
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            const QString chosen = moved + QLatin1String(suffix);
            Messages::clear();
            setFileDialogHook([&](const FileDialogRequest &) { return chosen; });
            QCOMPARE(ShowFileDialog(nullptr, true, u"导出文件"_s, u"csv 文件(*.csv)|*.csv"_s), QString());
            QVERIFY2(Messages::lastText().contains(u"数据库文件"_s), qPrintable(chosen + u": "_s + Messages::lastText()));
        }
        setFileDialogHook({});
    }
};

QB_TEST_MAIN(tst_FileBoxCensus)
#include "tst_fileboxcensus.moc"
