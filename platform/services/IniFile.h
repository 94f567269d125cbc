#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// An INI file with the semantics of the Windows profile functions: section and key names are
// compared without regard to case, a missing file, section or key gives the default, keys may
// hold '/', ';' and blanks ("2/0", "3;5", "Edit 7"), the first of two equal keys wins, blanks
// around names and values are dropped, and lines may end in CRLF, LF or a lone CR. Input is UTF-8
// (with or without byte-order mark) or Windows-1252; output is UTF-8 with CRLF.
//
// Changes stay in memory until save(), which writes a temporary file beside the target and
// renames it into place, so the file on disk is always either the old or the new one.
class IniFile {
public:
    explicit IniFile(QString path); // reads the file if it exists
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    bool exists() const; // the file was there when read
    QString path() const;

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Decimal with optional blanks and sign, or hexadecimal with "0x"; anything else (and a value
    // outside the int range) gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Line breaks in a value would split it into other entries; they are written as blanks.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

    QStringList sections() const;                   // in file order
    QStringList keys(const QString& section) const; // in file order

    // false and a readable reason on failure; the file on disk is then unchanged.
    bool save(QString* error = nullptr) const;

private:
    struct Data;
    QString path_;
    bool exists_ = false;
    std::unique_ptr<Data> data_;
};
