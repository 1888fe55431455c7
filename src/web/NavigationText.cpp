/*
 * Rewrites percent-encoded copies of the game header inside an engine-parsed address back into the
 * header's literal text, leaving the rest of the address untouched.
 */
#include "web/NavigationText.h"

#include <QRegularExpression>

namespace launcher {

namespace {

// "%7c" or "%7C" for the byte 0x7C.
QString EncodedBytePattern(unsigned char byte) {
    // Byte 0x7C gives nibbles 7 and 12, hence "%7[cC]", which matches either case of hex digit.
    QString pattern = QStringLiteral("%");
    for (const int nibble : {byte >> 4, byte & 0xF}) {
        const QChar digit = QString::number(nibble, 16).at(0);
        pattern += digit.isLetter() ? QStringLiteral("[%1%2]").arg(digit, digit.toUpper())
                                    : QString(digit);
    }
    return pattern;
}

}  // namespace

QString RestoreEncodedHeader(const QString& address, const QString& header) {
    // Without a "%" nothing can be encoded, so the address is returned unchanged.
    if (header.isEmpty() || !address.contains(u'%')) return address;
    QString pattern;
    for (const QChar c : header) {
        QString encoded;
        for (const char byte : QString(c).toUtf8())
            encoded += EncodedBytePattern(static_cast<unsigned char>(byte));
        // Each header character matches either itself or its UTF-8 bytes encoded, so a partly
        // encoded header still matches.
        pattern +=
            QStringLiteral("(?:") + QRegularExpression::escape(QString(c)) + u'|' + encoded + u')';
    }
    QString result = address;
    return result.replace(QRegularExpression(pattern), header);
}

QString NavigationText(const QUrl& url, const QString& header) {
    return RestoreEncodedHeader(url.toString(QUrl::PrettyDecoded), header);
}

}  // namespace launcher
