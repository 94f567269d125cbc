#include "TNetScan_Frm.h"

#include "BackgroundTask.h"
#include "DialogService.h"
#include "FormHelpers.h"
#include "LiveListTable.h"
#include "OffUiThread.h"
#include "SetFormControlsEnabled.h"
#include "TProfibus.h"
#include "Texts.h"
#include "UiEvents.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

TNetScan_Frm::TNetScan_Frm(DialogService& dialogs, std::function<int()> interfaceIndex,
                           QWidget* parent)
    : RetranslatingWindow<QDialog>(parent), dialogs_(dialogs),
      interfaceIndex_(std::move(interfaceIndex)) {
    setObjectName(QStringLiteral("NetScan_Frm"));
    auto* layout = new QVBoxLayout(this);
    Grid = NamedControl<QTableWidget>(this, "Grid", 2, 1);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(std::max(15, Grid->fontMetrics().height() + 2));
    Grid->setColumnWidth(0, 261);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    Seek_Btn = NamedControl<QPushButton>(this, "Seek_Btn");
    Close_Btn = NamedControl<QPushButton>(this, "Close_Btn");
    buttons->addStretch();
    buttons->addWidget(Seek_Btn);
    buttons->addWidget(Close_Btn);
    layout->addLayout(buttons);
    StatusBar1 = NamedControl<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    connect(Seek_Btn, &QPushButton::clicked, this, &TNetScan_Frm::Seek_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &TNetScan_Frm::Close_BtnClick);
    resize(300, 320);
    retranslate();
}

TNetScan_Frm::~TNetScan_Frm() {
    stopScan_ = true;
    scanTask_.reset();
}

QString TNetScan_Frm::Choose(const char* german, const char* english) {
    return QString::fromUtf8(Texts::english() ? english : german);
}

void TNetScan_Frm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TNetScan_Frm::FormShow() {
    retranslate();
    setCell(0, 0, Choose("Slaveadresse", "Slaveaddress"));
    endScan();
    bus_.reset();
    try {
        ProfibusHost& host = *this;
        bus_ = std::make_unique<TProfibus>(interfaceIndex_() + 1, host);
    } catch (const std::exception& error) {
        // No baud rate stored yet: nothing to open.
        Seek_Btn->setEnabled(false);
        dialogs_.messageBox(QString::fromStdString(error.what()), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    Seek_Btn->setEnabled(false);
    for (int row = 0; row < Grid->rowCount(); ++row) {
        setCell(0, row, QString());
    }
    ProcessPendingEvents();
    Grid->setRowCount(2);
    setCell(0, 0, Choose("Slaveadresse", "Slave ID"));
    showOwnStatus("NetScanStart");
    const int error = bus_->OpenInterface();
    if (error != 0) {
        const QString number = QString::number(error);
        const QString text =
            Choose("Fehler beim initialisieren des Profibus-Adapters.\n"
                   "überprüfen sie die Com-Port- und Baudrate-Einstellungen unter "
                   "Tools->Einstellungen\n"
                   "und ob die Hardware korrekt mit dem PC verbunden und installiert ist\n"
                   "oder ob noch ein andere Task aktiv ist, der das Profibus-Gerät besetzt.\n"
                   "Fehlernummer:",
                   "Error while initalizing the Profibus-Adapter.\n"
                   "Check the Com-Port- and Baudrate-Settings in Tools->Settings and if the "
                   "Hardware was properly connected and installed on the PC or if there was any "
                   "open task that was occupying the profibus-device.\n"
                   "Errornumber:");
        dialogs_.messageBox(text + number, Choose("Fehler: ", "Error: ") + number,
                            MessageIcon::Stop, MessageButtons::Ok);
        bus_->CloseInterface();
        return;
    }
    setCell(0, 1, QString());
    setCursor(Qt::ArrowCursor);
    Seek_Btn->setEnabled(true);
    ProcessPendingEvents();
}

void TNetScan_Frm::Seek_BtnClick() {
    if (scanTask_ || !bus_) {
        return;
    }
    SetFormControlsEnabled(*this, false, Qt::WaitCursor);
    // Closing the window stops the scan.
    Close_Btn->setEnabled(true);
    Grid->setRowCount(2);
    showOwnStatus("BusNodes");
    stopScan_ = false;
    for (std::unique_ptr<LiveListTable>& pass : passes_) {
        pass = std::make_unique<LiveListTable>();
    }
    // Each call rebuilds the list from the live list; the grid shows the third.
    scanTask_ = std::make_unique<BackgroundTask>([this] {
        for (std::unique_ptr<LiveListTable>& pass : passes_) {
            if (stopScan_) {
                return;
            }
            bus_->ScanBus(*pass);
        }
        QMetaObject::invokeMethod(this, &TNetScan_Frm::scanEnded, Qt::QueuedConnection);
    });
    scanTask_->resume();
}

void TNetScan_Frm::scanEnded() {
    if (!scanTask_ || stopScan_) {
        return;
    }
    scanTask_.reset();
    for (const std::unique_ptr<LiveListTable>& pass : passes_) {
        if (pass->rowCount() == 0) {
            continue;
        }
        Grid->setRowCount(pass->rowCount());
        for (int row = 1; row < pass->rowCount(); ++row) {
            setCell(0, row, pass->cellText(0, row));
        }
    }
    showOwnStatus("NetScanDone");
    SetFormControlsEnabled(*this, true, Qt::ArrowCursor);
}

void TNetScan_Frm::endScan() {
    stopScan_ = true;
    if (scanTask_) {
        RunOffUiThread([this] { scanTask_->waitFor(); });
        scanTask_.reset();
    }
}

void TNetScan_Frm::Close_BtnClick() {
    close();
}

void TNetScan_Frm::reject() {
    // Escape while the window waits for a stopped scan to end.
    if (closing_) {
        return;
    }
    closing_ = true;
    FormClose();
    QDialog::reject();
    closing_ = false;
}

void TNetScan_Frm::FormClose() {
    showOwnStatus("NetScanClosing");
    SetFormControlsEnabled(*this, false, Qt::WaitCursor);
    ProcessPendingEvents();
    endScan();
    bus_.reset();
    // The controls come back for the next show, which enables the scan only once the interface
    // is open.
    SetFormControlsEnabled(*this, true, Qt::ArrowCursor);
    ProcessPendingEvents();
}

void TNetScan_Frm::setStatusText(const QString& text) {
    statusKey_ = nullptr;
    StatusBar1->showMessage(text);
}

void TNetScan_Frm::showOwnStatus(const char* key) {
    statusKey_ = key;
    StatusBar1->showMessage(Texts::text(key));
}

void TNetScan_Frm::setRowCount(int rows) {
    Grid->setRowCount(rows);
}

void TNetScan_Frm::setCellText(int column, int row, const QString& text) {
    setCell(column, row, text);
}

void TNetScan_Frm::setCell(int column, int row, const QString& text) {
    if (row >= Grid->rowCount()) {
        Grid->setRowCount(row + 1);
    }
    if (QTableWidgetItem* item = Grid->item(row, column)) {
        item->setText(text);
    } else {
        Grid->setItem(row, column, new QTableWidgetItem(text));
    }
}

void TNetScan_Frm::retranslate() {
    setWindowTitle(tr("NetScan"));
    Seek_Btn->setText(tr("Scan"));
    Close_Btn->setText(tr("Abbrechen"));
    if (Grid->rowCount() > 0 && Grid->item(0, 0)) {
        setCell(0, 0, Choose("Slaveadresse", "Slave ID"));
    }
    if (statusKey_) {
        showOwnStatus(statusKey_);
    }
}
