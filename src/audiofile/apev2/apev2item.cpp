#include "apev2item.h"

#include <QIODevice>
#include <QtEndian>

bool TAPE2ItemHeader::Read(QIODevice &AStream)
{
    const QByteArray head = AStream.read(8);
    if (head.size() != 8)
        return false;
    ValueLength = qFromLittleEndian<quint32>(head.constData());
    Flags = qFromLittleEndian<quint32>(head.constData() + 4);
    Key.clear();
    char c = 0;
    while (AStream.getChar(&c)) {
        if (c == 0) {
            while (!Key.isEmpty() && static_cast<uchar>(Key.back()) <= ' ')
                Key.chop(1);
            return true;
        }
        Key.append(c);
    }
    return false;
}

QByteArray TAPE2ItemHeader::Encode(quint32 AValueLength, quint32 AFlags, const QByteArray &AKey)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<quint32>(AValueLength, bytes.data());
    qToLittleEndian<quint32>(AFlags, bytes.data() + 4);
    bytes += AKey;
    bytes += '\0';
    return bytes;
}
