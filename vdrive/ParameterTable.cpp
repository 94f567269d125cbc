/*
 * Holds the drive's parameter catalogue as constant tables: for each parameter its number,
 * addressing kind, width, names in two languages and the ValueInfo entries that give index,
 * access, range, default and any allowed codes. Scalars get a single unnamed entry at index 0 from
 * scalar(); arrays and indexed parameters list named entries. One ValueInfo array can back several
 * parameters, which then share limits and defaults. findParameter() finds a parameter in kTable by
 * binary search on its number, and ParameterInfo::value() finds an entry by index.
 */
#include "ParameterTable.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vdrive {

namespace {

// The full int32 range, used where a value has no limit of its own.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// F, RO and WP abbreviate the three access levels in the rows below.
constexpr Access F = Access::Free;
constexpr Access RO = Access::ReadOnly;
constexpr Access WP = Access::Protected;

// Index 0 and empty names: ParameterChannel addresses a scalar through value(0), so this index
// makes the value reachable, and the parameter's own names stand for it.
constexpr ValueInfo scalar(Access access, std::int32_t min, std::int32_t max, std::int32_t def,
                           std::span<const std::int32_t> allowed = {}) {
    return ValueInfo{0, "", "", access, min, max, def, allowed};
}

// Each code list runs from its entry's min to its max, so range and list agree at the ends;
// position unit -9..81 accepts only 11 of those 91 values.
constexpr std::array<std::int32_t, 2> kAxisTypes{1, 12};
// These codes line up with MotionScale's unitFactor: on a linear axis -3 is one millimetre per
// unit and -6 a thousandth of that, and 78 to 81 are rotary codes.
constexpr std::array<std::int32_t, 11> kPositionUnits{-9, -6, -3, -1, 0, 3, 6, 78, 79, 80, 81};
// 0 seconds, 67 minutes, 72 hours, as MotionScale's secondsPerTimeUnit reads them.
constexpr std::array<std::int32_t, 3> kTimeUnits{0, 67, 72};
// The three motor types motorData() looks up as presets.
constexpr std::array<std::int32_t, 3> kMotorTypes{563, 643, 863};
constexpr std::array<std::int32_t, 3> kOperatingModes{1, 2, 3};
constexpr std::array<std::int32_t, 2> kTelegrams{1, 2};
constexpr std::array<std::int32_t, 4> kLoadDefaultsCommands{0, 1, 2, 4};
// Codes 1, 2 and 4 of parameter 970 and 1 and 90 of parameter 971 are named in those parameters'
// names; 0 is accepted as well.
constexpr std::array<std::int32_t, 3> kSaveCommands{0, 1, 90};
// Index 653 of parameter 300 takes 16 to start referencing and 10 to store the reference, as its
// name states.
constexpr std::array<std::int32_t, 3> kReferencingCommands{0, 10, 16};

// Axis type 1, linear, by default; 12 selects the rotary units.
const std::array kAxisType{scalar(F, 1, 12, 1, kAxisTypes)};
const std::array kTravel{scalar(F, 1, kMax, 22000)};
const std::array kGear{scalar(F, 1, kMax, 63000)};
// The minimum is negative, so a word write of -6 arrives as PWE1 0, PWE2 0xFFFA and
// ParameterChannel reads it as signed.
const std::array kPositionUnit{scalar(F, -9, 81, -6, kPositionUnits)};
const std::array kTimeUnit{scalar(F, 0, 72, 0, kTimeUnits)};
// Shared by the software limit switches, cam position, target and actual position (parameters 6,
// 7, 21, 39, 40).
const std::array kPosition{scalar(F, kMin, kMax, 0)};
// Speeds are in position units per time unit; with seconds, the default 10000 is 5 units per
// sample and the maximum speed's 20000, the block speed cap, is 10.
const std::array kReferenceSpeed{scalar(F, 1, kMax, 10000)};
const std::array kMaximumSpeed{scalar(F, 1, kMax, 20000)};
// Used by both brake times, parameters 11 and 12.
const std::array kBrakeTime{scalar(F, 0, 10000, 100)};
const std::array kFollowingErrorLimit{scalar(F, 1, kMax, 10000)};
const std::array kPositioningWindow{scalar(F, 0, 32767, 10)};
// 16384 is 100 % in parameter 41, so the default 4096 is 25 % and the maximum 32767 just under 200
// %.
const std::array kRelativeSpeed{scalar(F, 0, 32767, 4096)};
const std::array kPercent50{scalar(F, 0, 100, 50)};
const std::array kBacklash{scalar(F, 0, kMax, 0)};
const std::array kTemperatureWarning{scalar(F, 0, 150, 70)};
// The motor type's default 563 is the first entry of kMotorTypes; the motor data from here to the
// rated torque are protected.
const std::array kMotorType{scalar(WP, 563, 863, 563, kMotorTypes)};
// Rated 3000 mA and peak 9000 mA, both capped at 20000 like the block current and the current
// limit.
const std::array kRatedCurrent{scalar(WP, 0, 20000, 3000)};
const std::array kPeakCurrent{scalar(WP, 0, 20000, 9000)};
const std::array kEncoderFactor{scalar(WP, 1, 127, 1)};
// Increments per motor revolution; MotionScale also keeps this at least 1.
const std::array kEncoderIncrements{scalar(WP, 1, 32767, 16384)};
const std::array kRatedSpeed{scalar(WP, 1, 20000, 3000)};
const std::array kMaximumMotorSpeed{scalar(WP, 1, 20000, 4000)};
const std::array kRatedTorque{scalar(WP, 0, kMax, 180)};
// Read-only double word shared by operating time (209) and active target position (701).
const std::array kReadOnlyDouble{scalar(RO, kMin, kMax, 0)};
const std::array kSerialNumber{scalar(RO, kMin, kMax, 79312045)};
// Read-only word shared by parameters 214, 953, 967 and 968.
const std::array kReadOnlyWord{scalar(RO, 0, 65535, 0)};
const std::array kActiveAddress{scalar(RO, 0, 126, 3)};
// The active telegram's default is 0, outside the 1 and 2 that parameter 922 allows.
const std::array kActiveTelegram{scalar(RO, 0, 2, 0)};
// Operating mode 3, positioning, by default.
const std::array kOperatingMode{scalar(F, 1, 3, 3, kOperatingModes)};
// The node number starts at 3, the same as the active address's default.
const std::array kNodeNumber{scalar(F, 3, 126, 3)};
// Any 32-bit value may be written; the catalogue hides the parameter.
const std::array kAccessCode{scalar(F, kMin, kMax, 0)};
const std::array kTelegram{scalar(F, 1, 2, 2, kTelegrams)};
const std::array kFaultIndex{scalar(F, 0, kFaultMemorySize, 0)};
const std::array kLoadDefaults{scalar(F, 0, 4, 0, kLoadDefaultsCommands)};
const std::array kSave{scalar(F, 0, 90, 0, kSaveCommands)};

// Parameter 17 in double words; both filters count 0.5 ms samples and the limits are percentages.
const std::array kSpeedController{
    ValueInfo{1, "P-Anteil", "Proportional gain", F, 0, 32767, 8000},
    ValueInfo{2, "I-Anteil", "Integral gain", F, 0, 32767, 400},
    ValueInfo{3, "Sollwertfilter [0.5 ms]", "Set-point filter [0.5 ms]", F, 0, 1000, 0},
    ValueInfo{4, "Istwertfilter [0.5 ms]", "Actual-value filter [0.5 ms]", F, 0, 1000, 2},
    ValueInfo{5, "Integratorbegrenzung [%]", "Integrator limit [%]", F, 0, 100, 100},
    ValueInfo{6, "Ausgangsbegrenzung [%]", "Output limit [%]", F, 0, 100, 100},
};

// Parameter 18; speed feed-forward defaults to 100 % and the integral and derivative gains to 0.
const std::array kPositionController{
    ValueInfo{1, "P-Anteil", "Proportional gain", F, 0, 32767, 2000},
    ValueInfo{2, "I-Anteil", "Integral gain", F, 0, 32767, 0},
    ValueInfo{3, "D-Anteil", "Derivative gain", F, 0, 32767, 0},
    ValueInfo{4, "Geschwindigkeitsvorsteuerung [%]", "Speed feed-forward [%]", F, 0, 100, 100},
    ValueInfo{5, "Sollwertfilter [0.5 ms]", "Set-point filter [0.5 ms]", F, 0, 1000, 0},
    ValueInfo{6, "Integratorbegrenzung [%]", "Integrator limit [%]", F, 0, 100, 100},
};

// Index 1 selects the block that indexes 2 to 8 show; the values live per block.
const std::array kBlockTable{
    ValueInfo{1, "Satzanwahl (1-20)", "Block selection (1-20)", F, 1, kBlockCount, 1},
    ValueInfo{2, "Position", "Position", F, kMin, kMax, 0},
    ValueInfo{3, "Zeit [0.5 ms]", "Time [0.5 ms]", F, kMin, kMax, 0},
    ValueInfo{4, "Mode", "Mode", F, 0, 65535, 0},
    ValueInfo{5, "Geschwindigkeit", "Speed", F, kMin, kMax, 0},
    ValueInfo{6, "Beschleunigung", "Acceleration", F, 0, kMax, 0},
    ValueInfo{7, "Bremsung", "Deceleration", F, 0, kMax, 0},
    ValueInfo{8, "Strom [mA]", "Current [mA]", F, 0, 20000, 0},
};

// Bits 0..6 select the function (0 to 22), bit 7 inverts the input.
const std::array kInputFunctions{
    ValueInfo{1, "Eingang 1", "Input 1", F, 0, 255, 0},
    ValueInfo{2, "Eingang 2", "Input 2", F, 0, 255, 0},
    ValueInfo{3, "Eingang 3", "Input 3", F, 0, 255, 0},
    ValueInfo{4, "Eingang 4", "Input 4", F, 0, 255, 0},
    ValueInfo{5, "Eingang 5 (Erweiterung)", "Input 5 (extension)", F, 0, 255, 0},
};

// Parameter 32: four full 32-bit masks, one per output.
const std::array kOutputMasks{
    ValueInfo{1, "Ausgang 1", "Output 1", F, kMin, kMax, 0},
    ValueInfo{2, "Ausgang 2", "Output 2", F, kMin, kMax, 0},
    ValueInfo{3, "Ausgang 3", "Output 3", F, kMin, kMax, 0},
    ValueInfo{4, "Ausgang 4", "Output 4", F, kMin, kMax, 0},
};

// Parameter 33; the mode's range 0..0 accepts only 0, referencing at the actual position.
const std::array kReferencing{
    ValueInfo{1, "Referenziergeschwindigkeit", "Referencing speed", F, 0, kMax, 1000},
    ValueInfo{2, "Referenzierbeschleunigung", "Referencing acceleration", F, 0, kMax, 10000},
    ValueInfo{3, "Referenziermodus (0: an Istposition)", "Referencing mode (0: at actual position)",
              F, 0, 0, 0},
    ValueInfo{4, "Referenznocken-Offset", "Reference cam offset", F, kMin, kMax, 0},
    ValueInfo{5, "Referenzpunktkoordinate", "Reference point coordinate", F, kMin, kMax, 0},
};

// Parameter 34: index 1 caps block currents in modelBlock, index 2 caps block accelerations; with
// seconds, 100000000 is 25 units per sample squared at 2000 samples per second.
const std::array kLimits{
    ValueInfo{1, "Strombegrenzung [mA]", "Current limit [mA]", F, 0, 20000, 6000},
    ValueInfo{2, "Maximalbeschleunigung", "Maximum acceleration", F, 1, kMax, 100000000},
    ValueInfo{3, "Schnellhalt-Verzögerung", "Quick-stop deceleration", F, 1, kMax, 1000000},
    ValueInfo{4, "Stillstandsfenster", "Standstill window", F, 0, kMax, 5},
};

// Parameter 47, read-only; the DC-link default 240 in 0.1 V is 24.0 V, and both temperatures start
// at 25 °C, the model's ambient.
const std::array kMeasuredValues{
    ValueInfo{1, "Motortemperatur [°C]", "Motor temperature [°C]", RO, -100, 300, 25},
    ValueInfo{2, "Endstufentemperatur [°C]", "Power stage temperature [°C]", RO, -100, 300, 25},
    ValueInfo{3, "Zwischenkreisspannung [0.1 V]", "DC-link voltage [0.1 V]", RO, 0, 32767, 240},
    ValueInfo{4, "Motorstrom [mA]", "Motor current [mA]", RO, -32768, 32767, 0},
    ValueInfo{5, "Betriebsstunden [h]", "Operating hours [h]", RO, 0, 65535, 0},
};

// Parameter 60 with one element, bits 0 to 3 for outputs 1 to 4, so 15 sets the bits of all four.
const std::array kForcedOutputs{
    ValueInfo{1, "Ausgänge 1-4 setzen (Bit 0-3)", "Set outputs 1-4 (bits 0-3)", F, 0, 15, 0},
};

// Parameter 947: eight read-only fault words, addressed as elements 1 to 8.
const std::array kFaultMemory{
    ValueInfo{1, "Fehler 1", "Fault 1", RO, 0, 65535, 0},
    ValueInfo{2, "Fehler 2", "Fault 2", RO, 0, 65535, 0},
    ValueInfo{3, "Fehler 3", "Fault 3", RO, 0, 65535, 0},
    ValueInfo{4, "Fehler 4", "Fault 4", RO, 0, 65535, 0},
    ValueInfo{5, "Fehler 5", "Fault 5", RO, 0, 65535, 0},
    ValueInfo{6, "Fehler 6", "Fault 6", RO, 0, 65535, 0},
    ValueInfo{7, "Fehler 7", "Fault 7", RO, 0, 65535, 0},
    ValueInfo{8, "Fehler 8", "Fault 8", RO, 0, 65535, 0},
};

// Index 3: firmware version, bits 15..12 major, 11..8 minor, 7..0 revision.
const std::array kDeviceIdentification{
    ValueInfo{1, "Hersteller", "Manufacturer", RO, 0, 65535, 0x00F5},
    ValueInfo{2, "Gerätetyp", "Device type", RO, 0, 65535, 0x0793},
    ValueInfo{3, "Firmware-Version", "Firmware version", RO, 0, 65535, 0x2104},
    ValueInfo{4, "Firmware-Datum Jahr", "Firmware date year", RO, 0, 65535, 2024},
    ValueInfo{5, "Firmware-Datum TTMM", "Firmware date DDMM", RO, 0, 65535, 1503},
    ValueInfo{6, "Anzahl Antriebsobjekte", "Number of drive objects", RO, 0, 65535, 1},
    ValueInfo{7, "Hardware-Version", "Hardware version", RO, 0, 65535, 3},
    ValueInfo{8, "Profilversion", "Profile version", RO, 0, 65535, 41},
    ValueInfo{9, "Bootloader-Version", "Boot loader version", RO, 0, 65535, 0x0102},
};

// The motor and controller data behind parameter 300. Gains are 16.16 fixed-point factors with
// their shifts; the _sat_ values are headrooms below 32767.
const std::array kMotorParameters{
    ValueInfo{542, "_pole_pairs", "_pole_pairs", WP, 1, 50, 4},
    ValueInfo{543, "_Ka", "_Ka", WP, 0, 32767, 16384},
    ValueInfo{544, "_uref_start", "_uref_start", WP, 0, 32767, 1000},
    ValueInfo{545, "_Kp_crt", "_Kp_crt", WP, 0, 32767, 20000},
    ValueInfo{546, "_sh_P_crt", "_sh_P_crt", WP, -15, 15, 0},
    ValueInfo{547, "_Ki_crt", "_Ki_crt", WP, 0, 32767, 2000},
    ValueInfo{548, "_sh_I_crt", "_sh_I_crt", WP, -15, 15, 0},
    ValueInfo{549, "_sat_out_crtd", "_sat_out_crtd", WP, 0, 32767, 0},
    ValueInfo{550, "_sat_out_crtq", "_sat_out_crtq", WP, 0, 32767, 0},
    ValueInfo{551, "_Kp_spd", "_Kp_spd", WP, 0, 32767, 16000},
    ValueInfo{552, "_sh_P_spd", "_sh_P_spd", WP, -15, 15, 2},
    ValueInfo{553, "_Ki_spd", "_Ki_spd", WP, 0, 32767, 500},
    ValueInfo{554, "_sh_I_spd", "_sh_I_spd", WP, -15, 15, 0},
    ValueInfo{555, "_sat_out_spd", "_sat_out_spd", WP, 0, 32767, 16384},
    ValueInfo{556, "_sat_int_spd", "_sat_int_spd", WP, 0, 32767, 16384},
    ValueInfo{557, "_Kd_pos", "_Kd_pos", WP, 0, 32767, 0},
    ValueInfo{559, "_sh_D_pos", "_sh_D_pos", WP, -15, 15, 0},
    ValueInfo{561, "_Kp_pos", "_Kp_pos", WP, 0, 32767, 8000},
    ValueInfo{563, "_sh_P_pos", "_sh_P_pos", WP, -15, 15, 0},
    ValueInfo{565, "_Ki_pos", "_Ki_pos", WP, 0, 32767, 0},
    ValueInfo{567, "_sh_I_pos", "_sh_I_pos", WP, -15, 15, 0},
    ValueInfo{569, "_sat_out_pos", "_sat_out_pos", WP, 0, 32767, 16384},
    ValueInfo{571, "_sat_int_pos", "_sat_int_pos", WP, 0, 32767, 16384},
    ValueInfo{573, "_Kdf_pos", "_Kdf_pos", WP, 0, 32767, 0},
    ValueInfo{575, "_k_nut", "_k_nut", WP, kMin, kMax, 0},
    ValueInfo{576, "_a_nut", "_a_nut", WP, kMin, kMax, 0},
    ValueInfo{646, "MTTol", "MTTol", WP, 0, 32767, 100},
    ValueInfo{651, "K1", "K1", WP, kMin, kMax, 1000},
    ValueInfo{652, "max_temp [°C]", "max_temp [°C]", WP, 40, 150, 80},
    ValueInfo{653, "Referenzieren (16: Start, 10: Referenz speichern)",
              "Referencing (16: start, 10: store reference)", WP, 0, 16, 0, kReferencingCommands},
    ValueInfo{654, "pos_tol", "pos_tol", WP, 0, kMax, 100},
    ValueInfo{655, "spd_tol", "spd_tol", WP, 0, kMax, 100},
    ValueInfo{656, "I2t_limit [%]", "I2t_limit [%]", WP, 0, 100, 100},
    ValueInfo{657, "FET_prot_PT", "FET_prot_PT", WP, 0, 32767, 500},
    ValueInfo{658, "FET_prot_time [ms]", "FET_prot_time [ms]", WP, 0, 32767, 100},
    ValueInfo{659, "Cal_crt", "Cal_crt", WP, kMin, kMax, 0},
    ValueInfo{660, "Cal_spd", "Cal_spd", WP, kMin, kMax, 0},
};

using K = ParameterKind;
// The width column: ParameterChannel matches it against a write's identifier and sends a high half
// in PWE1 only for D.
constexpr Width W = Width::Word;
constexpr Width D = Width::DoubleWord;

// Sorted by number, which findParameter's binary search needs; a row out of order would not be
// found. Parameter 300 is the only indexed one; 40 and 952 are read-only in the list, 920, 970 and
// 971 hidden, all others keep the Listed default.
const std::array kTable{
    ParameterInfo{1, K::Scalar, W, "Achsart (1: Linearachse, 12: Rundachse)",
                  "Axis type (1: linear, 12: rotary)", kAxisType},
    ParameterInfo{2, K::Scalar, D, "Weg pro Getriebeumdrehung [0.1 um]",
                  "Travel per gear revolution [0.1 um]", kTravel},
    ParameterInfo{3, K::Scalar, D, "Untersetzungsverhältnis x 10000", "Gear ratio x 10000", kGear},
    ParameterInfo{4, K::Scalar, W, "Positionseinheit", "Position unit", kPositionUnit},
    ParameterInfo{5, K::Scalar, W, "Zeiteinheit (0: s, 67: min, 72: h)",
                  "Time unit (0: s, 67: min, 72: h)", kTimeUnit},
    ParameterInfo{6, K::Scalar, D, "Unterer Software-Endschalter", "Lower software limit switch",
                  kPosition},
    ParameterInfo{7, K::Scalar, D, "Oberer Software-Endschalter", "Upper software limit switch",
                  kPosition},
    ParameterInfo{8, K::Scalar, D, "Bezugsgeschwindigkeit", "Reference speed", kReferenceSpeed},
    ParameterInfo{10, K::Scalar, D, "Maximalgeschwindigkeit", "Maximum speed", kMaximumSpeed},
    ParameterInfo{11, K::Scalar, W, "Haltebremse Lüftzeit [ms]", "Holding brake release time [ms]",
                  kBrakeTime},
    ParameterInfo{12, K::Scalar, W, "Haltebremse Einfallzeit [ms]",
                  "Holding brake closing time [ms]", kBrakeTime},
    ParameterInfo{17, K::Array, D, "Drehzahlregler", "Speed controller", kSpeedController},
    ParameterInfo{18, K::Array, D, "Lageregler", "Position controller", kPositionController},
    ParameterInfo{20, K::Array, D, "Fahrdatensätze", "Traversing blocks", kBlockTable},
    ParameterInfo{21, K::Scalar, D, "Nockenposition", "Cam position", kPosition},
    ParameterInfo{28, K::Scalar, D, "Schleppfehlergrenze", "Following error limit",
                  kFollowingErrorLimit},
    ParameterInfo{29, K::Scalar, W, "Positionierfenster", "Positioning window", kPositioningWindow},
    ParameterInfo{31, K::Array, W, "Funktion externe Eingänge", "External input functions",
                  kInputFunctions},
    ParameterInfo{32, K::Array, D, "Maske externe Ausgänge", "External output masks", kOutputMasks},
    ParameterInfo{33, K::Array, D, "Referenzieren", "Referencing", kReferencing},
    ParameterInfo{34, K::Array, D, "Grenzwerte", "Limits", kLimits},
    ParameterInfo{39, K::Scalar, D, "Sollposition", "Target position", kPosition},
    ParameterInfo{40, K::Scalar, D, "Aktuelle absolute Position", "Actual absolute position",
                  kPosition, CatalogueEntry::ReadOnlyInList},
    ParameterInfo{41, K::Scalar, W, "Relative Sollgeschwindigkeit (16384: 100 %)",
                  "Relative speed (16384: 100 %)", kRelativeSpeed},
    ParameterInfo{42, K::Scalar, W, "Schleppfehler-Warnschwelle [%]",
                  "Following error warning threshold [%]", kPercent50},
    ParameterInfo{44, K::Scalar, D, "Umkehrspiel", "Backlash", kBacklash},
    ParameterInfo{45, K::Scalar, W, "Temperatur-Warnschwelle [°C]",
                  "Temperature warning threshold [°C]", kTemperatureWarning},
    ParameterInfo{47, K::Array, W, "Messwerte", "Measured values", kMeasuredValues},
    ParameterInfo{60, K::Array, W, "Ausgänge erzwingen", "Forced outputs", kForcedOutputs},
    ParameterInfo{200, K::Scalar, W, "Motortyp", "Motor type", kMotorType},
    ParameterInfo{201, K::Scalar, D, "Motornennstrom [mA]", "Rated motor current [mA]",
                  kRatedCurrent},
    ParameterInfo{202, K::Scalar, D, "Endstufen-Spitzenstrom [mA]", "Peak stage current [mA]",
                  kPeakCurrent},
    ParameterInfo{204, K::Scalar, W, "Geberfaktor", "Encoder multiplier", kEncoderFactor},
    ParameterInfo{205, K::Scalar, W, "Geberinkremente pro Motorumdrehung",
                  "Encoder increments per motor revolution", kEncoderIncrements},
    ParameterInfo{206, K::Scalar, D, "Motornenndrehzahl [U/min]", "Rated motor speed [rpm]",
                  kRatedSpeed},
    ParameterInfo{207, K::Scalar, D, "Motormaximaldrehzahl [U/min]", "Maximum motor speed [rpm]",
                  kMaximumMotorSpeed},
    ParameterInfo{208, K::Scalar, D, "Motornennmoment [mNm]", "Rated motor torque [mNm]",
                  kRatedTorque},
    ParameterInfo{209, K::Scalar, D, "Betriebszeit [s]", "Operating time [s]", kReadOnlyDouble},
    ParameterInfo{211, K::Scalar, D, "Seriennummer", "Serial number", kSerialNumber},
    ParameterInfo{213, K::Scalar, W, "Aktive Busadresse", "Active bus address", kActiveAddress},
    ParameterInfo{214, K::Scalar, W, "Anzahl Speichervorgänge", "Number of saves", kReadOnlyWord},
    ParameterInfo{215, K::Scalar, W, "Aktives Telegramm (1: PPO1, 2: PPO2)",
                  "Active telegram (1: PPO1, 2: PPO2)", kActiveTelegram},
    ParameterInfo{300, K::Indexed, D, "Motorparameter", "Motor parameters", kMotorParameters},
    ParameterInfo{700, K::Scalar, W, "Betriebsart (1: Drehzahl, 2: ext. Sollwerte, 3: Pos.)",
                  "Operating mode (1: speed, 2: ext. set-points, 3: positioning)", kOperatingMode},
    ParameterInfo{701, K::Scalar, D, "Aktive Zielposition", "Active target position",
                  kReadOnlyDouble},
    ParameterInfo{918, K::Scalar, W, "Knotennummer", "Node number", kNodeNumber},
    ParameterInfo{920, K::Scalar, D, "Zugangscode", "Access code", kAccessCode,
                  CatalogueEntry::Hidden},
    ParameterInfo{922, K::Scalar, W, "Slavetelegramm (1: PPO1, 2: PPO2)",
                  "Slave telegram (1: PPO1, 2: PPO2)", kTelegram},
    ParameterInfo{947, K::Array, W, "Fehlerspeicher", "Fault memory", kFaultMemory},
    ParameterInfo{952, K::Scalar, W, "Index aktueller Fehler", "Index of the current fault",
                  kFaultIndex, CatalogueEntry::ReadOnlyInList},
    ParameterInfo{953, K::Scalar, W, "Warnungen", "Warnings", kReadOnlyWord},
    ParameterInfo{964, K::Array, W, "Geräteidentifikation", "Device identification",
                  kDeviceIdentification},
    ParameterInfo{967, K::Scalar, W, "Steuerwort", "Control word", kReadOnlyWord},
    ParameterInfo{968, K::Scalar, W, "Zustandswort", "Status word", kReadOnlyWord},
    ParameterInfo{970, K::Scalar, W, "Defaultwerte laden (1: Einrichtung, 2: Motor, 4: Speicher)",
                  "Load defaults (1: setup, 2: motor, 4: erase memory)", kLoadDefaults,
                  CatalogueEntry::Hidden},
    ParameterInfo{971, K::Scalar, W, "Parameter speichern (1: Speichern, 90: Werkseinstellung)",
                  "Save parameters (1: save, 90: factory setting)", kSave, CatalogueEntry::Hidden},
};

} // namespace

// Linear search by index where the first match wins; parameter 300's indexes are sparse, so 558
// finds nothing and the channel answers WrongSubindex.
const ValueInfo* ParameterInfo::value(std::uint16_t index) const {
    const auto it = std::find_if(values.begin(), values.end(),
                                 [index](const ValueInfo& v) { return v.index == index; });
    return it == values.end() ? nullptr : &*it;
}

// The whole catalogue in number order, as a view of the static table.
std::span<const ParameterInfo> parameterTable() {
    return kTable;
}

const ParameterInfo* findParameter(std::uint16_t number) {
    // lower_bound gives the first entry not below the number: 9 lands on 10 and fails the equality
    // test, and a number above 971 reaches the end, both giving nullptr.
    const auto it =
        std::lower_bound(kTable.begin(), kTable.end(), number,
                         [](const ParameterInfo& p, std::uint16_t n) { return p.number < n; });
    return it != kTable.end() && it->number == number ? &*it : nullptr;
}

} // namespace vdrive
