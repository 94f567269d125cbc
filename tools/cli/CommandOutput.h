#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <vector>

// What a command prints on standard output: for people aligned tables and lines of text, with a
// progress line on long transfers when the output is a terminal; with --json one JSON document
// and nothing else, for scripts.
class CommandOutput {
public:
    CommandOutput(std::ostream& out, bool json, bool terminal);

    bool json() const { return json_; }

    // The headings and the rows, each column as wide as its widest cell; two blanks between.
    void table(const QStringList& headings, const std::vector<QStringList>& rows);
    void line(const QString& text);
    // The document, indented; with --json the one thing a command prints.
    void document(const QJsonObject& object);
    bool documentPrinted() const { return documentPrinted_; }

    // "done/total" over itself on one line, only on a terminal and never with --json.
    void progress(int done, int total, const QString& what);
    // Any text as the progress line, on the same terms.
    void progressText(const QString& text);
    // Takes the progress line away again.
    void endProgress();

    // True when out is the process's standard output and that is a terminal.
    static bool isTerminal(const std::ostream& out);

private:
    std::ostream& out_;
    bool json_;
    bool terminal_;
    bool progressShown_ = false;
    bool documentPrinted_ = false;
};
