/*
 * Builds one main list row from a file. Tag and stream facts come from the audio library when it
 * can load the file, the size comes from the file system when the library gives none, and the play
 * length comes from decoding.
 */
#include "mainlistentry.h"

#include "audiofile/id3v1/vexaid3v1tag.h"
#include "audiofile/vexaabstractfile.h"
#include "audiofile/vexaaudiofile.h"
#include "platform/decodestream.h"

#include <QFileInfo>

namespace {

// Appends AOpen, AExtra and AClose only when AExtra is not empty: "Song", " (", "Live", ")" gives
// "Song (Live)", while an empty extra leaves "Song".
QString withSuffix(QString AText, const QString &AOpen, const QString &AExtra, const QString &AClose)
{
    if (!AExtra.isEmpty())
        AText += AOpen + AExtra + AClose;
    return AText;
}

} // namespace

TMainListEntry TMainListEntry::FromFile(TVexaAudioFile &AAudio, const QString &AFilename)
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
        // The tag texts the library offers so far: the ID3v1 fields. Subtitle,
        // remix, album subtitle and the dates come with the tag properties.
        QString subtitle;
        QString remix;
        QString albumSubtitle;
        if (const TVexaID3v1Tag *tag = AAudio.ID3v1Tag(); tag && tag->Exists()) {
            e.Title = tag->GetContentByKey("Title");
            e.Artist = tag->GetContentByKey("Artist");
            e.Album = tag->GetContentByKey("Album");
            e.Genre = tag->GetContentByKey("Genre");
            e.Year = tag->GetContentByKeyAsInteger("Year");
        }
        // The title gets the subtitle in brackets and then the remix in parentheses, as in "A [B]
        // (C)"; each part is left out when it is empty.
        e.Title = withSuffix(withSuffix(e.Title, QStringLiteral(" ["), subtitle, QStringLiteral("]")),
                             QStringLiteral(" ("), remix, QStringLiteral(")"));
        e.Album = withSuffix(e.Album, QStringLiteral(" ["), albumSubtitle, QStringLiteral("]"));
    }
    // When the file did not load, or the reader reported no size, the size on disk is used.
    if (e.FileSize <= 0)
        e.FileSize = QFileInfo(AFilename).size();
    e.PlayLength = MeasurePlayLength(AFilename);
    return e;
}

double TMainListEntry::MeasurePlayLength(const QString &AFilename)
{
    const std::unique_ptr<DecodeStream> stream = DecodeStream::Open(AFilename);
    if (!stream)
        return 0;
    // The decoder's length in bytes is turned into seconds; a file that cannot be opened for
    // decoding gets 0.
    return stream->BytesToSeconds(stream->Length());
}
