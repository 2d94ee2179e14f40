#include "vexatagvaluechooser.h"

#include "id3v2/id3v2taghelper.h"
#include "vexaabstracttagclass.h"

#include <QList>

namespace {
// Answers every question with the empty value.
const TVexaAudioFileAbstractPropertyGetter &emptyGetter()
{
    static const TVexaAudioFileAbstractPropertyGetter getter(nullptr);
    return getter;
}

bool isMPEGLike(TVexaAudioFileFileTypes AType)
{
    return AType == aftMPEG || AType == aftMonkey || AType == aftAAC || AType == aftWavePack;
}
} // namespace

const TVexaAudioFileAbstractPropertyGetter &
TVexaTagValueChooser::Or(const TVexaAudioFileAbstractPropertyGetter *AGetter) const
{
    return AGetter ? *AGetter : emptyGetter();
}

bool TVexaTagValueChooser::Present(const TVexaAbstractTagClass *ATag) const
{
    return ATag && ATag->Exists();
}

bool TVexaTagValueChooser::HasOwnTagFormat() const
{
    return FileType == aftOGG || FileType == aftFLAC || FileType == aftWMA || FileType == aftM4A ||
           FileType == aftWAVE;
}

QList<const TVexaAudioFileAbstractPropertyGetter *>
TVexaTagValueChooser::FormatOrder(const QList<const TVexaAudioFileAbstractPropertyGetter *> &ACacheOrder) const
{
    if (FileType == aftOGG || FileType == aftFLAC)
        return {Vorbis};
    if (FileType == aftWMA)
        return {ASF};
    if (FileType == aftM4A)
        return {M4A};
    if (FileType == aftWAVE)
        return {WAV};
    if (FileType == aftID3v2Cache)
        return ACacheOrder;
    return GiveAPE2Priority ? QList{APEv2, ID3v2} : QList{ID3v2, APEv2};
}

QString TVexaTagValueChooser::ChooseText(const TTextGetter &AGetter, const QByteArray &ALyrics3Key,
                                         const QByteArray &AID3v1Key, bool ATrim) const
{
    // Each candidate is asked only when its turn comes.
    QList<std::function<QString()>> candidates;
    const auto fromGetter = [&](const TVexaAudioFileAbstractPropertyGetter *AFormat) {
        candidates << [this, &AGetter, AFormat] { return AGetter(Or(AFormat)); };
    };
    const auto fromTag = [&](const TVexaAbstractTagClass *ATag, const QByteArray &AKey) {
        if (!AKey.isEmpty())
            candidates << [this, ATag, AKey] { return Present(ATag) ? ATag->GetContentByKey(AKey) : QString(); };
    };
    const auto apeAndID3v2 = [&] {
        if (GiveAPE2Priority) {
            fromGetter(APEv2);
            fromGetter(ID3v2);
        } else {
            fromGetter(ID3v2);
            fromGetter(APEv2);
        }
    };

    if (isMPEGLike(FileType)) {
        apeAndID3v2();
        fromTag(Lyrics3v2, ALyrics3Key);
        fromTag(ID3v1, AID3v1Key);
    } else if (FileType == aftMPEGPlus) {
        fromGetter(APEv2);
        fromTag(ID3v1, AID3v1Key);
    } else if (FileType == aftOGG || FileType == aftFLAC) {
        fromGetter(Vorbis);
    } else if (FileType == aftWMA) {
        fromGetter(ASF);
    } else if (FileType == aftM4A) {
        fromGetter(M4A);
    } else if (FileType == aftWAVE) {
        fromGetter(WAV);
    } else if (FileType == aftID3v2Cache) {
        apeAndID3v2();
        fromTag(Lyrics3v2, ALyrics3Key);
        fromTag(ID3v1, AID3v1Key);
        fromGetter(Vorbis);
        fromGetter(M4A);
    } else if (FileType == aftLyrics3Cache) {
        fromTag(Lyrics3v2, ALyrics3Key);
    }

    for (const auto &candidate : std::as_const(candidates)) {
        const QString value = candidate();
        if (!value.isEmpty())
            return ATrim ? TID3v2TagHelper::Trim(value) : value;
    }
    return {};
}

qint32 TVexaTagValueChooser::ChooseInteger(const TIntegerGetter &AGetter, TIntegerEmptiness AEmptiness,
                                           bool AID3v1Track) const
{
    const auto isEmpty = [AEmptiness](qint32 AValue) {
        switch (AEmptiness) {
        case ieMinusOne:
            return AValue == -1;
        case ieNotPositive:
            return AValue <= 0;
        case ieZero:
            return AValue == 0;
        }
        return true;
    };
    for (const TVexaAudioFileAbstractPropertyGetter *format : FormatOrder({ID3v2, APEv2, M4A, Vorbis, ASF})) {
        const qint32 value = AGetter(Or(format));
        if (!isEmpty(value))
            return value;
    }
    if (AID3v1Track && !HasOwnTagFormat() && FileType != aftID3v2Cache && Present(ID3v1)) {
        // ID3v1 keeps 0 (and -1) for "no track".
        const qint32 track = ID3v1->GetContentByKeyAsInteger("Track");
        if (track > 0)
            return track;
    }
    switch (AEmptiness) {
    case ieMinusOne:
        return -1;
    case ieNotPositive:
    case ieZero:
        break;
    }
    return 0;
}

TVexaAudioFileDateRecord TVexaTagValueChooser::ChooseDate(const TDateGetter &AGetter) const
{
    for (const TVexaAudioFileAbstractPropertyGetter *format : FormatOrder({ID3v2, APEv2, ASF, Vorbis, M4A, WAV})) {
        const TVexaAudioFileDateRecord value = AGetter(Or(format));
        if (!value.IsEmpty())
            return value;
    }
    return {};
}
