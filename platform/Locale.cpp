#include "platform/Locale.h"

#include <QChar>
#include <QLocale>
#include <QString>

#include "platform/Cp1252.h"

namespace platform {
namespace {

std::optional<std::string>& localeOverride() {
    static std::optional<std::string> name;
    return name;
}

QLocale currentLocale() {
    return localeOverride() ? QLocale(QString::fromStdString(*localeOverride()))
                            : QLocale::system();
}

// The first character between two fields of a format such as "dd.MM.yy" or "HH:mm"; quoted
// literals and blanks do not count.
std::string separatorOf(const QString& format, const char* fallback) {
    bool quoted = false;
    bool afterField = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c.isLetter()) {
            afterField = true;
        } else if (afterField && !c.isSpace()) {
            return utf8ToAnsi(QString(c).toStdString());
        }
    }
    return fallback;
}

}  // namespace

std::string dateSeparator() {
    return separatorOf(currentLocale().dateFormat(QLocale::ShortFormat), "/");
}

std::string timeSeparator() {
    return separatorOf(currentLocale().timeFormat(QLocale::ShortFormat), ":");
}

std::string shortMonthName(int month) {
    // The stand-alone form is the one without the abbreviation dots ("Jan", not "Jan.").
    return utf8ToAnsi(
        currentLocale().standaloneMonthName(month, QLocale::ShortFormat).toStdString());
}

std::string localeName() {
    return currentLocale().name().toStdString();
}

void setLocaleForTesting(std::optional<std::string> name) {
    localeOverride() = std::move(name);
}

}  // namespace platform
