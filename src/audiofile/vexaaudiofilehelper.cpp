/*
 * Converts tag text to and from numbers, track pairs, dates and lines, and guards file writes.
 * Free-space and write-permission checks report through an optional message handler. New picture
 * files get cleaned names that never overwrite an existing file. The handler and the free-space
 * probe live in function-local statics set by SetMessageHandler and SetFreeSpaceProbe, so every
 * caller in the process shares them.
 */
#include "vexaaudiofilehelper.h"

#include "core/format.h"
#include "core/plixglobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <limits>

namespace {
TVexaAudioFileHelper::TMessageHandler &messageHandler()
{
    static TVexaAudioFileHelper::TMessageHandler handler;
    return handler;
}

TVexaAudioFileHelper::TFreeSpaceProbe &freeSpaceProbe()
{
    static TVexaAudioFileHelper::TFreeSpaceProbe probe;
    return probe;
}

TVexaDialogResult tell(const QString &AText, bool AAsk)
{
    // Without a handler, a question answers drAbort and a notice answers drOK. A free-space
    // shortage therefore aborts when nothing is listening.
    if (messageHandler())
        return messageHandler()(AText, AAsk);
    return AAsk ? drAbort : drOK;
}

// Characters 1-based from APos, ALength of them, as an integer or -1.
qint32 part(const QString &AText, int APos, int ALength)
{
    // Positions are 1-based. For example, part(text, 6, 2) reads the 6th and 7th characters.
    return TVexaAudioFileHelper::StrToIntDef(AText.mid(APos - 1, ALength), -1);
}
} // namespace

// Leading spaces and one sign are accepted, and any other character gives ADefault. "  -42" gives
// -42, "4 2" and "" give ADefault.
qint32 TVexaAudioFileHelper::StrToIntDef(const QString &AText, qint32 ADefault)
{
    qsizetype i = 0;
    while (i < AText.size() && AText.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < AText.size() && (AText.at(i) == QLatin1Char('-') || AText.at(i) == QLatin1Char('+'))) {
        negative = AText.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= AText.size())
        return ADefault;
    qint64 value = 0;
    for (; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return ADefault;
        value = value * 10 + (c.unicode() - '0');
        // Stops as soon as the magnitude passes 2147483648. That limit still allows "-2147483648",
        // which the range check below accepts only when negative.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return ADefault;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return ADefault;
    return static_cast<qint32>(value);
}

TVexaAudioFileTrackRecord TVexaAudioFileHelper::SplitTrack(const QString &AText)
{
    TVexaAudioFileTrackRecord track;
    // An empty text returns the record untouched, with the defaults of TVexaAudioFileTrackRecord.
    if (AText.isEmpty())
        return track;
    const qsizetype slash = AText.indexOf(QLatin1Char('/'));
    // "3/12" gives 3 and 12, and "/12" gives -1 and 12. Without a slash, only Current is set.
    if (slash >= 0) {
        track.Current = StrToIntDef(AText.left(slash), -1);
        track.Total = StrToIntDef(AText.mid(slash + 1), -1);
    } else {
        track.Current = StrToIntDef(AText, -1);
    }
    return track;
}

QString TVexaAudioFileHelper::BuildTrack(const TVexaAudioFileTrackRecord &ATrack)
{
    return BuildTrack(ATrack.Current, ATrack.Total);
}

QString TVexaAudioFileHelper::BuildTrack(qint32 ACurrent, qint32 ATotal)
{
    if (ACurrent <= 0 && ATotal <= 0)
        return {};
    // A total without a current is written as "-1/12". Current 3 with no total gives "3".
    QString text = ACurrent > 0 ? QString::number(ACurrent) : QStringLiteral("-1");
    if (ATotal > 0)
        text += QLatin1Char('/') + QString::number(ATotal);
    return text;
}

TVexaAudioFileDateRecord TVexaAudioFileHelper::ParseDate(const QString &AText)
{
    TVexaAudioFileDateRecord date;
    const qsizetype n = AText.size();
    // The form is chosen by length alone. A 4-character text gives a year. A 5-character text
    // gives month 1 to 2 and day 4 to 5. Lengths 7 to 9 give year and month. Lengths 10 to 20 give
    // year, month 6 to 7 and day 9 to 10, plus hours 12 to 13, minutes 15 to 16 and seconds 18 to
    // 19 when long enough. Other lengths leave every field at its default.
    if (n == 4) {
        date.Year = part(AText, 1, 4);
    } else if (n == 5) {
        date.Month = part(AText, 1, 2);
        date.Day = part(AText, 4, 2);
    } else if (n >= 7 && n <= 9) {
        date.Year = part(AText, 1, 4);
        date.Month = part(AText, 6, 2);
    } else if (n >= 10 && n <= 20) {
        date.Year = part(AText, 1, 4);
        date.Month = part(AText, 6, 2);
        date.Day = part(AText, 9, 2);
        if (n >= 13)
            date.Hours = part(AText, 12, 2);
        if (n >= 16)
            date.Minutes = part(AText, 15, 2);
        if (n >= 19)
            date.Seconds = part(AText, 18, 2);
    }
    return date;
}

QString TVexaAudioFileHelper::DateToSaveText(const TVexaAudioFileDateRecord &ADate)
{
    // A date without a year yields no text at all. The day part is added only when both month and
    // day are set, so a month alone is not written.
    if (ADate.Year <= 0)
        return {};
    QString text = Format(QStringLiteral("%.4d"), {ADate.Year});
    if (ADate.Month > 0 && ADate.Day > 0)
        text += Format(QStringLiteral("-%.2d-%.2d"), {ADate.Month, ADate.Day});
    // Minutes and seconds that are not set are written as 00, so the text stays a valid time.
    if (ADate.Hours > 0)
        text +=
            Format(QStringLiteral("T%.2d:%.2d:%.2d"), {ADate.Hours, qMax(0, ADate.Minutes), qMax(0, ADate.Seconds)});
    return text;
}

QString TVexaAudioFileHelper::NullSeparatedToLines(const QString &AText)
{
    QString text = AText;
    // Each NUL becomes CR LF. Trailing characters up to the space are then cut, so "a\0b\0" gives
    // "a\r\nb".
    text.replace(QChar(u'\0'), QStringLiteral("\r\n"));
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.left(end);
}

TVexaFeaturedArtistRecord TVexaAudioFileHelper::SplitFeaturedArtist(const QString &AText)
{
    TVexaFeaturedArtistRecord record;
    // Text before the first bar is the command and the rest is the artist. Without a bar, the
    // command is "feat.". An empty artist clears the command, so "ft.|" gives two empty strings.
    const qsizetype bar = AText.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        record.Command = QStringLiteral("feat.");
        record.Artist = AText;
    } else {
        record.Command = AText.left(bar);
        record.Artist = AText.mid(bar + 1);
    }
    if (record.Artist.isEmpty())
        record.Command.clear();
    return record;
}

TVexaDialogResult TVexaAudioFileHelper::CheckFreeDiskSpace(const QString &AFilename, qint64 ARequiredBytes)
{
    const QString folder = QFileInfo(AFilename).absolutePath();
    qint64 available = -1;
    QString volume = folder;
    // A probe that has been set replaces QStorageInfo, and the message then names the folder
    // instead of the volume root.
    if (freeSpaceProbe()) {
        available = freeSpaceProbe()(folder);
    } else {
        const QStorageInfo storage(folder);
        if (storage.isValid() && storage.isReady()) {
            available = storage.bytesAvailable();
            volume = storage.rootPath();
        }
    }
    // Unknown free space (-1) passes as drOK. Only a known shortage asks the handler.
    if (available < 0 || available >= ARequiredBytes)
        return drOK;
    return tell(Format(QStringLiteral("There is to few bytes free available on Volume %s\r\r"
                                      "The drive has %d bytes free,\rand at least %d bytes was required.\r\r"
                                      "Nimbal also needs at least 10Mb of free\rdisc space to work with.\r\r"
                                      "The current work could not be saved."),
                       {volume, available, ARequiredBytes}),
                true);
}

bool TVexaAudioFileHelper::RemoveReadOnly(const QString &AFilename, bool *AWasReadOnly, bool *AWasHidden)
{
    if (AWasReadOnly)
        *AWasReadOnly = false;
    if (AWasHidden)
        *AWasHidden = false;
    const QFile::Permissions permissions = QFile::permissions(AFilename);
    // A file its owner can already write returns true at once, without changing permissions.
    // AWasHidden is always left false.
    if (permissions & QFile::WriteOwner)
        return true;
    if (AWasReadOnly)
        *AWasReadOnly = true;
    if (!QFile::setPermissions(AFilename, permissions | QFile::WriteOwner | QFile::WriteUser)) {
        tell(Format(QStringLiteral("Couldn't save file:\r\r%s\r\rThie file is write protected.\r\r"
                                   "Possible reasons for this is that the file might be placed on an CD-ROM"),
                    {AFilename}),
             false);
        return false;
    }
    return true;
}

void TVexaAudioFileHelper::RestoreReadOnly(const QString &AFilename, bool AHidden)
{
    Q_UNUSED(AHidden);
    const QFile::Permissions permissions = QFile::permissions(AFilename);
    // Clears every write bit, including group and other bits that RemoveReadOnly never added.
    QFile::setPermissions(
        AFilename, permissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
}

void TVexaAudioFileHelper::SetMessageHandler(TMessageHandler AHandler)
{
    messageHandler() = std::move(AHandler);
}

void TVexaAudioFileHelper::SetFreeSpaceProbe(TFreeSpaceProbe AProbe)
{
    freeSpaceProbe() = std::move(AProbe);
}

QString TVexaAudioFileHelper::SafeFileNamePart(const QString &AText)
{
    QString name;
    for (const QChar c : AText) {
        if (c.unicode() < 32 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(':') ||
            c == QLatin1Char('|') || c == QLatin1Char('*'))
            continue;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('?') || c == QLatin1Char('"'))
            name += QLatin1Char('_');
        else
            name += c;
    }
    name = name.trimmed();
    // Repeated until no ".." is left, so "..." becomes "_.". Leading dots are then stripped, and
    // the result is cut to 100 characters.
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.left(100);
}

QString TVexaAudioFileHelper::WriteNewFile(const QString &AFolder, const std::function<QString(int)> &ACandidate,
                                           const QString &AExtension, const QByteArray &AData)
{
    const QString extension = SafeFileNamePart(AExtension);
    // Candidates 0 to 9999 are tried in turn. NewOnly means an existing file is never opened, so a
    // taken name or a symlink moves on to the next candidate, while any other open error throws.
    for (int n = 0; n < 10000; ++n) {
        const QString base = SafeFileNamePart(ACandidate(n));
        if (base.isEmpty())
            throw EVexaAudioFile(Format(QStringLiteral("No file name for a picture in %s"), {AFolder}));
        const QString full = QDir(AFolder).filePath(extension.isEmpty() ? base : base + QLatin1Char('.') + extension);
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(full) || QFileInfo(full).isSymLink())
                continue;
            throw EVexaAudioFile(Format(QStringLiteral("Cannot create file %s: %s"), {full, file.errorString()}));
        }
        // A short write or failed flush removes the half-written file before throwing, so no
        // partial picture is left behind.
        if (file.write(AData) != AData.size() || !file.flush()) {
            const QString error = file.errorString();
            file.close();
            QFile::remove(full);
            throw EVexaAudioFile(Format(QStringLiteral("Error writing file %s: %s"), {full, error}));
        }
        return full;
    }
    throw EVexaAudioFile(Format(QStringLiteral("Cannot find a free name for %s in %s"), {ACandidate(0), AFolder}));
}

QString TVexaAudioFileHelper::SavePictureFile(const QString &APath, int AIndex, bool AGUIDName, const QString &APrefix,
                                              const QString &ADescription, const QString &AExtension,
                                              const QByteArray &AData)
{
    QString name = SafeFileNamePart(ADescription);
    if (name.isEmpty())
        name =
            AGUIDName ? TPlixGlobal::GetNewGUID() : Format(QStringLiteral("No Description. (Index %d)"), {AIndex + 1});
    const QString prefix = SafeFileNamePart(APrefix);
    // Candidate 0 is prefix+name, 1 is prefix+"Copy of "+name, and 2 is prefix+"Copy (1) of
    // "+name.
    const auto candidate = [&](int n) {
        if (n == 0)
            return prefix + name;
        if (n == 1)
            return prefix + QStringLiteral("Copy of ") + name;
        return prefix + Format(QStringLiteral("Copy (%d) of %s"), {n - 1, name});
    };
    return WriteNewFile(APath, candidate, AExtension, AData);
}

QList<TVexaRatingEntry> TVexaAudioFileHelper::ParseRatingEntries(const QString &AText)
{
    QList<TVexaRatingEntry> ratings;
    // Entries are split on ';' with empty parts skipped. "a=3;b=x;5" gives (a, 3), (b, 0) and an
    // entry with no e-mail and rating 5, since unparsable ratings become 0.
    for (const QString &entry : AText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        TVexaRatingEntry rating;
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals >= 0)
            rating.EMail = entry.left(equals);
        rating.Rating = StrToIntDef(equals >= 0 ? entry.mid(equals + 1) : entry, 0);
        ratings << rating;
    }
    return ratings;
}
