#pragma once

#include <QObject>

#include <cstdint>

class BusSession;
class BusStepQueue;
class DriveLink;
class DialogService;
class PositionTab;
class QLineEdit;
class QSlider;
class TMyDocument;

// The leave handlers of the controller gains on the Position tab. Leaving an edit or a track bar
// stores the gain in the document (both views follow) and writes it to the drive as a 32-bit
// value; the controller window only changes the document, so a gain prepared there reaches the
// drive when the matching control here is left. The write runs as a step of the bus step queue, so
// the window does not wait for the bus.
class ControllerGains : public QObject {
    Q_OBJECT

public:
    // One gain: where the document keeps it and the parameter that takes it on the drive.
    enum class Gain { PositionP, PositionI, SpeedP, SpeedI };

    ControllerGains(BusSession& session, DriveLink& link, BusStepQueue& steps,
                    TMyDocument& document, DialogService& dialogs, PositionTab& tab,
                    QObject* parent = nullptr);

    // Attaches the leave handlers to the tab's four edits and four track bars.
    void connectControls();

    static int ParameterCode(Gain gain);

private:
    void editLeft(Gain gain);
    void trackBarLeft(Gain gain);
    void store(Gain gain, std::int32_t value);
    void write(Gain gain);
    QLineEdit* edit(Gain gain) const;
    QSlider* trackBar(Gain gain) const;

    BusSession& session_;
    DriveLink& link_;
    BusStepQueue& steps_;
    TMyDocument& document_;
    DialogService& dialogs_;
    PositionTab& tab_;
};
