#pragma once
// The bytes inside an MP4 "meta" atom: big-endian numbers, atom headers, the
// walk over the atoms of a parent's body and the "data" atoms that carry the
// values of the item atoms. Every walk stays inside the bytes it is given.
//
// An atom: 32-bit size (header included), 4-byte name, body. A "data" atom's
// body: 32-bit type (version byte and 24-bit type: 1 UTF-8, 21 integer, 13
// JPEG, 14 PNG, 0 implicit), 32-bit locale, the value.
#include <QByteArray>
#include <QList>

namespace M4ATagBytes {

// One atom of a parent's body.
struct TChild {
    QByteArray Name;
    qsizetype Start = 0; // position of the header
    qsizetype Size = 0;  // header included; cut to the parent's end when Truncated
    // Its size runs past the parent's end (it is the last child then).
    bool Truncated = false;

    qsizetype BodyStart() const { return Start + 8; }
    qsizetype BodySize() const { return Size - 8; }
    qsizetype End() const { return Start + Size; }
};

// One value of an item: the type of its "data" atom and the bytes after the locale.
struct TDataValue {
    quint32 Type = 0;
    QByteArray Payload;
};

// An item key written with "@" for its leading byte 0xA9 ("©"): "@nam".
QByteArray Key(const char *AKey);

// The caller checks that the bytes are there.
quint16 ReadBE16(const QByteArray &ABytes, qsizetype APos);
quint32 ReadBE32(const QByteArray &ABytes, qsizetype APos);
void AppendBE16(QByteArray &ABytes, quint16 AValue);
void AppendBE32(QByteArray &ABytes, quint32 AValue);
// A big-endian number of 1 to 8 bytes.
void AppendBE(QByteArray &ABytes, quint64 AValue, int ABytesCount);

// A complete atom. Throws EVexaAudioFile when it is too large for a 32-bit size.
QByteArray Atom(const QByteArray &AName, const QByteArray &ABody);
// A "data" atom: type, locale 0, the value.
QByteArray DataAtom(quint32 AType, const QByteArray &APayload);

// The atoms of ABytes[AFrom, ATo), one after the other. The walk ends at a
// header that does not fit or whose size is below 8 (AComplete false); an atom
// whose size runs past ATo is listed Truncated and ends the walk.
QList<TChild> Children(const QByteArray &ABytes, qsizetype AFrom, qsizetype ATo, bool *AComplete = nullptr);
// The body of an atom that is not truncated.
QByteArray Body(const QByteArray &ABytes, const TChild &AChild);

// The values of the "data" atoms of an item's body, in order; other atoms
// ("mean", "name") are passed over. False when an atom of the body is damaged
// (a size below 8 or past the body, a "data" atom shorter than 16 bytes); the
// values before it are given then.
bool DataValues(const QByteArray &ABody, QList<TDataValue> &AValues);

} // namespace M4ATagBytes
