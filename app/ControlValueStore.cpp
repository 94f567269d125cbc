#include "ControlValueStore.h"

#include "ConnectionStrip.h"
#include "ParameterTab.h"
#include "PositionTab.h"
#include "Registry.h"

#include <QComboBox>
#include <QLineEdit>

#include <utility>
#include <vector>

namespace {

const QString kKey = QStringLiteral("SaveValues");

// One saved text: the value name and the edit or list it belongs to.
struct SavedText {
    const char* name;
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;

    QString text() const { return edit ? edit->text() : combo->currentText(); }
    void setText(const QString& text) const {
        if (edit) {
            edit->setText(text);
        } else {
            combo->setCurrentText(text);
        }
    }
};

std::vector<SavedText> SavedTexts(ConnectionStrip& s, PositionTab& p, ParameterTab& t) {
    return {
        {"Weg_p_Um_ED", t.Weg_p_Um_ED},
        {"Getriebeunters_ED", t.Getriebeunters_ED},
        {"Einheit_CB", nullptr, t.Einheit_CB},
        {"Gesch_CB", nullptr, t.Gesch_CB},
        {"anfangEnd", t.anfangEnd_ED},
        {"EndeEnd_ED", t.EndeEnd_ED},
        {"Edit 7", t.Edit7},
        {"Edit 8", t.Edit8},
        {"P_pos", p.P_pos_ED},
        {"I_pos", p.I_pos_ED},
        {"P_gesch", p.P_gesch_ED},
        {"I_gesch", p.I_gesch_ED},
        {"Sollpos2_ED", t.Sollpos2_ED},
        {"Lageist_ED", t.Lageist_ED},
        {"Edit 14", t.Edit14},
        {"SlaveID_ED", s.SlaveID_ED},
        {"Sollpos3_ED", p.Sollpos3_ED},
        {"Sollgesch_ED", p.Sollgesch_ED},
        {"maxSollstrom_ED", p.maxSollstrom_ED},
        {"IDNum_ED", s.IDNum_ED},
        {"STW_CB", nullptr, p.STW_CB},
        {"Ziel_ED", p.ziel_ED},
        {"Sollpos_ED", p.Sollpos_ED},
        {"anfang_ED", p.anfang_ED},
    };
}

} // namespace

ControlValueStore::ControlValueStore(ConnectionStrip& strip, PositionTab& position,
                                     ParameterTab& parameter)
    : strip_(strip), position_(position), parameter_(parameter) {}

void ControlValueStore::SaveControlValues() {
    Registry registry;
    registry.openKey(kKey, true);
    registry.writeInteger(QStringLiteral("Achsart_CB"), parameter_.Achsart_CB->currentIndex());
    for (const SavedText& saved : SavedTexts(strip_, position_, parameter_)) {
        registry.writeString(QString::fromLatin1(saved.name), saved.text());
    }
    registry.flush();
}

void ControlValueStore::RestoreControlValues() {
    Registry registry;
    registry.openKey(kKey, true);
    parameter_.Achsart_CB->setCurrentIndex(registry.readInteger(QStringLiteral("Achsart_CB")));
    for (const SavedText& saved : SavedTexts(strip_, position_, parameter_)) {
        saved.setText(registry.readString(QString::fromLatin1(saved.name)));
    }
}
