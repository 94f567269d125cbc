#pragma once

#include <QString>

// The folder of the running executable, where the language file, the catalogues and the interface
// libraries lie. Works without a QCoreApplication.
QString ExecutableFolder();
