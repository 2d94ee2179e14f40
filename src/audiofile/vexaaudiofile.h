#pragma once
// One audio file: its type, its audio properties, its tags, the tag cache files
// and the writers that put tags into MPEG files. What the facade does with a file
// type comes from its row of the file type table (TVexaFileTypeTable); the tags
// are held by kind (TVexaTagSet); the tag properties are rows of the property
// table (TVexaTagPropertyTable).
#include "vexaabstractfile.h"
#include "vexaaudiofiletypes.h"
#include "vexachapterlist.h"
#include "vexatagpropertytable.h"
#include "vexatagset.h"
#include "vexatagvaluechooser.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class TVexaAbstractTagClass;
class TAbstractTagIterator;
class TVexaAudioFileMPEGFile;
class TVexaAudioFileUnknownFile;
class TVexaID3v1Tag;
class TVexaAudioFileID3v2TagClass;
class TVexaAPEv2Tag;
class TVexaLyrics3v2Tag;
class TVexaAudioFileVorbisCommentTag;
class TM4ATag;
class TVexaWavTag;
class TVexaAbstractTagField;
class TVexaAudioFileASFTag;

class TVexaAudioFile
{
public:
    TVexaAudioFile(bool AGiveAPE2Priority = false, bool AFastScanID3v2 = false, bool ASaveTrueID3v24 = false);
    ~TVexaAudioFile();
    TVexaAudioFile(const TVexaAudioFile &) = delete;
    TVexaAudioFile &operator=(const TVexaAudioFile &) = delete;

    // Type by the upper-cased extension; the content is not examined.
    static TVexaAudioFileFileTypes FileTypeFromName(const QString &AFilename);
    static bool TypeSupportsID3v2(TVexaAudioFileFileTypes AType);
    static bool TypeSupportsID3v1(TVexaAudioFileFileTypes AType);
    static bool TypeSupportsLyrics3v2(TVexaAudioFileFileTypes AType);
    static bool TypeSupportsAPEv2(TVexaAudioFileFileTypes AType);
    // Whether a file of the type carries tags of the kind.
    static bool TypeCarries(TVexaAudioFileFileTypes AType, TVexaTagKind AKind);

    // Full load: audio properties and every tag. Throws EVexaAudioFile "File not
    // found (%s)" for a missing file; false when the file cannot be opened.
    bool LoadFromFile(const QString &AFilename, bool ASkipID3v1 = false);
    // Quick load for lists: the ID3v2 tag in fast mode, no Vorbis, ASF, M4A or WAV tag.
    bool LoadFilePropertiesFromFile(const QString &AFilename);
    // Where the audio data of a file begins and ends (loads it with a fresh object).
    static void GetAudioStartAndEndPositionFromFile(const QString &AFilename, qint64 &AStartPos, qint64 &AEndPos);

    QString ActiveFilename() const { return FActiveFilename; }
    TVexaAudioFileFileTypes ActiveFileType() const { return FActiveFileType; }
    // The reader that recognised the file, else the unknown reader.
    TVexaAbstractFile *ActiveFileClass() const;
    TVexaAudioFileMPEGFile *MPEGObject() const;
    bool IsUnknownFile() const { return FUnknownAnswered; }
    // Whether the loaded file's type has a reader that can recognise its audio
    // (false for types without one: caches, unknown extensions).
    bool CanRecogniseAudio() const { return Reader(FActiveFileType) != nullptr; }
    // A WMA file whose attributes say its content is protected.
    bool IsProtectedFile() const;

    TContainedTags GetTags() const;
    quint8 PresentTags() const;
    bool SupportsID3v2() const { return TypeSupportsID3v2(FActiveFileType); }
    bool SupportsID3v1() const { return TypeSupportsID3v1(FActiveFileType); }
    bool SupportsLyrics3v2() const { return TypeSupportsLyrics3v2(FActiveFileType); }
    bool SupportsAPEv2() const { return TypeSupportsAPEv2(FActiveFileType); }

    qint64 ID3v2Offset() const;
    qint64 ID3v1Offset() const;
    qint64 Lyrics3v2Offset() const;
    qint64 APEv2Offset() const;
    // Where the FLAC reader found the comment block's body; -1 when none.
    qint64 FLACOffset() const;
    qint64 ID3v2Size() const;
    qint64 ID3v1Size() const;
    qint64 Lyrics3v2Size() const;
    qint64 APEv2Size() const;
    QString ID3v2TagVersion() const;
    // The play counter of the ID3v2 model (0 when none).
    quint32 ID3v2PCNT() const;
    bool BadAPETag() const;
    // The ID3v2 model holds at least one comment that counts as native.
    bool HasMultipleComments() const;
    // Any picture in the ID3v2 model, the FLAC pictures or the MP4 covers.
    bool HasPictures() const;
    bool OldFeaturedArtistConverted() const;
    // The first native ID3v2 comment with every CR LF replaced by a blank.
    QString GetFirstNativeComment() const;

    qint64 AudioStartPosition() const;
    qint64 AudioEndPosition() const;
    qint64 AudioDataSize() const { return AudioEndPosition() - AudioStartPosition(); }

    // Every tag, by kind.
    const TVexaTagSet &Tags() const { return FTags; }
    TVexaAbstractTagClass *Tag(TVexaTagKind AKind) const { return FTags.Tag(AKind); }
    TVexaID3v1Tag *ID3v1Tag() const;
    TVexaAudioFileID3v2TagClass *ID3v2Tag() const;
    TVexaAPEv2Tag *APEv2Tag() const;
    TVexaLyrics3v2Tag *Lyrics3v2Tag() const;
    TVexaAudioFileVorbisCommentTag *VorbisTag() const;
    TM4ATag *M4ATag() const;
    TVexaWavTag *WAVTag() const;
    TVexaAudioFileASFTag *ASFTag() const;
    TAbstractTagIterator *ID3v1Iterator() const;
    TAbstractTagIterator *ID3v2Iterator() const;
    TAbstractTagIterator *APEv2Iterator() const;
    TAbstractTagIterator *Lyrics3v2Iterator() const;
    TAbstractTagIterator *VorbisCommentIterator() const;
    TAbstractTagIterator *ASFIterator() const;
    TAbstractTagIterator *M4AIterator() const;
    TAbstractTagIterator *WAVEIterator() const;

    bool GiveAPE2Priority() const { return FGiveAPE2Priority; }
    void SetGiveAPE2Priority(bool AValue) { FGiveAPE2Priority = AValue; }
    bool FastScanID3v2() const { return FFastScanID3v2; }
    void SetFastScanID3v2(bool AValue) { FFastScanID3v2 = AValue; }
    bool OverrideReadOnly() const { return FOverrideReadOnly; }
    void SetOverrideReadOnly(bool AValue) { FOverrideReadOnly = AValue; }
    // For a file of our own that nobody has yet (a join's result, which keeps
    // room for its tag): an MPEG tag write puts an ID3v2 tag that fits where
    // the file's leading tag ends into that room, and the trailing tags behind
    // the audio, without copying the audio; a tag that does not fit is
    // written by a full rewrite as always. A write broken off half-way can
    // leave such a tag damaged, so a user's file is never written so.
    bool WriteInPlace() const { return FWriteInPlace; }
    void SetWriteInPlace(bool AValue) { FWriteInPlace = AValue; }
    // An ID3v2 tag of padding alone, ASize bytes in all (at least its 10-byte
    // header): the room such a file keeps at its head.
    static QByteArray RoomForTag(qint64 ASize);
    // The ID3v2 tag modes tmCompatible and tmNoFrameConversion, and its padding.
    bool SaveInCompatibleMode() const;
    void SetSaveInCompatibleMode(bool AValue);
    bool NoAutoConversionID3v2() const;
    void SetNoAutoConversionID3v2(bool AValue);
    quint32 PaddingSize() const;
    void SetPaddingSize(quint32 AValue);
    bool ForceSaveContentsFromID3v2() const { return FForceSaveContentsFromID3v2; }
    // Also makes the active type MPEG.
    void SetForceSaveContentsFromID3v2(bool AValue);

    // Editing helpers on the ID3v2 model.
    void AddTXXXItemToID3v2List(const QString &ADescription, const QString &AValue);
    void AddTXXXItemToID3v2List(const QString &ADescription, qint32 AValue);
    void AddCOMMItemToID3v2List(const QString &ADescription, const QString &AValue);
    // The picture with that type and description gets the file's picture, or a new one is added.
    void AddAPICItemToID3v2List(quint8 AType, const QString &ADescription, const QString &AFilename);
    void ClearComments(bool ANativeOnly);
    void ClearPictures();
    void ClearTXXX();
    void ClearPRIV();
    void ClearPCNT();
    // Sets the play counter (-1 adds one); a file without an ID3v2 tag first
    // gets its ID3v1 contents copied into the model.
    void UpdatePCNT(qint64 AValue);
    // The ID3v1 fields (of AID3Tag, or the file's own ID3v1 tag) into the ID3v2
    // model: with AOverwrite every non-empty field, else only where the model is empty.
    void CopyID3v1ToID3v2(bool AOverwrite, const TVexaID3v1Tag *AID3Tag = nullptr);
    // The ID3v1 fields from the model: with AOverwrite all of them, else only
    // the empty ones (a year or track of 0 or less counts as empty).
    void CopyID3v2ToID3v1(bool AOverwrite);
    // The values of an ID3v1 cache file (its first 128 bytes) for what the
    // model lacks: artist, title, album, comment, genre, the release year, a
    // track below 1.
    void MergeID3v1CacheFile(const QString &AFilename);

    // Copies of the loaded file's own tags into the ID3v2 model (the remaps):
    // every property in a fixed order through the facade's choice; the Vorbis
    // comments the properties have no place for as comment frames; the
    // pictures of the Vorbis (FLAC), APEv2, ASF and MP4 tags (MP4 covers as
    // front covers "Attached picture n"), in memory; the ratings of the
    // Vorbis, APEv2 and MP4 rating lists as popularimeters (an e-mail the
    // model has stays; the rating clamped to 0..255).
    void RemapTagContentsToID3v2();
    void RemapVorbisCommentsToID3v2();
    void RemapVorbisPicturesToID3v2();
    void RemapAPEPicturesToID3v2();
    void RemapWMAPicturesToID3v2();
    void RemapM4APicturesToID3v2();
    void RemapVorbisRatingsToID3v2();
    void RemapAPERatingsToID3v2();
    void RemapM4ARatingsToID3v2();
    // Every remap the loaded file's type has, in that order (the copy of a
    // file's tags onto another).
    void RemapOwnTagsToID3v2();
    // The replay gain values as lower-case "replaygain_…" user texts where the
    // model has none; with AWriteNORM also the "iTunNORM" comment. True when
    // anything was added.
    bool ConvertReplayGainToID3v2(bool AWriteNORM);
    // The normalisation comment text of a gain in dB.
    static QString NormalisationText(double AGain);
    // Adds a picture to the model, or replaces the picture of the frame with
    // that type and description.
    void AddAPICItemToID3v2List(quint8 AType, const QString &ADescription, const QByteArray &AMIMEType,
                                const QByteArray &AData);
    void ConvertITunesTags();
    QString iTunesTSO2() const;
    void SetiTunesTSO2(const QString &AValue);
    void ClearID3v1Comment();
    void ClearID3v1Track();
    void SetHasID3v2();
    // Clears each tag whose flag is set.
    void InvalidateTags(bool AID3v1, bool ALyrics3, bool AApe2, bool AVorbis, bool AID3v2);

    // Cache files: the tags alone, to be applied to another file later.
    void SaveID3v2Cache(QIODevice &AStream);
    // Deletes the file again when it holds no tag (nothing, or a bare header).
    void SaveID3v2CacheAsFile(const QString &AFilename);
    void SaveID3v1Cache(QIODevice &AStream);
    // Unless AUseCustomData, fills the ID3v1 tag from the ID3v2 model first.
    void SaveID3v1CacheAsFile(const QString &AFilename, bool AUseCustomData = false, bool AForceEmptyYear = false);
    void SaveAPE2Cache(QIODevice &AStream);
    void SaveAPE2CacheAsFile(const QString &AFilename);
    void SaveLyrics3v2Cache(QIODevice &AStream);
    void SaveLyrics3v2CacheAsFile(const QString &AFilename);

    // Replaces the ID3v2, Lyrics3v2 and ID3v1 blocks of the loaded MPEG file by the
    // cache files (an empty name keeps the loaded tag; a named file that is missing
    // removes the ID3v2 tag); the APEv2 tag stays. The audio bytes are copied
    // unchanged into a new file beside the original, which then replaces it.
    // Throws EVexaAudioFile when writing fails; the original is then untouched.
    void ApplyID3AndLyricsTagsToMPEGFile(const QString &AFilename, const QString &AID3v2Cache,
                                         const QString &ALyrics3Cache, const QString &AID3v1Cache);
    // Puts the tags of an APEv2 tag made from the ID3v2 cache file into AFilename
    // (a file type with APEv2 tags, or MPEG when APEv2 tags are wanted there):
    // the file's own APEv2 items that the model has no place for (replay gain,
    // unknown keys, pictures) are carried over, or, with ACopyOriginalFields,
    // every item the new values do not replace. The new tag is saved as
    // AApeCacheName and applied with ApplyCachedAPE2Tag. A missing ID3v2 cache
    // rebuilds the tag from the file's own tags. Throws EVexaAudioFile.
    void WriteAPETagToFileFromID3v2Tag(const QString &AFilename, const QString &AID3v1CacheName,
                                       const QString &AID3v2CacheName, const QString &AApeCacheName,
                                       bool ACopyOriginalFields);
    // Replaces the APEv2 and ID3v1 tags of the loaded file by the cache files
    // (no ID3v1 cache: the loaded ID3v1 tag stays; an empty one removes it).
    // Everything in front of the audio and a Lyrics3v2 tag stay byte for
    // byte; the file is rewritten through a new file beside it. Throws
    // EVexaAudioFile when it cannot write; the file is then untouched.
    void ApplyCachedAPE2Tag(const QString &AFilename, const QString &AID3v1CacheFile, const QString &ACacheFile);
    // Put the comments of a Vorbis comment tag made from the ID3v2 cache file
    // into a FLAC or an Ogg Vorbis file: the file's comments the model has no
    // place for (replay gain, unknown keys) are carried over, or, with
    // ACopyOriginalFields, every comment the new values do not replace; a
    // FLAC file keeps its pictures unless the model has one of the same type,
    // and its other metadata blocks. The file's vendor stays. A missing ID3v2
    // cache keeps only the carried comments. Throws EVexaAudioFile; the file
    // is then unchanged.
    void WriteVorbisTagToFLACFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                              bool ACopyOriginalFields);
    void WriteVorbisTagToOGGFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                             bool ACopyOriginalFields);
    // Puts the item list made from the ID3v2 cache file into an MP4 file: the
    // items of the keys the model sets are replaced (every one of them), the
    // others stay with their bytes; a cover per picture of the model; "cpil"
    // for the compilation release types. The file's audio and chunk offsets
    // stay right whether the meta atom fits its old room or moves what
    // follows. A missing ID3v2 cache drops the known items. Throws
    // EVexaAudioFile; the file is then unchanged.
    // Puts the INFO list made from the ID3v2 cache file into a WAV file: the
    // items the values have no place for stay (all of them with
    // ACopyOriginalFields), the others take the values. Every chunk but the
    // INFO list stays as it is. Throws EVexaAudioFile; the file is then unchanged.
    void WriteTagToWAVFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                       bool ACopyOriginalFields);
    void WriteM4ATagToFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                       bool ACopyOriginalFields);
    // Puts the attributes made from the ID3v2 cache file into a WMA file: each
    // attribute of the ASF column is set to its value or, for an empty value,
    // removed (in every header object holding it); the pictures are replaced
    // by those of the model. The file's other attributes and everything from
    // its Data object on stay. A missing ID3v2 cache removes the known
    // attributes. ATempPath is not used. Throws EVexaAudioFile; the file is
    // then unchanged.
    void WriteASFTagToWMAFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                          const QString &ATempPath = QString());
    // Removes the flagged tags from a file on disk (the type decides what is possible).
    void ClearTags(const QString &AFilename, bool AID3v2, bool AID3v1, bool ALyrics3, bool AAPE2, bool AVorbis,
                   bool AASF, bool AM4A, bool AWAV, bool APreserveReplayGain);

    // True when an ID3v1 cache file's bytes mean "no ID3v1 tag".
    static bool IsEmptyID3v1Cache(const QByteArray &ABytes);

    // --- tag properties: getters choose among the loaded tags by the active
    // type, setters write the ID3v2 model only (never the file on disk) -------
    // Any property by its row of the property table: texts and lists, numbers
    // (out of range: 0; ratings snapped onto the scale), dates.
    QString GetText(TVexaTagProperty AProperty) const;
    void SetText(TVexaTagProperty AProperty, const QString &AValue);
    qint32 GetNumber(TVexaTagProperty AProperty) const;
    // Track and disc numbers set one part of their frame; other numbers kept as
    // user texts are deleted at 0.
    void SetNumber(TVexaTagProperty AProperty, qint32 AValue);
    TVexaAudioFileDateRecord GetDate(TVexaTagProperty AProperty) const;
    void SetDate(TVexaTagProperty AProperty, const TVexaAudioFileDateRecord &AValue);
    // The same by name.
    QString GetTitle() const;
    void SetTitle(const QString &AValue);
    QString GetArtist() const;
    void SetArtist(const QString &AValue);
    QString GetAlbum() const;
    void SetAlbum(const QString &AValue);
    QString GetComment() const;
    void SetComment(const QString &AValue);
    QString GetGenre() const;
    void SetGenre(const QString &AValue);
    QString GetLyrics() const;
    void SetLyrics(const QString &AValue);
    QString GetSubTitle() const;
    void SetSubTitle(const QString &AValue);
    QString GetAlbumArtist() const;
    void SetAlbumArtist(const QString &AValue);
    QString GetMultipleArtists() const;
    void SetMultipleArtists(const QString &AValue);
    QString GetRemix() const;
    void SetRemix(const QString &AValue);
    QString GetAlbumArtistSortOrder() const;
    void SetAlbumArtistSortOrder(const QString &AValue);
    QString GetAlbumSortOrder() const;
    void SetAlbumSortOrder(const QString &AValue);
    QString GetArtistSortOrder() const;
    void SetArtistSortOrder(const QString &AValue);
    QString GetTitleSortOrder() const;
    void SetTitleSortOrder(const QString &AValue);
    QString GetBandOrchestra() const;
    void SetBandOrchestra(const QString &AValue);
    QString GetBiography() const;
    void SetBiography(const QString &AValue);
    QString GetBPM() const;
    void SetBPM(const QString &AValue);
    QString GetComposer() const;
    void SetComposer(const QString &AValue);
    QString GetConductor() const;
    void SetConductor(const QString &AValue);
    QString GetCopyright() const;
    void SetCopyright(const QString &AValue);
    QString GetEncodedBy() const;
    void SetEncodedBy(const QString &AValue);
    QString GetLyricist() const;
    void SetLyricist(const QString &AValue);
    QString GetMood() const;
    void SetMood(const QString &AValue);
    QString GetOriginalFilename() const;
    void SetOriginalFilename(const QString &AValue);
    QString GetPreference() const;
    void SetPreference(const QString &AValue);
    QString GetSituation() const;
    void SetSituation(const QString &AValue);
    QString GetTempo() const;
    void SetTempo(const QString &AValue);
    QString GetPublisher() const;
    void SetPublisher(const QString &AValue);
    QString GetStudio() const;
    void SetStudio(const QString &AValue);
    QString GetOriginalTitle() const;
    void SetOriginalTitle(const QString &AValue);
    QString GetOriginalArtist() const;
    void SetOriginalArtist(const QString &AValue);
    QString GetOriginalLyricist() const;
    void SetOriginalLyricist(const QString &AValue);
    QString GetArtistURL() const;
    void SetArtistURL(const QString &AValue);
    QString GetAudioFileURL() const;
    void SetAudioFileURL(const QString &AValue);
    QString GetCommercialURL() const;
    void SetCommercialURL(const QString &AValue);
    QString GetRadioStationURL() const;
    void SetRadioStationURL(const QString &AValue);
    QString GetPublisherURL() const;
    void SetPublisherURL(const QString &AValue);
    QString GetLanguage() const;
    void SetLanguage(const QString &AValue);
    QString GetPartOfSeries() const;
    void SetPartOfSeries(const QString &AValue);
    QString GetSubtracks() const;
    void SetSubtracks(const QString &AValue);
    QString GetAlbumSubtitle() const;
    void SetAlbumSubtitle(const QString &AValue);
    QString GetMedia() const;
    void SetMedia(const QString &AValue);
    QString GetSoftwareSettings() const;
    void SetSoftwareSettings(const QString &AValue);
    QString GetContentGroupDescription() const;
    void SetContentGroupDescription(const QString &AValue);
    QString GetTIPL() const;
    void SetTIPL(const QString &AValue);
    QString GetTMCL() const;
    void SetTMCL(const QString &AValue);
    QString GetOwner() const;
    void SetOwner(const QString &AValue);
    QString GetProducedNotice() const;
    void SetProducedNotice(const QString &AValue);
    QString GetCatalogNumber() const;
    void SetCatalogNumber(const QString &AValue);
    QString GetInitialKey() const;
    void SetInitialKey(const QString &AValue);
    QString GetISRC() const;
    void SetISRC(const QString &AValue);
    QString GetPUID() const;
    void SetPUID(const QString &AValue);
    QString GetAlbumID() const;
    void SetAlbumID(const QString &AValue);
    QString GetCustomTagField1() const;
    void SetCustomTagField1(const QString &AValue);
    QString GetCustomTagField2() const;
    void SetCustomTagField2(const QString &AValue);
    QString GetCustomTagField3() const;
    void SetCustomTagField3(const QString &AValue);
    QString GetCustomTagField4() const;
    void SetCustomTagField4(const QString &AValue);
    QString GetCustomTagField5() const;
    void SetCustomTagField5(const QString &AValue);
    qint32 GetCurrentTrack() const;
    void SetCurrentTrack(qint32 AValue);
    qint32 GetTotalTrack() const;
    void SetTotalTrack(qint32 AValue);
    qint32 GetCurrentCD() const;
    void SetCurrentCD(qint32 AValue);
    qint32 GetTotalCD() const;
    void SetTotalCD(qint32 AValue);
    TVexaAudioFileDateRecord GetRecordingDate() const;
    void SetRecordingDate(const TVexaAudioFileDateRecord &AValue);
    TVexaAudioFileDateRecord GetOriginalRecordingDate() const;
    void SetOriginalRecordingDate(const TVexaAudioFileDateRecord &AValue);
    TVexaAudioFileDateRecord GetReleaseDate() const;
    void SetReleaseDate(const TVexaAudioFileDateRecord &AValue);
    TVexaAudioFileDateRecord GetTaggingTime() const;
    void SetTaggingTime(const TVexaAudioFileDateRecord &AValue);
    // 0..255 on the rating scale; the setter writes the "Default" popularimeter.
    qint32 GetRating() const;
    void SetRating(qint32 AValue);
    qint32 GetObscure() const;
    void SetObscure(qint32 AValue);
    TReleaseType GetReleaseType() const;
    void SetReleaseType(TReleaseType AValue);
    TTrackQuality GetQuality() const;
    void SetQuality(TTrackQuality AValue);
    // The featured artist and the album identifier have getters but no property.
    TVexaFeaturedArtistRecord GetFeaturedArtist() const;
    // Replay gain in dB (gains) or as a factor (peaks); 0 when not tagged.
    double GetReplayTrackGain() const;
    double GetReplayAlbumGain() const;
    double GetReplayTrackPeak() const;
    double GetReplayAlbumPeak() const;
    double ReplayTrackGain() const { return GetReplayTrackGain(); }
    double ReplayAlbumGain() const { return GetReplayAlbumGain(); }
    double ReplayTrackPeak() const { return GetReplayTrackPeak(); }
    double ReplayAlbumPeak() const { return GetReplayAlbumPeak(); }
    double ReplayGain() const { return 1.0; }
    // An ID3v2 tag exists and holds the user text of that replay gain value.
    bool ID3v2TrackGain() const;
    bool ID3v2AlbumGain() const;
    bool ID3v2TrackPeak() const;
    bool ID3v2AlbumPeak() const;
    // The rating scale 0, 25, 51, ... 229, 255 (zero to five stars in half steps).
    static qint32 SnapRating(qint32 ARating);
    // The candidates of the value choice for this file.
    TVexaTagValueChooser Chooser() const;

    // --- chapters -------------------------------------------------------------
    // Whether the library keeps chapters in files of the type: ID3v2 CHAP and
    // CTOC frames in MPEG files, CHAPTERnnn comments in FLAC and Ogg Vorbis
    // files, a chapter track and a "chpl" atom in MP4 files, markers in WMA files.
    static bool TypeTakesChapters(TVexaAudioFileFileTypes AType);
    // The chapters of the loaded file, cleaned (TVexaChapterListHelper::Cleaned);
    // none for a type without them. Those of MP4 and WMA files lie outside
    // what the readers keep: the file is opened again for them, unless the
    // full load read them (SetLoadContainerChapters).
    TVexaChapterList Chapters() const;
    // Whether the full load also reads the chapters of MP4 and WMA files, in
    // the same open, for a caller that will ask for them (default false).
    void SetLoadContainerChapters(bool AValue) { FLoadContainerChapters = AValue; }
    // Replaces the chapters of AFilename by AChapters (an empty list removes
    // them); its tags and audio stay. Throws EVexaAudioFile when the type takes
    // no chapters or writing fails; the file is then unchanged.
    // AInPlace: as SetWriteInPlace, for a join's result.
    static void WriteChapters(const QString &AFilename, const TVexaChapterList &AChapters, bool AInPlace = false);

private:
    // Room a rewrite wants beyond what it writes.
    static constexpr qint64 kFreeSpaceMargin = 10485760;
    static QByteArray ReadCacheFile(const QString &AFilename);
    // Writes a cache file through a temporary file.
    static void SaveCacheFile(const QString &AFilename, const QByteArray &ABytes);
    // ASize bytes of the file from AOffset; throws when they cannot be read.
    static QByteArray ReadFileRange(const QString &AFilename, qint64 AOffset, qint64 ASize);
    // The loaded tag of the kind as it stands in the active file; empty when it does not exist.
    QByteArray TagBytesInFile(TVexaTagKind AKind) const;
    // Loads an ID3v2 cache file as the model over the tags loaded before: the
    // type becomes aftID3v2Cache, the other tags stay, so that values the cache
    // lacks still come from them.
    void LoadID3v2CacheOver(const QString &AFilename);
    // The first step of the tag writers that rebuild a key/value tag: the
    // fields of the file's own tag that stay go to ACarry — every one with
    // ACopyOriginalFields, else those the values have no place for
    // (IsCopyNeeded).
    static void CarryOwnFields(const TVexaAbstractTagClass &AOwn, bool ACopyOriginalFields,
                               const std::function<void(const TVexaAbstractTagField &)> &ACarry);
    // Steps of the Vorbis comment writers: the new tag made from the model
    // over what the file keeps, and its writing into either container.
    static void BuildVorbisTag(const QString &AFilename, const QString &AID3v2CacheName, bool ACopyOriginalFields,
                               bool AWithPictures, TVexaAudioFileVorbisCommentTag &T);
    static void SaveFLACComments(const QString &AFilename, const TVexaAudioFileVorbisCommentTag &ATag, bool ADropID3v1);
    static void SaveOggComments(const QString &AFilename, const TVexaAudioFileVorbisCommentTag &ATag);
    // Clears the comments of a FLAC or Ogg Vorbis file, keeping the replay
    // gain, unknown comments and pictures with APreserveReplayGain.
    void ClearVorbisComments(const QString &AFilename, bool APreserveReplayGain);
    // The rating list text of the model: "e-mail=rating" of every popularimeter, joined by ";".
    QString RatingListText() const;
    // The value a tag writer writes for each property with a key in the
    // column of AKind, in table order: texts as chosen, track and disc as
    // "3/12", the rating list, other numbers in decimal (empty for 0 or less
    // with AZeroIsEmpty), dates as save texts. The subtracks only with
    // ACopyOriginalFields; the PUID always from the model.
    using TWrittenValue = std::function<void(TVexaTagProperty, const QByteArray &, const QString &)>;
    void ForEachWrittenValue(TVexaTagKind AKind, bool ACopyOriginalFields, bool AZeroIsEmpty,
                             const TWrittenValue &AWrite) const;

    // Setters of the frames that are not plain text, user text or comment frames.
    void SetURLFrame(const QByteArray &AID, const QString &AValue);
    void SetListFrame(const QByteArray &AID, const QString &AValue);
    void SetLyricsFrame(const QString &AValue);
    void SetTrackPart(const QByteArray &AID, bool ACurrent, qint32 AValue);
    void SetIntegerUserText(const QString &ADescription, qint32 AValue);
    void SetPopularimeter(qint32 AValue);
    double ReplayGainValue(const QString &AKey) const;
    bool HasID3v2UserText(const QString &ADescription) const;

    // How a load ended; LoadFromFile and LoadFilePropertiesFromFile turn it into
    // their answer (an exception for a missing file, false for one that cannot
    // be opened).
    enum TLoadResult { lrLoaded, lrMissing, lrCannotOpen };
    TLoadResult Load(const QString &AFilename, bool ASkipID3v1, bool AQuick);
    static bool Answer(TLoadResult AResult, const QString &AFilename);
    // The leading ID3v2 tag as the type's row says; the offset where the audio starts.
    qint64 LoadLeadingID3v2(QIODevice &AStream, const QString &AFilename, bool AQuick);
    void LoadTrailingTags(QIODevice &AStream, bool ASkipID3v1);
    // The reader of the type (nullptr when the type has none).
    TVexaAbstractFile *Reader(TVexaAudioFileFileTypes AType) const { return FReaders[AType].get(); }
    // Whether TContainedTags reports the kind.
    bool Contains(TVexaTagKind AKind) const;
    // The trailing blocks in the order of a file: APEv2, Lyrics3v2, ID3v1.
    static QByteArray TrailingBlocks(const QByteArray &AAPEv2, const QByteArray &ALyrics3v2, const QByteArray &AID3v1);
    // Writes ID3v2 bytes, the audio range of the loaded file, then the trailing
    // blocks, into a new file that replaces AFilename.
    // With WriteInPlace, a tag that fits the room is written into the file
    // instead. A rewrite first asks for ARequiredSpace free bytes when above 0
    // (RequireFreeSpace); a write in place needs no more than the file has.
    void RewriteFile(const QString &AFilename, const QByteArray &AID3v2, const QByteArray &ATrailing,
                     qint64 ARequiredSpace = 0);
    // The write in place of RewriteFile: false, with the file untouched, when
    // the file has no room of a leading tag that the new one fits (an empty
    // AID3v2 leaves a tag of padding alone). Throws when writing fails.
    bool WriteTagsInPlace(const QString &AFilename, const QByteArray &AID3v2, const QByteArray &ATrailing);
    // Throws when the file may not be written (write-protected, or not ours).
    void CheckWritable(const QString &AFilename) const;
    // For the life of the object: the write protection of the file lifted (with
    // OverrideReadOnly; put back afterwards, also when the write fails), and
    // the file checked to be writable. Throws EVexaAudioFile.
    class TWriteAccess
    {
    public:
        TWriteAccess(const TVexaAudioFile &AFile, const QString &AFilename);
        ~TWriteAccess();
        TWriteAccess(const TWriteAccess &) = delete;
        TWriteAccess &operator=(const TWriteAccess &) = delete;

    private:
        QString FFilename;
        bool FWasReadOnly = false;
    };
    // With OverrideReadOnly, lifts the file's write protection; true when it
    // was protected (to be put back). Throws when it cannot be lifted.
    bool LiftReadOnly(const QString &AFilename) const;
    // Asks (through the message handler) while the volume lacks ABytes;
    // throws when the answer is Abort.
    static void RequireFreeSpace(const QString &AFilename, qint64 ABytes);
    // The chapters of an MP4 or WMA file from AStream, for the loaded reader.
    TVexaChapterList ContainerChapters(QIODevice &AStream) const;

    TVexaAudioFileFileTypes FActiveFileType = aftUnknown;
    bool FGiveAPE2Priority = false;
    bool FFastScanID3v2 = false;
    bool FLoadContainerChapters = false;
    bool FSaveTrueID3v24 = false;
    bool FOverrideReadOnly = false;
    bool FWriteInPlace = false;
    QString FActiveFilename;
    qint64 FLoadedFileSize = -1;
    bool FUnknownAnswered = false;
    // An MP4 or WMA file's chapters, when the load read them.
    std::optional<TVexaChapterList> FContainerChapters;

    // The tags, then the readers: the readers go first when the facade is freed.
    TVexaTagSet FTags;
    // One reader per file type that has one, made by the type's row.
    std::array<std::unique_ptr<TVexaAbstractFile>, kFileTypeCount> FReaders;
    std::unique_ptr<TVexaAudioFileUnknownFile> FUnknownFile;

    bool FForceSaveContentsFromID3v2 = false;
};
