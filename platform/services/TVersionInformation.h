#pragma once

#include <QString>

#include <array>

// The version texts of an executable, read from its version block (VersionBlock.h).
class TVersionInformation {
public:
    enum Field {
        CompanyName = 0,
        FileDescription = 1,
        FileVersion = 2,
        InternalName = 3,
        LegalCopyright = 4,
        LegalTrademarks = 5,
        OriginalFilename = 6,
        ProductName = 7,
        ProductVersion = 8,
        Comments = 9,
    };
    static constexpr int kFieldCount = 10;

    // Reads the block of the named file, or of the running executable when no file of that name
    // exists. A file without a block, or one that is not an executable of this platform or is
    // damaged, leaves all ten texts empty.
    explicit TVersionInformation(const QString& fileName);

    // The text of field index 0 to 9; any other index gives FileVersion.
    QString text(int index) const;

private:
    std::array<QString, kFieldCount> texts_;
};
