#pragma once

#include "BlockTable.h"
#include "RetranslatingWindow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BlockTableTransfer;
class DialogService;
class DriveLink;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTableWidget;
class TInplace_Frm;
class TRefTabThread;

// The "Fahrdatensätze" tab: the table of traversing blocks, its transfers to and from the drive
// through the block-table thread, its ".ref" files and the mode editor of a block.
class BlockTableTab : public RetranslatingWindow<QWidget> {
    Q_OBJECT

public:
    struct Context {
        DriveLink& link;
        DialogService& dialogs;
        // The block-table thread of the moment; null once the program has ended it.
        std::function<TRefTabThread*()> thread;
        // The position and time units the unit row shows.
        std::function<QString()> positionUnit;
        std::function<QString()> timeUnit;
    };

    explicit BlockTableTab(Context context, QWidget* parent = nullptr);
    ~BlockTableTab() override;

    void setModeEditor(TInplace_Frm* editor) { modeEditor_ = editor; }
    void retranslate() override;

    // Grid and thread prepared: titles, units, block numbers, and the thread showing "Finish".
    void enterTab();
    void Reftab_SGClick();
    void Reftab_SGRowMoved(int from, int to);
    void readrefTab_BtnClick();
    void writerefTab_BtnClick();
    void CancelrefTab_BtnClick();
    void resetrefTab_BtnClick();
    void SaveRefTab_BtnClick();
    void OpenRefTab_BtnClick();
    // The "..." button of a mode cell.
    void editMode();

    // The grid's cells as text, for the files and the clipboard.
    BlockCells& cells();
    // True from a Read or Write click until the transfer has ended on the block-table thread.
    bool transferRunning() const { return transferRunning_; }

    QWidget* Referenz_Pnl;
    QTableWidget* Reftab_SG;
    QPlainTextEdit* RefTabHinweis_Mem;
    QPushButton* readrefTab_Btn;
    QPushButton* writerefTab_Btn;
    QPushButton* resetrefTab_Btn;
    QPushButton* CancelrefTab_Btn;
    QPushButton* Button3;
    QGroupBox* DateiRefTab_GrB;
    QPushButton* SaveRefTab_Btn;
    QPushButton* OpenRefTab_Btn;
    // Opens the simulation of this table's block program.
    QPushButton* Simulation_Btn;
    QProgressBar* ProgressBar1;
    QLabel* Label5;
    // The "..." button at the right end of the current mode cell, if any.
    QPushButton* modeButton() const { return modeButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class GridCells;
    class TransferCells;

    void fillTitleRows();
    void setTransferButtons(bool running);
    // The block-table thread with this tab's dispatch; null once the program has ended it.
    TRefTabThread* preparedThread();
    // Runs on the user-interface thread for the block-table thread.
    void dispatch(std::int32_t mode);
    // Runs the operation on the user-interface thread later, while the tab still exists.
    void post(std::function<void()> operation);
    // The status at the end of a transfer, in the UI language.
    void showEnd(bool stopped);
    void startTransfer(std::int32_t mode);
    // The transfer has ended: the tab and the cursor are free again.
    void transferEnded();
    // The tab bar of the page control the tab sits in; null on its own.
    QTabBar* pages() const;
    void placeModeButton(int row);
    void removeModeButton();
    void markCell(int row, int column);
    void copySelection();
    void pasteClipboard();

    Context context_;
    std::unique_ptr<GridCells> cells_;
    // The grid's copy the block-table thread works on; what a read fills reaches the grid through
    // the event loop.
    std::unique_ptr<TransferCells> transferCells_;
    bool transferRunning_ = false;
    // Copied by the block-table thread into what it hands over: a hand-over that arrives after
    // the tab has gone does nothing.
    const QPointer<BlockTableTab> self_{this};
    std::unique_ptr<BlockTableTransfer> transfer_;
    TInplace_Frm* modeEditor_ = nullptr;
    QPushButton* modeButton_ = nullptr;
    // The thread that got this tab's dispatch.
    TRefTabThread* dispatchingThread_ = nullptr;
    // Whether the status shows the end of a transfer (and if it was stopped), so that a language
    // switch can say it again.
    std::optional<bool> shownEnd_;
};
