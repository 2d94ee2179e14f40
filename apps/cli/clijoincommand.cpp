// nimbal join: joins the inputs, in order, into one output file.
#include "cliarguments.h"
#include "clicommand.h"
#include "cliprogress.h"
#include "clisettings.h"
#include "clitagoptions.h"

#include "audiofile/vexaaudiofile.h"
#include "core/fileguards.h"
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/terminationsignals.h"
#include "join/cuecreator.h"
#include "join/encodersettings.h"
#include "join/encodinghelpers.h"
#include "join/joincommand.h"
#include "join/mainlistentry.h"
#include "join/outputformat.h"
#include "join/resultchapters.h"
#include "join/resulttags.h"
#include "platform/audiolibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Filled by parse. For silence and chapters, -1 means neither option was given, so RunJoinCommand
// falls back to the stored setting; chapters is otherwise 1 for --chapters and 0 for
// --no-chapters.
struct JoinOptions {
    QString output;
    QString format;
    int silence = -1;     // from the settings unless given
    bool analyse = false; // check an MP3 or FLAC result afterwards
    bool cue = false;
    bool copy = false; // MP3 frame copy: join without re-encoding
    int chapters = -1; // from the settings unless given
    CliTagOptions tags;
    QStringList inputs;
};

// Accepts only whole numbers of zero or more. The value is written even when it fails: "-5" leaves
// -5 in value and returns false, and text that is not a number leaves 0.
bool parseInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= 0;
}

// Returns an error text, empty when the arguments are fine.
QString parse(const QStringList &args, JoinOptions &o)
{
    // The callback gets each option with its index by reference. Options that take a value move
    // the index onto it through TakeCliValue or TakeTagOption. An empty return accepts the option;
    // any other text is the error that ends parsing.
    const QString problem = ParseCliArguments(args, o.inputs, [&](const QString &a, qsizetype &i) {
        QString v;
        // The tag options shared with "nimbal tag" are tried first. Taken accepts the option,
        // Error returns the reason left in v, and NotATagOption falls through to join's own
        // options below.
        switch (TakeTagOption(args, i, o.tags, v)) {
        case CliTagOptionResult::Taken:
            return QString();
        case CliTagOptionResult::Error:
            return v;
        case CliTagOptionResult::NotATagOption:
            break;
        }
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!TakeCliValue(args, i, o.output))
                return QStringLiteral("-o needs a file name");
        } else if (a == QLatin1String("-f") || a == QLatin1String("--format")) {
            if (!TakeCliValue(args, i, o.format))
                return QStringLiteral("-f needs a format");
        } else if (a == QLatin1String("--cue")) {
            o.cue = true;
        } else if (a == QLatin1String("--copy")) {
            o.copy = true;
        } else if (a == QLatin1String("--chapters") || a == QLatin1String("--no-chapters")) {
            // Both spellings set the same field, so the last one given wins. For example,
            // "--no-chapters --chapters" ends as 1.
            o.chapters = a == QLatin1String("--chapters") ? 1 : 0;
        } else if (a == QLatin1String("--set")) {
            QString setProblem;
            // --set goes into the settings store as soon as it is parsed. An empty setProblem
            // means TakeCliValue found no value, so the generic text is used.
            if (!TakeCliValue(args, i, v) || !ApplySetOption(v, &setProblem))
                return setProblem.isEmpty() ? QStringLiteral("--set needs KEY=VALUE") : setProblem;
        } else if (a == QLatin1String("--analyse")) {
            o.analyse = true;
        } else if (a == QLatin1String("-s") || a == QLatin1String("--silence")) {
            // Seconds from 0 to 3600. "-s 90" passes; "-s 4000", "-s -1" and "-s x" all give the
            // same error.
            if (!TakeCliValue(args, i, v) || !parseInt(v, o.silence) || o.silence > 3600)
                return QStringLiteral("-s needs a number of seconds (0 to 3600)");
        } else {
            return UnknownCliOption(a);
        }
        return QString();
    });
    if (!problem.isEmpty())
        return problem;
    // These two checks run after the whole command line is read, so options may come in any order
    // relative to the inputs.
    if (o.output.isEmpty())
        return QStringLiteral("no output file given (-o OUTPUT)");
    // Counts inputs as given, duplicates included. "a.mp3 a.mp3" passes here even though it names
    // one distinct file.
    if (o.inputs.size() < 2)
        return QStringLiteral("give at least two input files");
    return {};
}

} // namespace

// analysecommand.cpp: prints the outcome of checking a joined file.
void AnalyseJoinResult(const QString &AFilename);

int RunJoinCommand(const QStringList &args)
{
    JoinOptions o;
    // Any parse error ends the command before a file is touched or the audio library is set up.
    const QString problem = parse(args, o);
    if (!problem.isEmpty()) {
        CliError(QStringLiteral("nimbal join: ") + problem);
        return ExitFailed;
    }
    // An explicit -f wins; otherwise the output's suffix names the format. For example, "-o
    // all.flac" without -f asks ModeFromName for "flac".
    const TEncoderMode mode =
        TEncodingHelpers::ModeFromName(o.format.isEmpty() ? QFileInfo(o.output).suffix() : o.format);
    if (mode == emUnknown) {
        QStringList names;
        // The accepted names are listed in the order of the window's format box.
        for (const TOutputFormat *format : TOutputFormat::InBoxOrder())
            names << format->Cli();
        CliError(
            QStringLiteral("nimbal join: unknown output format \"%1\" (one of %2)")
                .arg(o.format.isEmpty() ? QFileInfo(o.output).suffix() : o.format, names.join(QStringLiteral(", "))));
        return ExitFailed;
    }
    // Frame copy exists only for MP3 output. The mode is known by now, so --copy with "-o x.flac"
    // is refused here.
    if (o.copy && mode != emToMP3) {
        CliError(QStringLiteral("nimbal join: --copy joins MP3 files into an MP3 file only"));
        return ExitFailed;
    }
    // The output is made absolute so that the folder check, CheckOutputFile and every later writer
    // see the same path whatever the current folder.
    const QString output = QFileInfo(o.output).absoluteFilePath();
    // The join does not create folders, so a missing parent folder of the output is refused up
    // front.
    if (!QFileInfo(QFileInfo(output).absolutePath()).isDir()) {
        CliError(QStringLiteral("nimbal join: the output folder does not exist: %1")
                     .arg(QDir::toNativeSeparators(QFileInfo(output).absolutePath())));
        return ExitFailed;
    }
    // Inputs become absolute in place; the join, the CUE rows and the distinct count below all use
    // these forms. The first file that FileGuards::IsSpecialFile flags stops the command.
    for (QString &input : o.inputs) {
        input = QFileInfo(input).absoluteFilePath();
        if (FileGuards::IsSpecialFile(input)) {
            CliError(QStringLiteral("nimbal join: ") + CliInputProblem(input));
            return ExitFailed;
        }
    }
    // A non-empty text from CheckOutputFile is the reason the output is refused for these inputs.
    if (const QString refused = JoinCommand::CheckOutputFile(output, o.inputs); !refused.isEmpty()) {
        CliError(QStringLiteral("nimbal join: ") + refused);
        return ExitFailed;
    }

    // The audio library is initialised before the first TVexaAudioFile below reads a source.
    AudioLibrary::Init();
    // The rows as the window reads them: the tag panel is prefilled from them
    // and the CUE sheet takes their titles and performers.
    QList<TMainListEntry> rows;
    {
        // One audio object is reused for every source. rows keeps one entry per input, in input
        // order.
        TVexaAudioFile audio;
        for (const QString &input : std::as_const(o.inputs)) {
            try {
                // The join measures what each source adds; the CUE sheet takes that.
                rows << TMainListEntry::FromFile(audio, input, false);
            } catch (const EVexaAudioFile &) {
                // A source that cannot be read still gets a row with only its file name. This
                // keeps rows aligned with o.inputs for the CUE sheet and the chapters.
                TMainListEntry missing;
                missing.Filename = input;
                rows << missing; // the join reports the missing file
            }
        }
    }
    // Capitalising happens before the prefill, so only the texts given on the command line are
    // changed, not those taken from the sources.
    CapitalizeGivenTags(o.tags);
    TResultTagValues tags = o.tags.Values;
    TTavloHelper::PrefillTagValues(rows, tags);

    // The join talks to the terminal only through these callbacks.
    CliProgress progress;
    JoinCommand::Callbacks ui;
    // Multi-line errors arrive separated by "\r\n" and are printed one line at a time.
    ui.ShowError = [](const QString &text) {
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            CliError(line);
    };
    // No dialog is shown: the output chosen on the command line is returned whatever is offered.
    ui.ChooseOutputFile = [&output](const QString &, const QString &, const QString &) { return output; };
    ui.ProgressChanged = [&progress](const JoinProgressView &view) { progress.Show(view); };
    ui.ProgressClosed = [&progress] { progress.Finish(); };

    JoinCommand join(ui);
    join.Rows = o.inputs;
    join.ActiveEncoderMode = mode;
    join.WarnMixedFileModes = false; // nobody to ask
    const TOrskRegistryUnit &reg = *PlixGlobal()->Reg();
    // A given -s wins. Otherwise the stored InsertSilenceSeconds is used, raised to 0 if it is
    // negative.
    join.InsertSilenceSeconds =
        o.silence >= 0 ? o.silence : qMax(0, reg.GetInteger(QStringLiteral("InsertSilenceSeconds"), 0));
    join.EncoderFolder = TPlixGlobal::GetEncoderPaths();
    join.Settings = LoadEncoderSettings(reg);
    // --copy overrides the loaded MP3 setting for this run only.
    if (o.copy)
        join.Settings.MP3EncodeParams.JoinWithoutReencoding = true;
    // --chapters or --no-chapters wins over the stored AS_WriteChapters setting.
    const bool chapters = o.chapters >= 0 ? o.chapters == 1 : reg.GetBoolean(QStringLiteral("AS_WriteChapters"));
    const QList<TChapterSource> chapterSources = ChapterSources(rows);
    // ResultTagRoom is given the final tag values, the chapter sources and the chapter choice, so
    // all three must be settled before this line.
    join.ResultTagRoom = ResultTagRoom(tags, chapterSources, chapters);

    // JoinFinished ends QCoreApplication::exec below. The queued connection delivers the quit
    // through the event loop, after the emitting code has returned.
    QObject::connect(&join, &JoinCommand::JoinFinished, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Ctrl-C, SIGTERM and SIGHUP stop the join cleanly: the current source is
    // given up, the working files go, an existing output stays as it was.
    int endedBy = 0;
    // The handler only records the signal and asks the join to abort. The exit status is derived
    // from that signal after the event loop ends.
    TerminationSignals::Watch([&join, &endedBy](int ASignal) {
        endedBy = ASignal;
        join.AbortJoin();
    });
    // A false start means the join never began, so the event loop is not entered.
    if (!join.JoinActionExecute())
        return ExitFailed;
    // Runs until JoinFinished queues the quit.
    QCoreApplication::exec();
    // A stopped run reports the signal's own exit status rather than ExitFailed or ExitPartial.
    if (endedBy != 0) {
        CliError(QStringLiteral("nimbal join: stopped; nothing was written"));
        return TerminationSignals::ExitStatusFor(endedBy);
    }

    // Without a written output there is nothing for the tags, CUE sheet, chapters or analysis to
    // work on.
    if (!join.LastOutputWritten())
        return ExitFailed;
    // LastSourceSeconds has one entry per joined source. Only entries above zero count as joined.
    const QList<double> added = join.LastSourceSeconds();
    const int joined = static_cast<int>(std::count_if(added.cbegin(), added.cend(), [](double s) { return s > 0; }));
    // A path listed twice is joined once, at its first place.
    const auto distinct = QSet<QString>(o.inputs.cbegin(), o.inputs.cend()).size();
    // Complete means no errors and every distinct path added audio. For example, inputs a, b, a
    // give distinct 2; if both add audio, joined is 2 and the run is complete, yet the message
    // reads "Joined 2 of 3 files".
    bool complete = join.LastErrors().isEmpty() && joined == distinct;
    CliOut(QStringLiteral("Joined %1 of %2 files into %3%4\n")
               .arg(joined)
               .arg(o.inputs.size())
               .arg(output,
                    join.LastJoinedWithoutReencoding() ? QStringLiteral(" (joined without re-encoding)") : QString()));

    // The follow-up steps in the window's order: tags, CUE sheet, analysis.
    // Without any value there is nothing to write (and nothing to report).
    if (tags.HasTagValue()) {
        // WriteInPlace is set on the extras. Problems come back line by line in tagProblems.
        QStringList tagProblems;
        TResultTagExtras intoRoom;
        intoRoom.WriteInPlace = true;
        // The result is written with the values after prefill, so tags taken from the sources are
        // written even without tag options.
        if (WriteResultTags(output, tags, false, &tagProblems, true, intoRoom)) {
            CliOut(QStringLiteral("Tags written\n"));
        } else {
            for (const QString &line : std::as_const(tagProblems))
                CliError(line);
            // Only tags that were asked for make the result incomplete.
            complete = complete && !o.tags.Given;
        }
    }
    if (o.cue) {
        // One CUE row per input row, in input order, with each source's title, artist and play
        // length. Rows of unreadable sources are included too.
        QList<TCueRow> cueRows;
        for (const TMainListEntry &e : std::as_const(rows))
            cueRows << TCueRow{e.Title, e.Artist, e.PlayLength};
        QString cueProblem;
        // The sheet sits beside the output with the last suffix replaced. For example,
        // "/m/a.b.mp3" gives "/m/a.b.cue".
        const QString cueFile =
            QFileInfo(output).path() + QLatin1Char('/') + QFileInfo(output).completeBaseName() + QStringLiteral(".cue");
        // The silence between sources is passed as well, since it moves each track's start.
        if (CreateResultCueSheet(output, cueRows, added, tags.Artist, tags.Title, tags.Genre, tags.Year,
                                 join.InsertSilenceSeconds, &cueProblem)) {
            CliOut(QStringLiteral("CUE sheet: %1\n").arg(cueFile));
        } else {
            CliError(QStringLiteral("Could not write the CUE sheet %1: %2").arg(cueFile, cueProblem));
            complete = false;
        }
    }
    // Chapters after the tags: a tag writer may rebuild the whole tag.
    if (chapters) {
        QString chapterProblem;
        // Only Failed makes the run incomplete. NotSupported and Nothing print their reason but
        // leave the result complete.
        switch (WriteResultChapters(output, chapterSources, added, &chapterProblem)) {
        case TChapterOutcome::Written:
            CliOut(QStringLiteral("Chapters written\n"));
            break;
        case TChapterOutcome::Failed:
            complete = false;
            [[fallthrough]];
        case TChapterOutcome::NotSupported:
        case TChapterOutcome::Nothing:
            CliError(chapterProblem);
            break;
        }
    }
    // The analysis only prints; it never changes the exit status.
    if (o.analyse)
        AnalyseJoinResult(output);
    // ExitPartial covers a written output with errors, a source that added nothing, or a requested
    // step that failed.
    return complete ? ExitOk : ExitPartial;
}
