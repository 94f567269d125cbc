#pragma once

#include "LinkParameterAccess.h"
#include "PPO2.h"
#include "SetupCodes.h"

#include <QWidget>

#include <functional>

#include <array>
#include <cstdint>
#include <optional>

class DialogService;
class DriveLink;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SetupParameterHost;
class StatusSink;
struct UploadedSetup;

// The "Parameter" tab: the drive's setup parameters with their upload, download and single-field
// writes, the speed proposals, the defaults and save-to-memory commands, the operating mode and
// the display of parameter-channel error answers.
class ParameterTab : public QWidget {
    Q_OBJECT

public:
    ParameterTab(DriveLink& link, DialogService& dialogs, StatusSink& status,
                 SetupParameterHost& host, QWidget* parent = nullptr);

    void retranslate();

    // Reads all setup parameters from the drive into the tab. 0 done, 999 the user cancelled a
    // time-out box, other values a failed read (the other fields are filled all the same).
    // runReads runs the reads: the opening of the connection, while no control of the tab can
    // start another transaction, has them wait for the bus off the window's thread.
    using ReadRunner = std::function<void(const std::function<void()>&)>;
    int ReadSetupParameters(const ReadRunner& runReads = [](const auto& reads) { reads(); });
    // Writes all setup parameters to the drive; nothing is sent while a field is invalid.
    void WriteSetupParameters();
    // Refreshes the speed proposals beside the reference and maximum speed.
    void UpdateSpeedProposals();
    // Shows the speed proposal last read again, in the UI language and the units of the boxes;
    // asks the drive nothing.
    void ShowSpeedProposals();
    // After an upload with the connection open: the external set-point mode only with PPO2, the
    // travel field off for a rotary axis, the actual position read-only.
    void lockUploadedFields();
    // The parameter channel's answer in the error labels: the parameter and the error number with
    // its description for an error answer (identifier 7), else "no error".
    void showParameterError(const PPO2& answer);

    // The external-input function bytes and external-output masks (parameters 31 and 32) that
    // the upload reads and the download writes.
    std::array<std::uint8_t, 4> externalInputs{};
    std::array<std::int32_t, 4> externalOutputs{};

    // Field handlers, run on change or when the field is left.
    void Achsart_CBChange();
    void Einheit_CBChange();
    void Gesch_CBChange();
    void Telegramm_CBChange();
    void Weg_p_Um_EDChange();
    void Getriebeunters_EDChange();
    void Sollpos2_EDChange();
    void Weg_p_Um_EDExit();
    void Getriebeunters_EDExit();
    void Edit7Exit();
    void Edit8Exit();
    void Edit9Exit();
    void Lageist_EDExit();
    void Edit14Exit();
    void OperatingModeClick();
    // The selected operating mode takes effect in the program (set-points through the process
    // data or not) without being written to the drive.
    void ApplyOperatingMode();
    void Read_BtnClick();
    void DefProfi_BtnClick();
    void ParameterSpeichernClick();
    void Button2Click();

    QGroupBox* Parameter_GrB;
    QComboBox* Achsart_CB;
    QLabel* Label8;
    QLineEdit* Weg_p_Um_ED;
    QLabel* Label9;
    QLineEdit* Getriebeunters_ED;
    QLabel* Label11;
    QComboBox* Einheit_CB;
    QComboBox* Gesch_CB;
    QLineEdit* anfangEnd_ED;
    QLineEdit* EndeEnd_ED;
    QLineEdit* Edit7;
    QLabel* Einheit1_Lab;
    QLabel* Vorsch1_Lab;
    QLineEdit* Edit8;
    QLabel* Einheit2_Lab;
    QLabel* Vorsch2_Lab;
    QLineEdit* Edit9;
    QComboBox* Telegramm_CB;
    QLineEdit* Sollpos2_ED;
    QLabel* Sollpospar_ED;
    QLineEdit* Lageist_ED;
    QLabel* Lageist_Lab;
    QLineEdit* Edit14;
    QLabel* SollGesch2_Lab;
    QRadioButton* Drehzahlgeregelt_RBtn;
    QRadioButton* extSollwert_RBtn;
    QRadioButton* Pos_RBtn;
    QGroupBox* ParameterFaultGroup;
    QLabel* Label47;
    QLabel* Label59;
    QLabel* Label3;
    QLabel* Label43;
    QLabel* Label57;
    QPushButton* Button2;
    QLabel* Firm_Lab;
    QPushButton* Read_Btn;
    QPushButton* Write_Btn;
    QPushButton* DefProfi_Btn;
    QPushButton* ParameterSpeichern;
    QPushButton* ShowParameterlist_Btn;
    QPushButton* ExtEing_Btn;
    QPushButton* ExtAusg_Btn;
    QPushButton* Regler_Btn;
    QPushButton* Pass_Btn;

private:
    void buildForm();
    void connectHandlers();
    void applyUpload(const UploadedSetup& setup);
    // The upload's values in the fields and its closing text.
    void showUpload(const UploadedSetup& setup, int result);
    // Runs accesses of access_ off the user-interface thread with the main window's progress and
    // Stop; false when they did not run (another operation runs).
    bool runAccesses(const std::function<void()>& accesses);
    // The axis type the axis drop-down shows; a linear axis when it shows no known type.
    SetupCodes::AxisType axisType() const;
    // Fills the unit list for an axis type and enables the travel field of a linear axis.
    void showAxisType(SetupCodes::AxisType axis, const QStringList& units);
    void refreshTravelCaption();
    void refreshGearCaption();
    std::int32_t selectedOperatingMode() const;
    // The integer in a field; shows "IntNeeded" when there is none.
    bool fieldInteger(const QLineEdit& field, int& value);
    void showError(const QString& text, const QString& caption);
    void writeParameter(int code, std::int32_t value);

    DriveLink& link_;
    DialogService& dialogs_;
    SetupParameterHost& host_;
    LinkParameterAccess access_;
    QList<QLabel*> captions_;
    QGroupBox* modeGroup_;
    // The speed the motor allows at the drive's output limit, as last read.
    std::optional<float> proposedSpeed_;
};
