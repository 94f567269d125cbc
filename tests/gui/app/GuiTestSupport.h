#pragma once

#include "EmbeddedLine.h"
#include "PositionTab.h"
#include "Registry.h"
#include "ScriptedDialogService.h"
#include "TMain_Frm.h"
#include "TestHome.h"
#include "TrelvikProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include <cstdint>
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

// Sits between the line and the drive and keeps the parameter request word and the control
// word of every exchange the drive took part in.
class ExchangeRecorder : public vline::DpSlaveDevice {
public:
    struct Exchange {
        std::uint16_t pke;
        std::uint16_t controlWord;
        // The rest of the parameter request: IND and the value in PWE1 (high) and PWE2 (low).
        std::uint16_t ind = 0;
        std::int32_t value = 0;
    };

    explicit ExchangeRecorder(std::shared_ptr<vline::DpSlaveDevice> device)
        : device_(std::move(device)) {}

    // Puts a recorder in front of the embedded drive.
    static std::shared_ptr<ExchangeRecorder> Install() {
        auto recorder = std::make_shared<ExchangeRecorder>(vdrive::EmbeddedLine::drive());
        vline::VirtualLine& line = vdrive::EmbeddedLine::line();
        const std::uint8_t address = vdrive::EmbeddedLine::config().driveAddress;
        line.detach(address);
        line.attach(address, recorder);
        return recorder;
    }

    std::vector<Exchange> exchanges() const {
        std::lock_guard lock(mutex_);
        return exchanges_;
    }
    // The numbers of the parameters that a write request (identifier 2, 3, 7 or 8) asked for.
    std::set<int> writtenParameters() const {
        std::lock_guard lock(mutex_);
        std::set<int> written;
        for (const Exchange& exchange : exchanges_) {
            const int identifier = exchange.pke >> 12;
            if (identifier == 2 || identifier == 3 || identifier == 7 || identifier == 8) {
                written.insert(exchange.pke & 0x07FF);
            }
        }
        return written;
    }
    // The exchanges from the given one on that carried a parameter request for the number.
    std::vector<Exchange> requestsFor(int number, std::size_t from = 0) const {
        std::lock_guard lock(mutex_);
        std::vector<Exchange> requests;
        for (std::size_t i = from; i < exchanges_.size(); ++i) {
            if ((exchanges_[i].pke >> 12) != 0 && (exchanges_[i].pke & 0x07FF) == number) {
                requests.push_back(exchanges_[i]);
            }
        }
        return requests;
    }
    // The write requests for the number from the given exchange on, each once: a request that
    // stands for several exchanges until the drive answers it counts once.
    std::vector<Exchange> writeRequestsFor(int number, std::size_t from = 0) const {
        std::vector<Exchange> writes;
        for (const Exchange& request : requestsFor(number, from)) {
            const int identifier = request.pke >> 12;
            if (identifier != 2 && identifier != 3 && identifier != 7 && identifier != 8) {
                continue;
            }
            if (writes.empty() || writes.back().pke != request.pke ||
                writes.back().ind != request.ind || writes.back().value != request.value) {
                writes.push_back(request);
            }
        }
        return writes;
    }
    std::size_t exchangeCount() const {
        std::lock_guard lock(mutex_);
        return exchanges_.size();
    }
    // The process-data word n (1 to 6) of the last exchange.
    std::uint16_t lastWord(int n) const {
        std::lock_guard lock(mutex_);
        return lastWords_[static_cast<std::size_t>(n - 1)];
    }
    void clear() {
        std::lock_guard lock(mutex_);
        exchanges_.clear();
    }

    std::uint16_t identNumber() const override { return device_->identNumber(); }
    bool acceptParameters(std::span<const std::uint8_t> userParameters) override {
        return device_->acceptParameters(userParameters);
    }
    bool acceptConfiguration(std::span<const std::uint8_t> configuration) override {
        return device_->acceptConfiguration(configuration);
    }
    std::size_t inputLength() const override { return device_->inputLength(); }
    std::size_t outputLength() const override { return device_->outputLength(); }
    void exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) override {
        {
            std::lock_guard lock(mutex_);
            // Four words of the parameter channel, then the process data, high byte first.
            for (std::size_t word = 0; word < 6 && 9 + 2 * word < outputs.size(); ++word) {
                lastWords_[word] =
                    static_cast<std::uint16_t>(outputs[8 + 2 * word] << 8 | outputs[9 + 2 * word]);
            }
            if (outputs.size() >= 10) {
                const auto word = [&outputs](std::size_t n) {
                    return static_cast<std::uint16_t>(outputs[2 * n] << 8 | outputs[2 * n + 1]);
                };
                exchanges_.push_back({word(0), lastWords_[0], word(1),
                                      static_cast<std::int32_t>(
                                          static_cast<std::uint32_t>(word(2)) << 16 | word(3))});
            }
        }
        device_->exchange(outputs, inputs);
    }
    void masterCleared() override { device_->masterCleared(); }
    void masterLost() override { device_->masterLost(); }
    void advance(std::chrono::microseconds elapsed) override { device_->advance(elapsed); }
    bool takeRestartRequest() override { return device_->takeRestartRequest(); }

private:
    std::shared_ptr<vline::DpSlaveDevice> device_;
    mutable std::mutex mutex_;
    std::vector<Exchange> exchanges_;
    std::uint16_t lastWords_[6] = {};
};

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
