#include "TTrace_Frm.h"

#include "AtomicFileDevice.h"
#include "DialogService.h"
#include "FormHelpers.h"
#include "StoredSettings.h"
#include "TMask_Frm.h"
#include "TraceCellDelegate.h"
#include "TraceFormat.h"
#include "UiEvents.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

const QString kPausedMark = QStringLiteral(" ON!");
// A telegram shows this long after it came in, together with the ones that came meanwhile...
constexpr int kBatchMilliseconds = 50;
// ...but the view repaints no more often than this: five pictures a second are more than a person
// reads of a running trace, and a repaint costs more than recording the telegrams of a second.
constexpr int kRefreshMilliseconds = 200;

} // namespace

TTrace_Frm::TTrace_Frm(DialogService& dialogs, TMask_Frm& mask,
                       std::function<TelegramType()> telegramType, std::size_t capacity,
                       QWidget* parent)
    : RetranslatingWindow<QWidget>(parent), dialogs_(dialogs), mask_(mask),
      telegramType_(std::move(telegramType)), model_(capacity) {
    setObjectName(QStringLiteral("Trace_Frm"));
    auto* layout = new QVBoxLayout(this);
    Trace_Mem = NamedControl<QTableView>(this, "Trace_Mem");
    Trace_Mem->setModel(&model_);
    Trace_Mem->setItemDelegate(new TraceCellDelegate(Trace_Mem));
    Trace_Mem->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Trace_Mem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Trace_Mem->setSelectionBehavior(QAbstractItemView::SelectRows);
    Trace_Mem->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Trace_Mem->setShowGrid(false);
    Trace_Mem->setWordWrap(false);
    Trace_Mem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Trace_Mem->horizontalHeader()->hide();
    Trace_Mem->verticalHeader()->hide();
    // Rows of one height: the view then asks only for the rows on screen.
    Trace_Mem->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Trace_Mem->verticalHeader()->setDefaultSectionSize(Trace_Mem->fontMetrics().height() + 2);
    const int digit = Trace_Mem->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    Trace_Mem->setColumnWidth(TraceModel::TimeColumn, 12 * digit);
    Trace_Mem->setColumnWidth(TraceModel::LineColumn,
                              static_cast<int>(trace_format::kMaxLineLength + 4) * digit);
    Trace_Mem->setTextElideMode(Qt::ElideNone);
    Trace_Mem->horizontalHeader()->setStretchLastSection(true);
    Trace_Mem->setColumnHidden(TraceModel::TimeColumn, true);
    auto* copy = new QAction(Trace_Mem);
    copy->setObjectName(QStringLiteral("Copy_Act"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &TTrace_Frm::copySelection);
    Trace_Mem->addAction(copy);
    Trace_Mem->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(Trace_Mem, 1);

    Panel1 = NamedControl<QWidget>(this, "Panel1");
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    Tx_CB = NamedControl<QCheckBox>(Panel1, "Tx_CB", QStringLiteral("Tx"));
    Rx_CB = NamedControl<QCheckBox>(Panel1, "Rx_CB", QStringLiteral("Rx"));
    Tx_CB->setChecked(true);
    Rx_CB->setChecked(true);
    Time_CB = NamedControl<QCheckBox>(Panel1, "Time_CB");
    Search_ED = NamedControl<QLineEdit>(Panel1, "Search_ED");
    Search_ED->setClearButtonEnabled(true);
    Search_ED->setMinimumWidth(120);
    Dropped_Lab = NamedControl<QLabel>(Panel1, "Dropped_Lab");
    CleanUp_Btn = NamedControl<QPushButton>(Panel1, "CleanUp_Btn");
    Mask_Btn = NamedControl<QPushButton>(Panel1, "Mask_Btn");
    Break_Btn = NamedControl<QPushButton>(Panel1, "Break_Btn");
    Export_Btn = NamedControl<QPushButton>(Panel1, "Export_Btn");
    Close_Btn = NamedControl<QPushButton>(Panel1, "Close_Btn");
    for (QWidget* control :
         std::initializer_list<QWidget*>{Tx_CB, Rx_CB, Time_CB, Search_ED, Dropped_Lab, CleanUp_Btn,
                                         Mask_Btn, Break_Btn, Export_Btn, Close_Btn}) {
        panel->addWidget(control);
    }
    panel->insertStretch(panel->indexOf(Dropped_Lab) + 1);
    layout->addWidget(Panel1);

    connect(Tx_CB, &QCheckBox::toggled, this, &TTrace_Frm::applyFilter);
    connect(Rx_CB, &QCheckBox::toggled, this, &TTrace_Frm::applyFilter);
    connect(Search_ED, &QLineEdit::textChanged, this, &TTrace_Frm::applyFilter);
    connect(Time_CB, &QCheckBox::toggled, this,
            [this](bool on) { Trace_Mem->setColumnHidden(TraceModel::TimeColumn, !on); });
    connect(CleanUp_Btn, &QPushButton::clicked, this, &TTrace_Frm::CleanUp_BtnClick);
    connect(Mask_Btn, &QPushButton::clicked, this, &TTrace_Frm::Mask_BtnClick);
    connect(Break_Btn, &QPushButton::clicked, this, &TTrace_Frm::Button1Click);
    connect(Export_Btn, &QPushButton::clicked, this, &TTrace_Frm::Export_BtnClick);
    connect(Close_Btn, &QPushButton::clicked, this, &TTrace_Frm::Close_BtnClick);
    // Nothing runs while nothing comes in.
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &TTrace_Frm::refresh);
    connect(&model_, &TraceModel::recordsWaiting, this, &TTrace_Frm::scheduleRefresh);
    resize(860, 420);
    retranslate();
}

std::size_t TTrace_Frm::StoredCapacity(DialogService& dialogs) {
    std::optional<int> stored;
    try {
        stored = StoredSettings().traceCapacity();
    } catch (const std::exception&) {
        // A value that is no number counts as none.
    }
    if (!stored || *stored <= 0) {
        return kDefaultCapacity;
    }
    if (*stored > kMaxCapacity) {
        dialogs.messageBox(tr("Die Einstellung TraceCapacity = %1 ist zu gross; der Trace behält "
                              "höchstens %2 Telegramme.")
                               .arg(*stored)
                               .arg(kMaxCapacity),
                           tr("Trace"), MessageIcon::Warning, MessageButtons::Ok);
        return kMaxCapacity;
    }
    return static_cast<std::size_t>(*stored);
}

void TTrace_Frm::TraceSent(const PPO2& telegram, int active) {
    offer(telegram, active, false);
}

void TTrace_Frm::TraceReceived(const PPO2& telegram, int active) {
    offer(telegram, active, true);
}

void TTrace_Frm::offer(const PPO2& telegram, int active, bool received) {
    if (!isVisible() || active == 0 || !recording_) {
        return;
    }
    if (mask_.armed()) {
        // Only the directions the user looks at can trigger.
        const bool looked = received ? Rx_CB->isChecked() : Tx_CB->isChecked();
        if (!looked || !mask_.matches(telegram)) {
            return;
        }
        mask_.disarm();
    }
    model_.record(telegram, received, telegramType_());
}

void TTrace_Frm::scheduleRefresh() {
    if (refreshTimer_.isActive()) {
        return;
    }
    const qint64 sinceRefresh =
        sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : kRefreshMilliseconds;
    refreshTimer_.start(static_cast<int>(
        std::max<qint64>(kBatchMilliseconds, kRefreshMilliseconds - sinceRefresh)));
}

void TTrace_Frm::refresh() {
    sinceRefresh_.start();
    QScrollBar* bar = Trace_Mem->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    model_.publish();
    if (following) {
        Trace_Mem->scrollToBottom();
    }
    const std::uint64_t dropped = model_.dropped();
    Dropped_Lab->setText(dropped == 0 ? QString() : tr("%1 verworfen").arg(dropped));
}

void TTrace_Frm::CleanUp_BtnClick() {
    model_.clear(telegramType_());
    refresh();
}

void TTrace_Frm::Mask_BtnClick() {
    mask_.show();
}

void TTrace_Frm::Button1Click() {
    recording_ = !recording_;
    if (!recording_) {
        Break_Btn->setText(Break_Btn->text() + kPausedMark);
        QPalette palette = Break_Btn->palette();
        palette.setColor(QPalette::ButtonText, QColor::fromRgb(kPausedColour));
        Break_Btn->setPalette(palette);
    } else {
        QString caption = Break_Btn->text();
        const qsizetype mark = caption.indexOf(kPausedMark);
        if (mark >= 0) {
            caption.remove(mark, kPausedMark.size());
        }
        Break_Btn->setText(caption);
        // Back to the colour the style gives every button.
        Break_Btn->setPalette(QPalette());
    }
    ProcessPendingEvents();
}

void TTrace_Frm::Close_BtnClick() {
    close();
}

void TTrace_Frm::Export_BtnClick() {
    FileDialogRequest request;
    request.caption = tr("Trace exportieren");
    request.filter = tr("Textdateien|*.txt|CSV-Dateien|*.csv");
    request.defaultSuffix = QStringLiteral("txt");
    const std::optional<QString> name = dialogs_.saveFile(request);
    if (!name) {
        return;
    }
    AtomicFileDevice file(*name);
    if (file.open(QIODevice::WriteOnly)) {
        QTextStream out(&file);
        if (name->endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            model_.writeCsv(out);
        } else {
            model_.writeText(out);
        }
        out.flush();
        if (file.commit()) {
            return;
        }
    }
    dialogs_.messageBox(tr("Die Datei %1 konnte nicht geschrieben werden.").arg(*name) +
                            QLatin1Char('\n') + file.errorString(),
                        QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
}

void TTrace_Frm::copySelection() {
    QModelIndexList rows = Trace_Mem->selectionModel()->selectedRows(TraceModel::LineColumn);
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex& row : rows) {
        text += model_.lineText(row.row()) + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

void TTrace_Frm::applyFilter() {
    TraceViewFilter filter;
    filter.sent = Tx_CB->isChecked();
    filter.received = Rx_CB->isChecked();
    filter.search = Search_ED->text().trimmed().toLatin1();
    model_.setFilter(filter);
    Trace_Mem->scrollToBottom();
}

void TTrace_Frm::showEvent(QShowEvent* event) {
    retranslate();
    CleanUp_BtnClick();
    QWidget::showEvent(event);
}

void TTrace_Frm::hideEvent(QHideEvent* event) {
    refreshTimer_.stop();
    QWidget::hideEvent(event);
}

void TTrace_Frm::retranslate() {
    setWindowTitle(tr("Trace"));
    CleanUp_Btn->setText(tr("Löschen"));
    Mask_Btn->setText(tr("Maske"));
    Break_Btn->setText(recording_ ? tr("Pause") : tr("Pause") + kPausedMark);
    Export_Btn->setText(tr("Exportieren..."));
    Close_Btn->setText(tr("Abbrechen"));
    Time_CB->setText(tr("Zeit"));
    Search_ED->setPlaceholderText(tr("Suchen"));
    Trace_Mem->actions().constFirst()->setText(tr("Kopieren"));
}
