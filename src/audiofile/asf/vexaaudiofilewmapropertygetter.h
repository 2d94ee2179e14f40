#pragma once
// The ASF tag's property getter: a text property is the first attribute of
// its name (ignoring case) when that is a text attribute; numbers come from
// number attributes or from texts. The album artist falls back from
// "WM/AlbumArtist" to "Dunmo/AlbumArtist", the rating from "Dunmo/Rating" to
// the shared user rating, the BPM through "WM/BeatsPerMinute", "MM/BPM" and
// "WM/BPM", the release date from "Dunmo/ReleaseYear" to "WM/Year".
#include "audiofile/vexaaudiofileabstractpropertygetter.h"

#include <QByteArray>

class TVexaAudioFileWMAPropertyGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    using TVexaAudioFileAbstractPropertyGetter::TVexaAudioFileAbstractPropertyGetter;

    QString GetText(TVexaTagProperty AProperty) const override;
    qint32 GetNumber(TVexaTagProperty AProperty) const override;
    TVexaAudioFileDateRecord GetDate(TVexaTagProperty AProperty) const override;

private:
    // The text of the first attribute of the name when it is a text attribute.
    QString Text(const QByteArray &AName) const;
    // The first attribute of the name as a number: a number attribute's value
    // or a text attribute's number; ADefault when there is none.
    qint64 Number(const QByteArray &AName, qint64 ADefault) const;
    // The first attribute's text, or a number attribute's value in decimal.
    QString TextOrNumber(const QByteArray &AName) const;
};
