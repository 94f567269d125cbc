#pragma once

#include <QString>
#include <QStringList>

// The drive's factory controller values, as the motor-parameter tab shows them, in the drive's
// controller order.
inline QStringList FactoryControllerTexts() {
    const int values[] = {4,     16384, 1000,  20000, 0,    2000, 0,    0,  0,   16000, 2,
                          500,   0,     16384, 16384, 0,    0,    8000, 0,  0,   0,     16384,
                          16384, 0,     0,     0,     1000, 500,  0,    80, 100, 100,   100};
    QStringList texts;
    for (const int value : values) {
        texts << QString::number(value);
    }
    return texts;
}
