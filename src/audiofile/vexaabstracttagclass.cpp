/*
 * Holds the field list every tag format shares, with lookup by key, content read by key, and
 * clearing. The iterator is built over this object's own list, and the fields are deleted only
 * when the list owns them.
 */
#include "vexaabstracttagclass.h"

#include "vexaabstracttextfield.h"
#include "vexaabstractvaluefield.h"
#include "vexatagset.h"

TVexaAbstractTagClass::TVexaAbstractTagClass(TVexaTagKind AKind)
    : FKind(AKind), FName(TVexaTagSet::Name(AKind)), FTagIterator(std::make_unique<TAbstractTagIterator>(&FTagList))
{
    FPropertyGetter = std::make_unique<TVexaAudioFileAbstractPropertyGetter>(this);
}

TVexaAbstractTagClass::~TVexaAbstractTagClass()
{
    // Fields are deleted here only when FOwnsFields is set.
    ClearTagList();
}

void TVexaAbstractTagClass::ClearTagList()
{
    // When the fields belong elsewhere, only the pointers are dropped.
    if (FOwnsFields)
        qDeleteAll(FTagList);
    FTagList.clear();
}

qsizetype TVexaAbstractTagClass::GetFieldIndexByKey(const QByteArray &AKey) const
{
    // Keys are compared case-insensitively and the first match wins, so "title" finds a "TITLE"
    // field.
    for (qsizetype i = 0; i < FTagList.size(); ++i)
        if (FTagList.at(i)->Key().compare(AKey, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TVexaAbstractTagField *TVexaAbstractTagClass::GetFieldByKey(const QByteArray &AKey) const
{
    const qsizetype i = GetFieldIndexByKey(AKey);
    return i < 0 ? nullptr : FTagList.at(i);
}

QString TVexaAbstractTagClass::GetContentByKey(const QByteArray &AKey) const
{
    TVexaAbstractTagField *field = GetFieldByKey(AKey);
    // A text field is tried first, then a value field; a missing field or any other kind gives an
    // empty string.
    if (auto *text = dynamic_cast<TVexaAbstractTextField *>(field))
        return text->Content();
    if (auto *value = dynamic_cast<TVexaAbstractValueField *>(field))
        return QString::number(value->Content());
    return {};
}

qint32 TVexaAbstractTagClass::GetContentByKeyAsInteger(const QByteArray &AKey) const
{
    if (auto *value = dynamic_cast<TVexaAbstractValueField *>(GetFieldByKey(AKey)))
        return value->Content();
    // -1 stands for both a missing field and a field that is not a value field, so it cannot be
    // told apart from a stored -1.
    return -1;
}

bool TVexaAbstractTagClass::GetIsEmpty() const
{
    // The base always reports the tag as not empty.
    return false;
}

void TVexaAbstractTagClass::Clear()
{
    ClearTagList();
    FExists = false;
    // -1 is the same "no position" value the tag starts with.
    FOffsetInStream = -1;
}
