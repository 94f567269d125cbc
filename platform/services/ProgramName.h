#pragma once

// Whose program this is: the names the per-user settings are kept under, by the program and by
// the virtual drive beside it.
inline constexpr char kOrganisationName[] = "Feldrun Electric AG";
inline constexpr char kApplicationName[] = "Trelvik";
