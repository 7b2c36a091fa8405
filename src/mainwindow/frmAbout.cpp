#include "frmAbout.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmAbout::frmAbout(QWidget *parent) : FormWindow(u"关于本系统"_s, parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(u"frmAbout"_s);
    QVBoxLayout *lay = body();
    auto *image = new QLabel(this);
    image->setObjectName(u"Image1"_s);
    image->setFrameShape(QFrame::Box);
    image->setFixedSize(217, 173);   // 3255 x 2595 twips
    image->setScaledContents(true);
    // a missing picture leaves the framed area empty
    QPixmap p;
    if (p.load(QCoreApplication::applicationDirPath() + u"/bmp/800.bmp"_s))
        image->setPixmap(p);
    lay->addWidget(image, 0, Qt::AlignHCenter);
    for (int i = 0; i < 2; ++i) {
        auto *rule = new QFrame(this);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        lay->addWidget(rule);
    }
    addButton(u"关闭"_s, [this] { close(); });
    setEscapeCloses(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(sizeHint());
}
