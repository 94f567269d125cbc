/*
 * Keeps telegram records in a TraceRing and presents them as table rows, telling views about new
 * and dropped rows in batches. record() only appends to the ring, queues matching numbers under a
 * filter, and signals the first record of a batch. publish() later removes rows whose records the
 * ring no longer holds and inserts the new ones. With everything shown, rows map to the number
 * range shownFirst_ to shownEnd_; under a filter, they map through visible_. setFilter() and
 * clear() reset the model and rebuild that mapping.
 */
#include "TraceModel.h"

#include "TraceFormat.h"

#include <QTextStream>

#include <algorithm>
#include <string_view>

// An empty search accepts any record of a ticked direction. Otherwise the search text, upper-cased
// by setFilter, is looked for in the upper-case search text of the record.
bool TraceViewFilter::shows(const TraceRecord& record) const {
    if (!(record.received() ? received : sent)) {
        return false;
    }
    if (search.isEmpty()) {
        return true;
    }
    char text[trace_format::kMaxSearchTextLength];
    const std::string_view wanted(search.constData(), static_cast<std::size_t>(search.size()));
    return std::string_view(text, trace_format::FormatSearchText(record, text)).find(wanted) !=
           std::string_view::npos;
}

TraceModel::TraceModel(std::size_t capacity, QObject* parent)
    : QAbstractTableModel(parent), ring_(capacity, kBatchLimit) {
    clock_.start();
}

void TraceModel::record(const PPO2& telegram, bool received, TelegramType type) {
    // Time stamps count microseconds from construction or the last clear().
    record(TraceRecord::From(telegram, received, type, clock_.nsecsElapsed() / 1000));
}

void TraceModel::record(const TraceRecord& record) {
    // The record's number is the ring's end before the append.
    const std::uint64_t number = ring_.end();
    ring_.append(record);
    // With everything shown, no numbers are queued because rows follow from the number range.
    if (!filter_.showsAll() && filter_.shows(record)) {
        pendingVisible_.push_back(number);
    }
    // Only the first record of a batch emits, so a burst of records costs one signal.
    if (++pending_ == 1) {
        emit recordsWaiting();
    }
    // After 4096 records with no refresh in between, the batch is published from within record
    // itself.
    if (pending_ >= kBatchLimit) {
        publish();
    }
}

std::size_t TraceModel::shownRecords() const {
    return filter_.showsAll() ? static_cast<std::size_t>(shownEnd_ - shownFirst_)
                              : visible_.size() - visibleHead_;
}

void TraceModel::publish() {
    pending_ = 0;
    const std::uint64_t first = ring_.first();
    if (filter_.showsAll()) {
        // Records below the ring's first number are gone, but only published rows can be removed:
        // shownFirst_ 100, shownEnd_ 200 and first 150 remove 50 rows and leave shownFirst_ at
        // 150.
        const std::uint64_t keptFrom = std::min(first, shownEnd_);
        if (keptFrom > shownFirst_) {
            beginRemoveRows({}, kHeaderRows,
                            kHeaderRows + static_cast<int>(keptFrom - shownFirst_) - 1);
            shownFirst_ = keptFrom;
            endRemoveRows();
        }
        // When no published row is left, the range restarts at the ring's first number, so records
        // already dropped before publication are never inserted.
        if (shownFirst_ == shownEnd_) {
            shownFirst_ = shownEnd_ = std::max(shownEnd_, first);
        }
        if (ring_.end() > shownEnd_) {
            const int row = kHeaderRows + static_cast<int>(shownRecords());
            beginInsertRows({}, row, row + static_cast<int>(ring_.end() - shownEnd_) - 1);
            shownEnd_ = ring_.end();
            endInsertRows();
        }
        return;
    }
    std::size_t gone = 0;
    // visible_ is ascending, so the dropped numbers form a prefix starting at visibleHead_.
    while (visibleHead_ + gone < visible_.size() && visible_[visibleHead_ + gone] < first) {
        ++gone;
    }
    if (gone > 0) {
        beginRemoveRows({}, kHeaderRows, kHeaderRows + static_cast<int>(gone) - 1);
        visibleHead_ += gone;
        // The front is erased only once the head passes half the vector, so dropping rows does not
        // shift the vector on every publish.
        if (visibleHead_ > visible_.size() / 2) {
            visible_.erase(visible_.begin(),
                           visible_.begin() + static_cast<std::ptrdiff_t>(visibleHead_));
            visibleHead_ = 0;
        }
        endRemoveRows();
    }
    // Queued numbers the ring dropped before this publication are skipped.
    const auto kept = std::find_if(pendingVisible_.begin(), pendingVisible_.end(),
                                   [first](std::uint64_t number) { return number >= first; });
    if (kept != pendingVisible_.end()) {
        const int row = kHeaderRows + static_cast<int>(shownRecords());
        beginInsertRows({}, row, row + static_cast<int>(pendingVisible_.end() - kept) - 1);
        visible_.insert(visible_.end(), kept, pendingVisible_.end());
        endInsertRows();
    }
    pendingVisible_.clear();
}

void TraceModel::clear(TelegramType headerType) {
    beginResetModel();
    ring_.clear();
    headerType_ = headerType;
    shownFirst_ = shownEnd_ = ring_.end();
    visible_.clear();
    visibleHead_ = 0;
    pendingVisible_.clear();
    pending_ = 0;
    // Restarting here makes time stamps count from the clear.
    clock_.restart();
    endResetModel();
}

void TraceModel::setFilter(const TraceViewFilter& filter) {
    beginResetModel();
    filter_ = filter;
    // The search is upper-cased once here rather than for every record that shows() examines.
    filter_.search = filter_.search.toUpper();
    rebuildVisible();
    endResetModel();
}

// The rebuild covers every record in the ring, including any still waiting for publication, so the
// pending batch is discarded. Under a filter, each kept record is tested once.
void TraceModel::rebuildVisible() {
    pending_ = 0;
    pendingVisible_.clear();
    visible_.clear();
    visibleHead_ = 0;
    shownFirst_ = ring_.first();
    shownEnd_ = ring_.end();
    if (filter_.showsAll()) {
        return;
    }
    for (std::uint64_t number = ring_.first(); number < ring_.end(); ++number) {
        if (filter_.shows(ring_.at(number))) {
            visible_.push_back(number);
        }
    }
}

// Row 2 is the first shown record, so its offset is 0.
std::uint64_t TraceModel::numberAt(int row) const {
    const auto offset = static_cast<std::size_t>(row - kHeaderRows);
    return filter_.showsAll() ? shownFirst_ + offset : visible_[visibleHead_ + offset];
}

const TraceRecord* TraceModel::recordAt(int row) const {
    if (row < kHeaderRows || row >= rowCount()) {
        return nullptr;
    }
    return &ring_.at(numberAt(row));
}

// Row 1 yields an empty string because recordAt gives null for it.
QString TraceModel::lineText(int row) const {
    if (row == 0) {
        return trace_format::HeaderLine(headerType_);
    }
    const TraceRecord* record = recordAt(row);
    return record ? trace_format::Line(*record) : QString();
}

int TraceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kHeaderRows + static_cast<int>(shownRecords());
}

int TraceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Only display text and tool tips are given; the tool tip comes only from the decoded column, and
// header rows leave time and decoding empty.
QVariant TraceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const TraceRecord* record = recordAt(index.row());
    switch (index.column()) {
    case TimeColumn:
        return record && role == Qt::DisplayRole ? trace_format::TimeStamp(*record) : QVariant();
    case LineColumn:
        return role == Qt::DisplayRole ? lineText(index.row()) : QVariant();
    case DecodedColumn:
        if (!record) {
            return {};
        }
        return role == Qt::DisplayRole ? trace_format::Decoded(*record)
                                       : trace_format::DecodedDetails(*record);
    default:
        return {};
    }
}

void TraceModel::writeText(QTextStream& out) const {
    out << trace_format::HeaderLine(headerType_) << "\n\n";
    // One character more than the longest line, so the line break joins the line in a single
    // write.
    char line[trace_format::kMaxLineLength + 1];
    for (std::uint64_t number = ring_.first(); number < ring_.end(); ++number) {
        const std::size_t length = trace_format::FormatLine(ring_.at(number), line);
        line[length] = '\n';
        out << QLatin1StringView(line, static_cast<qsizetype>(length + 1));
    }
}

void TraceModel::writeCsv(QTextStream& out) const {
    out << "Time,Dir,PKE,IND,PWE2,PWE1,PZD1,PZD2,PZD3,PZD4,PZD5,PZD6,Decoded\n";
    char line[trace_format::kMaxLineLength];
    for (std::uint64_t number = ring_.first(); number < ring_.end(); ++number) {
        const TraceRecord& record = ring_.at(number);
        const std::size_t length = trace_format::FormatLine(record, line);
        // The line's blanks become the separators; a PPO1 line leaves the last four cells empty.
        std::replace(line, line + length, ' ', ',');
        out << trace_format::TimeStamp(record) << ','
            << QLatin1StringView(line, static_cast<qsizetype>(length));
        // Adds one separator per word the telegram lacks, so the Decoded cell stays in the last
        // column.
        for (int i = record.wordCount(); i < PPO2::kWordCount; ++i) {
            out << ',';
        }
        out << ',' << trace_format::Decoded(record) << '\n';
    }
}
