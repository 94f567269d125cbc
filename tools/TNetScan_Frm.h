#pragma once

#include "ProfibusHost.h"
#include "RetranslatingWindow.h"
#include "ScanGrid.h"
#include "StatusSink.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class BackgroundTask;
class LiveListTable;
class QPushButton;
class QStatusBar;
class QTableWidget;
class TProfibus;

// The bus scan: the stations active on the PROFIBUS line, from the DP master's live list. The
// window opens the interface with a facade of its own while it is shown, independent of the main
// window's connection; when that connection holds the interface, opening fails. The scan runs on
// a task of its own while the window answers; closing the window stops it after the live-list
// request under way.
class TNetScan_Frm : public RetranslatingWindow<QDialog>,
                     private ProfibusHost,
                     private StatusSink,
                     private ScanGrid {
    Q_OBJECT

public:
    // interfaceIndex: the item index of the main window's interface choice (-1 for none).
    TNetScan_Frm(DialogService& dialogs, std::function<int()> interfaceIndex,
                 QWidget* parent = nullptr);
    ~TNetScan_Frm() override;

    void Seek_BtnClick();
    void Close_BtnClick();

    QTableWidget* Grid;
    QPushButton* Seek_Btn;
    QPushButton* Close_Btn;
    QStatusBar* StatusBar1;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing by the button, the title bar or Escape.
    void reject() override;

private:
    void FormShow();
    void FormClose();
    // User-interface thread, once the scan's task has ended: the grid shows what it found.
    void scanEnded();
    // Stops a scan that runs and waits, the window answering, for its live-list request under
    // way to end.
    void endScan();
    void retranslate() override;
    void setCell(int column, int row, const QString& text);
    // A status text of the window's own, by its message key: a language switch says it again.
    void showOwnStatus(const char* key);
    // The text in the UI language.
    static QString Choose(const char* german, const char* english);

    // ProfibusHost: the scan needs no cyclic thread, telegram or slave.
    StatusSink* statusBar() override { return this; }
    std::shared_ptr<CyclicThreadLink> cyclicThread() override { return nullptr; }
    CriticalSection* busLock() override { return nullptr; }
    int telegramSelection() const override { return 1; }
    QString slaveAddressText() const override { return QStringLiteral("0"); }
    void showParameterError(const PPO2&) override {}
    PPO2& lastReceivedTelegram() override { return lastReceived_; }
    DialogService& dialogs() override { return dialogs_; }
    bool mainWindowVisible() const override { return true; }

    // StatusSink
    void setStatusText(const QString& text) override;

    // ScanGrid
    void setRowCount(int rows) override;
    void setCellText(int column, int row, const QString& text) override;

    static constexpr int kScanPasses = 3;

    DialogService& dialogs_;
    std::function<int()> interfaceIndex_;
    std::unique_ptr<TProfibus> bus_;
    PPO2 lastReceived_;
    // The key of the window's own status text while it stands; null for a text from the bus.
    const char* statusKey_ = nullptr;
    // What each pass of the scan found, filled by the task; a pass that left the list as it was
    // has no rows.
    std::array<std::unique_ptr<LiveListTable>, kScanPasses> passes_;
    std::atomic<bool> stopScan_ = false;
    bool closing_ = false;
    // Goes before the facade it uses.
    std::unique_ptr<BackgroundTask> scanTask_;
};
