#include "Bilingual.h"

#include "CliMessages.h"

QString Bilingual(const char* english, const char* german, const QStringList& arguments) {
    return cli_message::fill(QString::fromUtf8(cli_message::german() ? german : english),
                             arguments);
}
