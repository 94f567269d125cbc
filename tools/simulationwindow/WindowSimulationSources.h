#pragma once

#include "SimulationSources.h"

class QWidget;

// Sources that read the controls of a window by their object names when a run starts: the
// motor-parameter edits "<name>_ED", the block grid "Reftab_SG" (headings in row 0, units in
// row 1, blocks in rows 2 to 21, columns 1 to 7) and the unit boxes "Einheit_CB" and
// "Gesch_CB". A control the window does not have reads as empty.
SimulationSources WindowSimulationSources(QWidget& window);
