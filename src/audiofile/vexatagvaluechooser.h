#pragma once
// The value choice among tag formats: which format's property getter supplies
// a property for the active file type, how empty values are recognised, and
// the trimming of the chosen text. The facade fills one of these per question.
#include "vexaaudiofileabstractpropertygetter.h"
#include "vexaaudiofiletypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TVexaAbstractTagClass;

class TVexaTagValueChooser
{
public:
    using TTextGetter = std::function<QString(const TVexaAudioFileAbstractPropertyGetter &)>;
    using TIntegerGetter = std::function<qint32(const TVexaAudioFileAbstractPropertyGetter &)>;
    using TDateGetter = std::function<TVexaAudioFileDateRecord(const TVexaAudioFileAbstractPropertyGetter &)>;
    // When an integer candidate counts as empty.
    enum TIntegerEmptiness {
        ieMinusOne,   // track and disc numbers: -1
        ieNotPositive, // rating, obscure: 0 or less
        ieZero        // release type, quality: 0
    };

    // The candidates; a getter that is nullptr answers with empty values, a tag
    // that is nullptr or does not exist takes no part.
    TVexaAudioFileFileTypes FileType = aftUnknown;
    bool GiveAPE2Priority = false;
    const TVexaAudioFileAbstractPropertyGetter *ID3v2 = nullptr;
    const TVexaAudioFileAbstractPropertyGetter *APEv2 = nullptr;
    const TVexaAudioFileAbstractPropertyGetter *Vorbis = nullptr;
    const TVexaAudioFileAbstractPropertyGetter *ASF = nullptr;
    const TVexaAudioFileAbstractPropertyGetter *M4A = nullptr;
    const TVexaAudioFileAbstractPropertyGetter *WAV = nullptr;
    const TVexaAbstractTagClass *Lyrics3v2 = nullptr;
    const TVexaAbstractTagClass *ID3v1 = nullptr;

    // The first non-empty text, trimmed of blanks and control characters unless
    // ATrim is false. ALyrics3Key / AID3v1Key name the keys of those tags that
    // take part (empty: none).
    QString ChooseText(const TTextGetter &AGetter, const QByteArray &ALyrics3Key = {},
                       const QByteArray &AID3v1Key = {}, bool ATrim = true) const;
    // The first non-empty integer; AID3v1Track lets the ID3v1 "Track" take part.
    qint32 ChooseInteger(const TIntegerGetter &AGetter, TIntegerEmptiness AEmptiness,
                         bool AID3v1Track = false) const;
    // The first non-empty date.
    TVexaAudioFileDateRecord ChooseDate(const TDateGetter &AGetter) const;

private:
    const TVexaAudioFileAbstractPropertyGetter &Or(const TVexaAudioFileAbstractPropertyGetter *AGetter) const;
    bool Present(const TVexaAbstractTagClass *ATag) const;
    // Ogg, FLAC, WMA, M4A and WAV files: their values come from their own tag format only.
    bool HasOwnTagFormat() const;
    // The tag formats asked for a number or date, in turn; ACacheOrder for an ID3v2 cache file.
    QList<const TVexaAudioFileAbstractPropertyGetter *>
    FormatOrder(const QList<const TVexaAudioFileAbstractPropertyGetter *> &ACacheOrder) const;
};
