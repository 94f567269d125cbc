/*
 * Builds the ordered list of parameter writes for a full setup download and gathers extra writes
 * from a parameter file. It then sends both through a ParameterAccess: the fixed sequence goes
 * first, then the additional values. The first failure is kept for the result, and a cancelled
 * write stops everything.
 */
#include "SetupParameterDownload.h"

#include "IniFile.h"
#include "ParameterAccess.h"
#include "ParameterTransaction.h"
#include "SetupCodes.h"
#include "Texts.h"

namespace {

constexpr int kLastAdditionalCode = 999;

} // namespace

std::vector<ParameterWrite> SetupDownloadSequence(const SetupDownloadValues& v) {
    std::vector<ParameterWrite> sequence = {
        {1, v.axisType},      {2, v.travel},     {3, v.gearRatio},  {4, v.positionUnit},
        {5, v.timeUnit},      {6, v.lowerLimit}, {7, v.upperLimit}, {8, v.referenceSpeed},
        {10, v.maximumSpeed}, {1701, v.speedP},  {1702, v.speedI},  {1801, v.positionP},
        {1802, v.positionI},
    };
    // Parameters 31 and 32 travel as four indexed writes each, coded 3101-3104 and 3201-3204.
    for (int i = 0; i < 4; ++i) {
        sequence.push_back({3101 + i, v.externalInputs[static_cast<std::size_t>(i)]});
    }
    for (int i = 0; i < 4; ++i) {
        sequence.push_back({3201 + i, v.externalOutputs[static_cast<std::size_t>(i)]});
    }
    // The percentage is scaled by 163 here, so 50 % is sent as 8150.
    sequence.push_back({41, SetupCodes::RelativeSpeedForDownload(v.relativeSpeedPercent)});
    sequence.push_back({700, v.operatingMode});
    sequence.push_back({922, v.telegram});
    return sequence;
}

std::vector<ParameterWrite> ReadAdditionalValues(const QString& path) {
    std::vector<ParameterWrite> values;
    if (path.isEmpty()) {
        return values;
    }
    const IniFile file(path);
    const QString section = QStringLiteral("AdiValues");
    // The default marks a key as missing, so an entry whose text is exactly this word is skipped
    // as well.
    const QString absent = QStringLiteral("ERROR");
    for (int code = 1; code <= kLastAdditionalCode; ++code) {
        const QString text = file.readString(section, QString::number(code), absent);
        if (text == absent) {
            continue;
        }
        bool whole = false;
        // Surrounding blanks are ignored, while text such as "1.5", "12x" or a number outside the
        // int range fails and is left out.
        const int value = text.trimmed().toInt(&whole, 10);
        if (whole) {
            values.push_back({code, value});
        }
    }
    return values;
}

int DownloadSetupParameters(ParameterAccess& access, const std::vector<ParameterWrite>& sequence,
                            const std::vector<ParameterWrite>& additional) {
    // outcome and failedCode keep only the first nonzero result and its code, and later failures
    // do not overwrite them.
    int outcome = 0;
    int failedCode = 0;
    int stoppedCode = 0;
    // False once a write was cancelled: nothing more is sent.
    const auto send = [&](const ParameterWrite& write) {
        const int result = access.write(write.code, write.value);
        if (result != 0 && outcome == 0) {
            outcome = result;
            failedCode = write.code;
        }
        if (result == kTransactionCancelled) {
            stoppedCode = write.code;
            return false;
        }
        return true;
    };
    bool going = true;
    // Once a send returns false this loop ends, and the loop over the additional values never
    // starts.
    for (auto write = sequence.begin(); going && write != sequence.end(); ++write) {
        access.showStatus(Texts::text("SetupWriting").arg(write->code));
        going = send(*write);
    }
    // Additional values get no status text of their own.
    for (auto write = additional.begin(); going && write != additional.end(); ++write) {
        going = send(*write);
    }
    const QString where = QStringLiteral(" (Parameter#:%1)");
    if (!going) {
        access.showStatus(Texts::text(QStringLiteral("Stop")) + where.arg(stoppedCode));
    } else {
        // A download with an unanswered write is not reported as written.
        access.showStatus(outcome == 0
                              ? Texts::text("SetupWritten")
                              : Texts::text(QStringLiteral("No_write")) + where.arg(failedCode));
    }
    return outcome;
}
