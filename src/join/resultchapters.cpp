/*
 * Builds chapters for a finished join from its sources and the seconds each one added. It also
 * estimates the ID3v2 room such tags need and writes the chapters into the result. Only
 * WriteResultChapters touches the file: it checks the type by file name, builds the chapters with
 * JoinChapters and logs every outcome.
 */
#include "resultchapters.h"

#include "audiofile/vexaaudiofile.h"
#include "core/format.h"
#include "core/tavlolog.h"
#include "encodinghelpers.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"

#include <QFileInfo>

#include <cmath>

QList<TChapterSource> ChapterSources(const QList<TMainListEntry> &ARows)
{
    QList<TChapterSource> sources;
    for (const TMainListEntry &e : ARows)
        sources << TChapterSource{e.Filename, e.Title};
    return sources;
}

bool ModeTakesChapters(TEncoderMode AMode)
{
    // The mode becomes a made-up file name, "joined" plus its extension. The answer therefore
    // comes from the same name-based type test that WriteResultChapters applies to the real
    // result.
    return TVexaAudioFile::TypeTakesChapters(
        TVexaAudioFile::FileTypeFromName(QStringLiteral("joined") + TEncodingHelpers::GetFileExtByType(AMode)));
}

TVexaChapterList JoinChapters(const QList<TChapterSource> &ASources, const QList<double> &AAddedSeconds)
{
    TVexaChapterList chapters;
    // Lists of different lengths cannot be paired, so no chapters are made at all.
    if (AAddedSeconds.size() != ASources.size())
        return chapters;
    double start = 0;
    for (qsizetype i = 0; i < ASources.size(); ++i) {
        const double added = AAddedSeconds.at(i);
        if (added <= 0)
            continue; // failed, or joined at its first place in the list
        const TChapterSource &source = ASources.at(i);
        const QString title =
            source.Title.trimmed().isEmpty() ? QFileInfo(source.Filename).completeBaseName() : source.Title.trimmed();
        // Both ends are rounded from the running sum, so each end equals the next start. With
        // 2.0004 and 3.0 seconds added, the chapters run 0–2000 and 2000–5000 ms.
        chapters << TVexaChapter{std::llround(start * 1000), std::llround((start + added) * 1000), title};
        start += added;
    }
    return chapters;
}

int ResultTagRoom(const TResultTagValues &AValues, const QList<TChapterSource> &ASources, bool AWithChapters)
{
    if (!AValues.HasTagValue() && (!AWithChapters || ASources.isEmpty()))
        return 0;
    // A frame: header, encoding, language or description, terminators, and
    // at most three bytes a character in any of the text encodings.
    constexpr qint64 kFrame = 32;
    constexpr qint64 kPerCharacter = 3;
    // 4096 plus four frames is 4224 bytes; each 10-character text then adds 32 + 30 = 62.
    qint64 room = 4096 + 4 * kFrame; // the spare, year, dates and track
    for (const QString *text : {&AValues.Title, &AValues.Artist, &AValues.Album, &AValues.Comment})
        room += kFrame + kPerCharacter * text->size();
    if (AWithChapters) {
        room += kFrame; // the table of contents
        for (const TChapterSource &source : ASources) {
            // The element ID in the table, the chapter frame and its title.
            const qint64 title = qMax(source.Title.size(), QFileInfo(source.Filename).completeBaseName().size());
            // The longer of the title tag and the file's base name is counted, since JoinChapters
            // may use either. "Intro" with "01 intro.flac" counts 8 characters, so 16 + 64 + 24 =
            // 104 bytes.
            room += 16 + 2 * kFrame + kPerCharacter * title;
        }
    }
    // Capped at 64 MiB, so the cast to int cannot overflow.
    return int(qMin<qint64>(room, 64 << 20));
}

TChapterOutcome WriteResultChapters(const QString &AJoinedFilename, const QList<TChapterSource> &ASources,
                                    const QList<double> &AAddedSeconds, QString *AMessage)
{
    const auto fail = [&](TChapterOutcome AOutcome, const QString &AReason) {
        const QString message = Format(Text(TMiscText::ChaptersNotWritten), {AReason});
        TTavloLog::WriteLogEvent(message, TLogEventLevel::lelWarning);
        if (AMessage)
            *AMessage = message;
        return AOutcome;
    };
    const TVexaAudioFileFileTypes type = TVexaAudioFile::FileTypeFromName(AJoinedFilename);
    if (!TVexaAudioFile::TypeTakesChapters(type))
        return fail(TChapterOutcome::NotSupported, Format(QStringLiteral("%s files keep no chapters that players read"),
                                                          {QFileInfo(AJoinedFilename).suffix().toUpper()}));
    const TVexaChapterList chapters = JoinChapters(ASources, AAddedSeconds);
    if (chapters.isEmpty())
        return fail(TChapterOutcome::Nothing, QStringLiteral("no source was joined"));
    try {
        // Only EVexaAudioFile becomes Failed; any other exception leaves this function.
        TVexaAudioFile::WriteChapters(AJoinedFilename, chapters, true);
    } catch (const EVexaAudioFile &e) {
        return fail(TChapterOutcome::Failed, e.Message());
    }
    TTavloLog::WriteLogEvent(
        Format(QStringLiteral("%d chapters written into %s"), {qint64(chapters.size()), AJoinedFilename}));
    // Cleared on success, so no earlier reason stays in it.
    if (AMessage)
        AMessage->clear();
    return TChapterOutcome::Written;
}
