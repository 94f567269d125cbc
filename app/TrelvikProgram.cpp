#include "TrelvikProgram.h"

#include "ConnectionStrip.h"
#include "CyclicValuesDisplay.h"
#include "DialogService.h"
#include "EnterAsTabFilter.h"
#include "MainMenu.h"
#include "PositionTab.h"
#include "ProgramName.h"
#include "TEinst_Frm.h"
#include "TInfo_Frm.h"
#include "TMain_Frm.h"
#include "TMask_Frm.h"
#include "TMyDocument.h"
#include "TNetScan_Frm.h"
#include "TPZDManu_Frm.h"
#include "TRadioGroup.h"
#include "TRegler_Frm.h"
#include "TSplash_Frm.h"
#include "TTrace_Frm.h"
#include "UiEvents.h"
#include "WindowShell.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <exception>

TrelvikProgram::TrelvikProgram(DialogService& dialogs, QStringList arguments)
    : document_(std::make_unique<TMyDocument>()), dialogs_(dialogs),
      arguments_(std::move(arguments)) {}

TrelvikProgram::~TrelvikProgram() {
    // The windows go in reverse order of creation, the main window last of them; the document
    // after all of them.
    splash_.reset();
    if (mainWindow_) {
        // The trace window goes before the main window, which may still drain its queues.
        mainWindow_->setTraceSink(nullptr);
    }
    while (!windows_.empty()) {
        windows_.pop_back();
    }
    QCoreApplication::instance()->removeEventFilter(enterFilter_.get());
}

bool TrelvikProgram::SplashWanted(const QStringList& arguments) {
    return !arguments.join(QLatin1Char(' ')).toUpper().contains(QStringLiteral("/NOSPLASH"));
}

bool TrelvikProgram::start() {
    try {
        QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
        if (SplashWanted(arguments_)) {
            splash_ = std::make_unique<TSplash_Frm>();
            splash_->show();
            splash_->repaint();
            ProcessPendingEvents();
        }
        createWindows();
        mainWindow_->show();
        return !mainWindow_->programEndRequested();
    } catch (const std::exception& error) {
        showError(QString::fromStdString(error.what()));
    }
    return false;
}

int TrelvikProgram::run() {
    if (!start()) {
        return 0;
    }
    try {
        messageLoopRunning_ = true;
        return QApplication::exec();
    } catch (const std::exception& error) {
        showError(QString::fromStdString(error.what()));
    }
    return 1;
}

void TrelvikProgram::createWindows() {
    enterFilter_ = std::make_unique<EnterAsTabFilter>();
    QCoreApplication::instance()->installEventFilter(enterFilter_.get());
    auto keep = [this](std::unique_ptr<QWidget> window) {
        windowOrder_.push_back(window.get());
        windows_.push_back(std::move(window));
    };
    auto main = std::make_unique<TMain_Frm>(*document_, dialogs_, texts_, splash_ ? this : nullptr);
    mainWindow_ = main.get();
    // The program ends with its main window, even while other windows of it are still open.
    QObject::connect(mainWindow_, &TMain_Frm::closed, [this] {
        if (messageLoopRunning_) {
            QCoreApplication::exit(0);
        }
    });
    keep(std::move(main));
    auto settings = std::make_unique<TEinst_Frm>(
        dialogs_,
        [this] {
            // Before the message loop runs, the start-up sees the request itself.
            if (messageLoopRunning_) {
                QCoreApplication::exit(0);
            }
        },
        mainWindow_);
    settingsWindow_ = settings.get();
    keep(std::move(settings));
    keep(std::make_unique<WindowShell>("TParameterliste_Frm", "Parameterliste"));
    auto controller = std::make_unique<TRegler_Frm>(*document_, dialogs_);
    QWidget* controllerWindow = controller.get();
    keep(std::move(controller));
    const QString executable =
        arguments_.isEmpty() ? QCoreApplication::applicationFilePath() : arguments_.first();
    auto about = std::make_unique<TInfo_Frm>(executable, mainWindow_);
    aboutWindow_ = about.get();
    keep(std::move(about));
    const auto telegramType = [this] {
        return mainWindow_->telegramSelection() == 0 ? TelegramType::PPO1 : TelegramType::PPO2;
    };
    auto netScan = std::make_unique<TNetScan_Frm>(
        dialogs_, [this] { return mainWindow_->strip->Interface_RGB->itemIndex(); });
    QObject::connect(mainWindow_->menu->Bussuche1, &QAction::triggered, netScan.get(),
                     &QDialog::exec);
    keep(std::move(netScan));
    auto mask = std::make_unique<TMask_Frm>(telegramType);
    auto trace =
        std::make_unique<TTrace_Frm>(dialogs_, *mask, telegramType, TTrace_Frm::StoredCapacity());
    QWidget* traceWindow = trace.get();
    mainWindow_->setTraceSink(trace.get());
    keep(std::move(trace));
    keep(std::move(mask));
    auto pzd = std::make_unique<TPZDManu_Frm>(mainWindow_->driveLink(), telegramType);
    mainWindow_->cyclicDisplay().setProcessDataLabels(pzd->HZSW_Lab, pzd->ZSW_Lab);
    QObject::connect(mainWindow_->TabSheet1->ShowPZD_Btn, &QPushButton::clicked, pzd.get(),
                     &QWidget::show);
    keep(std::move(pzd));
    keep(std::make_unique<WindowShell>("TShowSim_Frm", "Simulation"));
    keep(std::make_unique<WindowShell>("TInplace_Frm", "Inplace"));
    keep(std::make_unique<WindowShell>("TExtAusg_Frm", "Externe Ausgänge"));
    keep(std::make_unique<WindowShell>("TExtEing_Frm", "Externe Eingänge"));
    mainWindow_->setCompanions(settingsWindow_, aboutWindow_, traceWindow, controllerWindow);
}

QWidget* TrelvikProgram::window(const QString& objectName) const {
    for (QWidget* window : windowOrder_) {
        if (window->objectName() == objectName) {
            return window;
        }
    }
    return nullptr;
}

void TrelvikProgram::showProgress(const QString& text) {
    if (splash_) {
        splash_->showProgress(text);
    }
}

void TrelvikProgram::finish() {
    splash_.reset();
}

void TrelvikProgram::showError(const QString& text) {
    dialogs_.messageBox(text, QStringLiteral("Trelvik"), MessageIcon::Stop, MessageButtons::Ok);
}
