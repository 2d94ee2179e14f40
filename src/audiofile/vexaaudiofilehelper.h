#pragma once
// Helpers of the audio file library: track and date texts, list and featured
// artist texts, the free-space check and the write-protection helpers.
#include "vexaaudiofiletypes.h"

#include <QList>
#include <QString>

#include <QByteArray>

#include <functional>

// The answer of a question put to the user.
enum TVexaDialogResult { drOK, drCancel, drAbort, drRetry };

class TVexaAudioFileHelper
{
public:
    // Integer value of a text: leading blanks and one sign allowed, then decimal
    // digits only, in the 32-bit range; anything else gives ADefault.
    static qint32 StrToIntDef(const QString &AText, qint32 ADefault);

    // "3/12" -> (3, 12); "3" -> (3, -1); "" -> (-1, -1); parts that are no integer -1.
    static TVexaAudioFileTrackRecord SplitTrack(const QString &AText);
    // (3, 12) -> "3/12"; (3, -1) -> "3"; (-1, 12) -> "-1/12"; nothing set -> "".
    static QString BuildTrack(const TVexaAudioFileTrackRecord &ATrack);
    static QString BuildTrack(qint32 ACurrent, qint32 ATotal);

    // ISO 8601 style texts by length: "2001", "05-17", "2001-05", "2001-05-17",
    // "2001-05-17T12", ... "2001-05-17T12:30:45".
    static TVexaAudioFileDateRecord ParseDate(const QString &AText);
    // "2001", "2001-05-17", "2001-05-17T12:30:45"; empty when the year is not set.
    static QString DateToSaveText(const TVexaAudioFileDateRecord &ADate);

    // NUL-separated items become one item per line (CR LF), trailing blanks trimmed.
    static QString NullSeparatedToLines(const QString &AText);
    // The entries of a rating list: "user=80;Default=60" -> (user, 80), (Default, 60);
    // "75" -> (anonymous, 75). Values that are no number count 0; empty parts give none.
    static QList<TVexaRatingEntry> ParseRatingEntries(const QString &AText);
    // "feat.|Artist" -> ("feat.", "Artist"); "Artist" -> ("feat.", "Artist").
    static TVexaFeaturedArtistRecord SplitFeaturedArtist(const QString &AText);

    // Whether the volume of AFilename has at least ARequiredBytes free (callers add
    // their own margin). When it has not, the user is asked (Cancel, Abort, Retry)
    // and the answer returned; drOK when there is room or the volume is unknown.
    static TVexaDialogResult CheckFreeDiskSpace(const QString &AFilename, qint64 ARequiredBytes);
    // Makes the file writable for its owner. AWasReadOnly / AWasHidden tell what
    // was changed ("hidden" is a dot name here and is never changed). False, after
    // telling the user, when the file could not be made writable.
    static bool RemoveReadOnly(const QString &AFilename, bool *AWasReadOnly = nullptr, bool *AWasHidden = nullptr);
    // Takes the owner's write permission away again.
    static void RestoreReadOnly(const QString &AFilename, bool AHidden = false);

    // A part of a file name that cannot leave its folder: no separators or
    // control characters, no "..", no leading dot, at most 100 characters.
    static QString SafeFileNamePart(const QString &AText);
    // Writes AData into a new file of AFolder named by ACandidate(0),
    // ACandidate(1), ... (each a safe name part, AExtension appended when not
    // empty): the first name that is free. An existing file or link is never
    // replaced. Returns the full name; throws EVexaAudioFile.
    static QString WriteNewFile(const QString &AFolder, const std::function<QString(int)> &ACandidate,
                                const QString &AExtension, const QByteArray &AData);

    // Writes a tag's picture into a new file of APath: the name is APrefix and
    // the description (or a new GUID with AGUIDName, else "No Description.
    // (Index n)"), made safe; when taken, "Copy of …", "Copy (1) of …", …
    // Returns the full name; throws EVexaAudioFile.
    static QString SavePictureFile(const QString &APath, int AIndex, bool AGUIDName, const QString &APrefix,
                                   const QString &ADescription, const QString &AExtension, const QByteArray &AData);

    // How the library puts a question or an error to the user: the text and whether
    // it asks (Cancel, Abort, Retry) or only reports. Without a handler (headless
    // use) questions are answered with Abort, so nothing is written.
    using TMessageHandler = std::function<TVexaDialogResult(const QString &AText, bool AAsk)>;
    static void SetMessageHandler(TMessageHandler AHandler);
    // The free space of a volume, replaceable for tests; -1 when unknown.
    using TFreeSpaceProbe = std::function<qint64(const QString &AFolder)>;
    static void SetFreeSpaceProbe(TFreeSpaceProbe AProbe);
};
