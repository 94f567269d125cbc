#pragma once

#include "MainWindowCompanions.h"
#include "PPO2.h"
#include "StartupProgress.h"
#include "WindowTexts.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BlockTableTab;
class BusOperations;
class DialogService;
class DriveLink;
class EnterAsTabFilter;
class QLabel;
class QWidget;
class StatusSink;
class TEinst_Frm;
class THelp_Frm;
class TInfo_Frm;
class TMain_Frm;
class TMask_Frm;
class TMyDocument;
class TSplash_Frm;
class TraceSink;

// What a secondary window may take when it is built: the pieces of the program it needs, never
// the main window's parts.
struct WindowServices {
    TMyDocument& document;
    DialogService& dialogs;
    DriveLink& driveLink;
    // Modal windows centre on the main window.
    QWidget* mainWindow;
    // The program's own file (the first command-line element).
    QString executable;
    // Ends the message loop, for a window from which the user ends the program.
    std::function<void()> endProgram;
    // The main window's status bar, for a window that reports its start there.
    StatusSink& mainStatus;
    // Locks the main window until the drive's setup parameters are read again.
    std::function<void()> lockMainWindowUntilRead;
    // The block-table tab, which opens the mode editor on the mode cell it edits.
    BlockTableTab& blockTable;
    // The master telegram chosen on the connection strip, asked at the moment it matters.
    std::function<TelegramType()> telegramType;
    // The item index of the connection strip's interface choice (-1 for none).
    std::function<int()> interfaceIndex;
    // Where the connection's drained trace queues go (null: they are dropped).
    std::function<void(TraceSink*)> setTraceSink;
    // The cyclic display also writes the main status word and the status word into these labels.
    std::function<void(QLabel* mainStatusWord, QLabel* statusWord)> showStatusWordsIn;
    // The trigger mask, built with the trace window that tests against it, listed after it.
    std::unique_ptr<TMask_Frm> traceMask;
    // The external-input function bytes of parameter 31, as the program holds them.
    std::array<std::uint8_t, 4>& externalInputs;
    // The external-output masks of parameter 32, as the program holds them.
    std::array<std::int32_t, 4>& externalOutputs;
    // Runs the long reads and writes of a window while the windows answer.
    BusOperations& busOperations;
};

// The program's run: the document first, the splash window unless "/NOSPLASH" is given, every
// window once in its order, the message loop, the exception display, the document last. Every
// secondary window is declared once in its window list (TrelvikProgram.cpp).
class TrelvikProgram : public StartupProgress, private MainWindowCompanions {
public:
    TrelvikProgram(DialogService& dialogs, QStringList arguments);
    ~TrelvikProgram() override;
    TrelvikProgram(const TrelvikProgram&) = delete;
    TrelvikProgram& operator=(const TrelvikProgram&) = delete;

    // "/NOSPLASH" in any letter case anywhere on the command line suppresses the splash.
    static bool SplashWanted(const QStringList& arguments);

    // Everything up to and including the main window's first show. False when the program ends
    // before its message loop (the user left the first-start gate, or the start failed; the
    // failure has been shown).
    bool start();
    // start(), the message loop, and the exception display; the exit code.
    int run();

    TMyDocument& document() { return *document_; }
    TMain_Frm* mainWindow() { return mainWindow_; }
    TSplash_Frm* splash() { return splash_.get(); }
    TEinst_Frm* settingsWindow() const;
    TInfo_Frm* aboutWindow() const;
    // The help viewer, which stands beside the windows: it shows the help pages.
    THelp_Frm* helpWindow() const { return helpWindow_; }
    // Every window in creation order.
    const std::vector<QWidget*>& windows() const { return windowOrder_; }
    QWidget* window(const QString& objectName) const;

    // StartupProgress
    void showProgress(const QString& text) override;
    void finish() override;

private:
    void createWindows();
    void showError(const QString& text);

    // MainWindowCompanions
    bool settingsGateEndsProgram() override;
    void showTraceWindow(bool visible) override;
    void closeTraceWindow() override;
    void endDriveRuns() override;

    // Declared first: created before and destroyed after every window.
    std::unique_ptr<TMyDocument> document_;
    DialogService& dialogs_;
    QStringList arguments_;
    WindowTexts texts_;
    std::unique_ptr<EnterAsTabFilter> enterFilter_;
    std::unique_ptr<TSplash_Frm> splash_;
    std::vector<std::unique_ptr<QWidget>> windows_;
    std::vector<QWidget*> windowOrder_;
    TMain_Frm* mainWindow_ = nullptr;
    THelp_Frm* helpWindow_ = nullptr;
    bool messageLoopRunning_ = false;
};
