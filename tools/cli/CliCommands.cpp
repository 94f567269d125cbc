#include "CliCommands.h"

#include "FaultCommands.h"
#include "ParameterCommands.h"
#include "ParamsCommand.h"
#include "ScanCommand.h"
#include "SimulateCommand.h"
#include "TraceCommand.h"

CommandDispatcher TrelvikCliCommands() {
    CommandDispatcher dispatcher;
    AddScanCommand(dispatcher);
    AddParameterCommands(dispatcher);
    AddParamsCommand(dispatcher);
    AddFaultCommands(dispatcher);
    AddTraceCommand(dispatcher);
    AddSimulateCommand(dispatcher);
    return dispatcher;
}
