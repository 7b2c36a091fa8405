/*
 * Drives the photo editor and the camera window through their buttons, with the file dialog, the
 * camera and the message answers replaced by prepared ones. A test names the photo's owner in the
 * shared globals, opens the editor, loads a picture, scripts the answer and clicks save; then it
 * reads the messages and the photo tables. The camera window hands its result over in two places,
 * the CameraOK flag and the clipboard, so both are checked after confirming and after cancelling.
 */
#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "cards/CameraSource.h"
#include "cards/CardsWindows.h"
#include "cards/HolderPhoto.h"
#include "cards/frmCard_Edit_Photo.h"
#include "cards/frmVideoCap.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/ShowFileDialog.h"
#include "support/TestDb.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// a camera that shows one 640 × 480 frame
class FakeCamera : public CameraSource {
public:
    using CameraSource::CameraSource;
    // The frame is filled before the signal goes out, so a receiver that calls frame() at once
    // gets the picture and not a null image.
    void start() override
    {
        m_frame = QImage(640, 480, QImage::Format_RGB32);
        m_frame.fill(Qt::darkCyan);
        Q_EMIT frameChanged();
    }
    void stop() override {}
    QImage frame() const override { return m_frame; }

private:
    QImage m_frame;
};
}

// The photo editor and the camera window.
class TstPhotoEditor : public QObject, public WindowTest<frmCard_Edit_Photo> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerCardsWindows();
        // Must be in place before a camera window is created; from then on the tests need no real
        // device.
        CameraSource::setFactory([](QObject *parent) { return new FakeCamera(parent); });
    }
    void init();
    void cleanup()
    {
        // The hook outlives the test that set it, so it is cleared here, or a later dialog would
        // still be answered with an old path.
        setFileDialogHook({});
        WindowTest::cleanup();
    }
    void fileSavedAsJpeg();
    void tooSmallRefused();
    void otherKindsAndDelete();
    void unreadableFile();
    void failedInsertKeepsTheOldPhoto();
    void camera();
    void cameraCancelled();

private:
    // The editor learns its owner from the globals, so both are set before the window opens.
    frmCard_Edit_Photo *openFor(const QString &kind, const QString &code)
    {
        g().PhotoItemType = kind;
        g().PhotoItemCode = code;
        return open();
    }
    // The running number gives every picture its own path, so one test can load several without
    // overwriting. The format decides both the encoding and the suffix, as in p1.png.
    QString picture(const QSize &size, const char *format = "PNG")
    {
        const QString path = m_dir.filePath(u"p%1.%2"_s.arg(++m_files).arg(QString::fromLatin1(format).toLower()));
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(path, format);
        return path;
    }
    // The answer is installed before the click, since the click is what asks for the file. A
    // dialog with another title gets an empty path, so the picture loads only through the expected
    // one.
    void choose(const QString &path)
    {
        setFileDialogHook([path](const FileDialogRequest &r) {
            return r.title == u"请选择照片文件..."_s ? path : QString();
        });
        QTest::mouseClick(w->button(u"从文件加载"_s), Qt::LeftButton);
    }
    void click(const QString &caption) { QTest::mouseClick(w->button(caption), Qt::LeftButton); }
    QTemporaryDir m_dir;
    int m_files = 0;
};

// K1 starts with two photos: a save has to replace both, and a count of 2 afterwards shows that
// nothing was stored or lost.
void TstPhotoEditor::init()
{
    WindowTest::init(u"007"_s);
    DBConn().exec("insert into Cards_Photo (CardNo, Photo) values ('K1', ?), ('K1', ?)", {QByteArray("old"), QByteArray("older")});
}

void TstPhotoEditor::fileSavedAsJpeg()
{
    openFor(u"Card"_s, u"K1"_s);
    QCOMPARE(w->windowTitle(), u"贵宾卡照片编辑   K1"_s);
    QVERIFY(!w->button(u"保 存"_s)->isEnabled());
    choose(picture(QSize(640, 480), "JPG"));
    QVERIFY(w->button(u"保 存"_s)->isEnabled());
    // The height decides: 640 × 236 / 480 is 314.7, drawn 315 wide, and 0.5 is left on each side.
    QCOMPARE(w->photo()->drawnRect(), QRectF(0.5, 0, 315, 236));
    Messages::script({Messages::AnsYes});
    click(u"保 存"_s);
    QCOMPARE(Messages::lastText(), u"操作完成"_s);
    QCOMPARE(Messages::shown().constLast().title, u"贵宾卡照片编辑   K1"_s);
    QVERIFY(!w->button(u"保 存"_s)->isEnabled());
    // One row in place of two, under the user the test logged in as.
    QCOMPARE(TestDb::rows(u"select count(*), UserCode from Cards_Photo where CardNo='K1' group by UserCode"_s),
             QStringList{u"1 007"_s});
    QByteArray bytes = DBConn().scalar("select Photo from Cards_Photo").toByteArray();
    QBuffer buf(&bytes);
    QImageReader r(&buf);
    QCOMPARE(r.format(), QByteArray("jpeg"));
    // The 640 × 480 original must have been reduced before it was stored.
    QVERIFY(r.size().width() <= 320 && r.size().height() <= 240);
}

// The 1 × 1 picture loads, and the refusal comes only at saving. It must come before the old
// photos are touched, so both rows are still there.
void TstPhotoEditor::tooSmallRefused()
{
    openFor(u"Card"_s, u"K1"_s);
    choose(picture(QSize(1, 1), "BMP"));
    Messages::script({Messages::AnsYes});
    click(u"保 存"_s);
    QCOMPARE(Messages::lastText(), u"照片太小或无设置照片，无法保存!"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Cards_Photo"_s), QStringList{u"2"_s});
}

// An owner other than Card is stored in Photos under its kind and code. The quote in E'1 has to
// pass through both the insert and the delete; an unescaped one would break the statement.
void TstPhotoEditor::otherKindsAndDelete()
{
    openFor(u"Employee"_s, u"E'1"_s);
    choose(picture(QSize(100, 80)));
    Messages::script({Messages::AnsYes});
    click(u"保 存"_s);
    QCOMPARE(TestDb::rows(u"select ItemType, ItemCode from Photos"_s), QStringList{u"Employee E'1"_s});
    Messages::script({Messages::AnsYes});
    click(u"删除照片"_s);
    QCOMPARE(TestDb::rows(u"select count(*) from Photos"_s), QStringList{u"0"_s});
    QVERIFY(w->photo()->isEmpty());
    // "card" in lower case is not a card
    DBConn().exec("insert into Photos (ItemType, ItemCode, Photo) values ('card', 'K1', ?)", {QByteArray("x")});
    QCOMPARE(HolderPhoto::stored(u"card"_s, u"K1"_s), QByteArray("x"));
}

// The bytes are no picture whatever the suffix says. Save must stay disabled after the error, as
// there is nothing to store.
void TstPhotoEditor::unreadableFile()
{
    openFor(u"Card"_s, u"K1"_s);
    const QString wmf = m_dir.filePath(u"a.wmf"_s);
    QFile f(wmf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("metafile");
    f.close();
    choose(wmf);
    QVERIFY(Messages::lastText().startsWith(u"出错，原因：\n"_s));
    QVERIFY(!w->button(u"保 存"_s)->isEnabled());
}

void TstPhotoEditor::failedInsertKeepsTheOldPhoto()
{
    // The trigger makes the database refuse the new row, a failure in the middle of saving. Both
    // old rows must still be there, so a removal of the old photos may not outlast a failed
    // insert.
    DBConn().exec("create trigger NoPhoto before insert on Cards_Photo begin select raise(abort, 'photo refused'); end");
    openFor(u"Card"_s, u"K1"_s);
    choose(picture(QSize(64, 48)));
    Messages::script({Messages::AnsYes});
    click(u"保 存"_s);
    QVERIFY(Messages::lastText().contains(u"photo refused"_s));
    QCOMPARE(TestDb::rows(u"select count(*) from Cards_Photo"_s), QStringList{u"2"_s});
}

void TstPhotoEditor::camera()
{
    auto *cam = new frmVideoCap;
    QVERIFY(expose(cam));
    QCOMPARE(cam->windowTitle(), u"从摄像头获取"_s);
    // The view shows the frame at half size, while a picture that already fits, 300 × 200, keeps
    // its size.
    QCOMPARE(cam->view()->pixmap().size(), QSize(320, 240));
    QCOMPARE(CameraSource::shownSize(QSize(300, 200)), QSize(300, 200));
    QCOMPARE(g().CameraOK, short(0));
    QPushButton *ok = nullptr;
    for (QPushButton *b : cam->findChildren<QPushButton *>())
        if (b->text() == u"确认使用"_s)
            ok = b;
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(g().CameraOK);
    // The clipboard gets the whole frame, not the reduced one from the view.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(640, 480));
    delete cam;

    // the editor through the camera window, confirmed at once
    intercept([](const QString &cls, Windows::Mode) {
        if (cls != u"frmVideoCap"_s)
            return false;
        g().CameraOK = 1;
        return true;
    });
    openFor(u"Card"_s, u"K2"_s);
    click(u"从摄像头获取"_s);
    QVERIFY(w->button(u"保 存"_s)->isEnabled());
    QCOMPARE(w->photo()->drawnRect(), QRectF(0.5, 0, 315, 236));
}

void TstPhotoEditor::cameraCancelled()
{
    // The text is a marker: if cancelling copied a frame, it would be gone from the clipboard.
    QGuiApplication::clipboard()->setText(u"kept"_s);
    auto *cam = new frmVideoCap;
    QVERIFY(expose(cam));
    for (QPushButton *b : cam->findChildren<QPushButton *>())
        if (b->text() == u"取 消"_s)
            QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(g().CameraOK, short(0));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_s);
    delete cam;
}

QB_TEST_MAIN(TstPhotoEditor)
#include "tst_photoeditor.moc"
