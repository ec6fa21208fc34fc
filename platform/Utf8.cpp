/*
 * Runs both functions through a single Qt decoder setup, so the text decodeUtf8 returns and the
 * verdict of wellFormedUtf8 cannot disagree.
 */
#include "platform/Utf8.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace platform {
namespace {

QString decoded(std::string_view text, bool& malformed) {
    // Stateless makes a sequence cut short at the end an error instead of input held back for a
    // next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString result = decoder(QByteArrayView(text.data(), qsizetype(text.size())));
    // The conversion to QString above does the decoding, so the error state is read only after it.
    malformed = decoder.hasError();
    return result;
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
    bool malformed = false;
    return decoded(text, malformed).toStdU32String();
}

bool wellFormedUtf8(std::string_view text) {
    bool malformed = false;
    decoded(text, malformed);
    return !malformed;
}

}  // namespace platform
