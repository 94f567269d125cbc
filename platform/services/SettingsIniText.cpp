#include "SettingsIniText.h"

#include <algorithm>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The section of a key path: its first name, "" for a top-level key.
QString SectionOf(const QString& key) {
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

QString WithinSection(const QString& key) {
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? key : key.mid(slash + 1);
}

QList<QByteArray> Lines(QByteArray bytes) {
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    return bytes.split('\n');
}

// The value part of a line without a comment: ';' outside quotes ends it.
QByteArray WithoutComment(const QByteArray& value) {
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == '"') {
            quoted = !quoted;
        } else if (value[i] == ';' && !quoted) {
            return value.left(i);
        }
    }
    return value;
}

} // namespace

SettingsIniText SettingsIniText::parse(const QByteArray& bytes) {
    SettingsIniText file;
    QString section;
    const QByteArray bom("\xEF\xBB\xBF");
    for (const QByteArray& rawLine : Lines(bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes)) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';')) {
            continue;
        }
        if (line.startsWith('[')) {
            const qsizetype end = line.indexOf(']');
            const QByteArray name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                section = QString::fromLatin1(name.mid(1));
            } else {
                section = unescapedKey(name);
            }
            // "[Divers\Sub]" files its keys under "Divers".
            const QString first = SectionOf(section + QLatin1Char('/'));
            if (!file.sectionOrder_.contains(first)) {
                file.sectionOrder_.append(first);
            }
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) {
            continue;
        }
        const QString key = unescapedKey(line.left(equals).trimmed());
        file.values_[section.isEmpty() ? key : section + QLatin1Char('/') + key] =
            WithoutComment(line.mid(equals + 1)).trimmed();
    }
    return file;
}

QByteArray SettingsIniText::text() const {
    QStringList sections = sectionOrder_;
    QStringList added;
    for (const auto& [key, value] : values_) {
        const QString section = SectionOf(key);
        if (!sections.contains(section) && !added.contains(section)) {
            added.append(section);
        }
    }
    std::sort(added.begin(), added.end());
    sections += added;

    QByteArray out;
    for (const QString& section : sections) {
        QByteArray lines;
        for (const auto& [key, value] : values_) {
            if (SectionOf(key) == section) {
                lines += escapedKey(WithinSection(key)) + '=' + value + '\n';
            }
        }
        if (lines.isEmpty()) {
            continue;
        }
        if (!out.isEmpty()) {
            out += '\n';
        }
        const QByteArray name = escapedKey(section);
        if (name.isEmpty()) {
            out += "[General]\n";
        } else if (name.compare("general", Qt::CaseInsensitive) == 0) {
            // A section of that name would read as the top-level keys.
            out += "[%General]\n";
        } else {
            out += '[' + name + "]\n";
        }
        out += lines;
    }
    return out;
}

std::optional<QString> SettingsIniText::value(const QString& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return unescapedValue(found->second);
}

void SettingsIniText::setValue(const QString& key, const QString& value) {
    values_[key] = escapedValue(value);
}

bool SettingsIniText::holdsGroup(const QString& group) const {
    const QString prefix = group + QLatin1Char('/');
    const auto next = values_.lower_bound(prefix);
    return next != values_.end() && next->first.startsWith(prefix);
}

void SettingsIniText::removeGroup(const QString& group) {
    const QString prefix = group + QLatin1Char('/');
    std::erase_if(values_, [&](const auto& entry) {
        return entry.first == group || entry.first.startsWith(prefix);
    });
}

QByteArray SettingsIniText::escapedKey(const QString& key) {
    QByteArray result;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            result += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            result += static_cast<char>(c);
        } else if (c <= 0xFF) {
            result += '%';
            result += kHexDigits[c / 16];
            result += kHexDigits[c % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) {
                result += kHexDigits[(c >> shift) & 0xF];
            }
        }
    }
    return result;
}

QString SettingsIniText::unescapedKey(const QByteArray& key) {
    QByteArray utf8;
    for (qsizetype i = 0; i < key.size();) {
        const char c = key[i];
        if (c == '\\') {
            utf8 += '/';
            ++i;
            continue;
        }
        const bool wide = c == '%' && i + 1 < key.size() && key[i + 1] == 'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        const QByteArray code = key.mid(first, digits);
        if (c != '%' || code.size() != digits ||
            !std::all_of(code.begin(), code.end(), [](char d) { return IsHexDigit(d); })) {
            utf8 += c;
            ++i;
            continue;
        }
        char16_t unit = 0;
        for (const char d : code) {
            unit = static_cast<char16_t>(unit * 16 + HexValue(d));
        }
        utf8 += QString(QChar(unit)).toUtf8();
        i = first + digits;
    }
    return QString::fromUtf8(utf8);
}

QByteArray SettingsIniText::escapedValue(const QString& value) {
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray result;
    bool needsQuotes = false;
    // After a numeric escape a following hexadecimal digit would read as part of it.
    bool escapeNextIfDigit = false;
    const std::u32string codePoints = text.toStdU32String();
    for (const char32_t c : codePoints) {
        if (c == U';' || c == U',' || c == U'=') {
            needsQuotes = true;
        }
        if (escapeNextIfDigit && c < 0x80 && IsHexDigit(static_cast<char16_t>(c))) {
            result += "\\x" + QByteArray::number(static_cast<uint>(c), 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case U'\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case U'\a':
            result += "\\a";
            break;
        case U'\b':
            result += "\\b";
            break;
        case U'\f':
            result += "\\f";
            break;
        case U'\n':
            result += "\\n";
            break;
        case U'\r':
            result += "\\r";
            break;
        case U'\t':
            result += "\\t";
            break;
        case U'\v':
            result += "\\v";
            break;
        case U'"':
        case U'\\':
            result += '\\';
            result += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F) {
                result += "\\x" + QByteArray::number(static_cast<uint>(c), 16);
                escapeNextIfDigit = true;
            } else {
                result += QString::fromUcs4(&c, 1).toUtf8();
            }
        }
    }
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' ')) {
        result = '"' + result + '"';
    }
    return result;
}

QString SettingsIniText::unescapedValue(const QByteArray& value) {
    static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                           {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                           {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QString result;
    QByteArray run;     // plain bytes, decoded as UTF-8 together
    qsizetype keep = 0; // blanks up to here came from an escape and stay
    bool quoted = false;
    bool inQuotes = false;
    const auto endRun = [&] {
        result += QString::fromUtf8(run);
        run.clear();
    };
    const auto append = [&](QChar c) {
        endRun();
        result += c;
        keep = result.size();
    };
    const auto skipBlanks = [&value](qsizetype& i) {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
            ++i;
        }
    };
    qsizetype i = 0;
    skipBlanks(i);
    while (i < value.size()) {
        const char c = value[i++];
        if (c == '"') {
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks(i);
            }
        } else if (c != '\\') {
            run += c;
        } else if (i < value.size()) {
            const char e = value[i++];
            const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                              [e](const char* pair) { return pair[0] == e; });
            if (escape != std::end(kEscapes)) {
                append(QLatin1Char((*escape)[1]));
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                const bool hex = e == 'x';
                const auto digit = [hex](char d) {
                    return hex ? IsHexDigit(static_cast<char16_t>(d)) : d >= '0' && d <= '7';
                };
                const qsizetype first = i;
                char16_t code = hex ? 0 : static_cast<char16_t>(e - '0');
                while (i < value.size() && digit(value[i])) {
                    code = static_cast<char16_t>(code * (hex ? 16 : 8) + HexValue(value[i++]));
                }
                if (!hex || i > first) {
                    append(QChar(code));
                }
            }
            // Any other escaped character is dropped, as QSettings does.
        }
    }
    endRun();
    if (!quoted) {
        while (result.size() > keep &&
               (result.endsWith(QLatin1Char(' ')) || result.endsWith(QLatin1Char('\t')))) {
            result.chop(1);
        }
    }
    return result.startsWith(QLatin1String("@@")) ? result.mid(1) : result;
}
