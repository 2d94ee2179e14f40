/*
 * Holds the current and total numbers of a track or disc item. They are written back as 16-bit
 * big-endian fields after a zero reserved field, with one more zero field for "trkn". Both are
 * kept as qint32 so setters accept any value; clamp16 narrows them only when writing.
 */
#include "vexam4atracknumberfield.h"

#include "m4atagbytes.h"

namespace {
quint16 clamp16(qint32 AValue)
{
    // Example: -3 becomes 0, and 70000 becomes 65535.
    return quint16(qBound(0, AValue, 0xFFFF));
}
} // namespace

TVexaM4ATrackNumberField::TVexaM4ATrackNumberField(const QByteArray &AKey, qint32 ACurrent, qint32 ATotal)
    : TVexaAbstractTagField(AKey), FCurrent(ACurrent), FTotal(ATotal)
{
}

bool TVexaM4ATrackNumberField::LoadFromBody(const QByteArray &ABody)
{
    QList<M4ATagBytes::TDataValue> values;
    // Six bytes cover the reserved field, current and total; any bytes after them are not read.
    if (!M4ATagBytes::DataValues(ABody, values) || values.size() != 1 || values.first().Payload.size() < 6)
        return false;
    const QByteArray &payload = values.first().Payload;
    // Offsets 2 and 4 skip the leading reserved 16 bits.
    FCurrent = M4ATagBytes::ReadBE16(payload, 2);
    FTotal = M4ATagBytes::ReadBE16(payload, 4);
    FSize = quint32(ABody.size() + 8);
    return true;
}

QByteArray TVexaM4ATrackNumberField::ItemAtom() const
{
    QByteArray payload;
    M4ATagBytes::AppendBE16(payload, 0);
    M4ATagBytes::AppendBE16(payload, clamp16(FCurrent));
    M4ATagBytes::AppendBE16(payload, clamp16(FTotal));
    // Only "trkn" gets these 2 extra bytes, so a "disk" item comes out 2 bytes shorter.
    if (FKey == "trkn")
        M4ATagBytes::AppendBE16(payload, 0);
    return M4ATagBytes::Atom(FKey, M4ATagBytes::DataAtom(0, payload));
}

QString TVexaM4ATrackNumberField::DisplayText() const
{
    return QString::number(FCurrent) + QLatin1Char('/') + QString::number(FTotal);
}

TVexaAbstractTagField *TVexaM4ATrackNumberField::CloneItem() const
{
    auto *copy = new TVexaM4ATrackNumberField(FKey, FCurrent, FTotal);
    copy->FSize = FSize;
    return copy;
}
