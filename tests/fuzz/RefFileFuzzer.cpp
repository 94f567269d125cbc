// The ".ref" block-table file, opened into a grid of cells.
#include "BlockTable.h"
#include "FuzzInputFile.h"

#include <array>

namespace {

class Grid : public BlockCells {
public:
    QString cell(int column, int row) const override { return cells_[row][column]; }
    void setCell(int column, int row, const QString& text) override {
        cells_[row][column] = text;
        missing_[row][column] = false;
    }
    bool missing(int column, int row) const override { return missing_[row][column]; }
    void setMissing(int column, int row) override {
        cells_[row][column] = QString::fromLatin1(ref_file::kMissingValue);
        missing_[row][column] = true;
    }

private:
    std::array<std::array<QString, kColumns>, kRows> cells_{};
    std::array<std::array<bool, kColumns>, kRows> missing_{};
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
