#pragma once
// The ID3v2 property getter: answers the facade's questions from the ID3v2
// model, one frame (or user text, or comment) per property.
#include "audiofile/vexaaudiofileabstractpropertygetter.h"

class TID3v2TagIterator;

class TVexaAudioFileID3v2PropertyGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    explicit TVexaAudioFileID3v2PropertyGetter(TID3v2TagIterator *AIterator);

    QString GetArtist() const override { return TextFrame("TPE1"); }
    QString GetTitle() const override { return TextFrame("TIT2"); }
    QString GetAlbum() const override { return TextFrame("TALB"); }

    // --- the tag properties and the frames they read ---------------------------
    QString GetISRC() const override { return TextFrame("TSRC"); }
    QString GetComment() const override;
    QString GetGenre() const override;
    QString GetLyrics() const override { return FirstLyrics(); }
    QString GetFeaturedArtist() const override;
    QString GetSubtitle() const override { return TextFrame("TIT3"); }
    QString GetAlbumArtist() const override;
    QString GetRemix() const override { return TextFrame("TPE4"); }
    QString GetArtistSortOrder() const override { return TextFrame("TSOP"); }
    QString GetAlbumSortOrder() const override { return TextFrame("TSOA"); }
    QString GetTitleSortOrder() const override { return TextFrame("TSOT"); }
    QString GetBandOrchestra() const override { return TextFrame("TPE2"); }
    QString GetBiography() const override;
    QString GetBPM() const override { return TextFrame("TBPM"); }
    QString GetComposer() const override { return TextFrame("TCOM"); }
    QString GetConductor() const override { return TextFrame("TPE3"); }
    QString GetCopyright() const override { return TextFrame("TCOP"); }
    QString GetEncodedBy() const override { return TextFrame("TENC"); }
    QString GetLyricist() const override { return TextFrame("TEXT"); }
    QString GetMood() const override;
    QString GetOriginalFilename() const override { return TextFrame("TOFN"); }
    QString GetPreference() const override;
    QString GetPublisher() const override { return TextFrame("TPUB"); }
    QString GetSituation() const override;
    QString GetStudio() const override { return TextFrame("TSTU"); }
    QString GetTempo() const override;
    QString GetOriginalTitle() const override { return TextFrame("TOAL"); }
    QString GetOriginalArtist() const override { return TextFrame("TOPE"); }
    QString GetArtistURL() const override { return URLFrame("WOAR"); }
    QString GetAudioFileURL() const override { return URLFrame("WOAF"); }
    QString GetOriginalLyricist() const override { return TextFrame("TOLY"); }
    QString GetLanguage() const override { return TextFrame("TLAN"); }
    QString GetPartOfSeries() const override;
    QString GetSubtracks() const override;
    qint32 GetCurrentTrack() const override;
    qint32 GetTotalTrack() const override;
    qint32 GetCurrentCD() const override;
    qint32 GetTotalCD() const override;
    qint32 GetRating() const override { return FirstRating(); }
    qint32 GetObscure() const override;
    qint32 GetReleaseType() const override;
    qint32 GetQuality() const override;
    QString GetAlbumSubtitle() const override { return TextFrame("TSST"); }
    QString GetAlbumID() const override;
    QString GetMedia() const override;
    QString GetSoftwareSettings() const override { return TextFrame("TSSE"); }
    QString GetAlbumArtistSortOrder() const override;
    QString GetCustomTagField1() const override { return CustomTagField(1); }
    QString GetCustomTagField2() const override { return CustomTagField(2); }
    QString GetCustomTagField3() const override { return CustomTagField(3); }
    QString GetCustomTagField4() const override { return CustomTagField(4); }
    QString GetCustomTagField5() const override { return CustomTagField(5); }
    QString GetInitialKey() const override { return TextFrame("TKEY"); }
    QString GetPUID() const override;
    QString GetContentGroupDescription() const override { return TextFrame("TIT1"); }
    QString GetCommercialURL() const override { return URLFrame("WCOM"); }
    QString GetRadioStationURL() const override { return URLFrame("WORS"); }
    QString GetPublisherURL() const override { return URLFrame("WPUB"); }
    QString GetTIPL() const override;
    QString GetTMCL() const override;
    QString GetOwner() const override { return TextFrame("TOWN"); }
    QString GetProducedNotice() const override { return TextFrame("TPRO"); }
    QString GetCatalogNumber() const override;
    QString GetMultipleArtists() const override;
    TVexaAudioFileDateRecord GetOriginalRecordingDate() const override;
    TVexaAudioFileDateRecord GetRecordingDate() const override;
    TVexaAudioFileDateRecord GetTaggingTime() const override;
    TVexaAudioFileDateRecord GetReleaseDate() const override;

    // "Custom Field N" user text, else the "Songs-DB_CustomN" comment.
    QString CustomTagField(int AIndex) const;
    // The display text of a "TCON" text: "(17)" -> "Rock", "(17)(6)" -> "Rock, Grunge".
    static QString TranslateGenre(const QString &AText);
    // The long name of a "TMED" media code ("CD/DD" -> "CD (DDD)"), else the text itself.
    static QString TranslateMedia(const QString &AText);
    // The quality texts of the "Songs-DB_Preference" comment, 1 to 5 ("" for anything else).
    static QString QualityText(int AQuality);

    // Algorithm 7: the content of the first text frame with that ID.
    QString TextFrame(const QByteArray &AID) const;
    // The content of the first user text frame with that description.
    QString UserText(const QString &ADescription) const;
    // The content of the first comment with that description.
    QString CommentText(const QString &ADescription) const;
    // The URL of the first URL frame with that ID.
    QString URLFrame(const QByteArray &AID) const;
    // The text of the first lyrics frame.
    QString FirstLyrics() const;
    // The rating of the first popularimeter frame (0 when none).
    qint32 FirstRating() const;

protected:
    TID3v2TagIterator *FID3v2Iterator = nullptr;
};
