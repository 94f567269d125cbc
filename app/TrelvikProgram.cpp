#include "TrelvikProgram.h"

#include "DialogService.h"
#include "EnterAsTabFilter.h"
#include "ParameterTab.h"
#include "ProgramName.h"
#include "TEinst_Frm.h"
#include "TExtAusg_Frm.h"
#include "TExtEing_Frm.h"
#include "TInfo_Frm.h"
#include "TMain_Frm.h"
#include "TMyDocument.h"
#include "TRegler_Frm.h"
#include "TSplash_Frm.h"
#include "UiEvents.h"
#include "WindowShell.h"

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
    keep(std::make_unique<WindowShell>("TNetScan_Frm", "Net scan"));
    auto trace = std::make_unique<WindowShell>("TTrace_Frm", "Trace");
    QWidget* traceWindow = trace.get();
    keep(std::move(trace));
    keep(std::make_unique<WindowShell>("TMask_Frm", "Maske"));
    keep(std::make_unique<WindowShell>("TPZDManu_Frm", "PZD Manuell"));
    keep(std::make_unique<WindowShell>("TShowSim_Frm", "Simulation"));
    keep(std::make_unique<WindowShell>("TInplace_Frm", "Inplace"));
    ParameterTab& parameters = *mainWindow_->TabSheet2;
    auto outputs =
        std::make_unique<TExtAusg_Frm>(mainWindow_->driveLink(), parameters.externalOutputs);
    QObject::connect(parameters.ExtAusg_Btn, &QPushButton::clicked, outputs.get(), &QDialog::exec);
    keep(std::move(outputs));
    auto inputs =
        std::make_unique<TExtEing_Frm>(mainWindow_->driveLink(), parameters.externalInputs);
    QObject::connect(parameters.ExtEing_Btn, &QPushButton::clicked, inputs.get(), &QDialog::exec);
    keep(std::move(inputs));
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
