#pragma once
// The WAV tag's property getter: each property is the text of the first item
// of its ID (ignoring case). The track falls back from "TRKN" to "ITRK".
#include "audiofile/vexaaudiofileabstractpropertygetter.h"

class TVexaWavTag;

class TVexaWavPropertyGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    explicit TVexaWavPropertyGetter(const TVexaWavTag *ATag);

    QString GetText(TVexaTagProperty AProperty) const override;
    qint32 GetNumber(TVexaTagProperty AProperty) const override;
    TVexaAudioFileDateRecord GetDate(TVexaTagProperty AProperty) const override;

private:
    QString Text(TVexaTagProperty AProperty) const;

    const TVexaWavTag *FWavTag;
};
