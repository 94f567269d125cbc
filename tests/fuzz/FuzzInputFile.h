#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The loaders read files by name, so each fuzz input is written to a file first: always the same
// name in a folder of the process's own, removed when the process ends. The folder lies on a
// memory file system where there is one, so the writer's sync costs nothing per input.
QString FuzzInputFile(const std::uint8_t* data, std::size_t size, const QString& fileName);
