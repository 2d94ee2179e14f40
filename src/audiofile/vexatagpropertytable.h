#pragma once
// The tag properties of the facade, one row each: the property's name, its value
// form, where the ID3v2 model keeps it (read and written), and its key in each
// key/value tag format. The facade's getters and setters, the property getters
// of the tag formats, the value choice and `nimbal info` all read this table.
#include "vexaaudiofiletypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <span>

enum TVexaTagProperty : quint8 {
    tpTitle,
    tpArtist,
    tpAlbum,
    tpComment,
    tpGenre,
    tpLyrics,
    tpSubTitle,
    tpAlbumArtist,
    tpMultipleArtists,
    tpRemix,
    tpAlbumArtistSortOrder,
    tpAlbumSortOrder,
    tpArtistSortOrder,
    tpTitleSortOrder,
    tpBandOrchestra,
    tpBiography,
    tpBPM,
    tpComposer,
    tpConductor,
    tpCopyright,
    tpEncodedBy,
    tpLyricist,
    tpMood,
    tpOriginalFilename,
    tpPreference,
    tpSituation,
    tpTempo,
    tpPublisher,
    tpStudio,
    tpOriginalTitle,
    tpOriginalArtist,
    tpOriginalLyricist,
    tpArtistURL,
    tpAudioFileURL,
    tpCommercialURL,
    tpRadioStationURL,
    tpPublisherURL,
    tpLanguage,
    tpPartOfSeries,
    tpSubtracks,
    tpAlbumSubtitle,
    tpMedia,
    tpSoftwareSettings,
    tpContentGroupDescription,
    tpTIPL,
    tpTMCL,
    tpOwner,
    tpProducedNotice,
    tpCatalogNumber,
    tpInitialKey,
    tpISRC,
    tpPUID,
    tpAlbumID,
    tpCustomTagField1,
    tpCustomTagField2,
    tpCustomTagField3,
    tpCustomTagField4,
    tpCustomTagField5,
    tpCurrentTrack,
    tpTotalTrack,
    tpCurrentCD,
    tpTotalCD,
    tpRating,
    tpObscure,
    tpReleaseType,
    tpQuality,
    tpRecordingDate,
    tpOriginalRecordingDate,
    tpReleaseDate,
    tpTaggingTime,
    tpFeaturedArtist
};
constexpr int kTagPropertyCount = tpFeaturedArtist + 1;

class TVexaTagPropertyTable
{
public:
    enum TForm : quint8 {
        vfText,
        vfList, // lines of text; the ID3v2 model keeps them NUL-separated
        vfNumber,
        vfDate,
        vfFeaturedArtist // "command|artist", split by the facade
    };
    // Where the ID3v2 model keeps a value.
    enum TID3v2Place : quint8 {
        ipNone,
        ipTextFrame,    // the text frame with that ID
        ipURLFrame,     // the URL frame with that ID
        ipUserText,     // the user text frame ("TXXX") with that description
        ipComment,      // the comment frame ("COMM") with that description
        ipLyrics,       // the first lyrics frame
        ipPopularimeter // the rating of the first popularimeter frame
    };
    struct TID3v2Spot {
        TID3v2Place Place = ipNone;
        const char *Name = nullptr;
    };
    // How the ID3v2 text turns into the property's value.
    enum TID3v2Reading : quint8 {
        irPlain,
        irGenreNames,  // "(17)(6)" -> "Rock, Grunge"
        irMediaNames,  // "CD/DD" -> "CD (DDD)"
        irQualityTexts // "Good copy" -> 3
    };
    // Which number of a text a number property is.
    enum TNumberPart : quint8 {
        npWhole,
        npCurrent, // "3" of "3/12"
        npTotal    // "12" of "3/12"
    };
    // When a number counts as not set.
    enum TNumberEmptiness : quint8 {
        neMinusOne,    // track and disc numbers: -1
        neNotPositive, // rating, obscure: 0 or less
        neZero         // release type, quality: 0
    };
    enum TFlag : quint8 {
        pfKeepBlanks = 1,     // the chosen text is not trimmed
        pfRatingScale = 2,    // the chosen number is snapped onto the rating scale
        pfSetsFallbackToo = 4 // the setter also updates the fallback comment when there is one
    };
    // The key of the property in each key/value tag format (nullptr: the format has none).
    struct TFormatKeys {
        const char *ID3v1 = nullptr;
        const char *Lyrics3v2 = nullptr;
        const char *APEv2 = nullptr;
        const char *Vorbis = nullptr;
        const char *ASF = nullptr;
        const char *M4A = nullptr;
        const char *WAV = nullptr;
    };
    struct TRow {
        TVexaTagProperty Property;
        // The facade's name: Get<Name>, Set<Name>, and the key in `nimbal info`.
        const char *Name;
        TForm Form = vfText;
        TID3v2Spot ID3v2{};
        // Read when the first place is empty.
        TID3v2Spot ID3v2Fallback{};
        TID3v2Reading ID3v2Reading = irPlain;
        TNumberPart Part = npWhole;
        TNumberEmptiness Emptiness = neMinusOne;
        // Numbers outside 0..Max become 0 (0: no bound).
        qint32 Max = 0;
        quint8 Flags = 0;
        TFormatKeys Keys{};
    };

    static const TRow &Row(TVexaTagProperty AProperty);
    // Every row, in the order of the enumeration.
    static std::span<const TRow> Rows();
    // The frame ID or description of the ID3v2 place (user texts, comments).
    static QString ID3v2Name(TVexaTagProperty AProperty);
    // The key of a key/value tag format; empty when the format has none (ID3v2 has none).
    static QByteArray Key(TVexaTagProperty AProperty, TVexaTagKind AKind);
    // The text properties that have a key in the format's column, in table order.
    static QList<TVexaTagProperty> TextProperties(TVexaTagKind AKind);
    // The value of a number property that is not set.
    static qint32 EmptyNumber(TVexaTagProperty AProperty);
    static bool IsEmptyNumber(TVexaTagProperty AProperty, qint32 AValue);
};
