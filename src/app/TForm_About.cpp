/*
 * Draws the About box in code, picture and logo included, and runs it in two modes. The
 * constructor lays labels over the painted picture, starts a timer and shows the box without a
 * title bar; the timeout or a click on the logo closes it. ShowAboutCommand later turns the same
 * object into a modal dialog, stopping the timer before anything else. The labels report no clicks
 * of their own, so eventFilter turns left-button releases on three of them into handler calls made
 * through RunGuarded.
 */
#include "app/TForm_About.h"

#include "platform/Launcher.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

TForm_About* Form_About = nullptr;

QString ReleaseNotesPage() { return QStringLiteral("https://www.velmor.example/releases/"); }

QString HomePage() { return QStringLiteral("https://www.velmor.example/"); }

namespace {

constexpr int kAboutWidth = 864;
constexpr int kAboutHeight = 478;
// The same colour as #F5EBC8 in the constructor's style sheets; change them together, or the
// painted text and the label text differ.
const QColor kCream(0xF5, 0xEB, 0xC8);

// The size is in pixels, not points, so the text keeps its proportion to the fixed pixel
// coordinates of the picture whatever the screen's font resolution.
QFont Verdana(int pixels, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPixmap PaintBackground()
{
    QPixmap picture(kAboutWidth, kAboutHeight);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, kAboutHeight);
    sky.setColorAt(0.0, QColor(0x0E, 0x23, 0x4A));
    sky.setColorAt(1.0, QColor(0x03, 0x0A, 0x1C));
    p.fillRect(picture.rect(), sky);
    // A dipole's pattern lobes behind the title.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3A, 0x6E, 0xB4), 2));
    // r takes 60, 100, 140 and 180: four pairs of ellipses around (560, 300), one flat and one
    // upright in each pair, the first with radii 60 by 30 and 30 by 60.
    for (int r = 60; r <= 180; r += 40) {
        p.drawEllipse(QPoint(560, 300), r, r / 2);
        p.drawEllipse(QPoint(560, 300), r / 2, r);
    }
    p.setPen(kCream);
    p.setFont(Verdana(64, true));
    p.drawText(QRect(40, 60, 600, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VELMOR"));
    p.setFont(Verdana(20, false));
    p.drawText(QRect(44, 150, 600, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Wire antenna simulation"));
    // The two click areas.
    p.setFont(Verdana(16, true));
    // The rectangle is the one Label_WebPage gets in the constructor; moving one without the other
    // parts the words from their click area.
    p.drawText(QRect(220, 210, 182, 48), Qt::AlignCenter, QStringLiteral("Home Page"));
    // "Release notes" heads the release-notes area, above the release
    // number label at (129, 273), whose text must stay clear of it.
    p.setFont(Verdana(13, true));
    p.drawText(QRect(44, 252, 182, 19), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Release notes"));
    return picture;
}

QPixmap PaintLogo()
{
    QPixmap picture(101, 101);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xE0, 0x8A, 0x1E));
    p.setPen(QPen(kCream, 3));
    p.drawEllipse(QRect(3, 3, 95, 95));
    p.setFont(Verdana(56, true));
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("V"));
    return picture;
}

// Makes a click area: a see-through label whose text is 13 spaces, so the words painted in the
// background stay visible. A new area also needs the constructor's event filter and its own branch
// in eventFilter.
QLabel* MakeArea(QWidget* parent, const char* name, const QRect& place)
{
    auto* label = new QLabel(QString(13, QLatin1Char(' ')), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setFont(Verdana(40, true));
    label->setGeometry(place);
    label->setCursor(Qt::PointingHandCursor);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

}  // namespace

TForm_About::TForm_About(QWidget* parent)
    : TFormShell(Form_About, this, "Form_About", QStringLiteral("About VELMOR"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kAboutWidth, kAboutHeight);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    // Bottom first: the picture, the release-notes area, the release number,
    // the notice, the logo, the home-page area.
    Image_Background = new QLabel(this);
    Image_Background->setObjectName(QStringLiteral("Image_Background"));
    Image_Background->setGeometry(0, 0, kAboutWidth, kAboutHeight);
    Image_Background->setPixmap(PaintBackground());
    Label_Click = MakeArea(this, "Label_Click", QRect(44, 259, 182, 48));
    Label_Release = new QLabel(QStringLiteral("Release 1.0"), this);
    Label_Release->setObjectName(QStringLiteral("Label_Release"));
    Label_Release->setFont(Verdana(16, true));
    Label_Release->setStyleSheet(QStringLiteral("color: #F5EBC8"));
    Label_Release->move(129, 273);
    Label_Release->adjustSize();
    // The number lies inside Label_Click's area (x 44 to 225, y 259 to 306) and above it in the
    // stack. Letting mouse events pass through makes a click on the number reach Label_Click.
    Label_Release->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label_Notice = new QLabel(QStringLiteral("\u00A9 VELMOR"), this);
    Label_Notice->setObjectName(QStringLiteral("Label_Notice"));
    Label_Notice->setFont(Verdana(12, false));
    Label_Notice->setStyleSheet(QStringLiteral("color: #F5EBC8"));
    Label_Notice->move(718, 448);
    Label_Notice->adjustSize();
    Image_VELMOR = new QLabel(this);
    Image_VELMOR->setObjectName(QStringLiteral("Image_VELMOR"));
    Image_VELMOR->setGeometry(738, 25, 101, 101);
    Image_VELMOR->setPixmap(PaintLogo());
    Label_WebPage = MakeArea(this, "Label_WebPage", QRect(220, 210, 182, 48));
    for (QLabel* clickable : {Label_Click, Label_WebPage, Image_VELMOR})
        clickable->installEventFilter(this);

    Timer_About = new QTimer(this);
    Timer_About->setObjectName(QStringLiteral("Timer_About"));
    // A QTimer repeats by default, so the handlers stop it themselves before they close the box.
    Timer_About->setInterval(4000);
    connect(Timer_About, &QTimer::timeout, this,
            [this] { RunGuarded([this] { Timer_AboutTimer(Timer_About); }); });

    // The start-up display: centred on the main window (on the screen while
    // that is not up yet) and shown at once.
    const QWidget* owner = parentWidget();
    const QRect area = owner != nullptr && owner->isVisible()
                           ? owner->frameGeometry()
                           : (screen() ? screen()->availableGeometry() : QRect());
    // Half the box, 432 by 239, is taken from the centre: a screen area of 1920 by 1080 at (0, 0)
    // has its centre at (959, 539), so the corner lands at (527, 300). With no screen the
    // rectangle is invalid and the position is left alone.
    if (area.isValid())
        move(area.center() - QPoint(kAboutWidth / 2, kAboutHeight / 2));
    Timer_About->start();
    show();
}

bool TForm_About::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QMouseEvent holds for mouse events alone.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label_Click)
            RunGuarded([this] { Label_ClickClick(Label_Click); });
        else if (watched == Label_WebPage)
            RunGuarded([this] { Label_WebPageClick(Label_WebPage); });
        else if (watched == Image_VELMOR)
            RunGuarded([this] { Image_VELMORClick(Image_VELMOR); });
        else
            return TFormShell::eventFilter(watched, event);
        // A click that ran a handler ends here and does not reach the label.
        return true;
    }
    return TFormShell::eventFilter(watched, event);
}

void TForm_About::Label_ClickClick(QObject*) { platform::OpenDocument(ReleaseNotesPage()); }

void TForm_About::Label_WebPageClick(QObject*) { platform::OpenDocument(HomePage()); }

void TForm_About::Timer_AboutTimer(QObject*)
{
    Timer_About->stop();
    close();
}

void TForm_About::Image_VELMORClick(QObject*)
{
    // During the start-up display the timeout is still pending and would call close a second time.
    // In the modal display the timer is already stopped, and closing the box ends exec.
    Timer_About->stop();
    close();
}

void TForm_About::ShowAboutCommand()
{
    // A timeout during exec would close the modal box while the user reads it.
    Timer_About->stop();
    // Modality and window flags take effect when a window is shown, so the box is hidden here and
    // exec shows it again.
    hide();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // This gives 863 by 477, while Image_Background keeps its 864 by 478 and loses one pixel at
    // the right and bottom edges.
    setFixedSize(kAboutWidth - 1, kAboutHeight - 1);
    exec();
}
