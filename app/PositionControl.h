#pragma once

#include "PositionBar.h"

#include <QObject>
#include <QString>

#include <cstdint>

class BusSession;
class BusStepQueue;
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
//
// Changes of the control word and of the process data take effect at once; parameter writes and
// the commands that hold the bus through a pause run as steps of the bus step queue, so the
// window never waits for the bus. "STOP" clears the start bit at the click, also while a step
// runs, and ends an off pulse under way.
class PositionControl : public QObject {
    Q_OBJECT

public:
    PositionControl(BusSession& session, DriveLink& link, BusStepQueue& steps,
                    TMyDocument& document, DialogService& dialogs, PositionTab& tab,
                    const TRadioGroup& masterTelegram, QObject* parent = nullptr);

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
    void writeParameter(int code, std::int32_t value);
    void showSpeedRefusal();
    void enableTargetEdits(bool enabled);
    void acknowledgeWait();

    BusSession& session_;
    DriveLink& link_;
    BusStepQueue& steps_;
    TMyDocument& document_;
    DialogService& dialogs_;
    PositionTab& tab_;
    const TRadioGroup& masterTelegram_;
    QLineEdit* parameterTarget_ = nullptr;
    QLineEdit* actualPosition_ = nullptr;
};
