#pragma once

#include "TraceRing.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QElapsedTimer>

#include <cstdint>
#include <vector>

class QTextStream;

// Which recorded telegrams the trace shows: the directions and a text that the line or its
// decoding must contain (upper and lower case alike). Everything is recorded; only the view is
// filtered.
struct TraceViewFilter {
    bool sent = true;
    bool received = true;
    QByteArray search; // Latin-1

    bool showsAll() const { return sent && received && search.isEmpty(); }
    bool shows(const TraceRecord& record) const;
};

// The telegram trace as rows of text: row 0 the heading of the telegram type selected when it
// was last cleared, row 1 empty, then one row per shown record. Columns: time stamp, the line,
// the decoded parameter channel (with the bits by name as tool tip). Only rows a view asks for
// are formatted.
//
// Records come in one by one and cost nothing but their copy into the ring; views learn of new
// and pushed-out rows in batches at publish(), which the window runs a moment after
// recordsWaiting() (and the model itself when a batch grows too long, before the ring reuses a
// shown row's slot).
class TraceModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TimeColumn, LineColumn, DecodedColumn, ColumnCount };
    static constexpr int kHeaderRows = 2;
    // How many records may arrive between two publications.
    static constexpr std::size_t kBatchLimit = 4096;

    explicit TraceModel(std::size_t capacity, QObject* parent = nullptr);

    void record(const PPO2& telegram, bool received, TelegramType type);
    void record(const TraceRecord& record);
    void publish();
    // Empties the trace and starts it with the heading of type; the clock starts again.
    void clear(TelegramType headerType);
    void setFilter(const TraceViewFilter& filter);
    const TraceViewFilter& filter() const { return filter_; }

    std::uint64_t dropped() const { return ring_.dropped(); }
    std::size_t recordCount() const { return ring_.size(); }
    std::size_t capacity() const { return ring_.capacity(); }
    TelegramType headerType() const { return headerType_; }

    // The text of a row as the trace shows it: heading, empty line or telegram line.
    QString lineText(int row) const;
    // The record behind a row, or null for the heading rows.
    const TraceRecord* recordAt(int row) const;

    // The whole trace, whatever the view shows: heading, empty line and one line per record.
    void writeText(QTextStream& out) const;
    // One row per record: time in seconds, direction, the words in hexadecimal (empty beyond the
    // telegram's type) and the decoding.
    void writeCsv(QTextStream& out) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    // The first record since the last publication came in: a view has something to publish.
    void recordsWaiting();

private:
    std::size_t shownRecords() const;
    std::uint64_t numberAt(int row) const;
    void rebuildVisible();

    TraceRing ring_;
    TelegramType headerType_ = TelegramType::PPO2;
    TraceViewFilter filter_;
    QElapsedTimer clock_;
    // Published rows: with every record shown, the numbers shownFirst_ to shownEnd_ - 1; under a
    // filter, visible_ from visibleHead_ on.
    std::uint64_t shownFirst_ = 0;
    std::uint64_t shownEnd_ = 0;
    std::vector<std::uint64_t> visible_;
    std::size_t visibleHead_ = 0;
    std::vector<std::uint64_t> pendingVisible_;
    std::size_t pending_ = 0;
};
