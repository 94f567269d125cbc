#include "StoredSettings.h"

#include "RegistryError.h"

namespace {

const QString kDivers = QStringLiteral("Divers");
const QString kBaudRate = QStringLiteral("Baudrate");
const QString kInterface = QStringLiteral("Interface");
const QString kTelegram = QStringLiteral("PPO");
const QString kSlaveAddress = QStringLiteral("SlaveAddress");
const QString kAutoInit = QStringLiteral("AutoInit");
const QString kLanguage = QStringLiteral("Language");
const QString kPassword = QStringLiteral("Password");
const QString kTraceWindow = QStringLiteral("TraceWindow");
const QString kTraceCapacity = QStringLiteral("TraceCapacity");
const QString kScaleStart = QStringLiteral("Anfang");
const QString kScaleEnd = QStringLiteral("Ende");
const QString kSpeed = QStringLiteral("Gesch");
const QString kCurrent = QStringLiteral("Strom");

} // namespace

StoredSettings::StoredSettings() {
    registry_.openKey(kDivers, true);
}

std::optional<int> StoredSettings::baudRate() const {
    return integer(kBaudRate);
}

int StoredSettings::requiredBaudRate() const {
    if (!registry_.keyExists(kDivers)) {
        throw RegistryError("The registry key \"Divers\" with the value \"Baudrate\" is missing");
    }
    return registry_.readInteger(kBaudRate);
}

void StoredSettings::setBaudRate(int index) {
    registry_.writeInteger(kBaudRate, index);
}

std::optional<int> StoredSettings::interfaceIndex() const {
    return integer(kInterface);
}

void StoredSettings::setInterfaceIndex(int index) {
    registry_.writeInteger(kInterface, index);
}

std::optional<int> StoredSettings::telegramIndex() const {
    return integer(kTelegram);
}

void StoredSettings::setTelegramIndex(int index) {
    registry_.writeInteger(kTelegram, index);
}

std::optional<QString> StoredSettings::slaveAddress() const {
    return text(kSlaveAddress);
}

void StoredSettings::setSlaveAddress(const QString& text) {
    registry_.writeString(kSlaveAddress, text);
}

std::optional<int> StoredSettings::autoInit() const {
    return integer(kAutoInit);
}

void StoredSettings::setAutoInit(bool on) {
    registry_.writeInteger(kAutoInit, on ? 1 : 0);
}

std::optional<int> StoredSettings::language() const {
    return integer(kLanguage);
}

void StoredSettings::setLanguage(int language) {
    registry_.writeInteger(kLanguage, language);
}

std::optional<int> StoredSettings::password() const {
    return integer(kPassword);
}

std::optional<int> StoredSettings::traceWindow() const {
    return integer(kTraceWindow);
}

std::optional<int> StoredSettings::traceCapacity() const {
    return integer(kTraceCapacity);
}

std::optional<QString> StoredSettings::scaleStart() const {
    return text(kScaleStart);
}

void StoredSettings::setScaleStart(const QString& text) {
    registry_.writeString(kScaleStart, text);
}

std::optional<QString> StoredSettings::scaleEnd() const {
    return text(kScaleEnd);
}

void StoredSettings::setScaleEnd(const QString& text) {
    registry_.writeString(kScaleEnd, text);
}

std::optional<QString> StoredSettings::speed() const {
    return text(kSpeed);
}

void StoredSettings::setSpeed(const QString& text) {
    registry_.writeString(kSpeed, text);
}

std::optional<QString> StoredSettings::current() const {
    return text(kCurrent);
}

void StoredSettings::setCurrent(const QString& text) {
    registry_.writeString(kCurrent, text);
}

bool StoredSettings::flush() {
    return registry_.flush();
}

std::optional<int> StoredSettings::integer(const QString& name) const {
    if (!registry_.valueExists(name)) {
        return std::nullopt;
    }
    return registry_.readInteger(name);
}

std::optional<QString> StoredSettings::text(const QString& name) const {
    if (!registry_.valueExists(name)) {
        return std::nullopt;
    }
    return registry_.readString(name);
}
