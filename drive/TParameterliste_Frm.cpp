/*
 * Shows every catalogue parameter in a grid and moves their values between the grid, the drive,
 * the registry and ".kvd" files. Row r of Grid always stands for entries_[r]: fillGrid builds both
 * from the catalogue on each show, and every other method indexes one by the other. Read, Write
 * and Compare each bracket a run with beginRun and endRun. The bus accesses run through
 * BusOperations, and their per-parameter callback step hands progress to the UI thread and hears
 * Cancel. Compare fills driveValues_ and differing_, and clearComparison empties them whenever the
 * grid's values are replaced. filling_ keeps programmatic cell changes from counting as user
 * edits.
 */
#include "TParameterliste_Frm.h"

#include "BusOperations.h"
#include "DialogService.h"
#include "DriveLink.h"
#include "FormHelpers.h"
#include "ParameterFile.h"
#include "ParameterListTransfer.h"
#include "Registry.h"
#include "StatusSink.h"
#include "StoredSettings.h"
#include "Texts.h"
#include "UiDispatcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Registry key that holds the values of the last complete read, one integer per parameter number.
const QString kParamlistKey = QStringLiteral("Paramlist");
const QColor kDifferingColour(255, 210, 200);

// Translates a German source text in the translation context "TParameterliste_Frm"; keyed status
// texts go through Texts::text instead.
QString Text(const char* german) {
    return QCoreApplication::translate("TParameterliste_Frm", german);
}

// Joins numbers with ", ", for example {5, 9} gives "5, 9"; an empty list gives an empty string.
QString Numbers(const std::vector<int>& numbers) {
    QStringList texts;
    for (const int number : numbers) {
        texts << QString::number(number);
    }
    return texts.join(QStringLiteral(", "));
}

// "text: numbers" for a non-empty list.
void AddPart(QStringList& parts, const char* key, const std::vector<int>& numbers) {
    // Empty lists add nothing, so an account names only the kinds of failure that occurred, e.g.
    // "<ListFailed text> 5, 9".
    if (!numbers.empty()) {
        parts << Texts::text(key) + QLatin1Char(' ') + Numbers(numbers);
    }
}

} // namespace

TParameterliste_Frm::TParameterliste_Frm(DriveLink& link, DialogService& dialogs,
                                         StatusSink& mainStatus, BusOperations& operations,
                                         QString catalogueFolder, QWidget* parent)
    : RetranslatingWindow<QWidget>(parent, Qt::Window), link_(link), dialogs_(dialogs),
      mainStatus_(mainStatus), operations_(operations),
      catalogueFolder_(std::move(catalogueFolder)) {
    setObjectName(QStringLiteral("Parameterliste_Frm"));
    // Application-modal so that no other window can start bus traffic while the list is open.
    setWindowModality(Qt::ApplicationModal);
    buildForm();
    // Runs after buildForm because it sets the texts of the controls built there; the catalogue is
    // loaded only when the window is shown.
    retranslate();
    resize(520, 600);
}

void TParameterliste_Frm::buildForm() {
    auto* layout = new QVBoxLayout(this);
    auto* filterRow = new QHBoxLayout;
    Filter_Lab = NamedControl<QLabel>(this, "Filter_Lab");
    Filter_ED = NamedControl<QLineEdit>(this, "Filter_ED");
    Filter_ED->setClearButtonEnabled(true);
    filterRow->addWidget(Filter_Lab);
    filterRow->addWidget(Filter_ED, 1);
    layout->addLayout(filterRow);

    Grid = NamedControl<QTableWidget>(this, "Grid", 0, int(kColumnCount));
    Grid->verticalHeader()->hide();
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press starts editing, so typing into a selected value cell replaces it directly.
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // Element numbers run to five digits and values to eleven characters.
    Grid->setColumnWidth(kNumber, 60);
    Grid->setColumnWidth(kName, 250);
    Grid->setColumnWidth(kValue, 90);
    Grid->setColumnWidth(kDriveValue, 90);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    // The drive column stays hidden until a comparison fills it.
    Grid->setColumnHidden(kDriveValue, true);
    layout->addWidget(Grid, 1);

    auto* buttons = new QHBoxLayout;
    Read_Btn = NamedControl<QPushButton>(this, "Read_Btn");
    Write_Btn = NamedControl<QPushButton>(this, "Write_Btn");
    Compare_Btn = NamedControl<QPushButton>(this, "Compare_Btn");
    Cancel_Btn = NamedControl<QPushButton>(this, "Cancel_Btn");
    for (QPushButton* button : {Read_Btn, Write_Btn, Compare_Btn, Cancel_Btn}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    Datei_GrB = NamedControl<QGroupBox>(this, "Datei_GrB");
    auto* fileButtons = new QHBoxLayout(Datei_GrB);
    Save_Btn = NamedControl<QPushButton>(Datei_GrB, "Save_Btn");
    Save_Btn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Open_Btn = NamedControl<QPushButton>(Datei_GrB, "Open_Btn");
    Open_Btn->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    fileButtons->addWidget(Save_Btn);
    fileButtons->addWidget(Open_Btn);
    buttons->addWidget(Datei_GrB);
    layout->addLayout(buttons);
    OnlyDiffering_CB = NamedControl<QCheckBox>(this, "OnlyDiffering_CB");
    layout->addWidget(OnlyDiffering_CB);

    StatusBar1 = NamedControl<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    Progress = NamedControl<QProgressBar>(StatusBar1, "Progress");
    Progress->setFixedWidth(153);
    Progress->setTextVisible(false);
    // Shown only during a run by beginRun.
    Progress->hide();
    Step_Lab = NamedControl<QLabel>(StatusBar1, "Step_Lab");
    StatusBar1->addWidget(Progress);
    StatusBar1->addWidget(Step_Lab, 1);
    layout->addWidget(StatusBar1);

    connect(Read_Btn, &QPushButton::clicked, this, &TParameterliste_Frm::Read_BtnClick);
    connect(Write_Btn, &QPushButton::clicked, this, &TParameterliste_Frm::Write_BtnClick);
    connect(Compare_Btn, &QPushButton::clicked, this, &TParameterliste_Frm::Compare_BtnClick);
    connect(Save_Btn, &QPushButton::clicked, this, &TParameterliste_Frm::Save_BtnClick);
    connect(Open_Btn, &QPushButton::clicked, this, &TParameterliste_Frm::Open_BtnClick);
    // Cancel only raises a flag; the running task sees it at its next step, between two
    // parameters.
    connect(Cancel_Btn, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
    connect(Filter_ED, &QLineEdit::textChanged, this, &TParameterliste_Frm::applyFilter);
    // itemChanged also fires for changes made by code, which valueEdited filters out through
    // filling_.
    connect(Grid, &QTableWidget::itemChanged, this, &TParameterliste_Frm::valueEdited);
}

void TParameterliste_Frm::retranslate() {
    setWindowTitle(Text("Parameterliste"));
    Filter_Lab->setText(Text("Filter (Nummer oder Name):"));
    Read_Btn->setText(Text("Lesen"));
    Write_Btn->setText(Text("Schreiben"));
    Compare_Btn->setText(Text("Mit Antrieb vergleichen"));
    Cancel_Btn->setText(Text("Abbrechen"));
    Datei_GrB->setTitle(Text("Datei Parameter"));
    Save_Btn->setText(Text("Speichern"));
    Open_Btn->setText(Text("Öffnen"));
    OnlyDiffering_CB->setText(Text("Nur abweichende Zeilen schreiben"));
    Grid->setHorizontalHeaderLabels(
        {Text("Nummer"), Text("Name"), Text("Wert (Dec)"), Text("Antrieb")});
    // After a language switch, renames the rows from that language's catalogue without reloading
    // values.
    showCatalogueNames();
}

void TParameterliste_Frm::showCatalogueNames() {
    // Before the first show there are no rows to rename.
    if (entries_.empty()) {
        return;
    }
    // Texts::english() chooses which catalogue file is read, so the file follows the UI language.
    const std::vector<CatalogueEntry> named = ParameterCatalogue::load(
        QDir(catalogueFolder_).filePath(ParameterCatalogue::fileName(Texts::english())));
    // Only a catalogue with the same rows names them; values, marks and edits stay.
    const bool sameRows = std::equal(
        named.begin(), named.end(), entries_.begin(), entries_.end(),
        [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.number == b.number; });
    // The two-range std::equal also requires equal lengths, so a catalogue with one row more or
    // less leaves the names as they were.
    if (!sameRows) {
        return;
    }
    for (std::size_t row = 0; row < named.size(); ++row) {
        entries_[row].name = named[row].name;
        Grid->item(static_cast<int>(row), kName)->setText(named[row].name);
    }
    reserveNameWidth();
    // The filter also matches names, so the visible rows can change with the language.
    applyFilter(Filter_ED->text());
}

void TParameterliste_Frm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show caused by code resets the list; a spontaneous show, such as restoring a
    // minimised window, keeps values and edits.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TParameterliste_Frm::FormShow() {
    // Enables everything, then disables what needs a read (Save) or an opened file (Write,
    // Compare, the checkbox).
    for (QWidget* control : findChildren<QWidget*>()) {
        control->setEnabled(true);
    }
    Save_Btn->setEnabled(false);
    Write_Btn->setEnabled(false);
    Compare_Btn->setEnabled(false);
    OnlyDiffering_CB->setEnabled(false);
    OnlyDiffering_CB->setChecked(false);
    Cancel_Btn->setEnabled(false);
    // The flags that endRun uses to enable Save, Write and Compare start false again.
    listRead_ = false;
    fileOpened_ = false;
    Step_Lab->clear();
    retranslate();
    mainStatus_.setStatusText(Texts::text("ListStarting"));
    mainStatus_.setStatusText(Texts::text("ListReadingIni"));
    // Reloading the catalogue discards the values, edits and comparison of the previous session.
    entries_ = ParameterCatalogue::load(
        QDir(catalogueFolder_).filePath(ParameterCatalogue::fileName(Texts::english())));
    fillGrid();
    applyFilter(Filter_ED->text());
}

void TParameterliste_Frm::fillGrid() {
    // Keeps setItem's itemChanged signals from being taken as user edits.
    filling_ = true;
    // Runs while the old items still exist, because clearComparison walks the current rows.
    clearComparison();
    Grid->setRowCount(0);
    Grid->setRowCount(static_cast<int>(entries_.size()));
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const CatalogueEntry& entry = entries_[row];
        auto fixed = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            return item;
        };
        Grid->setItem(row, kNumber, fixed(QString::number(entry.number)));
        Grid->setItem(row, kName, fixed(entry.name));
        auto* value = new QTableWidgetItem;
        // Rows whose entry has no value stay read-only, so only value-bearing rows can be edited.
        if (!entry.hasValue()) {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        Grid->setItem(row, kValue, value);
        Grid->setItem(row, kDriveValue, fixed(QString()));
    }
    filling_ = false;
    reserveNameWidth();
}

void TParameterliste_Frm::reserveNameWidth() {
    QStringList names;
    for (const CatalogueEntry& entry : entries_) {
        names << entry.name;
    }
    ReserveWidth(*Grid, kName, names);
}

// Linear search; differing_ uses it to sort numbers into grid order.
int TParameterliste_Frm::rowOf(int number) const {
    const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                    [number](const auto& e) { return e.number == number; });
    return entry == entries_.end() ? -1 : static_cast<int>(entry - entries_.begin());
}

QString TParameterliste_Frm::valueText(int row) const {
    // Each row has a value item from fillGrid, so item is never null for a row in range.
    return Grid->item(row, kValue)->text();
}

void TParameterliste_Frm::setValueText(int row, const QString& text) {
    // The guard makes code-set text count neither as an edit nor as a new difference mark.
    filling_ = true;
    Grid->item(row, kValue)->setText(text);
    filling_ = false;
}

std::map<int, QString> TParameterliste_Frm::valueTexts() const {
    std::map<int, QString> texts;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        // Keyed by parameter number; if the catalogue held a number twice, the later row's text
        // would win.
        texts[entries_[row].number] = valueText(row);
    }
    return texts;
}

// A row matches when its number starts with the filter or its name contains it, ignoring case:
// "12" matches 12, 120 and 1234 but not 312. headerMatches carries a matching array header on to
// the rows after it with a nonzero subindex, so those elements must follow their header. A
// subindex-0 row that is no array header resets it to false.
void TParameterliste_Frm::applyFilter(const QString& filter) {
    const QString wanted = filter.trimmed();
    bool headerMatches = false;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const CatalogueEntry& entry = entries_[row];
        const bool matches = wanted.isEmpty() || QString::number(entry.number).startsWith(wanted) ||
                             entry.name.contains(wanted, Qt::CaseInsensitive);
        if (entry.subindex == 0) {
            headerMatches = entry.arrayHeader() && matches;
        }
        // The elements of a matching array parameter show with it.
        Grid->setRowHidden(row, !(matches || (entry.subindex != 0 && headerMatches)));
    }
}

// Only user edits of the value column count; edited_ later decides, together with written_,
// whether closing locks the main window.
void TParameterliste_Frm::valueEdited(QTableWidgetItem* item) {
    if (filling_ || item->column() != kValue) {
        return;
    }
    edited_ = true;
    // Rows compared with the drive get their difference mark updated as the user types.
    if (driveValues_.count(entries_[item->row()].number)) {
        markDifference(item->row(), passwordEntered());
    }
}

bool TParameterliste_Frm::passwordEntered() const {
    // Only whether a password is stored matters, not its value.
    return StoredSettings().password().has_value();
}

void TParameterliste_Frm::beginRun(int count) {
    running_ = true;
    cancelRequested_ = false;
    // Cancel is a child of this window and is disabled by the loop too, so it is re-enabled below.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (control != StatusBar1 && !StatusBar1->isAncestorOf(control)) {
            control->setEnabled(false);
        }
    }
    Cancel_Btn->setEnabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // At least 1, because a range of 0 to 0 makes a QProgressBar show a busy indicator instead of
    // progress.
    Progress->setRange(0, std::max(count, 1));
    Progress->setValue(0);
    Progress->show();
}

void TParameterliste_Frm::endRun(const QString& account) {
    Progress->hide();
    Step_Lab->setText(account);
    QApplication::restoreOverrideCursor();
    for (QWidget* control : findChildren<QWidget*>()) {
        control->setEnabled(true);
    }
    Cancel_Btn->setEnabled(false);
    // Each button is gated on what it needs: Write and Compare an opened file, Save a completed
    // read, the checkbox drive values.
    Write_Btn->setEnabled(fileOpened_);
    Save_Btn->setEnabled(listRead_);
    Compare_Btn->setEnabled(fileOpened_);
    OnlyDiffering_CB->setEnabled(!driveValues_.empty());
    // running_ is cleared before close() so closeEvent does not defer the close again.
    running_ = false;
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        close();
    }
}

bool TParameterliste_Frm::step(const char* key, int position, int number) {
    // The window answers while the task waits for the bus, so Cancel is taken between two
    // parameters; everything else of it is disabled and the window is modal.
    bool going = false;
    // runAndWait blocks the task until the lambda has run on the UI thread, so going is set before
    // it is returned.
    UiDispatcher::runAndWait([this, key, position, number, &going] {
        Step_Lab->setText(Texts::text(key) + QLatin1Char(' ') + QString::number(number));
        Progress->setValue(position);
        going = !cancelRequested_;
    });
    return going;
}

bool TParameterliste_Frm::runAccesses(const std::function<void()>& accesses) {
    // The BusOperation argument is not used; the result says whether BusOperations ran the
    // accesses at all.
    return operations_.run(BusOperations::kOwnProgress, [&accesses](BusOperation&) { accesses(); });
}

void TParameterliste_Frm::Read_BtnClick() {
    // The progress range counts only the value-bearing entries, the ones a read asks for.
    const int count = static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                                     [](const auto& e) { return e.hasValue(); }));
    beginRun(count);
    parameter_list::ReadOutcome outcome;
    // outcome is written by the task and read here only after run has returned.
    const bool ran = runAccesses([this, &outcome] {
        outcome = parameter_list::Read(link_, entries_, [this](int position, int number) {
            return step("ReadParam", position, number);
        });
    });
    if (!ran) {
        // Nothing ran, so the grid and registry stay as they were.
        endRun(QString());
        return;
    }
    if (outcome.cancelled || outcome.abandoned) {
        // The grid and the stored values stay those of the last whole read: a list half of this
        // drive's values and half of another's would be saved or written as one.
        closeAfterRun_ = closeAfterRun_ || (outcome.abandoned && link_.connected());
        endRun(outcome.abandoned && !link_.connected() ? Texts::text("InitFirst")
                                                       : Texts::text("ListCancelled"));
        return;
    }
    Registry registry;
    // The stored values are those of this read alone.
    registry.deleteKey(kParamlistKey);
    registry.openKey(kParamlistKey, true);
    // Answered rows get their value in the grid and the registry; failed rows are blanked; all
    // other rows keep their text.
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const CatalogueEntry& entry = entries_[row];
        const auto value = outcome.values.find(entry.number);
        if (value != outcome.values.end()) {
            setValueText(row, QString::number(value->second));
            registry.writeInteger(QString::number(entry.number), value->second);
        } else if (std::find(outcome.failed.begin(), outcome.failed.end(), entry.number) !=
                   outcome.failed.end()) {
            // An unanswered row shows nothing rather than the answer of another parameter.
            setValueText(row, QString());
        }
    }
    registry.flush();
    // Drive values from an earlier comparison no longer belong to the values just read.
    clearComparison();
    QStringList account{Texts::text("Finish")};
    // For example "<Finish text>; <ListNotAnswered text> 5, 9".
    AddPart(account, "ListNotAnswered", outcome.failed);
    // Enables Save in endRun.
    listRead_ = true;
    endRun(account.join(QStringLiteral("; ")));
}

void TParameterliste_Frm::Write_BtnClick() {
    // Set before anything is sent; at close, edited_ together with written_ requests the
    // main-window lock.
    written_ = true;
    const StoredSettings settings;
    const bool password = settings.password().has_value();
    std::optional<std::vector<int>> only;
    // Restricts the write to the differing rows only when the checkbox is on and a comparison
    // exists; otherwise only stays empty.
    if (OnlyDiffering_CB->isChecked() && !driveValues_.empty()) {
        only = differing_;
    }
    const parameter_list::WritePlan plan =
        parameter_list::PlanWrite(entries_, valueTexts(), password, only);
    beginRun(static_cast<int>(plan.writes.size()));
    // The access code goes with the write only when a password is stored.
    const std::optional<std::int32_t> accessCode =
        password ? std::optional<std::int32_t>(settings.accessCode()) : std::nullopt;
    parameter_list::WriteOutcome outcome;
    const bool ran = runAccesses([this, &plan, &accessCode, &outcome] {
        outcome = parameter_list::Execute(
            link_, plan.writes, accessCode,
            [this](int position, int number) { return step("WriteParam", position, number); });
    });
    if (!ran) {
        endRun(QString());
        return;
    }
    // For example "<Finish text>: 12 <ListWritten text>", or the cancelled text in front of the
    // count.
    QStringList account{Texts::text(outcome.cancelled ? "ListCancelled" : "Finish") +
                        QStringLiteral(": ") + QString::number(outcome.written.size()) +
                        QLatin1Char(' ') + Texts::text("ListWritten")};
    if (outcome.accessCodeFailed) {
        account << Texts::text("ListAccessCode");
    }
    AddPart(account, "ListFailed", outcome.failed);
    AddPart(account, "ListNotSent", outcome.notSent);
    AddPart(account, "ListNotInteger", plan.invalid);
    const QString text = account.join(QStringLiteral("; "));
    endRun(text);
    // The message box appears only when something beyond the first part was reported: an
    // access-code failure, failed, unsent or non-integer rows.
    if (account.size() > 1) {
        dialogs_.messageBox(text, windowTitle(), MessageIcon::Information, MessageButtons::Ok);
    }
}

void TParameterliste_Frm::Save_BtnClick() {
    const std::optional<QString> chosen = dialogs_.saveFile(
        {Text("Parameter speichern"), parameter_file::dialogFilter(), QString(), QString()});
    if (!chosen) {
        return;
    }
    std::vector<parameter_file::Row> rows;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        // Only value-bearing rows are saved, with their text as shown in the grid.
        if (entries_[row].hasValue()) {
            rows.emplace_back(entries_[row].number, valueText(row));
        }
    }
    QString error;
    if (!parameter_file::save(parameter_file::kvdFileName(*chosen), rows, &error)) {
        dialogs_.messageBox(error, QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
    }
}

void TParameterliste_Frm::Open_BtnClick() {
    const std::optional<QString> chosen = dialogs_.openFile(
        {Text("Parameter öffnen"), parameter_file::dialogFilter(), QString(), QString()});
    if (!chosen) {
        return;
    }
    // The name is checked before the file is read, and a rejected one stops here with a message.
    if (!parameter_file::openableName(*chosen)) {
        dialogs_.messageBox(Texts::text("OnlyOpenkvd"), QStringLiteral("Error"), MessageIcon::Stop,
                            MessageButtons::Ok);
        return;
    }
    QString error;
    const std::optional<parameter_file::Values> values = parameter_file::load(*chosen, &error);
    if (!values) {
        dialogs_.messageBox(error, QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    // The comparison belongs to the values being replaced.
    clearComparison();
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const CatalogueEntry& entry = entries_[row];
        const auto value = values->find(entry.number);
        // A value is taken only for a value-bearing row that the file also contains.
        const bool kept = entry.hasValue() && value != values->end();
        // A blank marks a row the file has no value for: it is neither written nor saved.
        setValueText(row, kept ? QString::number(value->second) : QStringLiteral(" "));
    }
    fileOpened_ = true;
    Write_Btn->setEnabled(true);
    Compare_Btn->setEnabled(true);
    // An opened file counts as an edit, so writing it requests the main-window lock at close.
    edited_ = true;
}

void TParameterliste_Frm::Compare_BtnClick() {
    std::vector<CatalogueEntry> rows;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const QString text = valueText(row);
        // Rows with an empty or blank value have nothing to compare with and are not read.
        if (entries_[row].hasValue() && !text.isEmpty() && text != QLatin1String(" ")) {
            rows.push_back(entries_[row]);
        }
    }
    beginRun(static_cast<int>(rows.size()));
    parameter_list::ReadOutcome outcome;
    const bool ran = runAccesses([this, &rows, &outcome] {
        outcome = parameter_list::Read(link_, rows, [this](int position, int number) {
            return step("ReadParam", position, number);
        });
    });
    if (!ran) {
        endRun(QString());
        return;
    }
    // Only answered parameters enter driveValues_; unanswered rows show an empty drive cell and
    // stay unmarked.
    clearComparison();
    driveValues_ = outcome.values;
    Grid->setColumnHidden(kDriveValue, false);
    const bool password = passwordEntered();
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const auto value = driveValues_.find(entries_[row].number);
        Grid->item(row, kDriveValue)
            ->setText(value == driveValues_.end() ? QString() : QString::number(value->second));
        markDifference(row, password);
    }
    QStringList account{Texts::text("ListDiffering") + QLatin1Char(' ') +
                        QString::number(differing_.size())};
    AddPart(account, "ListNotAnswered", outcome.failed);
    if (outcome.cancelled) {
        account.prepend(Texts::text("ListCancelled"));
    }
    endRun(account.join(QStringLiteral("; ")));
    // With no drive answers, endRun left the checkbox disabled and differing_ is empty, so it
    // stays unchecked.
    OnlyDiffering_CB->setChecked(!differing_.empty());
}

void TParameterliste_Frm::markDifference(int row, bool passwordEntered) {
    const CatalogueEntry& entry = entries_[row];
    // Erasing first keeps a number from appearing twice when a row is marked again.
    std::erase(differing_, entry.number);
    const auto drive = driveValues_.find(entry.number);
    bool ok = false;
    const int value = valueText(row).trimmed().toInt(&ok, 10);
    // For example file text "100", drive value 90 and a parameter writable under the current
    // password state mark the row; a blank " " trims to empty, fails toInt and is never marked.
    const bool differs = drive != driveValues_.end() && ok && value != drive->second &&
                         entry.writable(passwordEntered);
    if (differs) {
        differing_.push_back(entry.number);
        // Keeps differing_ in grid order after each insertion.
        std::sort(differing_.begin(), differing_.end(),
                  [this](int a, int b) { return rowOf(a) < rowOf(b); });
    }
    const QBrush background = differs ? QBrush(kDifferingColour) : QBrush();
    // setBackground changes item data and emits itemChanged, which must not count as an edit.
    filling_ = true;
    for (int column = 0; column < kColumnCount; ++column) {
        Grid->item(row, column)->setBackground(background);
    }
    filling_ = false;
}

void TParameterliste_Frm::clearComparison() {
    driveValues_.clear();
    differing_.clear();
    // Also unchecks and disables the checkbox, since no comparison is left to restrict a write to.
    Grid->setColumnHidden(kDriveValue, true);
    filling_ = true;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            Grid->item(row, column)->setBackground(QBrush());
        }
        Grid->item(row, kDriveValue)->setText(QString());
    }
    filling_ = false;
    OnlyDiffering_CB->setChecked(false);
    OnlyDiffering_CB->setEnabled(false);
}

void TParameterliste_Frm::closeEvent(QCloseEvent* event) {
    if (running_) {
        // A run ends between two parameters; the window closes then.
        cancelRequested_ = true;
        // The close is refused now; endRun closes the window once the task stops at its next step.
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    // The lock is requested only when an edited or opened list was also written in this session.
    if (edited_ && written_) {
        emit mainWindowLockRequested();
    }
    // Reset so the next session starts without pending edits or writes.
    edited_ = false;
    written_ = false;
    QWidget::closeEvent(event);
}
