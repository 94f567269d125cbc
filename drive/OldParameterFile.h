#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The parameter file of the older layout, which holds the contents of the main window's controls
// instead of parameter values. Reading it changes nothing; the caller applies what it returns.
struct OldParameterFile {
    // A drop-down list whose change handler writes its parameter to the drive (Achsart_CB P1,
    // Telegramm_CB P922, Einheit_CB P4, Gesch_CB P5), in the order the handlers are to run.
    struct Choice {
        QString control;
        int index;
        bool operator==(const Choice&) const = default;
    };
    // Only the lists the file names: a list it leaves out keeps its item and writes nothing.
    std::vector<Choice> choices;

    // The edits' texts by object name, with the later keys of the file already deciding over the
    // earlier ones for the same edit; in the order the edits are first named.
    std::vector<std::pair<QString, QString>> edits;
    // The four gain texts that also go into the controller window: P pos, I pos, P speed, I speed.
    std::array<QString, 4> controllerGains;
    // The control word command shown in STW_CB.
    QString controlWordText;

    // The external-input function bytes and external-output masks.
    std::array<std::uint8_t, 4> externalInputs{};
    std::array<std::int32_t, 4> externalOutputs{};

    // Section "Block control": the text of every block-table cell by (column, row), from 1.
    std::map<std::pair<int, int>, QString> blockCells;
};

// Reads the sections "Value" and "Block control" of an old parameter file for a block table of
// the given size. Nothing and the reason when the name lacks ".kvd" (reason empty: the caller
// shows its own refusal), the file cannot be read, has no section "Value", or holds a text where
// a number belongs.
std::optional<OldParameterFile> ReadOldParameterFile(const QString& path, int blockRows,
                                                     int blockColumns, QString* error);
