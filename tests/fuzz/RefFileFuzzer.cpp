// The ".ref" block-table file, opened into a grid of cells.
#include "BlockTable.h"
#include "FuzzInputFile.h"

#include <array>

namespace {

class Grid : public BlockCells {
public:
    QString cell(int column, int row) const override { return cells_[row][column]; }
    void setCell(int column, int row, const QString& text) override { cells_[row][column] = text; }

private:
    std::array<std::array<QString, kColumns>, kRows> cells_{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Grid grid;
    if (ref_file::Open(grid, FuzzInputFile(data, size, QStringLiteral("tabelle.ref")))) {
        // What a Write to the drive checks first.
        FirstNonIntegerCell(grid);
    }
    return 0;
}
