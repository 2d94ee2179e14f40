/*
 * Builds a main-list row from a file. Tags and stream facts come from the audio file library when
 * it can load the file, the size falls back to the file system, and the play length comes from
 * decoding the file.
 */
#include "mainlistentry.h"

#include "audiofile/vexaabstractfile.h"
#include "audiofile/vexaaudiofile.h"
#include "platform/decodestream.h"

#include <QFileInfo>

namespace {

// AOpen, AExtra and AClose are added only when AExtra is not empty: "Song" with an empty subtitle
// and the remix "Mix" becomes "Song (Mix)".
QString withSuffix(QString AText, const QString &AOpen, const QString &AExtra, const QString &AClose)
{
    if (!AExtra.isEmpty())
        AText += AOpen + AExtra + AClose;
    return AText;
}

} // namespace

TMainListEntry TMainListEntry::FromFile(TVexaAudioFile &AAudio, const QString &AFilename, bool AMeasurePlayLength)
{
    TMainListEntry e;
    e.Filename = AFilename;
    const bool loaded = AAudio.LoadFromFile(AFilename);
    if (loaded) {
        const TVexaAbstractFile *reader = AAudio.ActiveFileClass();
        e.Duration = static_cast<int>(reader->Duration());
        e.Bitrate = static_cast<int>(reader->Bitrate());
        e.FileType = reader->FileType();
        e.FileSize = reader->FileSize();
        e.Title = AAudio.GetTitle();
        e.Artist = AAudio.GetArtist();
        e.Album = AAudio.GetAlbum();
        e.Genre = AAudio.GetGenre();
        const QString subtitle = AAudio.GetSubTitle();
        const QString remix = AAudio.GetRemix();
        const QString albumSubtitle = AAudio.GetAlbumSubtitle();
        e.Year = AAudio.GetReleaseDate().Year;
        // A release year below 1 counts as none; the recording year is used instead, and it may
        // itself be below 1.
        if (e.Year < 1)
            e.Year = AAudio.GetRecordingDate().Year;
        e.Title = withSuffix(withSuffix(e.Title, QStringLiteral(" ["), subtitle, QStringLiteral("]")),
                             QStringLiteral(" ("), remix, QStringLiteral(")"));
        e.Album = withSuffix(e.Album, QStringLiteral(" ["), albumSubtitle, QStringLiteral("]"));
    }
    // Also covers a file the library could not load, whose size is still read from disk.
    if (e.FileSize <= 0)
        e.FileSize = QFileInfo(AFilename).size();
    if (AMeasurePlayLength)
        e.PlayLength = MeasurePlayLength(AFilename);
    return e;
}

double TMainListEntry::MeasurePlayLength(const QString &AFilename)
{
    const std::unique_ptr<DecodeStream> stream = DecodeStream::Open(AFilename);
    if (!stream)
        return 0;
    return stream->BytesToSeconds(stream->Length());
}
