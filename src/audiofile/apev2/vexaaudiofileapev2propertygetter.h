#pragma once
// The APEv2 property getter: the item under each property's key of the APEv2
// column, and what one key cannot say: the BPM under its several keys, the
// subtracks' line ends, the rating from the tag's rating list and the
// recording date under "Year" or "Record Date".
#include "audiofile/vexaaudiofileabstractpropertygetter.h"

class TAPEv2TagIterator;

class TVexaAudioFileAPEv2PropertyGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    TVexaAudioFileAPEv2PropertyGetter(const TVexaAbstractTagClass *ATag, const TAPEv2TagIterator *AIterator)
        : TVexaAudioFileAbstractPropertyGetter(ATag), FAPEv2Iterator(AIterator)
    {
    }

    QString GetText(TVexaTagProperty AProperty) const override;
    qint32 GetNumber(TVexaTagProperty AProperty) const override;
    TVexaAudioFileDateRecord GetDate(TVexaTagProperty AProperty) const override;

private:
    const TAPEv2TagIterator *FAPEv2Iterator = nullptr;
};
