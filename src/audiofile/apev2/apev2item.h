#pragma once
// The head of one APEv2 item: value length, item flags and key, as they stand
// in front of the value.
#include <QByteArray>
#include <QString>

class QIODevice;

struct TAPE2ItemHeader {
    // Bits 1-2 of the item flags: what the value is.
    enum TValueType { vtText = 0, vtBinary = 1, vtExternal = 2, vtReserved = 3 };

    quint32 ValueLength = 0;
    quint32 Flags = 0;
    // The key as 8-bit characters, trailing blanks and control characters trimmed.
    QByteArray Key;

    TValueType ValueType() const { return TValueType((Flags >> 1) & 3); }
    // Reads value length, flags and the NUL-terminated key. False when the
    // stream ends first (no NUL before the end).
    bool Read(QIODevice &AStream);
    // Reads a whole item: Read, then the value. False when the stream ends first.
    bool ReadItem(QIODevice &AStream, QByteArray &AValue);
    // Writes value length, flags, key and its NUL.
    static QByteArray Encode(quint32 AValueLength, quint32 AFlags, const QByteArray &AKey);
    // Writes the bytes of the item of AKey; throws EVexaAudioFile.
    static void WriteItem(QIODevice &AStream, const QByteArray &AKey, const QByteArray &AItem);
};
