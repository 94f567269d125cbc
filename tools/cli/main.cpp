/*
 * Installs Ctrl+C handling, then runs the command set on the arguments after the program name; its
 * result becomes the exit status.
 */
#include "CliCommands.h"
#include "Interruption.h"

#include <iostream>

int main(int argc, char** argv) {
    interruption::install();
    return TrelvikCliCommands().Run({argv + 1, argv + argc}, std::cout, std::cerr);
}
