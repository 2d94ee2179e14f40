/*
 * Builds the text of a CUE sheet for one joined audio file and writes it to disk. CueLines makes
 * the header lines and then one TRACK block per item. Each track starts at the sum of the earlier
 * lengths, with the silence added after each one. CreateCueFile writes those lines as UTF-8 with
 * CR LF through a QSaveFile. CreateResultCueSheet turns join rows into items and names the sheet
 * after the joined file.
 */
#include "cuecreator.h"

#include "core/fileguards.h"
#include "core/format.h"
#include "core/plixglobal.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cmath>

namespace {
// A CUE line ends at a line break, and a quoted value cannot escape a quote:
// line breaks and other control characters become spaces, and in quoted
// values a quote becomes an apostrophe, so no text can end its line and add
// commands to the sheet.
QString singleLine(const QString &AText)
{
    QString text = AText;
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

QString quoted(const QString &AText)
{
    // Control characters are replaced before the quotes are swapped, so Say "Hi" comes out as "Say
    // 'Hi'" on a single line.
    return QLatin1Char('"') + singleLine(AText).replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"');
}
} // namespace

QStringList TCueCreator::CueLines(const QString &APerformer, const QString &ATitle, const QString &AGenre,
                                  const QString &ASourceFilename, int AYear, int ASilence, const QList<TCueItem> &AList,
                                  const QString &ACreateApp)
{
    QStringList lines;
    // A genre, performer or title that is blank or only whitespace is left out, and a year of 0 or
    // less drops the DATE line.
    if (!AGenre.trimmed().isEmpty())
        lines << Format(QStringLiteral("REM GENRE = %s"), {quoted(AGenre)});
    if (AYear > 0)
        lines << Format(QStringLiteral("REM DATE \"%d\""), {AYear});
    const QString app = ACreateApp.isEmpty()
                            ? QStringLiteral("Nimbal Audio Joiner - ") + QUrl(TPlixGlobal::GetAppSiteURL()).host()
                            : ACreateApp;
    lines << Format(QStringLiteral("REM Created with %s"), {app});
    if (!APerformer.trimmed().isEmpty())
        lines << Format(QStringLiteral("PERFORMER %s"), {quoted(APerformer)});
    if (!ATitle.trimmed().isEmpty())
        lines << Format(QStringLiteral("TITLE %s"), {quoted(ATitle)});
    const QString name = QFileInfo(ASourceFilename).fileName();
    // The type is the suffix in upper case, unquoted: mix.mp3 gives FILE "mix.mp3" MP3. Only the
    // file name is written, not its folder.
    const QString type = singleLine(QFileInfo(ASourceFilename).suffix().toUpper());
    lines << Format(QStringLiteral("FILE %s %s"), {quoted(name), type});

    double start = 0;
    for (qsizetype k = 0; k < AList.size(); ++k) {
        const TCueItem &item = AList.at(k);
        // Fractions are cut, after allowing for the binary representation of
        // decimal lengths (3725.2 s is 3725 s and frame 15, not 14).
        const double t = qMax(0.0, start) + 1e-7;
        const qint64 whole = static_cast<qint64>(std::floor(t));
        const qint64 frame =
            qBound(qint64(0), static_cast<qint64>(std::floor((t - static_cast<double>(whole)) * 75.0)), qint64(74));
        // Minutes are not wrapped into hours, so 6000 s prints as 100:00.
        const QString minutes = Format(QStringLiteral("%.2d:%.2d"), {whole / 60, whole % 60});
        lines << Format(QStringLiteral("  TRACK %.2d AUDIO"), {k + 1});
        lines << Format(QStringLiteral("    PERFORMER %s"), {quoted(item.Performer)});
        lines << Format(QStringLiteral("    TITLE %s"), {quoted(item.Title)});
        lines << Format(QStringLiteral("    INDEX %.2d %s:%.2d"), {1, minutes, frame});
        start += item.Length + ASilence;
    }
    return lines;
}

bool TCueCreator::CreateCueFile(const QString &AFilename, const QString &APerformer, const QString &ATitle,
                                const QString &AGenre, const QString &ASourceFilename, int AYear, int ASilence,
                                const QList<TCueItem> &AList, const QString &ACreateApp, QString *AError)
{
    const QStringList lines = CueLines(APerformer, ATitle, AGenre, ASourceFilename, AYear, ASilence, AList, ACreateApp);
    QSaveFile file(AFilename);
    // Without the fallback, a folder where no temporary file can be made causes open to fail,
    // rather than the target being written in place.
    file.setDirectWriteFallback(false);
    bool ok = file.open(QIODevice::WriteOnly);
    QString reason;
    for (const QString &line : lines) {
        // After the first failed write, the remaining lines are skipped. A QSaveFile that is never
        // committed is discarded, so any older sheet stays as it was.
        if (!ok)
            break;
        ok = FileGuards::WriteAll(file, line.toUtf8() + "\r\n", &reason);
    }
    if (ok && !file.commit()) {
        ok = false;
        reason = FileGuards::DeviceErrorText(file);
    }
    if (!ok && AError)
        *AError = reason.isEmpty() ? FileGuards::DeviceErrorText(file) : reason;
    return ok;
}

bool CreateResultCueSheet(const QString &AJoinedFilename, const QList<TCueRow> &ARows,
                          const QList<double> &AAddedSeconds, const QString &AArtist, const QString &ATitle,
                          const QString &AGenre, int AYear, int ASilence, QString *AError)
{
    // The measured seconds are used only when there is exactly one per row. Otherwise each row's
    // PlayLength stands, and a 0 there starts the next track only the silence later.
    const bool measured = AAddedSeconds.size() == ARows.size();
    QList<TCueItem> items;
    for (qsizetype i = 0; i < ARows.size(); ++i) {
        TCueItem item{ARows.at(i).Title, ARows.at(i).Artist, ARows.at(i).PlayLength};
        // The next start is what this row really added; the sheet adds the
        // silence on its own, so take it out here.
        if (measured)
            item.Length = AAddedSeconds.at(i) - ASilence;
        // For example, 183.4 s added with 2 s of silence gives a Length of 181.4, and CueLines
        // adds the 2 back.
        items << item;
    }
    const QFileInfo joined(AJoinedFilename);
    // completeBaseName drops only the last suffix, so /music/a.b.mp3 gives /music/a.b.cue.
    const QString cue = joined.path() + QLatin1Char('/') + joined.completeBaseName() + QStringLiteral(".cue");
    return TCueCreator::CreateCueFile(cue, AArtist, ATitle, AGenre, joined.fileName(), AYear, ASilence, items,
                                      QString(), AError);
}
