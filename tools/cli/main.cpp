#include "CommandDispatcher.h"
#include "SimulateCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    CommandDispatcher dispatcher;
    AddSimulateCommand(dispatcher);
    return dispatcher.Run({argv + 1, argv + argc}, std::cout, std::cerr);
}
