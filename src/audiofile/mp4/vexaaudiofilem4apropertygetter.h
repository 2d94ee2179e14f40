#pragma once
// The MP4 tag's property getter: each property reads the first item of its
// key (ignoring case). The album artist falls back from "aART" to "alba";
// the release type from "rtyp" to the compilation flag "cpil"; the rating is
// the "Default" entry of the rating item, its first entry, or "rati".
#include "audiofile/vexaaudiofileabstractpropertygetter.h"

#include <QByteArray>

class TM4ATag;
class TM4ATagIterator;

class TVexaAudioFileM4APropertyGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    TVexaAudioFileM4APropertyGetter(const TM4ATag *ATag, const TM4ATagIterator *AIterator);

    QString GetText(TVexaTagProperty AProperty) const override;
    qint32 GetNumber(TVexaTagProperty AProperty) const override;
    TVexaAudioFileDateRecord GetDate(TVexaTagProperty AProperty) const override;

    // The item key a text or date property is read from; empty when the tag
    // has none for it.
    static QByteArray TextKey(TVexaTagProperty AProperty);

private:
    // The text of the first text item with the key (ignoring case).
    QString Text(const QByteArray &AKey) const;

    const TM4ATag *FM4ATag = nullptr;
    const TM4ATagIterator *FM4AIterator = nullptr;
};
