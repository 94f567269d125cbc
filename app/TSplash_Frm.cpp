/*
 * Builds a fixed-size white splash window, centred on the primary screen, with a large title, a
 * version line read from the running executable and a progress line. It installs itself as an
 * application-wide event filter and hides itself whenever another modal top-level window is shown.
 * showProgress repaints the progress line at once, processes pending events and pauses so each
 * text stays readable.
 */
#include "TSplash_Frm.h"

#include "FormHelpers.h"
#include "TVersionInformation.h"
#include "UiEvents.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

TSplash_Frm::TSplash_Frm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Splash_Frm"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);

    Image1 = NamedControl<QLabel>(this, "Image1", QStringLiteral("Trelvik"));
    Image1->setAlignment(Qt::AlignCenter);
    QFont title = Image1->font();
    title.setPointSize(28);
    title.setBold(true);
    Image1->setFont(title);
    Ver_Lab = NamedControl<QLabel>(this, "Ver_Lab", QStringLiteral("Version:"));
    Label1 = NamedControl<QLabel>(this, "Label1", QStringLiteral("Loading Application..."));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 1);
    layout->addWidget(Ver_Lab);
    layout->addWidget(Label1);
    setFixedSize(420, 240);

    // A version that cannot be read must not stop start-up, so the failure only changes the
    // label's text.
    try {
        const TVersionInformation version(QCoreApplication::applicationFilePath());
        Ver_Lab->setText(QStringLiteral("Version: ") +
                         version.text(TVersionInformation::FileVersion));
    } catch (const std::exception&) {
        Ver_Lab->setText(QStringLiteral("Version: unknown, cannot be displayed"));
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    QCoreApplication::instance()->installEventFilter(this);
}

bool TSplash_Frm::eventFilter(QObject* watched, QEvent* event) {
    // Only Show events of other widgets are checked; the splash's own show passes untouched.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isModal()) {
            hide();
        }
    }
    // The filter only watches: the base call lets every event go on to its target.
    return QWidget::eventFilter(watched, event);
}

void TSplash_Frm::showProgress(const QString& text) {
    Label1->setText(text);
    Label1->repaint();
    ProcessPendingEvents();
    SleepMilliseconds(kProgressPauseMs);
}
