/*
 * Picks a property's value from several tag formats. Each Choose method takes the active file
 * type's order for its kind of value, resolves it with GiveAPE2Priority into a list of kinds, and
 * keeps the tags that Candidates accepts. It then returns the first value that is not empty. Texts
 * are trimmed unless the property has pfKeepBlanks, and numbers use the property's own emptiness
 * rule.
 */
#include "vexatagvaluechooser.h"

#include "id3v2/id3v2taghelper.h"
#include "vexaabstracttagclass.h"
#include "vexafiletypetable.h"

QList<const TVexaAbstractTagClass *> TVexaTagValueChooser::Candidates(const TVexaTagKindList &AOrder) const
{
    QList<const TVexaAbstractTagClass *> candidates;
    for (const TVexaTagKind kind : AOrder) {
        const TVexaAbstractTagClass *tag = Tags[kind];
        // A null slot is skipped, and tkID3v2 passes even when Exists() is false.
        if (tag && (kind == tkID3v2 || tag->Exists()))
            candidates << tag;
    }
    return candidates;
}

QString TVexaTagValueChooser::ChooseText(TVexaTagProperty AProperty) const
{
    const TVexaFileTypeTable::TOrder &order = TVexaFileTypeTable::Row(FileType).Texts;
    for (const TVexaAbstractTagClass *tag : Candidates(order.Resolve(GiveAPE2Priority))) {
        const QString value = tag->PropertyGetter()->GetText(AProperty);
        if (!value.isEmpty())
            return TVexaTagPropertyTable::Row(AProperty).Flags & TVexaTagPropertyTable::pfKeepBlanks
                       ? value
                       : TID3v2TagHelper::Trim(value);
    }
    return {};
}

qint32 TVexaTagValueChooser::ChooseNumber(TVexaTagProperty AProperty) const
{
    const TVexaFileTypeTable::TOrder &order = TVexaFileTypeTable::Row(FileType).Numbers;
    for (const TVexaAbstractTagClass *tag : Candidates(order.Resolve(GiveAPE2Priority))) {
        const qint32 value = tag->PropertyGetter()->GetNumber(AProperty);
        // Emptiness depends on the property: for a track number -1 means unset, while for a rating
        // any value of 0 or less does.
        if (!TVexaTagPropertyTable::IsEmptyNumber(AProperty, value))
            return value;
    }
    return TVexaTagPropertyTable::EmptyNumber(AProperty);
}

TVexaAudioFileDateRecord TVexaTagValueChooser::ChooseDate(TVexaTagProperty AProperty) const
{
    const TVexaFileTypeTable::TOrder &order = TVexaFileTypeTable::Row(FileType).Dates;
    for (const TVexaAbstractTagClass *tag : Candidates(order.Resolve(GiveAPE2Priority))) {
        const TVexaAudioFileDateRecord value = tag->PropertyGetter()->GetDate(AProperty);
        if (!value.IsEmpty())
            return value;
    }
    // When every date is empty, an existing ID3v1 tag with a key for the property is asked once
    // more, outside the type's date order. Its answer is returned as is, even when empty.
    const TVexaAbstractTagClass *id3v1 = Tags[tkID3v1];
    if (id3v1 && id3v1->Exists() && !TVexaTagPropertyTable::Key(AProperty, tkID3v1).isEmpty())
        return id3v1->PropertyGetter()->GetDate(AProperty);
    return {};
}
