#pragma once

#include "EmbeddedLine.h"
#include "ExchangeRecorder.h"
#include "PositionTab.h"
#include "Registry.h"
#include "ScriptedDialogService.h"
#include "TMain_Frm.h"
#include "TestHome.h"
#include "TrelvikProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QString>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// Helpers of the main window's GUI tests: a home of the test's own, a fresh embedded line, and
// the user's gestures that the handlers react to.
namespace gui_test {

struct Setting {
    const char* name;
    QVariant value;
};

inline void StoreSettings(std::initializer_list<Setting> settings) {
    Registry registry;
    registry.openKey(QStringLiteral("Divers"), true);
    for (const Setting& setting : settings) {
        if (setting.value.typeId() == QMetaType::Int) {
            registry.writeInteger(QString::fromLatin1(setting.name), setting.value.toInt());
        } else {
            registry.writeString(QString::fromLatin1(setting.name), setting.value.toString());
        }
    }
    registry.flush();
}

inline int StoredInteger(const char* name) {
    Registry registry;
    registry.openKey(QStringLiteral("Divers"), false);
    return registry.readInteger(QString::fromLatin1(name));
}

// A new line with a new drive at address 3, in the given timing.
inline void RebuildLine(vline::TimingMode timing) {
    vline::LineConfig config;
    config.timing = timing;
    vdrive::EmbeddedLine::rebuild(config);
}

// What every test function starts from: empty settings and drive memory in a home of its own,
// and a new line in the given timing. Keep the result until the next test function's init().
[[nodiscard]] inline std::unique_ptr<TestHome> FreshCase(vline::TimingMode timing) {
    auto home = std::make_unique<TestHome>();
    RebuildLine(timing);
    return home;
}

// The focus leaves the control for another one of the window, as a Tab key press does.
// Switching away from the Position tab sets the cyclic thread idle, but a monitoring pass already
// under way still ends with its reads (it hands its display work to this thread and waits). Lets
// it finish, so a fault the test injects next meets the test's own request.
inline void LetMonitoringPassEnd() {
    QTest::qWait(500);
}

inline void Leave(QWidget* control) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(control, &out);
}

// The user picks an item of a drop-down list.
inline void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Processes events until the condition holds or the time is up; true when it held. It looks
// every millisecond, so a test can time what it waits for.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// Runs the action once from the event loop as soon as the condition holds. A handler that waits
// with an event loop of its own (the opening of the connection, a long read or write) keeps the
// test's code from running until it returns; what the test does meanwhile goes through here, as a
// user's click would.
inline void When(QObject* context, std::function<bool()> condition, std::function<void()> action) {
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, condition, action] {
        if (condition()) {
            poll->stop();
            poll->deleteLater();
            action();
        }
    });
    poll->start(5);
}

using ::ExchangeRecorder;

// A program connected to the embedded drive with the given master telegram (0 PPO1, 1 PPO2);
// a recorder sits in front of the drive.
class ConnectedProgram {
public:
    explicit ConnectedProgram(int ppo = 1) {
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", ppo}, {"SlaveAddress", "3"}});
        recorder = ExchangeRecorder::Install();
        program = std::make_unique<TrelvikProgram>(
            dialogs, QStringList{QStringLiteral("gui_tests"), QStringLiteral("/NOSPLASH")});
        if (!program->start()) {
            qFatal("the program did not start");
        }
        main = program->mainWindow();
        main->Init_BtnClick();
        // A drive set to the other telegram type only warns.
        const bool failed =
            std::any_of(dialogs.calls.begin(), dialogs.calls.end(),
                        [](const auto& call) { return call.icon == MessageIcon::Stop; });
        if (failed || !main->session().cyclicThread) {
            qFatal("no connection: %s",
                   dialogs.calls.empty() ? "" : qPrintable(dialogs.calls[0].text));
        }
        dialogs.calls.clear();
    }
    ~ConnectedProgram() { main->close(); }

    PositionTab& tab() { return *main->TabSheet1; }

    ScriptedDialogService dialogs;
    std::shared_ptr<ExchangeRecorder> recorder;
    std::unique_ptr<TrelvikProgram> program;
    TMain_Frm* main = nullptr;
};

} // namespace gui_test
