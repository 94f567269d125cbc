#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One row of the parameter list: a parameter, an array parameter's header, or one of its
// elements. The markers in the name decide what the list may do with it.
struct CatalogueEntry {
    // The row's number: n for a parameter, n * 100 + j for element j of array parameter n.
    int number = 0;
    QString name;
    // The parameter number and subindex the drive is asked with (subindex 0 outside arrays).
    int parameter = 0;
    int subindex = 0;

    // "(IND)": an array header; it carries no value of its own.
    bool arrayHeader() const;
    bool readOnly() const;       // "(ro)"
    bool writeProtected() const; // "(wp)"
    // Rows with a value of their own are read, saved and opened.
    bool hasValue() const { return !arrayHeader(); }
    // "(wp)" rows only while the service password was entered; "(ro)" rows never, unless they
    // are "(wp)" as well.
    bool writable(bool passwordEntered) const;
};

// The parameter catalogue of the UI language: section "Parameters", keys 1 to 1000 with the
// parameter names, and for names marked "(IND)" the keys n * 100 + j (j from 1) with the element
// names up to the first missing j. Rows come in catalogue order. A missing file gives no rows.
class ParameterCatalogue {
public:
    static constexpr int kLastParameter = 1000;
    static constexpr int kLastSubindex = 256;

    // "ParamEn.ini" for English, "ParamDe.ini" otherwise.
    static QString fileName(bool english);
    static std::vector<CatalogueEntry> load(const QString& path);
};

// The value of a parameter answer from its response identifier and both value words: a word
// answer (identifier 1 or 4) is the signed low word, any other the signed double word.
std::int32_t AnswerValue(int responseIdentifier, std::int32_t value);
