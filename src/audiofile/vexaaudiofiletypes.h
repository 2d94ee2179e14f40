#pragma once
// Types shared by the facade, the properties readers and every tag format.
#include <QByteArray>
#include <QString>

#include <array>
#include <exception>
#include <initializer_list>

enum TVexaAudioFileFileTypes {
    aftUnknown,
    aftMPEG,
    aftOGG,
    aftFLAC,
    aftMPEGPlus,
    aftWMA,
    aftMonkey,
    aftAAC,
    aftID3v2Cache,
    aftM4A,
    aftCDA,
    aftLyrics3Cache,
    aftCustomMedia,
    aftWAVE,
    aftWavePack
};
constexpr int kFileTypeCount = aftWavePack + 1;

// The tag formats: a facade holds one tag object of each kind (TVexaTagSet).
// The order is that of TContainedTags.
enum TVexaTagKind : quint8 { tkID3v2, tkID3v1, tkVorbis, tkAPEv2, tkLyrics3v2, tkASF, tkM4A, tkWAV };
constexpr int kTagKindCount = 8;

// A short, fixed list of tag kinds: a cell of the library's tables.
class TVexaTagKindList
{
public:
    constexpr TVexaTagKindList() = default;
    constexpr TVexaTagKindList(std::initializer_list<TVexaTagKind> AKinds)
    {
        for (const TVexaTagKind kind : AKinds)
            FItems[FCount++] = kind;
    }
    constexpr const TVexaTagKind *begin() const { return FItems.data(); }
    constexpr const TVexaTagKind *end() const { return FItems.data() + FCount; }
    constexpr int Count() const { return FCount; }
    constexpr bool Contains(TVexaTagKind AKind) const
    {
        for (const TVexaTagKind kind : *this)
            if (kind == AKind)
                return true;
        return false;
    }
    constexpr void Append(TVexaTagKind AKind) { FItems[FCount++] = AKind; }

private:
    std::array<TVexaTagKind, kTagKindCount> FItems{};
    int FCount = 0;
};

// Whether the rows of one of the library's tables stand one per value of their
// enumeration (AMember names the row's value), in its order.
template <typename TRows, typename TMember>
constexpr bool RowsFollowEnumeration(const TRows &ARows, TMember AMember, int ACount)
{
    int i = 0;
    for (const auto &row : ARows)
        if (int(row.*AMember) != i++)
            return false;
    return i == ACount;
}

// One entry of a rating list ("user=80;Default=60"): whose rating (empty:
// anonymous) and its value as written.
struct TVexaRatingEntry {
    QString EMail;
    qint32 Rating = 0;
};

// Which tag kinds a loaded file holds.
struct TContainedTags {
    bool ID3v2 = false;
    bool ID3v1 = false;
    bool VorbisComments = false;
    bool APEv2 = false;
    bool Lyrics3v2 = false;
    bool WMA = false;
    bool M4A = false;
    bool WAV = false;
};

// -1 means "not set".
struct TVexaAudioFileTrackRecord {
    qint32 Current = -1;
    qint32 Total = -1;
};

// A part that is not set is -1. Empty when none of year, month and day is positive.
struct TVexaAudioFileDateRecord {
    qint32 Year = -1;
    qint32 Month = -1;
    qint32 Day = -1;
    qint32 Hours = -1;
    qint32 Minutes = -1;
    qint32 Seconds = -1;
    bool IsEmpty() const { return Year <= 0 && Month <= 0 && Day <= 0; }
};

struct TVexaFeaturedArtistRecord {
    QString Command;
    QString Artist;
};

enum class TReleaseType : int {
    rtUndefined,
    rtMaxi,
    rtAlbum,
    rtAnthology,
    rtBootleg,
    rtSampler,
    rtSoundtrack,
    rtLivePerformance,
    rtCompilation,
    rtAudioBook,
    rtSoundEffects,
    rtVideo,
    rtDVD,
    rtDigital,
    rtEP
};

enum TTrackQuality { tqUndefined, tqPoor, tqFair, tqGood, tqVeryGood, tqExcellent };

// Where a tag's load offset counts from.
enum TVexaSeekOrigin { soBeginning, soEnd };

// The library's exception: raised by writers and hard errors, never by readers.
class EVexaAudioFile : public std::exception
{
public:
    explicit EVexaAudioFile(const QString &AMessage) : FMessage(AMessage), FUtf8(AMessage.toUtf8()) {}
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
