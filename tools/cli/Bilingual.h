#pragma once

#include <QString>
#include <QStringList>

// A message of the block, motor and motion commands in the UI language (German when it is
// German), with %1, %2, ... replaced in one pass.
QString Bilingual(const char* english, const char* german, const QStringList& arguments = {});
