/*
 * Reads the setup parameters from the drive into an UploadedSetup, one read at a time, in a fixed
 * order. The order is kept as a table of parameter code, index and destination field. Each read
 * goes through ParameterAccess::read. An answered read fills its field, a failed read leaves the
 * field as the caller passed it, and a cancel ends the upload at once.
 */
#include "SetupParameterUpload.h"

#include "ParameterAccess.h"
#include "ParameterTransaction.h"
#include "Texts.h"

#include <vector>

namespace {

// One read of the upload: the parameter code and index to ask for, and the field that takes the
// answer.
struct Read {
    int code;
    int index;
    std::optional<std::int32_t>* value;
};

} // namespace

int UploadSetupParameters(ParameterAccess& access, UploadedSetup& setup) {
    access.showStatus(Texts::text(QStringLiteral("will_be_retreived")));
    std::vector<Read> reads = {
        {39, 0, &setup.targetPosition}, {41, 0, &setup.relativeSpeed},
        {40, 0, &setup.actualPosition}, {6, 0, &setup.lowerLimit},
        {7, 0, &setup.upperLimit},      {18, 1, &setup.positionP},
        {18, 2, &setup.positionI},      {17, 1, &setup.speedP},
        {17, 2, &setup.speedI},         {1, 0, &setup.axisType},
        {2, 0, &setup.travel},          {3, 0, &setup.gearRatio},
        {4, 0, &setup.positionUnit},    {5, 0, &setup.timeUnit},
        {8, 0, &setup.referenceSpeed},  {10, 0, &setup.maximumSpeed},
        {918, 0, &setup.nodeNumber},    {922, 0, &setup.telegram},
        {700, 0, &setup.operatingMode},
    };
    // Indexes 1-4 of parameters 31 and 32 go into elements 0-3 of the inputs and outputs arrays.
    // With the firmware read, the table then holds 28 reads.
    for (int i = 0; i < 4; ++i) {
        reads.push_back({31, i + 1, &setup.externalInputs[static_cast<std::size_t>(i)]});
    }
    for (int i = 0; i < 4; ++i) {
        reads.push_back({32, i + 1, &setup.externalOutputs[static_cast<std::size_t>(i)]});
    }
    reads.push_back({964, 3, &setup.firmware});

    // Only the first failure is kept. If reads 2 and 5 fail, the result is read 2's, and the reads
    // after each failure still run.
    int outcome = 0;
    for (const Read& read : reads) {
        // The target position is read silently: no time-out box for it.
        const bool quiet = read.code == 39;
        std::int32_t value = 0;
        const int result = access.read(read.code, read.index, quiet, value);
        if (result == kTransactionCancelled) {
            return result;
        }
        if (result == 0) {
            *read.value = value;
        } else if (outcome == 0) {
            outcome = result;
        }
    }
    return outcome;
}
