#include "frmCard_Edit_Photo.h"

#include "HolderPhoto.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/SafeFile.h"
#include "core/data/ServerTime.h"
#include "core/ui/ShowFileDialog.h"
#include "core/ui/Windows.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmCard_Edit_Photo::frmCard_Edit_Photo(QWidget *parent)
    : FormWindow(u"贵宾卡照片编辑   "_s + g().PhotoItemCode, parent), m_kind(g().PhotoItemType), m_code(g().PhotoItemCode)
{
    setObjectName(u"frmCard_Edit_Photo"_s);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto *row = new QHBoxLayout;
    m_photo = new PhotoView(this);
    m_photo->setFixedSize(4800 / 15, 3600 / 15);
    m_photo->setAccessibleName(u"照片"_s);
    m_photo->setStyleSheet(u"background: white"_s);
    row->addWidget(m_photo);
    auto *column = new QVBoxLayout;
    const QList<QPair<QString, std::function<void()>>> buttons{
        {u"从摄像头获取"_s, [this] { fromCamera(); }},
        {u"从文件加载"_s, [this] { loadFile(); }},
        {u"保 存"_s, [this] { save(); }},
        {u"删除照片"_s, [this] { deletePhoto(); }},
        {u"退 出"_s, [this] { close(); }},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(b.first, this);
        button->setAccessibleName(b.first);
        button->setAutoDefault(false);
        button->setFixedSize(1635 / 15, 405 / 15);
        connect(button, &QPushButton::clicked, this, b.second);
        column->addWidget(button);
        m_buttons << button;
    }
    column->addStretch(1);
    row->addLayout(column);
    body()->addLayout(row);
    m_save = button(u"保 存"_s);
    m_save->setEnabled(false);
    setFixedSize(7620 / 15, 3810 / 15);
}

QPushButton *frmCard_Edit_Photo::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void frmCard_Edit_Photo::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    m_canvas = QImage();
    QString error;
    try {
        if (m_photo->showStored(m_kind, m_code, &error))
            showPicture(m_photo->image());
    } catch (const DbError &ex) {
        errorBox(u"读取照片出错"_s, ex.text());
    }
    if (!error.isEmpty())
        warning(error);
}

// the shown picture, fitted, becomes what a save stores
void frmCard_Edit_Photo::showPicture(const QImage &image)
{
    m_canvas = QImage();
    if (!m_photo->showImage(image))
        return;
    const QRectF r = m_photo->drawnRect();
    QImage canvas(QSize(int(r.width()), int(r.height())), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), r.size()), image);
    p.end();
    m_canvas = canvas;
}

void frmCard_Edit_Photo::loadFile()
{
    const QString name = ShowFileDialog(this, false, u"请选择照片文件..."_s,
                                        u"图片(*.jpg;*.gif;*.bmp;*.ico;*.wmf;*.cur)|*.jpg;*.gif;*.bmp;*.ico;*.wmf;*.cur"_s)
                             .trimmed();
    if (name.isEmpty())
        return;
    m_canvas = QImage();
    QImageReader reader(name);
    const QImage image = reader.read();
    if (image.isNull()) {
        Messages::show(this, u"出错，原因：\n"_s + reader.errorString(), QString(), Messages::Critical);
        m_save->setEnabled(false);
        return;
    }
    showPicture(image);
    m_save->setEnabled(true);
}

void frmCard_Edit_Photo::fromCamera()
{
    Windows::open(u"frmVideoCap"_s, Windows::Modal, this);
    if (!g().CameraOK)
        return;
    m_canvas = QImage();
    const QImage image = QGuiApplication::clipboard()->image();
    if (!image.isNull())
        showPicture(image);
    else
        m_photo->clear();
    m_save->setEnabled(true);
}

void frmCard_Edit_Photo::deleteRows()
{
    if (m_kind == u"Card"_s)
        DBConn().exec(u"Delete From Cards_Photo Where CardNo=?"_s, {m_code});
    else
        DBConn().exec(u"Delete From Photos Where ItemType=? And ItemCode=?"_s, {m_kind, m_code});
}

void frmCard_Edit_Photo::save()
{
    if (!ask(u"是否要确认保存该照片"_s))
        return;
    // the canvas measures the fitted size plus 2 twips each way; 20 twips or less is nothing
    const int wTwips = m_canvas.isNull() ? 1 : m_canvas.width() * 15 + 2;
    const int hTwips = m_canvas.isNull() ? 1 : m_canvas.height() * 15 + 2;
    if (hTwips <= 20 && wTwips <= 20) {
        info(u"照片太小或无设置照片，无法保存!"_s);
        return;
    }
    QByteArray bitmapBytes;
    QBuffer buffer(&bitmapBytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter bitmap(&buffer, "bmp");
    if (!bitmap.write(m_canvas)) {
        Messages::show(this, u"出错，原因：\n"_s + bitmap.errorString(), QString(), Messages::Critical);
        return;
    }
    // both working files whole or not at all: a file that cannot be written stores nothing
    QString error;
    const QString jpeg = HolderPhoto::tempSavePath();
    QByteArray bytes;
    if (SafeFile::write(HolderPhoto::tempPath(), bitmapBytes, &error)
        && HolderPhoto::encodeJpeg(HolderPhoto::tempPath(), jpeg, &error)) {
        QFile f(jpeg);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    if (!error.isEmpty()) {
        Messages::show(this, u"出错，原因：\n"_s + error, QString(), Messages::Critical);
        return;
    }
    if (bytes.isEmpty()) {
        info(u"未找到临时文件，操作没有成功！"_s);
        return;
    }
    // the old photo goes only when the new one is in
    const bool stored = attempt(u"保存照片出错"_s, [&] {
        const QString now = GetServerTime();
        Transaction tx;
        deleteRows();
        if (m_kind == u"Card"_s)
            DBConn().exec(u"Insert Into Cards_Photo (CardNo,UserCode,ModiTime,Photo) Values (?,?,?,?)"_s,
                          {m_code, g().LoginUserCode, now, bytes});
        else
            DBConn().exec(u"Insert Into Photos (ItemType,ItemCode,UserCode,ModiTime,Photo) Values (?,?,?,?,?)"_s,
                          {m_kind, m_code, g().LoginUserCode, now, bytes});
        tx.commit();
    });
    if (!stored)
        return;
    info(u"操作完成"_s);
    m_save->setEnabled(false);
}

void frmCard_Edit_Photo::deletePhoto()
{
    if (!ask(u"是否要删除该贵宾卡的照片？"_s))
        return;
    m_photo->clear();
    m_canvas = QImage();
    if (attempt(u"删除照片出错"_s, [this] { deleteRows(); }))
        m_save->setEnabled(false);
}
