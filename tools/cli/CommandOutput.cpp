#include "CommandOutput.h"

#include <QJsonDocument>

#include <algorithm>
#include <iostream>
#include <unistd.h>

CommandOutput::CommandOutput(std::ostream& out, bool json, bool terminal)
    : out_(out), json_(json), terminal_(terminal) {}

bool CommandOutput::isTerminal(const std::ostream& out) {
    return &out == &std::cout && isatty(STDOUT_FILENO) == 1;
}

void CommandOutput::table(const QStringList& headings, const std::vector<QStringList>& rows) {
    std::vector<qsizetype> widths(static_cast<std::size_t>(headings.size()), 0);
    const auto measure = [&widths](const QStringList& cells) {
        for (qsizetype column = 0; column < cells.size(); ++column) {
            if (static_cast<std::size_t>(column) >= widths.size()) {
                widths.push_back(0);
            }
            widths[static_cast<std::size_t>(column)] =
                std::max(widths[static_cast<std::size_t>(column)], cells[column].size());
        }
    };
    measure(headings);
    for (const QStringList& row : rows) {
        measure(row);
    }
    const auto print = [this, &widths](const QStringList& cells) {
        QString text;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            const bool last = column + 1 == cells.size();
            text += last ? cells[column]
                         : cells[column].leftJustified(widths[static_cast<std::size_t>(column)]) +
                               QStringLiteral("  ");
        }
        line(text);
    };
    print(headings);
    for (const QStringList& row : rows) {
        print(row);
    }
}

void CommandOutput::line(const QString& text) {
    endProgress();
    out_ << text.toStdString() << '\n';
}

void CommandOutput::document(const QJsonObject& object) {
    endProgress();
    out_ << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
    documentPrinted_ = true;
}

void CommandOutput::progress(int done, int total, const QString& what) {
    progressText(what + QStringLiteral(" %1/%2").arg(done).arg(total));
}

void CommandOutput::progressText(const QString& text) {
    if (!terminal_ || json_) {
        return;
    }
    out_ << '\r' << text.toStdString() << "\x1b[K" << std::flush;
    progressShown_ = true;
}

void CommandOutput::endProgress() {
    if (progressShown_) {
        out_ << "\r\x1b[K" << std::flush;
        progressShown_ = false;
    }
}
