#pragma once

#include <QString>
#include <QtGlobal>

// The value of a hexadecimal text with or without "0x"/"0X" ("1F", "0x1f"), 0 to 0xFFFFFFFF;
// -1 for every text that is not one: empty after the prefix, more than eight digits, blanks,
// signs or any character other than 0-9, a-f, A-F. Never throws.
qint64 ParseHexText(const QString& text);

// x rounded to n decimal places, halves away from zero: x·10^n plus or minus 0.5, fraction
// dropped, divided by 10^n.
double RoundToDecimals(double x, int n);
