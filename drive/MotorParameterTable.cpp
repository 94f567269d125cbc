/*
 * Holds the motor parameter numbers and edit stems of the motor-parameter tab. The constructor
 * stores every number at once with an empty stem, and fill() later sets the stems by the same
 * index. Each entry therefore keeps its position from construction on, and callers can match
 * entries with the tab's edits by order.
 */
#include "MotorParameterTable.h"

#include <array>

namespace {

struct Entry {
    std::uint16_t number;
    const char* stem;
};

// The order here, not the numeric order, is the loop order the tab uses (660 comes before 652 and
// 646 comes last), so rows must not be sorted.
constexpr std::array<Entry, MotorParameterTable::kEntryCount> kEntries = {{
    {542, "_pole_pairs"},   {543, "_Ka"},          {544, "_uref_start"},  {545, "_Kp_crt"},
    {546, "_sh_P_crt"},     {547, "_Ki_crt"},      {548, "_sh_I_crt"},    {549, "_sat_out_crtd"},
    {550, "_sat_out_crtq"}, {551, "_Kp_spd"},      {552, "_sh_P_spd"},    {553, "_Ki_spd"},
    {554, "_sh_I_spd"},     {555, "_sat_out_spd"}, {556, "_sat_int_spd"}, {557, "_Kd_pos"},
    {559, "_sh_D_pos"},     {561, "_Kp_pos"},      {563, "_sh_P_pos"},    {565, "_Ki_pos"},
    {567, "_sh_I_pos"},     {569, "_sat_out_pos"}, {571, "_sat_int_pos"}, {573, "_Kdf_pos"},
    {575, "_k_nut"},        {576, "_a_nut"},       {651, "K1"},           {657, "FET_prot_PT"},
    {660, "Cal_spd"},       {652, "max_temp"},     {654, "pos_tol"},      {655, "spd_tol"},
    {646, "MTTol"},
}};

} // namespace

MotorParameterTable::MotorParameterTable() {
    entries_.reserve(kEntries.size());
    for (const Entry& entry : kEntries) {
        // fill() relies on entries_ having been built from kEntries in exactly this order, since
        // it sets stems by index.
        entries_.push_back({entry.number, QString()});
    }
}

void MotorParameterTable::fill() {
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        // Only the stems are overwritten, so a second call leaves the numbers and the count
        // unchanged.
        entries_[i].stem = QString::fromLatin1(kEntries[i].stem);
    }
}
