// The ".ref" block-table file, opened into a grid of cells.
#include "BlockTable.h"
#include "FuzzInputFile.h"
#include "MemoryBlockCells.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryBlockCells grid;
    if (ref_file::Open(grid, FuzzInputFile(data, size, QStringLiteral("tabelle.ref")))) {
        // What a Write to the drive checks first.
        FirstNonIntegerCell(grid);
    }
    return 0;
}
