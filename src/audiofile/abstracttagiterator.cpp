/*
 * Walks a borrowed field list with a cursor that First resets to -1, so each GetNextItem first
 * advances the cursor and then reads the field there.
 */
#include "abstracttagiterator.h"

#include "vexaabstracttagfield.h"

bool TAbstractTagIterator::HasNextItem() const
{
    // After First, with three fields, this holds only while the cursor is -1, 0 or 1.
    return FCollectionIterator + 1 < Count();
}

TVexaAbstractTagField *TAbstractTagIterator::GetNextItem()
{
    if (!HasNextItem())
        return nullptr;
    ++FCollectionIterator;
    return FSourceList->at(FCollectionIterator);
}

TVexaAbstractTagField *TAbstractTagIterator::GetIteratorItemByKey(const QByteArray &AKey) const
{
    if (!FSourceList)
        return nullptr;
    for (TVexaAbstractTagField *field : *FSourceList)
        if (field && field->Key().compare(AKey, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}
