#include "TrelvikProgram.h"

#include "BlockTableTab.h"
#include "ConnectionStrip.h"
#include "CyclicValuesDisplay.h"
#include "DialogService.h"
#include "EnterAsTabFilter.h"
#include "ExecutableFolder.h"
#include "MainMenu.h"
#include "MainWindowLock.h"
#include "ParameterTab.h"
#include "PositionTab.h"
#include "ProgramName.h"
#include "TEinst_Frm.h"
#include "TExtAusg_Frm.h"
#include "TExtEing_Frm.h"
#include "THelp_Frm.h"
#include "TInfo_Frm.h"
#include "TInplace_Frm.h"
#include "TMain_Frm.h"
#include "TMask_Frm.h"
#include "TMyDocument.h"
#include "TNetScan_Frm.h"
#include "TPZDManu_Frm.h"
#include "TParameterliste_Frm.h"
#include "TRadioGroup.h"
#include "TRegler_Frm.h"
#include "TShowSim_Frm.h"
#include "TSplash_Frm.h"
#include "TTrace_Frm.h"
#include "Texts.h"
#include "UiEvents.h"
#include "WindowPlacement.h"
#include "WindowSimulationSources.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

// What opens a window: the object name of an item of the main menu or of a button anywhere in the
// main window (null: nothing opens it from there).
using Opener = const char*;

constexpr Opener kNoOpener = nullptr;

// How the window shows when it is opened.
enum class Opens { Modeless, Modal };

// Kept: the window's position and size come from the registry key of its object name at every
// show and go back there at every close. None: the program keeps none for it, or the window reads
// its own once (the controller window).
enum class Placement { None, Kept };

using MakeWindow = std::unique_ptr<QWidget> (*)(WindowServices& services);

std::unique_ptr<QWidget> MakeSettings(WindowServices& s) {
    return std::make_unique<TEinst_Frm>(s.dialogs, s.endProgram, s.mainWindow);
}

std::unique_ptr<QWidget> MakeParameterList(WindowServices& s) {
    auto list = std::make_unique<TParameterliste_Frm>(s.driveLink, s.dialogs, s.mainStatus,
                                                      s.busOperations, ExecutableFolder());
    QObject::connect(list.get(), &TParameterliste_Frm::mainWindowLockRequested, list.get(),
                     s.lockMainWindowUntilRead);
    return list;
}

std::unique_ptr<QWidget> MakeController(WindowServices& s) {
    return std::make_unique<TRegler_Frm>(s.document, s.dialogs);
}

std::unique_ptr<QWidget> MakeAbout(WindowServices& s) {
    return std::make_unique<TInfo_Frm>(s.executable, s.mainWindow);
}

std::unique_ptr<QWidget> MakeShowSim(WindowServices& s) {
    SimulationSources sources = WindowSimulationSources(*s.mainWindow);
    sources.telegramType = s.telegramType;
    return std::make_unique<TShowSim_Frm>(s.driveLink, s.dialogs, std::move(sources));
}

std::unique_ptr<QWidget> MakeModeEditor(WindowServices& s) {
    auto editor = std::make_unique<TInplace_Frm>();
    s.blockTable.setModeEditor(editor.get());
    return editor;
}

std::unique_ptr<QWidget> MakeNetScan(WindowServices& s) {
    return std::make_unique<TNetScan_Frm>(s.dialogs, s.interfaceIndex);
}

// The trace window goes in as the connection's trace sink; the program takes it out again before
// the window goes.
std::unique_ptr<QWidget> MakeTrace(WindowServices& s) {
    s.traceMask = std::make_unique<TMask_Frm>(s.telegramType);
    auto trace = std::make_unique<TTrace_Frm>(s.dialogs, *s.traceMask, s.telegramType,
                                              TTrace_Frm::StoredCapacity(s.dialogs));
    s.setTraceSink(trace.get());
    return trace;
}

std::unique_ptr<QWidget> MakeMask(WindowServices& s) {
    return std::move(s.traceMask);
}

std::unique_ptr<QWidget> MakeProcessData(WindowServices& s) {
    auto window = std::make_unique<TPZDManu_Frm>(s.driveLink, s.dialogs, s.telegramType);
    s.showStatusWordsIn(window->HZSW_Lab, window->ZSW_Lab);
    return window;
}

std::unique_ptr<QWidget> MakeExternalOutputs(WindowServices& s) {
    return std::make_unique<TExtAusg_Frm>(s.driveLink, s.externalOutputs);
}

std::unique_ptr<QWidget> MakeExternalInputs(WindowServices& s) {
    return std::make_unique<TExtEing_Frm>(s.driveLink, s.externalInputs);
}

// One secondary window: object name, opener, how it shows, its placement, and how it is built.
struct WindowEntry {
    const char* objectName;
    Opener opener;
    Opens opens;
    Placement placement;
    MakeWindow make;
};

// The secondary windows in their order of creation, after the main window.
const WindowEntry kWindows[] = {
    {"Einst_Frm", "Optionen1", Opens::Modal, Placement::None, MakeSettings},
    {"Parameterliste_Frm", "ShowParameterlist_Btn", Opens::Modeless, Placement::Kept,
     MakeParameterList},
    {"Regler_Frm", "Regler_Btn", Opens::Modeless, Placement::None, MakeController},
    {"Info_Frm", "Info1", Opens::Modal, Placement::None, MakeAbout},
    {"NetScan_Frm", "Bussuche1", Opens::Modal, Placement::None, MakeNetScan},
    {"Trace_Frm", "Trace1", Opens::Modeless, Placement::Kept, MakeTrace},
    {"Mask_Frm", kNoOpener, Opens::Modeless, Placement::None, MakeMask},
    {"PZDManu_Frm", "ShowPZD_Btn", Opens::Modeless, Placement::Kept, MakeProcessData},
    {"ShowSim_Frm", "Simulation_Btn", Opens::Modeless, Placement::Kept, MakeShowSim},
    {"Inplace_Frm", kNoOpener, Opens::Modal, Placement::None, MakeModeEditor},
    {"ExtAusg_Frm", "ExtAusg_Btn", Opens::Modal, Placement::None, MakeExternalOutputs},
    {"ExtEing_Frm", "ExtEing_Btn", Opens::Modal, Placement::None, MakeExternalInputs},
};

// Reads a window's placement at every show and writes it at every close.
class PlacementKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            RestoreWindowPlacement(*window);
        } else if (event->type() == QEvent::Close) {
            SaveWindowPlacement(*window);
        }
        return false;
    }
};

void Open(QWidget& window, Opens opens) {
    if (opens == Opens::Modal) {
        static_cast<QDialog&>(window).exec();
        return;
    }
    // A window opened again comes out of the task bar and in front of the main window, and the
    // user types into it at once.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

// Connects the one menu item or button of the main window with this object name; a name that
// names none or several is a fault of the window list, told at start.
void ConnectOpener(QWidget& mainWindow, const char* name, QObject* context,
                   std::function<void()> open) {
    const QString objectName = QString::fromLatin1(name);
    const QList<QAction*> items = mainWindow.findChildren<QAction*>(objectName);
    const QList<QAbstractButton*> buttons = mainWindow.findChildren<QAbstractButton*>(objectName);
    if (items.size() + buttons.size() != 1) {
        throw std::logic_error("The window list names the opener " + std::string(name) + " " +
                               std::to_string(items.size() + buttons.size()) +
                               " times in the main window.");
    }
    if (!items.isEmpty()) {
        QObject::connect(items.first(), &QAction::triggered, context, std::move(open));
    } else {
        QObject::connect(buttons.first(), &QAbstractButton::clicked, context, std::move(open));
    }
}

} // namespace

TrelvikProgram::TrelvikProgram(DialogService& dialogs, QStringList arguments)
    : document_(std::make_unique<TMyDocument>()), dialogs_(dialogs),
      arguments_(std::move(arguments)) {}

TrelvikProgram::~TrelvikProgram() {
    // The windows go in reverse order of creation, the main window last of them; the document
    // after all of them.
    splash_.reset();
    if (mainWindow_) {
        // The main window, gone last, may still drain its trace queues.
        mainWindow_->connection().setTraceSink(nullptr);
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
    MainWindowCompanions& companions = *this;
    auto main = std::make_unique<TMain_Frm>(*document_, dialogs_, texts_, splash_ ? this : nullptr,
                                            companions);
    mainWindow_ = main.get();
    // The program ends with its main window, even while other windows of it are still open.
    QObject::connect(mainWindow_, &TMain_Frm::closed, [this] {
        if (messageLoopRunning_) {
            QCoreApplication::exit(0);
        }
    });
    windowOrder_.push_back(mainWindow_);
    windows_.push_back(std::move(main));
    helpWindow_ = new THelp_Frm(dialogs_, THelp_Frm::DefaultHelpFolder(), mainWindow_);
    QObject::connect(mainWindow_->menu->TrelvikHilfe1, &QAction::triggered, helpWindow_,
                     [help = helpWindow_] { help->ShowHelp(Texts::language()); });

    WindowServices services{
        *document_,
        dialogs_,
        mainWindow_->session().link,
        mainWindow_,
        arguments_.isEmpty() ? QCoreApplication::applicationFilePath() : arguments_.first(),
        [this] {
            // Before the message loop runs, the start-up sees the request itself.
            if (messageLoopRunning_) {
                QCoreApplication::exit(0);
            }
        },
        *mainWindow_->connection().statusBar(),
        [tab = mainWindow_->TabSheet2] { LockMainWindowUntilRead(*tab); },
        *mainWindow_->TabSheet3,
        [main = mainWindow_] {
            return main->connection().telegramSelection() == 0 ? TelegramType::PPO1
                                                               : TelegramType::PPO2;
        },
        [main = mainWindow_] { return main->strip->Interface_RGB->itemIndex(); },
        [main = mainWindow_](TraceSink* sink) { main->connection().setTraceSink(sink); },
        [main = mainWindow_](QLabel* mainStatusWord, QLabel* statusWord) {
            main->cyclicDisplay().setProcessDataLabels(mainStatusWord, statusWord);
        },
        nullptr,
        mainWindow_->TabSheet2->externalInputs,
        mainWindow_->TabSheet2->externalOutputs,
        mainWindow_->busOperations()};
    for (const WindowEntry& entry : kWindows) {
        std::unique_ptr<QWidget> window = entry.make(services);
        window->setObjectName(QString::fromLatin1(entry.objectName));
        if (entry.placement == Placement::Kept) {
            window->installEventFilter(new PlacementKeeper(window.get()));
        }
        QWidget* shown = window.get();
        const Opens opens = entry.opens;
        if (entry.opener) {
            ConnectOpener(*mainWindow_, entry.opener, shown,
                          [shown, opens] { Open(*shown, opens); });
        }
        windowOrder_.push_back(shown);
        windows_.push_back(std::move(window));
    }
}

TEinst_Frm* TrelvikProgram::settingsWindow() const {
    return qobject_cast<TEinst_Frm*>(window(QStringLiteral("Einst_Frm")));
}

TInfo_Frm* TrelvikProgram::aboutWindow() const {
    return qobject_cast<TInfo_Frm*>(window(QStringLiteral("Info_Frm")));
}

bool TrelvikProgram::settingsGateEndsProgram() {
    TEinst_Frm* settings = settingsWindow();
    if (!settings) {
        return false;
    }
    settings->exec();
    return settings->programEndRequested();
}

void TrelvikProgram::showTraceWindow(bool visible) {
    if (QWidget* trace = window(QStringLiteral("Trace_Frm"))) {
        trace->setVisible(visible);
    }
}

void TrelvikProgram::closeTraceWindow() {
    if (QWidget* trace = window(QStringLiteral("Trace_Frm"))) {
        trace->close();
    }
}

void TrelvikProgram::endDriveRuns() {
    if (auto* simulation = qobject_cast<TShowSim_Frm*>(window(QStringLiteral("ShowSim_Frm")))) {
        simulation->EndDriveRunAtClose();
    }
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
