#include "PkwErrorTexts.h"

#include <iterator>

namespace {

struct PkwError {
    int number;
    const char* german;
    const char* english;
};

constexpr PkwError kPkwErrors[] = {
    {0, "unzulässige PNU", "Illegal Parameter"},
    {1, "Parameterwert nicht änderbar", "Parameter value cannot be changed "},
    {2, "untere oder obere Wertgrenze\nüberschritten", "Lower or upper value exceeded"},
    {3, "fehlerhafter Subindex", "Incorrect subindex"},
    {4, "kein Array", "No array"},
    {5, "falscher Datentyp", "Incorrect data type"},
    {6, "kein Setzten erlaubt\n(nur rücksetzbar)", "No set allowed"},
    {7, "Beschreibungselement nicht\nänderbar", "Descriprive elements not available"},
    {8, "im IR gefordetes PPO-Write\nnicht vorhanden", "Required PPO write is missing"},
    {9, "Beschreibungsdaten nicht vorhanden", "Descriptive element not available"},
    {10, "Accessgroup falsch", "Incorrect accessgroup"},
    {11, "keine Bedienhoheit", "No permission"},
    {12, "Passwort falsch", "Incorrect Password"},
    {13, "Text im zyklischen Verkehr\n nicht lesbar", "text in cyclic transfer not readable"},
    {14, "Name im zyklischen Verkehr\n nicht lesbar", "name in cyclic transfer not readable"},
    {15, "kein Textarray vorhanden", "No text array available"},
    {16, "PPO-Write fehlt", "PPO write is missing"},
    {17, "Auftrag wegen Betriebszustand\nnicht ausführbar",
     "Task cannot be executed due to operating status"},
    {18, "sonstiger Fehler", "Other Error"},
    {19, "Datum im zyklischen Verkehr\nnicht lesbar", "Date in cyclic data transfer not readable"},
    {20, "ausserhalb Wertebereich", "Value out of range"},
    {100, "''", "''"},
};

} // namespace

std::optional<QString> PkwErrorText(int errorNumber, bool german) {
    for (const auto& error : kPkwErrors) {
        if (error.number == errorNumber) {
            return QString::fromUtf8(german ? error.german : error.english);
        }
    }
    return std::nullopt;
}
