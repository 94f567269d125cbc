/*
 * Builds the line configuration in layers: defaults, then a QSettings group, then environment
 * variables. Each source is read through a Lookup that returns the raw text for a name, or none
 * when the name is unset. applyAll runs the same four parsers over whichever source's names it is
 * given, so both sources share one validation path. A value that is set but does not parse leaves
 * its field unchanged and writes a warning quoting the value.
 */
#include "LineConfig.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cctype>
#include <cstdlib>

namespace vline {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text made only of spaces, tabs or line breaks gives an empty string, which every parser then
    // rejects.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// An unsigned number in decimal, or in hexadecimal with 0x; nothing else may follow.
std::optional<std::uint32_t> parseUnsigned(const std::string& text) {
    const std::string t = trimmed(text);
    // "0x" alone has a size of 2 and is not treated as hexadecimal; it is read as decimal and
    // fails on the x.
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    const std::string digits = hex ? t.substr(2) : t;
    // Eight hexadecimal digits fit exactly in 32 bits, and eight decimal digits stop at 99999999,
    // so the accumulation below cannot overflow.
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(u) : !std::isdigit(u)) {
            return std::nullopt;
        }
        // The digit test above has already passed, so a non-decimal character here is a hex
        // letter; e.g. "0x1F" gives 1*16 + 15 = 31.
        const std::uint32_t digit = std::isdigit(u) ? u - '0' : std::tolower(u) - 'a' + 10;
        value = value * (hex ? 16 : 10) + digit;
    }
    return value;
}

struct Names {
    const char* address;
    const char* ident;
    const char* timing;
    const char* answerDelay;
};

template <class T, class Parser>
void applyValue(const LineConfig::Lookup& lookup, const char* name, Parser parse,
                const char* expected, T& target, std::ostream& warnings) {
    // An unset name leaves the target as it was and writes no warning.
    const std::optional<std::string> text = lookup(name);
    if (!text) {
        return;
    }
    if (const auto value = parse(*text)) {
        target = *value;
        return;
    }
    warnings << "virtual line: ignoring " << name << "=\"" << *text << "\", expected " << expected
             << "; keeping the previous value\n";
}

void applyAll(LineConfig& config, const LineConfig::Lookup& lookup, const Names& names,
              std::ostream& warnings) {
    // Each value is parsed on its own, so one bad value does not keep the other three from being
    // applied.
    applyValue(lookup, names.address, &LineConfig::parseAddress, "a station address 0 to 125",
               config.driveAddress, warnings);
    applyValue(lookup, names.ident, &LineConfig::parseIdentNumber,
               "an identification number 1 to 0xFFFF", config.identNumber, warnings);
    applyValue(lookup, names.timing, &LineConfig::parseTiming, "fast or realtime", config.timing,
               warnings);
    applyValue(lookup, names.answerDelay, &LineConfig::parseAnswerDelay, "milliseconds 0 to 60000",
               config.answerDelayMs, warnings);
}

} // namespace

void LineConfig::applyEnvironment(std::ostream& warnings) {
    applyEnvironment(
        [](const char* name) -> std::optional<std::string> {
            // std::getenv gives a null pointer for an unset variable, which becomes none.
            const char* value = std::getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
        },
        warnings);
}

void LineConfig::applyEnvironment(const Lookup& variable, std::ostream& warnings) {
    applyAll(*this, variable,
             {kAddressVariable, kIdentVariable, kTimingVariable, kAnswerDelayVariable}, warnings);
}

void LineConfig::applySettings(const QSettings& settings, std::ostream& warnings) {
    const QString group = QString::fromLatin1(kSettingsGroup) + QLatin1Char('/');
    // Keys are looked up as group/key, e.g. VirtualLine/DriveAddress.
    const Lookup lookup = [&](const char* key) -> std::optional<std::string> {
        const QVariant value = settings.value(group + QString::fromLatin1(key));
        // An absent key gives an invalid QVariant and counts as unset; any stored value is read
        // through its string form.
        if (!value.isValid()) {
            return std::nullopt;
        }
        return value.toString().toStdString();
    };
    applyAll(*this, lookup, {kAddressKey, kIdentKey, kTimingKey, kAnswerDelayKey}, warnings);
}

LineConfig LineConfig::load(QSettings* settings, std::ostream& warnings) {
    LineConfig config;
    if (settings) {
        config.applySettings(*settings, warnings);
    }
    // The environment is applied last, so its values override those from the settings.
    config.applyEnvironment(warnings);
    return config;
}

std::optional<std::uint8_t> LineConfig::parseAddress(const std::string& text) {
    const auto value = parseUnsigned(text);
    // Only 0 to 125 is accepted; 126, the commissioning default, and 127, the broadcast address,
    // are refused.
    if (!value || *value > kHighestSlaveAddress) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*value);
}

std::optional<std::uint16_t> LineConfig::parseIdentNumber(const std::string& text) {
    // 0 is what the program reads when no slave answers, so no drive may identify with it.
    const auto value = parseUnsigned(text);
    if (!value || *value == 0 || *value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

std::optional<TimingMode> LineConfig::parseTiming(const std::string& text) {
    std::string t = trimmed(text);
    // Lowercasing after trimming makes " RealTime " and "FAST" match as well.
    for (char& c : t) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (t == "fast") {
        return TimingMode::Fast;
    }
    if (t == "realtime") {
        return TimingMode::RealTime;
    }
    return std::nullopt;
}

std::optional<unsigned> LineConfig::parseAnswerDelay(const std::string& text) {
    const auto value = parseUnsigned(text);
    // Accepts 0 to 60000; e.g. "0xEA60" is 60000 and is accepted.
    if (!value || *value > kMaxAnswerDelayMs) {
        return std::nullopt;
    }
    return static_cast<unsigned>(*value);
}

} // namespace vline
