#pragma once
// 8-bit text inside tags (ID3v1, ID3v2 encoding 0, APE keys ...) is Windows-1252
// on every platform, so files read the same wherever they were written.
#include <QByteArray>
#include <QString>

class TWindows1252Codec
{
public:
    // Each byte one character; the five unassigned bytes (0x81, 0x8D, 0x8F,
    // 0x90, 0x9D) map to the C1 control characters of the same value.
    static QString Decode(const char *AData, qsizetype ALength);
    static QString Decode(const QByteArray &AData);
    // Each UTF-16 unit one byte; characters the code page cannot hold become "?".
    static QByteArray Encode(const QString &AText);
};
