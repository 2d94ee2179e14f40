#pragma once
// Turns one tag format into the facade's vocabulary: the value of a tag property
// (TVexaTagPropertyTable). This base answers for a key/value format from the
// format's column of the property table: the text under the property's key, its
// number or its date. A format that keeps a property in some other way, or that
// lacks it, answers with the empty text, the property's empty number (-1 for
// track and disc numbers, else 0) and the empty date; a format overrides only
// what its column cannot say (the ID3v2 model overrides all three).
#include "vexaaudiofiletypes.h"
#include "vexatagpropertytable.h"

#include <QString>

class TVexaAbstractTagClass;

class TVexaAudioFileAbstractPropertyGetter
{
public:
    // ATag: the tag whose keys are read, in the column of its kind (nullptr: none).
    explicit TVexaAudioFileAbstractPropertyGetter(const TVexaAbstractTagClass *ATag) : FTag(ATag) {}
    virtual ~TVexaAudioFileAbstractPropertyGetter() = default;
    TVexaAudioFileAbstractPropertyGetter(const TVexaAudioFileAbstractPropertyGetter &) = delete;
    TVexaAudioFileAbstractPropertyGetter &operator=(const TVexaAudioFileAbstractPropertyGetter &) = delete;

    // Text, list and featured artist properties.
    virtual QString GetText(TVexaTagProperty AProperty) const;
    // A key's number counts only when it is greater than 0.
    virtual qint32 GetNumber(TVexaTagProperty AProperty) const;
    virtual TVexaAudioFileDateRecord GetDate(TVexaTagProperty AProperty) const;

protected:
    // The text under the property's key in this format; empty without a key.
    QString KeyText(TVexaTagProperty AProperty) const;

    const TVexaAbstractTagClass *FTag = nullptr;
};
