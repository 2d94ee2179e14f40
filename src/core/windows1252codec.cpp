/*
 * Maps between bytes and UTF-16 units one to one, so output length always equals input length.
 * Bytes below 0x80 and from 0xA0 up equal their code unit. The 32 bytes from 0x80 to 0x9F go
 * through kHigh, and a zero entry keeps the byte's own value. Encode reverses this, searching
 * kHigh linearly for characters outside Latin-1.
 */
#include "windows1252codec.h"

namespace {
// 0x80..0x9F; 0 marks the bytes without a character.
const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QString TWindows1252Codec::Decode(const char *AData, qsizetype ALength)
{
    // The string is sized to ALength and the loop writes every slot, so no uninitialized unit
    // remains.
    QString text(ALength, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < ALength; ++i) {
        const auto b = static_cast<unsigned char>(AData[i]);
        char16_t c = b;
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            c = kHigh[b - 0x80];
        out[i] = QChar(c);
    }
    return text;
}

QString TWindows1252Codec::Decode(const QByteArray &AData)
{
    return Decode(AData.constData(), AData.size());
}

QByteArray TWindows1252Codec::Encode(const QString &AText)
{
    QByteArray bytes(AText.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char16_t c = AText.at(i).unicode();
        char b = '?';
        // The ASCII and upper Latin-1 ranges pass through as their own byte values.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = static_cast<char>(c);
        } else if (c >= 0x80 && c < 0xA0) {
            // A C1 character whose byte has a table entry cannot be encoded, because that byte
            // decodes to the entry instead, so it stays '?'.
            if (kHigh[c - 0x80] == 0)
                b = static_cast<char>(c); // the unassigned bytes round-trip
        } else {
            // Example: a character found at kHigh[k] is written as byte 0x80 + k. Characters above
            // U+00FF that are not in the table, each surrogate half included, become '?'.
            for (int k = 0; k < 32; ++k)
                if (kHigh[k] == c) {
                    b = static_cast<char>(0x80 + k);
                    break;
                }
        }
        bytes[i] = b;
    }
    return bytes;
}
