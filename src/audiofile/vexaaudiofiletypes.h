#pragma once
// Types shared by the facade, the properties readers and every tag format.
#include <QByteArray>
#include <QString>

#include <exception>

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
