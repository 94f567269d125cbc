#pragma once

#include "RetranslatingWindow.h"
#include "TraceModel.h"
#include "TraceSink.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class DialogService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TMask_Frm;

// The telegram trace: every telegram the master sends and receives while the window is visible
// and recording, as one line of hexadecimal words. The lines live as raw records in a model of
// fixed capacity and are formatted only when shown; the direction boxes and the search field (which
// looks at the line and its decoding) filter the view, never the recording. The trigger mask holds
// the recording back until its telegram comes by.
class TTrace_Frm : public RetranslatingWindow<QWidget>, public TraceSink {
    Q_OBJECT

public:
    // The colour of the pause button's caption while recording is off.
    static constexpr QRgb kPausedColour = 0x008000;
    // Telegrams kept when the settings name no capacity: a minute and more of a 12 MBaud line.
    static constexpr int kDefaultCapacity = 1000000;
    // The most the trace keeps, about 320 MB of records; a larger setting would ask for more
    // address space than a desktop gives and stop the program at its start.
    static constexpr int kMaxCapacity = 10000000;

    // capacity: the number of records kept (the "TraceCapacity" setting); telegramType: the main
    // window's choice at the moment a telegram comes in.
    TTrace_Frm(DialogService& dialogs, TMask_Frm& mask, std::function<TelegramType()> telegramType,
               std::size_t capacity, QWidget* parent = nullptr);

    // The "TraceCapacity" setting, or the default when it names none. A setting above
    // kMaxCapacity gives kMaxCapacity, and one message tells the user so.
    static std::size_t StoredCapacity(DialogService& dialogs);

    // TraceSink: active == 0 makes a call do nothing.
    void TraceSent(const PPO2& telegram, int active) override;
    void TraceReceived(const PPO2& telegram, int active) override;

    void CleanUp_BtnClick();
    void Mask_BtnClick();
    // The click of Break_Btn: recording off and on.
    void Button1Click();
    void Close_BtnClick();
    void Export_BtnClick();
    // Copies the selected lines as text.
    void copySelection();
    // Shows what came in since the last refresh and keeps the end in sight unless the user
    // scrolled up; runs a moment after a telegram came in, at most five times a second, and never
    // while none comes.
    void refresh();
    bool refreshPending() const { return refreshTimer_.isActive(); }

    bool recording() const { return recording_; }
    TraceModel& model() { return model_; }

    QTableView* Trace_Mem;
    QWidget* Panel1;
    QCheckBox* Tx_CB;
    QCheckBox* Rx_CB;
    QCheckBox* Time_CB;
    QLineEdit* Search_ED;
    QLabel* Dropped_Lab;
    QPushButton* CleanUp_Btn;
    QPushButton* Mask_Btn;
    QPushButton* Break_Btn;
    QPushButton* Export_Btn;
    QPushButton* Close_Btn;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void offer(const PPO2& telegram, int active, bool received);
    void scheduleRefresh();
    void applyFilter();
    void retranslate() override;

    DialogService& dialogs_;
    TMask_Frm& mask_;
    std::function<TelegramType()> telegramType_;
    TraceModel model_;
    QTimer refreshTimer_;
    QElapsedTimer sinceRefresh_;
    bool recording_ = true;
};
