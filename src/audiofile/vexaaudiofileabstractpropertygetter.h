#pragma once
// Turns one tag format into the facade's vocabulary. A format that lacks an
// item answers with the empty text, -1 for track and disc numbers, 0 for the
// other integers and an empty date; each format overrides what it carries.
#include "vexaaudiofiletypes.h"

#include <QString>

class TAbstractTagIterator;

class TVexaAudioFileAbstractPropertyGetter
{
public:
    explicit TVexaAudioFileAbstractPropertyGetter(TAbstractTagIterator *AIterator) : FIterator(AIterator) {}
    virtual ~TVexaAudioFileAbstractPropertyGetter() = default;
    TVexaAudioFileAbstractPropertyGetter(const TVexaAudioFileAbstractPropertyGetter &) = delete;
    TVexaAudioFileAbstractPropertyGetter &operator=(const TVexaAudioFileAbstractPropertyGetter &) = delete;

    virtual QString GetArtist() const { return {}; }
    virtual QString GetTitle() const { return {}; }
    virtual QString GetISRC() const { return {}; }
    virtual QString GetAlbum() const { return {}; }
    virtual QString GetComment() const { return {}; }
    virtual QString GetGenre() const { return {}; }
    virtual QString GetLyrics() const { return {}; }
    virtual QString GetFeaturedArtist() const { return {}; }
    virtual QString GetSubtitle() const { return {}; }
    virtual QString GetAlbumArtist() const { return {}; }
    virtual QString GetRemix() const { return {}; }
    virtual QString GetArtistSortOrder() const { return {}; }
    virtual QString GetAlbumSortOrder() const { return {}; }
    virtual QString GetTitleSortOrder() const { return {}; }
    virtual QString GetBandOrchestra() const { return {}; }
    virtual QString GetBiography() const { return {}; }
    virtual QString GetBPM() const { return {}; }
    virtual QString GetComposer() const { return {}; }
    virtual QString GetConductor() const { return {}; }
    virtual QString GetCopyright() const { return {}; }
    virtual QString GetEncodedBy() const { return {}; }
    virtual QString GetLyricist() const { return {}; }
    virtual QString GetMood() const { return {}; }
    virtual QString GetOriginalFilename() const { return {}; }
    virtual QString GetPreference() const { return {}; }
    virtual QString GetPublisher() const { return {}; }
    virtual QString GetSituation() const { return {}; }
    virtual QString GetStudio() const { return {}; }
    virtual QString GetTempo() const { return {}; }
    virtual QString GetOriginalTitle() const { return {}; }
    virtual QString GetOriginalArtist() const { return {}; }
    virtual QString GetArtistURL() const { return {}; }
    virtual QString GetAudioFileURL() const { return {}; }
    virtual QString GetOriginalLyricist() const { return {}; }
    virtual QString GetLanguage() const { return {}; }
    virtual QString GetPartOfSeries() const { return {}; }
    virtual QString GetSubtracks() const { return {}; }
    virtual qint32 GetCurrentTrack() const { return -1; }
    virtual qint32 GetTotalTrack() const { return -1; }
    virtual qint32 GetCurrentCD() const { return -1; }
    virtual qint32 GetTotalCD() const { return -1; }
    virtual qint32 GetRating() const { return 0; }
    virtual qint32 GetObscure() const { return 0; }
    virtual qint32 GetReleaseType() const { return 0; }
    virtual qint32 GetQuality() const { return 0; }
    virtual QString GetAlbumSubtitle() const { return {}; }
    virtual QString GetAlbumID() const { return {}; }
    virtual QString GetMedia() const { return {}; }
    virtual QString GetSoftwareSettings() const { return {}; }
    virtual QString GetAlbumArtistSortOrder() const { return {}; }
    virtual QString GetCustomTagField1() const { return {}; }
    virtual QString GetCustomTagField2() const { return {}; }
    virtual QString GetCustomTagField3() const { return {}; }
    virtual QString GetCustomTagField4() const { return {}; }
    virtual QString GetCustomTagField5() const { return {}; }
    virtual QString GetInitialKey() const { return {}; }
    virtual QString GetPUID() const { return {}; }
    virtual QString GetContentGroupDescription() const { return {}; }
    virtual QString GetCommercialURL() const { return {}; }
    virtual QString GetRadioStationURL() const { return {}; }
    virtual QString GetPublisherURL() const { return {}; }
    virtual QString GetTIPL() const { return {}; }
    virtual QString GetTMCL() const { return {}; }
    virtual QString GetOwner() const { return {}; }
    virtual QString GetProducedNotice() const { return {}; }
    virtual QString GetCatalogNumber() const { return {}; }
    virtual QString GetMultipleArtists() const { return {}; }
    virtual TVexaAudioFileDateRecord GetOriginalRecordingDate() const { return {}; }
    virtual TVexaAudioFileDateRecord GetRecordingDate() const { return {}; }
    virtual TVexaAudioFileDateRecord GetTaggingTime() const { return {}; }
    virtual TVexaAudioFileDateRecord GetReleaseDate() const { return {}; }

protected:
    TAbstractTagIterator *FIterator = nullptr;
};
