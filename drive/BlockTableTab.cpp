/*
 * Shows the traversing-block table as a grid whose top rows hold titles and units, and exposes it
 * as text cells through GridCells so that the file, clipboard, numbering and row-move helpers all
 * work on the same cells. A Read or Write click copies the grid into TransferCells, and the
 * BlockTableTransfer works on that copy on the block-table thread. Each value a read sets, and
 * each progress or button update, comes back through post, which drops it once the tab has gone.
 * Cells that an opened file lacked carry an item-data mark and a colour until they are given a
 * value.
 */
#include "BlockTableTab.h"

#include "BlockTableTransfer.h"
#include "DialogService.h"
#include "FormHelpers.h"
#include "MemoryBlockCells.h"
#include "TInplace_Frm.h"
#include "TRefTabThread.h"
#include "Texts.h"
#include "UiDispatcher.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Pixel width of the block-number column 0; every other column gets kColumnWidth.
constexpr int kNumberColumnWidth = 30;
constexpr int kColumnWidth = 87;
// The message keys of the titles of columns 1 to 7.
constexpr const char* kTitleKeys[] = {"Position",       "Zeit",     "Mode", "Geschwindigkeit",
                                      "Beschleunigung", "Bremsung", "Strom"};
// Each grid row is set to this height plus 4 pixels.
constexpr int kRowHeight = 15;
// Background of a block cell whose text CellInteger does not accept.
const QColor kNotIntegerColour(255, 200, 200);
// Background of a cell marked missing; the mark is tested first, so it wins over the non-integer
// colour.
const QColor kMissingColour(255, 230, 150);
// Item data that marks a cell whose value an opened file did not hold.
constexpr int kMissingRole = Qt::UserRole + 1;

// The background that tells a missing or a non-integer block cell.
void PaintBlockCell(QTableWidgetItem& item) {
    // Title and unit rows keep the window-coloured background the constructor gives them.
    if (item.row() < BlockCells::kFirstBlockRow) {
        return;
    }
    if (item.data(kMissingRole).toBool()) {
        item.setBackground(kMissingColour);
    } else {
        // An empty brush restores the default background, so a corrected cell loses its colour.
        item.setBackground(CellInteger(item.text()) ? QBrush() : QBrush(kNotIntegerColour));
    }
}

} // namespace

// The grid as BlockCells; every cell has an item from the start.
class BlockTableTab::GridCells : public BlockCells {
public:
    // Holds only a reference; the tab owns both the grid and this wrapper.
    explicit GridCells(QTableWidget& grid) : grid_(grid) {}
    // Relies on the constructor having created an item for every cell.
    QString cell(int column, int row) const override { return grid_.item(row, column)->text(); }
    void setCell(int column, int row, const QString& text) override {
        QTableWidgetItem* item = grid_.item(row, column);
        // The missing mark is cleared first, so a value written over a missing cell is painted by
        // the integer check alone.
        item->setData(kMissingRole, QVariant());
        item->setText(text);
        PaintBlockCell(*item);
    }
    bool missing(int column, int row) const override {
        return grid_.item(row, column)->data(kMissingRole).toBool();
    }
    void setMissing(int column, int row) override {
        QTableWidgetItem* item = grid_.item(row, column);
        // The placeholder text is shown and the mark is set; markCell clears the mark only when
        // the user types some other text.
        item->setText(QString::fromLatin1(ref_file::kMissingValue));
        item->setData(kMissingRole, true);
        PaintBlockCell(*item);
    }

private:
    QTableWidget& grid_;
};

// The grid's copy for the block-table thread: a write takes its values from the copy, and a value
// read reaches the grid through the tab's event loop.
class BlockTableTab::TransferCells : public MemoryBlockCells {
public:
    explicit TransferCells(BlockTableTab& tab) : tab_(tab) {}

    // User-interface thread, before the transfer starts.
    void copyFrom(const BlockCells& grid) {
        // Every cell is copied, title rows included, and missing cells stay marks rather than
        // placeholder text, so the transfer's missing() check sees them.
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                if (grid.missing(column, row)) {
                    MemoryBlockCells::setMissing(column, row);
                } else {
                    // The qualified call skips this class's override, which would post every
                    // copied value back to the grid.
                    MemoryBlockCells::setCell(column, row, grid.cell(column, row));
                }
            }
        }
    }

    // Called on the block-table thread during a read: the value is stored in the copy and then
    // posted to the grid. The lambda holds a reference to the tab, but post runs it only while the
    // tab still exists.
    void setCell(int column, int row, const QString& text) override {
        MemoryBlockCells::setCell(column, row, text);
        tab_.post([&tab = tab_, column, row, text] { tab.cells_->setCell(column, row, text); });
    }

private:
    BlockTableTab& tab_;
};

BlockTableTab::BlockTableTab(Context context, QWidget* parent)
    : RetranslatingWindow<QWidget>(parent), context_(std::move(context)) {
    Referenz_Pnl = NamedControl<QWidget>(this, "Referenz_Pnl");
    // One item per cell in a kRows by kColumns grid; row 0 takes the titles, so the horizontal
    // header is hidden.
    Reftab_SG = NamedControl<QTableWidget>(Referenz_Pnl, "Reftab_SG", BlockCells::kRows,
                                           BlockCells::kColumns);
    Reftab_SG->horizontalHeader()->hide();
    // Rows can be dragged, but the sectionMoved handler below undoes the visual move and moves the
    // cell contents instead.
    Reftab_SG->verticalHeader()->setSectionsMovable(true);
    Reftab_SG->verticalHeader()->setDefaultSectionSize(kRowHeight + 4);
    Reftab_SG->verticalHeader()->setMinimumWidth(10);
    // Every cell gets an item here, which GridCells and markCell dereference without checking.
    for (int column = 0; column < BlockCells::kColumns; ++column) {
        Reftab_SG->setColumnWidth(column, column == 0 ? kNumberColumnWidth : kColumnWidth);
        for (int row = 0; row < BlockCells::kRows; ++row) {
            auto* item = new QTableWidgetItem;
            // Titles, units and block numbers are not edited.
            if (row < BlockCells::kFirstBlockRow || column == 0) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
            if (row < BlockCells::kFirstBlockRow) {
                item->setBackground(palette().window());
            }
            Reftab_SG->setItem(row, column, item);
        }
    }
    for (int row = 0; row < BlockCells::kRows; ++row) {
        Reftab_SG->setVerticalHeaderItem(row, new QTableWidgetItem(QString()));
    }
    // The width is reserved for the title in each language, so a language switch does not clip it;
    // column 0 has no title, hence kTitleKeys[column - 1].
    for (int column = 1; column < BlockCells::kColumns; ++column) {
        ReserveWidth(*Reftab_SG, column, Texts::textInEachLanguage(kTitleKeys[column - 1]));
    }
    // Routes the grid's key presses through eventFilter for copy and paste.
    Reftab_SG->installEventFilter(this);
    cells_ = std::make_unique<GridCells>(*Reftab_SG);
    // Built before transfer_, which keeps a reference to it. Declared before transfer_, it is also
    // destroyed after it.
    transferCells_ = std::make_unique<TransferCells>(*this);

    RefTabHinweis_Mem = NamedControl<QPlainTextEdit>(Referenz_Pnl, "RefTabHinweis_Mem");
    RefTabHinweis_Mem->setReadOnly(true);
    QFont hintFont = RefTabHinweis_Mem->font();
    hintFont.setBold(true);
    RefTabHinweis_Mem->setFont(hintFont);
    QPalette hintPalette = RefTabHinweis_Mem->palette();
    hintPalette.setColor(QPalette::Text, Qt::red);
    hintPalette.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    RefTabHinweis_Mem->setPalette(hintPalette);
    RefTabHinweis_Mem->setMaximumHeight(110);
    // Stays hidden until a row of the first blocks becomes current in Reftab_SGClick.
    RefTabHinweis_Mem->hide();

    readrefTab_Btn = NamedControl<QPushButton>(Referenz_Pnl, "readrefTab_Btn");
    writerefTab_Btn = NamedControl<QPushButton>(Referenz_Pnl, "writerefTab_Btn");
    resetrefTab_Btn = NamedControl<QPushButton>(Referenz_Pnl, "resetrefTab_Btn");
    Button3 = NamedControl<QPushButton>(Referenz_Pnl, "Button3");
    CancelrefTab_Btn = NamedControl<QPushButton>(this, "CancelrefTab_Btn");
    DateiRefTab_GrB = NamedControl<QGroupBox>(Referenz_Pnl, "DateiRefTab_GrB");
    SaveRefTab_Btn = NamedControl<QPushButton>(DateiRefTab_GrB, "SaveRefTab_Btn");
    OpenRefTab_Btn = NamedControl<QPushButton>(DateiRefTab_GrB, "OpenRefTab_Btn");
    Simulation_Btn = NamedControl<QPushButton>(Referenz_Pnl, "Simulation_Btn");
    ProgressBar1 = NamedControl<QProgressBar>(this, "ProgressBar1");
    // Initial range only; each progress callback sets the maximum again to kRows - 1.
    ProgressBar1->setRange(0, 140);
    ProgressBar1->setValue(0);
    Label5 = NamedControl<QLabel>(this, "Label5");
    // Reserves the label width for a write-progress text with column 7 and the last row.
    ReserveWidth(*Label5, {BlockTableTransfer::ProgressText(true, 7, BlockCells::kRows - 1)});

    auto* fileLayout = new QHBoxLayout(DateiRefTab_GrB);
    fileLayout->addWidget(SaveRefTab_Btn);
    fileLayout->addWidget(OpenRefTab_Btn);
    auto* buttons = new QVBoxLayout;
    for (QWidget* control : std::initializer_list<QWidget*>{readrefTab_Btn, writerefTab_Btn,
                                                            resetrefTab_Btn, Button3}) {
        buttons->addWidget(control);
    }
    buttons->addWidget(DateiRefTab_GrB);
    buttons->addWidget(Simulation_Btn);
    buttons->addStretch();
    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(Reftab_SG, 1);
    gridColumn->addWidget(RefTabHinweis_Mem);
    auto* panelLayout = new QHBoxLayout(Referenz_Pnl);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(gridColumn, 1);
    panelLayout->addLayout(buttons);
    auto* status = new QHBoxLayout;
    status->addWidget(ProgressBar1, 1);
    status->addWidget(Label5);
    status->addWidget(CancelrefTab_Btn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Referenz_Pnl, 1);
    layout->addLayout(status);

    // The transfer runs on the block-table thread; what it shows reaches the tab through its
    // event loop.
    BlockTableTransfer::Display display;
    // Clearing shownEnd_ stops a later language switch from replacing the progress text with an
    // end status.
    display.progressText = [this](const QString& text) {
        post([this, text] {
            shownEnd_.reset();
            Label5->setText(text);
        });
    };
    display.progress = [this](int maximum, int position) {
        post([this, maximum, position] {
            ProgressBar1->setMaximum(maximum);
            ProgressBar1->setValue(position);
        });
    };
    // True at the start of a run disables Read, Write and Reset. False, sent by run at its end,
    // goes through transferEnded, which also frees the tab bar and cursor.
    display.transferButtons = [this](bool running) {
        post([this, running] { running ? setTransferButtons(true) : transferEnded(); });
    };
    // The Stop buttons set the thread's stop flag directly.
    display.processEvents = [] {};
    // The transfer reads and writes transferCells_, never the grid, and asks the getter for the
    // thread each time it needs it.
    transfer_ = std::make_unique<BlockTableTransfer>(context_.link, *transferCells_,
                                                     context_.thread, std::move(display));

    // Any move of the current cell updates the hint and the mode button.
    connect(Reftab_SG, &QTableWidget::currentCellChanged, this, [this] { Reftab_SGClick(); });
    // Edits by the user repaint the cell; markCell blocks the grid's signals, so its own changes
    // do not re-enter here.
    connect(Reftab_SG, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { markCell(item->row(), item->column()); });
    connect(Reftab_SG->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int oldVisual, int newVisual) {
                // The grid keeps its rows in place and moves the block's cells instead, so the
                // transfers and files always see the rows in their shown order.
                QHeaderView* header = Reftab_SG->verticalHeader();
                const QSignalBlocker blocker(header);
                // Moves the header back, for example a drag of row 5 to position 3 restores row 5.
                // MoveBlockRow then shifts the cells of row 5 up to row 3 and moves rows 3 and 4
                // down.
                header->moveSection(newVisual, oldVisual);
                Reftab_SGRowMoved(oldVisual, newVisual);
            });
    connect(readrefTab_Btn, &QPushButton::clicked, this, &BlockTableTab::readrefTab_BtnClick);
    connect(writerefTab_Btn, &QPushButton::clicked, this, &BlockTableTab::writerefTab_BtnClick);
    connect(resetrefTab_Btn, &QPushButton::clicked, this, &BlockTableTab::resetrefTab_BtnClick);
    connect(CancelrefTab_Btn, &QPushButton::clicked, this, &BlockTableTab::CancelrefTab_BtnClick);
    // Button3 is a second Stop button with the same handler.
    connect(Button3, &QPushButton::clicked, this, &BlockTableTab::CancelrefTab_BtnClick);
    connect(SaveRefTab_Btn, &QPushButton::clicked, this, &BlockTableTab::SaveRefTab_BtnClick);
    connect(OpenRefTab_Btn, &QPushButton::clicked, this, &BlockTableTab::OpenRefTab_BtnClick);
    retranslate();
}

// Defined here, where GridCells, TransferCells and BlockTableTransfer are complete types, as their
// unique_ptr members need for destruction.
BlockTableTab::~BlockTableTab() = default;

BlockCells& BlockTableTab::cells() {
    return *cells_;
}

void BlockTableTab::retranslate() {
    readrefTab_Btn->setText(MainText("Lesen"));
    writerefTab_Btn->setText(MainText("Schreiben"));
    resetrefTab_Btn->setText(MainText("Löschen"));
    CancelrefTab_Btn->setText(MainText("Stop"));
    Button3->setText(MainText("Stop"));
    DateiRefTab_GrB->setTitle(MainText("Datei Fahrdatensätze"));
    SaveRefTab_Btn->setText(MainText("Speichern"));
    OpenRefTab_Btn->setText(MainText("Öffnen"));
    Simulation_Btn->setText(MainText("Simulation"));
    // Titles and units are rewritten in the new language.
    fillTitleRows();
    // An end status on show is said again in the new language; a progress text is left as it is.
    if (shownEnd_) {
        showEnd(*shownEnd_);
    }
    // A hidden hint is filled when it is next shown, so only a visible one is refreshed here.
    if (RefTabHinweis_Mem->isVisible()) {
        RefTabHinweis_Mem->setPlainText(BlockHintLines(Texts::english()).join(QLatin1Char('\n')));
    }
}

void BlockTableTab::fillTitleRows() {
    // Keeps itemChanged, and so markCell, quiet while the title and unit rows are written.
    const QSignalBlocker blocker(Reftab_SG);
    cells_->setCell(0, 0, QString());
    for (int column = 1; column < BlockCells::kColumns; ++column) {
        cells_->setCell(column, 0, Texts::text(kTitleKeys[column - 1]));
    }
    // Without a unit function the unit is empty: the position column then shows "[]". With units
    // mm and s, columns 5 and 6 show "[mm/s^2]".
    const QString position = context_.positionUnit ? context_.positionUnit() : QString();
    const QString time = context_.timeUnit ? context_.timeUnit() : QString();
    const QString units[] = {
        QString(),
        QLatin1Char('[') + position + QLatin1Char(']'),
        QStringLiteral("[0.5 ms]"),
        QString(),
        QLatin1Char('[') + position + QLatin1Char('/') + time + QLatin1Char(']'),
        QLatin1Char('[') + position + QLatin1Char('/') + time + QStringLiteral("^2]"),
        QLatin1Char('[') + position + QLatin1Char('/') + time + QStringLiteral("^2]"),
        QStringLiteral("[mA]"),
    };
    for (int column = 0; column < BlockCells::kColumns; ++column) {
        cells_->setCell(column, 1, units[column]);
    }
}

// Runs on every showing of the tab, not only the first.
void BlockTableTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    enterTab();
}

void BlockTableTab::enterTab() {
    Reftab_SG->setColumnWidth(0, kNumberColumnWidth);
    {
        const QSignalBlocker blocker(Reftab_SG);
        // Block numbers in column 0 are written with signals blocked, so they are not treated as
        // user edits.
        NumberBlocks(*cells_);
    }
    fillTitleRows();
    // Write and Reset stay off until the thread reports kFinished to dispatch, which enables them
    // again.
    writerefTab_Btn->setEnabled(false);
    resetrefTab_Btn->setEnabled(false);
    CancelrefTab_Btn->setEnabled(true);
    CancelrefTab_Btn->show();
    TRefTabThread* thread = preparedThread();
    if (!thread) {
        return;
    }
    thread->setStopFlag(0);
    thread->setDoneFlag(0);
    // The thread is resumed in kFinished mode with clear flags, so its dispatch brings the status
    // and buttons into the finished state.
    thread->setMode(TRefTabThread::kFinished);
    thread->resume();
}

void BlockTableTab::post(std::function<void()> operation) {
    // The thread's status displays travel the same way, so they come after the transfer's
    // last progress.
    UiDispatcher::post([tab = self_, operation = std::move(operation)] {
        if (tab) {
            operation();
        }
    });
}

// kFinished shows the unstopped end text and frees the buttons; any other mode is shown as
// stopped, and the buttons are left alone.
void BlockTableTab::dispatch(std::int32_t mode) {
    switch (mode) {
    case TRefTabThread::kFinished:
        showEnd(false);
        setTransferButtons(false);
        break;
    default:
        showEnd(true);
        break;
    }
}

void BlockTableTab::showEnd(bool stopped) {
    // Recorded so that retranslate can repeat the same end text.
    shownEnd_ = stopped;
    Label5->setText(BlockTableTransfer::EndText(stopped, transfer_->outcome()));
}

void BlockTableTab::setTransferButtons(bool running) {
    readrefTab_Btn->setEnabled(!running);
    writerefTab_Btn->setEnabled(!running);
    resetrefTab_Btn->setEnabled(!running);
    CancelrefTab_Btn->setEnabled(running);
}

// The getter may return a different thread later, and each new one is registered once.
TRefTabThread* BlockTableTab::preparedThread() {
    TRefTabThread* thread = context_.thread();
    // The dispatch is set once per thread, before the thread first runs.
    if (thread && dispatchingThread_ != thread) {
        thread->setDispatch([this](std::int32_t mode) { dispatch(mode); });
        // This callback runs on the block-table thread, so transfer_ works only on transferCells_
        // there.
        thread->setTransfer([this](std::int32_t mode) { transfer_->run(mode); });
        dispatchingThread_ = thread;
    }
    return thread;
}

void BlockTableTab::startTransfer(std::int32_t mode) {
    TRefTabThread* thread = preparedThread();
    // A stopped transfer may still finish its current cell.
    if (!thread || transferRunning_) {
        return;
    }
    removeModeButton();
    // The grid is copied on this thread before the thread resumes, so the transfer never reads the
    // widgets.
    transferCells_->copyFrom(*cells_);
    shownEnd_.reset();
    transferRunning_ = true;
    // The tab cannot be left while the transfer runs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (QTabBar* bar = pages()) {
        bar->setEnabled(false);
    }
    // Flags are cleared and the mode is set before resume, so the thread starts with the new mode
    // and no stale stop.
    thread->setStopFlag(0);
    thread->setDoneFlag(0);
    thread->setMode(mode);
    thread->resume();
}

void BlockTableTab::transferEnded() {
    // Buttons are freed even when no transfer was marked as running.
    setTransferButtons(false);
    // Only the call that ends a started transfer restores the tab bar and cursor, so the cursor is
    // not restored twice.
    if (!transferRunning_) {
        return;
    }
    transferRunning_ = false;
    if (QTabBar* bar = pages()) {
        bar->setEnabled(true);
    }
    QApplication::restoreOverrideCursor();
    // No box once the program has ended the thread: the window is closing.
    if (const std::optional<CellPosition> missing = transfer_->outcome().missingValue;
        context_.thread() && missing) {
        context_.dialogs.messageBox(BlockTableTransfer::MissingValueText(*missing),
                                    QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
    }
}

// A page of a QTabWidget sits inside its internal stack widget, so the search walks up through
// ancestors to the first QTabWidget.
QTabBar* BlockTableTab::pages() const {
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(ancestor)) {
            return tabs->tabBar();
        }
    }
    return nullptr;
}

void BlockTableTab::readrefTab_BtnClick() {
    startTransfer(TRefTabThread::kReadTable);
}

void BlockTableTab::writerefTab_BtnClick() {
    startTransfer(TRefTabThread::kWriteTable);
}

void BlockTableTab::CancelrefTab_BtnClick() {
    // Only the stop flag is set; the transfer sees it at the next cell or row, and
    // transferRunning_ stays true until transferEnded.
    if (TRefTabThread* thread = context_.thread()) {
        thread->setStopFlag(1);
    }
    setTransferButtons(false);
}

void BlockTableTab::resetrefTab_BtnClick() {
    ClearBlocks(*cells_);
}

void BlockTableTab::Reftab_SGClick() {
    const int row = Reftab_SG->currentRow();
    const int column = Reftab_SG->currentColumn();
    // The roles of blocks 1 to 4 are fixed in the drive; the hint replaces its text, never adds.
    if (row >= 0 && row < BlockCells::kFirstBlockRow + 4) {
        RefTabHinweis_Mem->setPlainText(BlockHintLines(Texts::english()).join(QLatin1Char('\n')));
        RefTabHinweis_Mem->show();
    } else {
        RefTabHinweis_Mem->hide();
    }
    // The "..." button appears only in the mode column of a block row; any other cell removes it.
    if (column == BlockCells::kModeColumn && row >= BlockCells::kFirstBlockRow) {
        placeModeButton(row);
    } else {
        removeModeButton();
    }
}

void BlockTableTab::placeModeButton(int row) {
    // At most one mode button exists at a time.
    removeModeButton();
    QTableWidgetItem* item = Reftab_SG->item(row, BlockCells::kModeColumn);
    const QRect cell = Reftab_SG->visualItemRect(item);
    modeButton_ = NamedControl<QPushButton>(Reftab_SG->viewport(), "ModeEdit_Btn");
    modeButton_->setText(QStringLiteral("..."));
    QFont font = modeButton_->font();
    font.setBold(true);
    font.setPointSize(14);
    modeButton_->setFont(font);
    // A square button sized from the cell height and aligned to the cell's right edge. For a
    // 19-pixel cell, side is 21 and the left edge is cell.right() - 20, in viewport coordinates as
    // visualItemRect gives them.
    const int side = cell.height() + 2;
    modeButton_->setGeometry(cell.right() + 1 - side, cell.top(), side, side);
    modeButton_->show();
    connect(modeButton_, &QPushButton::clicked, this, &BlockTableTab::editMode);
}

void BlockTableTab::removeModeButton() {
    // Deleting null does nothing, and resetting the pointer keeps a later call from deleting
    // twice.
    delete modeButton_;
    modeButton_ = nullptr;
}

void BlockTableTab::editMode() {
    const int row = Reftab_SG->currentRow();
    // Without an editor, or outside the block rows, the button does nothing.
    if (!modeEditor_ || row < BlockCells::kFirstBlockRow) {
        return;
    }
    // A mode cell that is not an integer opens the editor at 0.
    const std::int32_t mode = CellInteger(cells_->cell(BlockCells::kModeColumn, row)).value_or(0);
    modeEditor_->setCell(row, BlockCells::kModeColumn, mode);
    if (modeEditor_->exec() == QDialog::Accepted) {
        // Written through cells_, so the missing mark is cleared and the cell is repainted.
        cells_->setCell(BlockCells::kModeColumn, row, QString::number(modeEditor_->mode()));
    }
}

void BlockTableTab::Reftab_SGRowMoved(int from, int to) {
    MoveBlockRow(*cells_, from, to);
}

void BlockTableTab::markCell(int row, int column) {
    QTableWidgetItem* item = Reftab_SG->item(row, column);
    // Changing the item's data would raise itemChanged again, and the blocker stops that loop.
    const QSignalBlocker blocker(Reftab_SG);
    // A value the user typed over a missing one is the user's own.
    if (cells_->missing(column, row) && item->text() != QLatin1String(ref_file::kMissingValue)) {
        item->setData(kMissingRole, QVariant());
    }
    PaintBlockCell(*item);
}

void BlockTableTab::SaveRefTab_BtnClick() {
    FileDialogRequest request;
    request.filter =
        QStringLiteral("Trelvik Referenz-Parameter (*.ref)|*.ref|alle Dateien (*.*)|*.*");
    request.defaultSuffix = QStringLiteral("ref");
    const std::optional<QString> chosen = context_.dialogs.saveFile(request);
    // A cancelled dialog or an empty name saves nothing.
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    CellPosition bad{};
    QString error;
    switch (ref_file::Save(*cells_, ref_file::WithExtension(*chosen), &bad, &error)) {
    case ref_file::SaveResult::Saved:
        break;
    case ref_file::SaveResult::NotInteger:
        // The row is reported as bad.row - 1, so grid row 3 is shown as 2: the same numbering the
        // transfer's messages use.
        context_.dialogs.messageBox(Texts::text("IntNeeded") + QStringLiteral(" (") +
                                        Texts::text("Zeile") + QLatin1Char(' ') +
                                        QString::number(bad.row - 1) + QStringLiteral(", ") +
                                        Texts::text("Spalte") + QLatin1Char(' ') +
                                        QString::number(bad.column) + QLatin1Char(')'),
                                    QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
        break;
    case ref_file::SaveResult::WriteFailed:
        context_.dialogs.messageBox(error, QStringLiteral("Error"), MessageIcon::Stop,
                                    MessageButtons::Ok);
        break;
    }
}

void BlockTableTab::OpenRefTab_BtnClick() {
    FileDialogRequest request;
    request.filter = QStringLiteral("Block Table-Datei (*.ref)|*.ref|Alle Dateien (*.*)|*.*");
    const std::optional<QString> chosen = context_.dialogs.openFile(request);
    if (!chosen) {
        return;
    }
    // The chosen name needs ".ref" somewhere in it. A name without it, or a failed Open, gives the
    // same error message.
    if (!chosen->contains(QStringLiteral(".ref")) || !ref_file::Open(*cells_, *chosen)) {
        context_.dialogs.messageBox(Texts::text("ErrParamFile"), QStringLiteral("Error"),
                                    MessageIcon::Stop, MessageButtons::Ok);
    }
}

bool BlockTableTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Reftab_SG && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Copy and Paste are consumed, so the table's own key handling does not also act on them;
        // other keys pass on.
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteClipboard();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BlockTableTab::copySelection() {
    const QList<QTableWidgetSelectionRange> ranges = Reftab_SG->selectedRanges();
    if (ranges.isEmpty()) {
        return;
    }
    // Only the first selected range is copied.
    const QTableWidgetSelectionRange& range = ranges.first();
    QApplication::clipboard()->setText(block_clipboard::Copy(
        *cells_, range.leftColumn(), range.topRow(), range.rightColumn(), range.bottomRow()));
}

void BlockTableTab::pasteClipboard() {
    const int row = Reftab_SG->currentRow();
    const int column = Reftab_SG->currentColumn();
    if (row < 0 || column < 0) {
        return;
    }
    // The current cell is the top-left corner of the pasted text; nothing is pasted without a
    // current cell.
    block_clipboard::Paste(*cells_, column, row, QApplication::clipboard()->text());
}
