// vdrive_catalogue <folder>          writes ParamDe.ini and ParamEn.ini into the folder
// vdrive_catalogue --check <folder>  exits with 1 when the files there differ from the table

#include "CatalogueWriter.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// The whole file is read as bytes. A missing or unreadable file reads as empty and so differs from
// any non-empty text.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    // --check is taken only with exactly three arguments. Otherwise just one folder argument is
    // accepted, and anything else returns 2.
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: vdrive_catalogue [--check] <folder>\n";
        return 2;
    }
    // The folder is the last argument in both forms.
    const std::filesystem::path folder = argv[argc - 1];
    int result = 0;
    for (const auto language :
         {vdrive::CatalogueLanguage::German, vdrive::CatalogueLanguage::English}) {
        const std::filesystem::path file = folder / vdrive::catalogueFileName(language);
        const std::string text = vdrive::catalogueText(language);
        // Check mode writes nothing and reports every differing file before returning 1.
        if (check) {
            if (readFile(file) != text) {
                std::cerr << file.string() << " differs from the drive's parameter table\n";
                result = 1;
            }
            continue;
        }
        // Binary mode writes the text's bytes unchanged. A failed write sets the result to 1 but
        // does not stop the other language's file from being written.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << "cannot write " << file.string() << "\n";
            result = 1;
        }
    }
    return result;
}
