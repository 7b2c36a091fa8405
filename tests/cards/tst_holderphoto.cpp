/*
 * Checks how a holder's photo is placed, stored, shown and encoded. The placement is pure
 * arithmetic over a table of sizes; the other tests put real bytes into a test database or a
 * temporary folder and read them back. A stored photo also reaches a working file on its way to
 * the view, so that file is checked along with the view.
 */
#include "main/TestMain.h"

#include "cards/HolderPhoto.h"
#include "core/data/Database.h"
#include "support/TestDb.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Holder photos: the fit, the two photo tables by owner kind, the working file and JPEG encoding.
class TstHolderPhoto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_data();
    void fit();
    void ownerKinds();
    void storedPhotoShown();
    void jpeg();
};

// The width of the box is tried first: 9600 × 7200 at width 4740 would be 3555 high, more than
// 3540, so the height decides and the width becomes 4720. The space left is split evenly, (4740 -
// 4720) / 2 = 10.
void TstHolderPhoto::fit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRectF>("drawn");
    // twips: 640 × 480 and 300 × 400 pixels at 15 twips a pixel
    QTest::newRow("wide, fitted again by the height") << QSize(9600, 7200) << QSize(4740, 3540) << QRectF(10, 0, 4720, 3540);
    QTest::newRow("upright") << QSize(4500, 6000) << QSize(4740, 3540) << QRectF(1042.5, 0, 2655, 3540);
    // The width is rounded before centring: 400 × 100 / 300 is 133.3, drawn 133 wide, which leaves
    // (200 - 133) / 2 = 33.5 on each side.
    QTest::newRow("card editor, pixels") << QSize(400, 300) << QSize(200, 100) << QRectF(33.5, 0, 133, 100);
    QTest::newRow("small, never enlarged") << QSize(50, 40) << QSize(200, 100) << QRectF(75, 30, 50, 40);
    QTest::newRow("square") << QSize(300, 300) << QSize(200, 100) << QRectF(50, 0, 100, 100);
    QTest::newRow("half to even") << QSize(5, 200) << QSize(200, 100) << QRectF(99, 0, 2, 100);   // 2.5 drawn 2 wide
}

void TstHolderPhoto::fit()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QRectF, drawn);
    QCOMPARE(HolderPhoto::fit(picture, box), drawn);
}

// The kind is compared with its case: Card reads Cards_Photo, while card goes to Photos like
// Employee does. K'1 stands in both tables with different bytes, so a wrong choice of table shows,
// and its quote must survive the lookup.
void TstHolderPhoto::ownerKinds()
{
    TestDb db;
    DBConn().exec("insert into Cards_Photo (CardNo, Photo) values ('K''1', ?)", {QByteArray("card")});
    DBConn().exec("insert into Photos (ItemType, ItemCode, Photo) values ('card', 'K''1', ?), ('Employee', '007', ?)",
                  {QByteArray("lower"), QByteArray("emp")});
    QCOMPARE(HolderPhoto::stored(u"Card"_s, u"K'1"_s), QByteArray("card"));
    QCOMPARE(HolderPhoto::stored(u"card"_s, u"K'1"_s), QByteArray("lower"));
    QCOMPARE(HolderPhoto::stored(u"Employee"_s, u"007"_s), QByteArray("emp"));
    QVERIFY(HolderPhoto::stored(u"Card"_s, u"none"_s).isEmpty());
}

void TstHolderPhoto::storedPhotoShown()
{
    TestDb db;
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    img.save(&buf, "PNG");
    DBConn().exec("insert into Cards_Photo (CardNo, Photo) values ('K1', ?), ('K2', ?)", {png, QByteArray("x")});
    PhotoView view;
    view.resize(204, 104);
    QVERIFY(view.showStored(u"Card"_s, u"K1"_s));
    QCOMPARE(QImage(HolderPhoto::tempPath()).size(), QSize(640, 480));
    QVERIFY(!view.drawnRect().isEmpty());
    // not a picture, right after one: the box is empty, and the working file holds only the new bytes
    QVERIFY(!view.showStored(u"Card"_s, u"K2"_s));
    QVERIFY(view.isEmpty());
    QFile f(HolderPhoto::tempPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("x"));
    // An owner without a row gives false just as unreadable bytes do.
    QVERIFY(!view.showStored(u"Card"_s, u"K3"_s));
}

void TstHolderPhoto::jpeg()
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath(u"in.bmp"_s), jpg = dir.filePath(u"out.jpg"_s);
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(Qt::green);
    QVERIFY(img.save(bmp, "BMP"));
    QVERIFY(HolderPhoto::encodeJpeg(bmp, jpg));
    QImageReader r(jpg);
    QCOMPARE(r.format(), QByteArray("jpeg"));
    QCOMPARE(r.size(), QSize(320, 240));
    // a failed encoding leaves no earlier result behind
    QFile junk(bmp);
    // Opening for writing empties the bitmap, so the second call gets the same two paths, now with
    // an unreadable source and with out.jpg still there from the first call.
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    QVERIFY(!HolderPhoto::encodeJpeg(bmp, jpg));
    QVERIFY(!QFile::exists(jpg));
}

QB_TEST_MAIN(TstHolderPhoto)
#include "tst_holderphoto.moc"
