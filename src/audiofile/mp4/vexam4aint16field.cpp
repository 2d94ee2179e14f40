/*
 * Reads and writes one integer MP4 tag item. LoadFromBody parses a single "data" value of 1, 2, 4
 * or 8 bytes into FContent and records its width in FByteCount. ItemAtom writes the value back
 * with that same width, clamped to what the width holds. The constructor and CloneItem carry the
 * width along, so a copy writes as many bytes as the original. FSize records the item's size as
 * read: the body plus an 8-byte header.
 */
#include "vexam4aint16field.h"

#include "m4atagbytes.h"

#include <limits>

namespace {
bool validByteCount(int ACount)
{
    return ACount == 1 || ACount == 2 || ACount == 4 || ACount == 8;
}
} // namespace

TVexaM4AInt16Field::TVexaM4AInt16Field(const QByteArray &AKey, qint32 AValue, int AByteCount)
    : TVexaAbstractValueField(AKey), FByteCount(validByteCount(AByteCount) ? AByteCount : 2)
{
    FContent = AValue;
}

bool TVexaM4AInt16Field::LoadFromBody(const QByteArray &ABody)
{
    QList<M4ATagBytes::TDataValue> values;
    if (!M4ATagBytes::DataValues(ABody, values) || values.size() != 1)
        return false;
    const QByteArray &payload = values.first().Payload;
    // A width such as 3 bytes fails here, before any member is touched, so FContent and FByteCount
    // keep their old values.
    if (!validByteCount(int(payload.size())))
        return false;
    quint64 value = 0;
    for (const char byte : payload)
        value = value << 8 | quint8(byte);
    // An 8-byte value, or a 4-byte one with its top bit set, exceeds 2^31 - 1 and is rejected
    // while the field is still unchanged.
    if (value > quint64(std::numeric_limits<qint32>::max()))
        return false;
    FByteCount = int(payload.size());
    FContent = qint32(value);
    // Stars of five become the byte scale of the ratings.
    if (FKey == "rati" && FContent >= 1 && FContent <= 5)
        FContent *= 51;
    // The extra 8 bytes are the item's own size and name header.
    FSize = quint32(ABody.size() + 8);
    return true;
}

QByteArray TVexaM4AInt16Field::ItemAtom() const
{
    // The cap is 255 for width 1, 65535 for width 2 and 2^32 - 1 for width 4; width 8 is capped at
    // the qint32 maximum, which FContent cannot exceed anyway.
    const quint64 largest =
        FByteCount >= 8 ? quint64(std::numeric_limits<qint32>::max()) : (quint64(1) << (FByteCount * 8)) - 1;
    // Example: 70000 at width 2 is written as 65535, and the constructor's default of -1 is
    // written as 0.
    const quint64 value = FContent < 0 ? 0 : qMin(quint64(FContent), largest);
    QByteArray payload;
    M4ATagBytes::AppendBE(payload, value, FByteCount);
    return M4ATagBytes::Atom(FKey, M4ATagBytes::DataAtom(FKey == "tmpo" ? 21 : 0, payload));
}

TVexaAbstractTagField *TVexaM4AInt16Field::CloneItem() const
{
    auto *copy = new TVexaM4AInt16Field(FKey, FContent, FByteCount);
    copy->FSize = FSize;
    return copy;
}
