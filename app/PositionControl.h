#pragma once

#include "PositionBar.h"

#include <QObject>
#include <QString>

#include <cstdint>

class BusSession;
class DriveLink;
class DialogService;
class PositionTab;
class QLineEdit;
class TMyDocument;
class TRadioGroup;

// The handlers of the Position tab: the control-word commands, the set-points, the block
// selection, the position scale and the draggable marks, jogging and the acknowledge loop. Each
// reaches the drive through the drive link. Texts that are not integers are reported and send
// nothing.
class PositionControl : public QObject {
    Q_OBJECT

public:
    PositionControl(BusSession& session, DriveLink& link, TMyDocument& document,
                    DialogService& dialogs, PositionTab& tab, const TRadioGroup& masterTelegram,
                    QObject* parent = nullptr);

    // Controls of the Parameter tab that the commands enable and disable: its target edit and
    // the actual-position edit.
    void setParameterTabControls(QLineEdit* target, QLineEdit* actualPosition);

    // Connects the Position tab's controls to their handlers.
    void connectControls();

    void STW_CBChange();
    // The target edits follow a control-word command that went to the drive.
    void showCommand(int command);
    // Leaving a target edit (also the target edit of the Parameter tab); the edit supplies the
    // text.
    void Sollpos_EDExit(QLineEdit& edit);
    void Sollgesch_EDExit();
    void maxSollstrom_EDExit();
    void BlockAus_CBChange();
    void anfang_EDExit();
    void ziel_EDExit();
    // Leaving the software-limit edits of the Parameter tab.
    void anfangEnd_EDExit(const QString& text);
    void EndeEnd_EDExit(const QString& text);
    void markReleased(PositionBar::Mark mark, int left);
    void jog(std::uint16_t bit, bool pressed);
    void Quittieren_BtnClick();

private:
    bool readInteger(const QString& text, int& value);
    bool usesParameterForSetPoints() const;
    void sendTarget(std::int32_t target);
    void enableTargetEdits(bool enabled);
    void acknowledgeWait();

    BusSession& session_;
    DriveLink& link_;
    TMyDocument& document_;
    DialogService& dialogs_;
    PositionTab& tab_;
    const TRadioGroup& masterTelegram_;
    QLineEdit* parameterTarget_ = nullptr;
    QLineEdit* actualPosition_ = nullptr;
};
