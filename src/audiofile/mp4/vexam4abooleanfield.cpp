/*
 * Reads and writes a flag item: LoadFromBody takes the single "data" atom's first value byte,
 * ItemAtom writes one byte under type 21, and the size read is kept through clones.
 */
#include "vexam4abooleanfield.h"

#include "m4atagbytes.h"

TVexaM4ABooleanField::TVexaM4ABooleanField(const QByteArray &AKey, bool AValue)
    : TVexaAbstractTagField(AKey, true), FValue(AValue)
{
}

bool TVexaM4ABooleanField::LoadFromBody(const QByteArray &ABody)
{
    QList<M4ATagBytes::TDataValue> values;
    if (!M4ATagBytes::DataValues(ABody, values) || values.size() != 1 || values.first().Payload.isEmpty())
        return false;
    // Only a byte of exactly 1 is true; 2 reads as false.
    FValue = values.first().Payload.at(0) == 1;
    // The body plus the item's 8-byte header.
    FSize = quint32(ABody.size() + 8);
    return true;
}

QByteArray TVexaM4ABooleanField::ItemAtom() const
{
    return M4ATagBytes::Atom(FKey, M4ATagBytes::DataAtom(21, QByteArray(1, FValue ? '\x01' : '\x00')));
}

QString TVexaM4ABooleanField::DisplayText() const
{
    return FValue ? QStringLiteral("Yes") : QStringLiteral("No");
}

TVexaAbstractTagField *TVexaM4ABooleanField::CloneItem() const
{
    auto *copy = new TVexaM4ABooleanField(FKey, FValue);
    copy->FSize = FSize;
    return copy;
}
