#include "CliCommands.h"

#include "BlockCommands.h"
#include "FaultCommands.h"
#include "MotionCommands.h"
#include "MotorCommands.h"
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
    AddBlockCommands(dispatcher);
    AddMotorCommands(dispatcher);
    AddMotionCommands(dispatcher);
    AddFaultCommands(dispatcher);
    AddTraceCommand(dispatcher);
    AddSimulateCommand(dispatcher);
    return dispatcher;
}
