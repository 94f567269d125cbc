#pragma once

#include <string>

// A message for the user in both of the program's languages: the window shows the one of its
// UI language, the command line prints the English one. Empty when all is well.
struct SimulationMessage {
    std::string english;
    std::string german;

    bool empty() const { return english.empty(); }
    const std::string& Text(bool inGerman) const { return inGerman ? german : english; }
};
