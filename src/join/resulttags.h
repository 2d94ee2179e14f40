#pragma once
// Writing the tag panel's values into a joined file: the values go into a
// model without a file, whose ID3v2 and ID3v1 tags are saved as cache files;
// the cache files are then applied to the target in its own tag format.
#include "tavlohelper.h"

#include <QString>
#include <QStringList>

class TVexaAudioFile;

class TThrededTagUpdateManager
{
public:
    // Applies the cache files to AFilename by its extension. True on success,
    // after which the cache files are deleted. A writer that fails leaves the
    // file as it was, keeps the cache files and reports the error to
    // AErrorList when given, else to the journal.
    static bool ApplyCachedTags(const QString &AFilename, const QString &AID3v2CacheFile,
                                const QString &AID3v1CacheFile, const QString &ALyrics3CacheFile, int ADatabaseID,
                                bool AUseAPE2AndID3v2, bool AIgnoreReadOnly, const QString &ACommand,
                                bool ACopyOriginalTags, bool AVerbose, QStringList *AErrorList,
                                bool AWriteInPlace = false);
};

// The values that were given onto a model that holds tags already: texts
// that are not empty, a year above 0, a track of 0 or more, the genre with
// AWithGenre.
void PutGivenValues(TVexaAudioFile &AModel, const TResultTagValues &AValues, bool AWithGenre);

// The model of the result's tags: title, artist, album and comment as they
// are (empty ones included), the year as release and recording date when
// above 0, the track when 0 or above. AWithGenre adds the genre, which a join
// keeps for its CUE sheet only.
void FillResultTagModel(TVexaAudioFile &AModel, const TResultTagValues &AValues, bool AWithGenre = false);

// What `nimbal tag` and a join can add to the values.
struct TResultTagExtras {
    // A join's own new file that nobody has yet: an MP3 result's tag goes
    // into the room the join kept for it (TVexaAudioFile::SetWriteInPlace).
    bool WriteInPlace = false;
    // MP3 and MP2 files take an APEv2 tag (and ID3v1) instead of new ID3 tags;
    // their ID3v2 tag stays as it is.
    bool UseAPEv2 = false;
    // MP3 and MP2 files also get a Lyrics3v2 tag made from the values.
    bool Lyrics3 = false;
    // A JPEG or PNG picture that becomes the front cover.
    QString CoverFile;
    // A file whose tags (of any format the library reads) are copied onto
    // the target in the target's format: the file's own tags go, the source's
    // properties, unknown Vorbis comments, pictures, ratings and replay gain
    // come, the values given (texts not empty, a year above 0, a track of 0
    // or more, the genre when AWithGenre) on top.
    QString FromFile;
};

// Whether AFilename holds a JPEG or PNG picture; false with the reason otherwise.
bool IsCoverPicture(const QString &AFilename, QString *AProblem = nullptr);

// Writes the values into AResultFilename; true when written. Without an error
// list a failure goes to the journal only. The cache files it passes on are
// removed whatever happens. AIgnoreReadOnly lifts a write protection for the
// write (and puts it back): for a join's own new file, never for a user's.
bool WriteResultTags(const QString &AResultFilename, const TResultTagValues &AValues, bool AWithGenre = false,
                     QStringList *AErrorList = nullptr, bool AIgnoreReadOnly = true,
                     const TResultTagExtras &AExtras = {});
