#pragma once

#include "MotorParameterSet.h"
#include "MotorParameterTable.h"
#include "RetranslatingWindow.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class BusOperations;
class DialogService;
class DriveLink;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The "Motorparameter" tab, a service area behind the service password: the motor and controller
// parameters of the drive (elements of parameter 300) read and written as a set, kept in ".mot"
// files, the motor referencing, the factory setting, the erase of the drive's memory and the
// drive's access code. Writing to the drive is allowed only while the access flag is set.
class MotorParameterTab : public RetranslatingWindow<QWidget> {
    Q_OBJECT

public:
    // accessFlag: the program's access flag (0 locked, 1 unlocked), shared with the parameter
    // list. operations: runs the reads and writes of the set while the window answers.
    MotorParameterTab(DriveLink& link, DialogService& dialogs, std::int32_t& accessFlag,
                      BusOperations& operations, QWidget* parent = nullptr);

    void retranslate() override;

    // The service password entry of the Parameter tab's "Passwort" button.
    void Pass_BtnClick();
    void GetMotVal_BtnClick();
    void SetMotVal_BtnClick();
    void SaveMot_BtnClick();
    void OpenMot_BtnClick();
    void StartRefMot_BtnClick();
    void RefSpeicher_BtnClick();
    void Button5Click();
    void BitBtn1Click();
    void RefPasswort_VOTR_BtnClick();

    // Locks or unlocks the controls that write to the drive, after the access flag.
    void applyAccess();

    // The edit of a motor parameter's name stem ("_pole_pairs"), or null.
    QLineEdit* edit(const QString& stem) const;
    const MotorParameterTable& table() const { return table_; }

    QGroupBox* Motor_GrB;
    QPushButton* GetMotVal_Btn;
    QPushButton* SetMotVal_Btn;
    QProgressBar* MotParam_PBr;
    QGroupBox* MotFile_GrB;
    QPushButton* SaveMot_Btn;
    QPushButton* OpenMot_Btn;
    QGroupBox* ReferenzierenMot_Pnl;
    QPushButton* StartRefMot_Btn;
    QPushButton* RefSpeicher_Btn;
    QGroupBox* Factory_GrB;
    QPushButton* Button5;
    QPushButton* BitBtn1;
    QPushButton* Button4;
    QPushButton* DefMotor_Btn;

signals:
    // The service password was entered correctly; the tab belongs among the pages.
    void accessGranted();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls that write to the drive, off while locked.
    std::vector<QWidget*> writingControls() const;
    void buildForm();
    void connectHandlers();
    std::vector<QString> editTexts() const;
    // Disables the tab's controls with the hourglass for a bus operation, and back.
    void setBusy(bool busy);
    void showError(const QString& text, const QString& caption);
    void reportInvalidEntry(int entry);
    // After a write of the set that a stop ended or the drive did not wholly take: how many
    // entries were written, which the drive did not take and which were not sent.
    void reportWrite(const MotorParameterSet::WriteOutcome& outcome);
    // The progress bar follows a run of the set from its task.
    void showProgress(int position);

    DriveLink& link_;
    DialogService& dialogs_;
    std::int32_t& accessFlag_;
    BusOperations& operations_;
    MotorParameterTable table_;
    std::vector<QLabel*> captions_;
    std::vector<QLineEdit*> edits_;
    // Where the focus was when a bus operation disabled the controls.
    QPointer<QWidget> focusBefore_;
};
