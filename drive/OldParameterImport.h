#pragma once

#include <QString>

class BlockCells;
class ParameterTab;
class QWidget;
struct OldParameterFile;

// Puts the contents of an old parameter file into the program's controls: the Parameter tab's
// four lists through their change handlers, which write their parameters to the drive as the
// user's choice would; the edits by object name, the control-word command and the gains of the
// controller window, as texts only (an edit reaches the drive when the user leaves it); the
// external input and output settings; and the block table's cells. Nothing else is sent.
class OldParameterImport {
public:
    // mainWindow holds the named edits and STW_CB; controllerWindow, if any, the gain edits.
    OldParameterImport(ParameterTab& parameters, BlockCells& blocks, QWidget& mainWindow,
                       QWidget* controllerWindow);

    // Why the contents do not fit the controls (a list item that does not exist, an edit the
    // window lacks); empty when they fit. Checked before anything changes, so a file that does
    // not fit changes no control and writes nothing.
    QString problem(const OldParameterFile& contents) const;

    // Applies contents that fit, in the order of the file.
    void apply(const OldParameterFile& contents);

private:
    ParameterTab& parameters_;
    BlockCells& blocks_;
    QWidget& mainWindow_;
    QWidget* controllerWindow_;
};
