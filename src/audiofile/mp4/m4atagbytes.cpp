/*
 * Builds and parses the atom bytes of an MP4 tag: big-endian reads and appends, whole atoms with a
 * 32-bit size, and a walk over the child atoms of a byte range. Atom and DataAtom nest a payload
 * into a "data" atom that becomes an item's body; Children and DataValues run the other way,
 * DataValues walking an item body and taking each "data" atom's type and the bytes after its
 * locale.
 */
#include "m4atagbytes.h"

#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"

#include <QtEndian>

namespace M4ATagBytes {

QByteArray Key(const char *AKey)
{
    // Only the first byte is replaced: "@nam" gives 0xA9 followed by "nam"; a key without "@"
    // comes back as given.
    QByteArray key(AKey);
    if (key.startsWith('@'))
        key[0] = '\xA9';
    return key;
}

quint16 ReadBE16(const QByteArray &ABytes, qsizetype APos)
{
    return qFromBigEndian<quint16>(ABytes.constData() + APos);
}

quint32 ReadBE32(const QByteArray &ABytes, qsizetype APos)
{
    return qFromBigEndian<quint32>(ABytes.constData() + APos);
}

void AppendBE16(QByteArray &ABytes, quint16 AValue)
{
    AppendBE(ABytes, AValue, 2);
}

void AppendBE32(QByteArray &ABytes, quint32 AValue)
{
    AppendBE(ABytes, AValue, 4);
}

void AppendBE(QByteArray &ABytes, quint64 AValue, int ABytesCount)
{
    // Most significant byte first: 0x1234 with 2 bytes gives 0x12, 0x34; bytes above ABytesCount
    // are dropped, and a count of 0 appends nothing.
    for (int shift = (ABytesCount - 1) * 8; shift >= 0; shift -= 8)
        ABytes.append(char(quint8(AValue >> shift)));
}

QByteArray Atom(const QByteArray &AName, const QByteArray &ABody)
{
    // The size counts the 8-byte header: a 17-byte body gives 25.
    const qint64 size = qint64(ABody.size()) + 8;
    if (size > qint64(0xFFFFFFFF))
        throw EVexaAudioFile(
            Format(QStringLiteral("The MP4 atom %s is too large (%d bytes)"), {QString::fromLatin1(AName), size}));
    QByteArray atom;
    atom.reserve(qsizetype(size));
    AppendBE32(atom, quint32(size));
    // Cut or padded with zero bytes to 4, so the header is always 8 bytes.
    atom += AName.left(4).leftJustified(4, '\0');
    atom += ABody;
    return atom;
}

QByteArray DataAtom(quint32 AType, const QByteArray &APayload)
{
    QByteArray body;
    body.reserve(8 + APayload.size());
    AppendBE32(body, AType);
    AppendBE32(body, 0);
    return Atom("data", body + APayload);
}

QList<TChild> Children(const QByteArray &ABytes, qsizetype AFrom, qsizetype ATo, bool *AComplete)
{
    QList<TChild> children;
    bool complete = true;
    // Clamping ATo keeps every read inside ABytes; the 8-byte check below then guarantees that the
    // size and name bytes exist.
    ATo = qMin(ATo, ABytes.size());
    qsizetype pos = AFrom;
    while (pos < ATo) {
        if (ATo - pos < 8) {
            complete = false;
            break;
        }
        TChild child;
        child.Start = pos;
        child.Name = ABytes.mid(pos + 4, 4);
        const quint32 size = ReadBE32(ABytes, pos);
        // Sizes 0 (to the end of the file) and 1 (a 64-bit size follows) have no
        // place inside a "meta" atom.
        if (size < 8) {
            complete = false;
            break;
        }
        // With 20 bytes left and a stored size of 30, the child is listed with Size 20 and
        // Truncated, and nothing after it is read.
        if (qint64(size) > qint64(ATo - pos)) {
            child.Size = ATo - pos;
            child.Truncated = true;
            children << child;
            complete = false;
            break;
        }
        child.Size = qsizetype(size);
        children << child;
        pos += child.Size;
    }
    if (AComplete)
        *AComplete = complete;
    return children;
}

QByteArray Body(const QByteArray &ABytes, const TChild &AChild)
{
    return ABytes.mid(AChild.BodyStart(), AChild.BodySize());
}

bool DataValues(const QByteArray &ABody, QList<TDataValue> &AValues)
{
    bool complete = true;
    for (const TChild &child : Children(ABody, 0, ABody.size(), &complete)) {
        // A truncated atom's body is cut, so it gives no value; Children has already marked the
        // walk incomplete.
        if (child.Truncated)
            break;
        if (child.Name != "data")
            continue;
        // 16 bytes are header, type and locale; a shorter "data" atom has no room for them.
        if (child.Size < 16)
            return false;
        TDataValue value;
        value.Type = ReadBE32(ABody, child.BodyStart());
        value.Payload = ABody.mid(child.BodyStart() + 8, child.BodySize() - 8);
        AValues << value;
    }
    return complete;
}

} // namespace M4ATagBytes
