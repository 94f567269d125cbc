#pragma once

#include <QString>
#include <optional>

// Text of a PKW error number (PWE2 of an answer with response identifier 7), German or English.
// Nothing for a number the drive profile does not define: the display then keeps its text.
std::optional<QString> PkwErrorText(int errorNumber, bool german);
