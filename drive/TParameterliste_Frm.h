#pragma once

#include "ParameterCatalogue.h"
#include "RetranslatingWindow.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class BusOperations;
class DialogService;
class DriveLink;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;
class StatusSink;

// The parameter list: every parameter of the catalogue of the UI language with its value, read
// from and written to the drive, kept in ".kvd" files, and compared with the drive after a file
// was opened. Shown modally; it lives for the whole run.
class TParameterliste_Frm : public RetranslatingWindow<QWidget> {
    Q_OBJECT

public:
    // Grid columns.
    enum Column { kNumber, kName, kValue, kDriveValue, kColumnCount };

    // catalogueFolder: where ParamDe.ini and ParamEn.ini lie (the executable's folder).
    // operations: runs the reads and writes of the list while the windows answer.
    TParameterliste_Frm(DriveLink& link, DialogService& dialogs, StatusSink& mainStatus,
                        BusOperations& operations, QString catalogueFolder,
                        QWidget* parent = nullptr);

    void FormShow();
    void Read_BtnClick();
    void Write_BtnClick();
    void Save_BtnClick();
    void Open_BtnClick();
    void Compare_BtnClick();

    // The grid row of a catalogue number; -1 when the catalogue has none.
    int rowOf(int number) const;
    // The rows marked by the last comparison as differing from the drive.
    const std::vector<int>& differingNumbers() const { return differing_; }

    QLabel* Filter_Lab;
    QLineEdit* Filter_ED;
    QTableWidget* Grid;
    QPushButton* Read_Btn;
    QPushButton* Write_Btn;
    QPushButton* Compare_Btn;
    QCheckBox* OnlyDiffering_CB;
    QPushButton* Cancel_Btn;
    QGroupBox* Datei_GrB;
    QPushButton* Save_Btn;
    QPushButton* Open_Btn;
    QStatusBar* StatusBar1;
    QProgressBar* Progress;
    QLabel* Step_Lab;

signals:
    // A loaded or edited list was written: the drive may now hold values the main window does
    // not show, so the main window stays locked until the setup parameters are read again.
    void mainWindowLockRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void retranslate() override;
    // The rows' names from the catalogue of the UI language.
    void showCatalogueNames();
    // Room in the name column for the longest name.
    void reserveNameWidth();
    void fillGrid();
    QString valueText(int row) const;
    void setValueText(int row, const QString& text);
    std::map<int, QString> valueTexts() const;
    void applyFilter(const QString& filter);
    void valueEdited(QTableWidgetItem* item);
    // Marks a compared row whose file value differs from the drive's and that a write would send.
    void markDifference(int row, bool passwordEntered);
    void clearComparison();
    // Controls off (but Cancel), hourglass, the progress bar over count steps; and back.
    void beginRun(int count);
    void endRun(const QString& account);
    // One step of a run, asked from its task: the status text and the progress; false once the
    // user cancelled.
    bool step(const char* key, int position, int number);
    // Runs the accesses of a list run off the user-interface thread; false when they did not run.
    bool runAccesses(const std::function<void()>& accesses);
    bool passwordEntered() const;

    DriveLink& link_;
    DialogService& dialogs_;
    StatusSink& mainStatus_;
    BusOperations& operations_;
    QString catalogueFolder_;
    std::vector<CatalogueEntry> entries_;
    // Drive values of the last comparison by row number.
    std::map<int, std::int32_t> driveValues_;
    std::vector<int> differing_;
    // Save follows a read, Write and Compare an opened file.
    bool listRead_ = false;
    bool fileOpened_ = false;
    bool edited_ = false;
    bool written_ = false;
    bool filling_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool closeAfterRun_ = false;
};
