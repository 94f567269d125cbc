/*
 * Parses bounded hexadecimal text and rounds doubles with halves away from zero.
 */
#include "NumberHelpers.h"

#include <cmath>

namespace {
constexpr qsizetype kMaximumHexDigits = 8;
}

qint64 ParseHexText(const QString& text) {
    QString digits = text;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits.remove(0, 2);
    }
    // At most eight digits cap the value at 0xFFFFFFFF, so it never overflows qint64 and -1 stays
    // free as the error mark.
    if (digits.isEmpty() || digits.size() > kMaximumHexDigits) {
        return -1;
    }
    qint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.toUpper().unicode();
        int digit = 0;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (u >= u'A' && u <= u'F') {
            digit = u - u'A' + 10;
        } else {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

double RoundToDecimals(double x, int n) {
    const double scale = std::pow(10.0, n);
    // With n=0, 2.5 gives trunc(3.0)=3, -2.5 gives trunc(-3.0)=-3, and 2.4 gives trunc(2.9)=2.
    return std::trunc(x * scale + (x < 0 ? -0.5 : 0.5)) / scale;
}
