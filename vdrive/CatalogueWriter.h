#pragma once

#include <string>

namespace vdrive {

enum class CatalogueLanguage { German, English };

// The parameter catalogue (ParamDe.ini / ParamEn.ini) of the drive's parameter table: section
// "Parameters", key n with the name of parameter n, and for array parameters the marker "(IND)"
// followed by the keys n*100+j of their elements; "(ro)" marks read-only values and "(wp)" the
// values protected by the access code.
std::string catalogueText(CatalogueLanguage language);

const char* catalogueFileName(CatalogueLanguage language);

} // namespace vdrive
