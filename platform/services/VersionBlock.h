#pragma once

// The version block of an executable: the ten texts of its version information, built into a
// section of its own so that TVersionInformation can read them back from the file.
//
// Layout of the section (version 1): the eight magic bytes "TRVKVERS", one format byte (1), then
// the ten texts CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright,
// LegalTrademarks, OriginalFilename, ProductName, ProductVersion and Comments, in this order, each
// in UTF-8 and terminated by a NUL byte.

#define TRELVIK_VERSION_SECTION ".trelvik_version"
#define TRELVIK_VERSION_MAGIC "TRVKVERS"
#define TRELVIK_VERSION_FORMAT 1

#if defined(__has_attribute) && __has_attribute(retain)
#define TRELVIK_VERSION_RETAIN __attribute__((retain))
#else
#define TRELVIK_VERSION_RETAIN
#endif

// Used once, at namespace scope, in the main.cpp of an executable; every argument is a string
// literal.
#define TRELVIK_VERSION_BLOCK(companyName, fileDescription, fileVersion, internalName,             \
                              legalCopyright, legalTrademarks, originalFilename, productName,      \
                              productVersion, comments)                                            \
    [[gnu::used, gnu::section(TRELVIK_VERSION_SECTION)]] TRELVIK_VERSION_RETAIN static const char  \
        trelvikVersionBlock[] = TRELVIK_VERSION_MAGIC                                              \
        "\001" companyName "\0" fileDescription "\0" fileVersion "\0" internalName                 \
        "\0" legalCopyright "\0" legalTrademarks "\0" originalFilename "\0" productName            \
        "\0" productVersion "\0" comments "\0"
