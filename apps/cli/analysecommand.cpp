// nimbal analyse: checks MP3/MP2 files frame by frame and tests FLAC files,
// prints the outcome per file and writes the HTML reports when asked.
#include "cliarguments.h"
#include "clicommand.h"

#include "analyser/integerlist.h"
#include "analyser/mpeganalyzerun.h"
#include "analyser/mpegreportproducer.h"
#include "audiofile/vexaclasshelper.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "core/recursivescan.h"
#include "i18n/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// The rating's numeric value indexes this array directly, so the five keys must keep the order of
// TQualityRating's values. They are the fixed words of the JSON output, while the rating text
// beside them is translated.
const char *const kQualityKeys[5] = {"notScanned", "good", "medium", "poor", "bad"};

QString qualityKey(TQualityRating AQuality)
{
    return QString::fromLatin1(kQualityKeys[AQuality]);
}

// The result of one file as the JSON object documented in the README.
QJsonObject describe(const TMPEGNode &ANode, bool AIsFLAC)
{
    QJsonObject o;
    o[QStringLiteral("file")] = ANode.Filename;
    o[QStringLiteral("quality")] = qualityKey(ANode.Quality);
    // The translated rating is found by counting forward from TMPEGAText::NotScanned by the
    // rating's value, so the rating texts must follow NotScanned in the order of the ratings. For
    // example, a rating of value 2 takes the text two places after NotScanned.
    if (ANode.Quality != qrNotScanned)
        o[QStringLiteral("rating")] =
            Text(static_cast<TMPEGAText>(static_cast<int>(TMPEGAText::NotScanned) + int(ANode.Quality)));
    if (!ANode.ErrorText.isEmpty())
        o[QStringLiteral("error")] = ANode.ErrorText;
    if (ANode.Quality == qrNotScanned)
        return o;
    // FLAC files get only their decoder error and state, and only when the test found an error.
    // The MPEG frame fields below are left out for them.
    if (AIsFLAC) {
        if (ANode.HasFLACError) {
            o[QStringLiteral("flacError")] = ANode.FLACError;
            o[QStringLiteral("flacState")] = ANode.FLACState;
        }
        return o;
    }
    o[QStringLiteral("syncErrors")] = qint64(ANode.SyncErrors);
    o[QStringLiteral("leadingBytes")] = ANode.LeadingByteCount;
    o[QStringLiteral("calculatedBitrate")] = qint64(ANode.Bitrate);
    o[QStringLiteral("isVBR")] = ANode.VBRFile;
    o[QStringLiteral("vbrWithoutHeader")] = ANode.IsVBRButNotDetected;
    o[QStringLiteral("incorrectVBR")] = ANode.IncorrectVBR;
    o[QStringLiteral("brokenXing")] = ANode.BrokenXINGHeader;
    o[QStringLiteral("nullFile")] = ANode.NullFile;
    // The key states the opposite of the node's flag: it is true when the last frame is not marked
    // bad.
    o[QStringLiteral("completeFile")] = !ANode.BadLastFrame;
    return o;
}

// Renders one result as the file name followed by indented rows, each label padded with its colon
// to 20 characters. Keys that the object lacks print no row, so one field table serves MPEG
// results, FLAC results, unscanned files and results with or without a report.
QString asText(const QJsonObject &AInfo)
{
    QString text = AInfo[QStringLiteral("file")].toString() + QLatin1Char('\n');
    const auto line = [&text](const char *ALabel, const QString &AValue) {
        text += Format(QStringLiteral("  %-20s %s\n"), {QString::fromLatin1(ALabel) + QLatin1Char(':'), AValue});
    };
    const QString rating = AInfo[QStringLiteral("rating")].toString();
    // With a rating the row reads "rating (key)", the translated text followed by e.g. "(good)".
    // Without a rating it shows just the key, e.g. "notScanned".
    line("Quality", rating.isEmpty()
                        ? AInfo[QStringLiteral("quality")].toString()
                        : Format(QStringLiteral("%s (%s)"), {rating, AInfo[QStringLiteral("quality")].toString()}));
    const struct {
        const char *label;
        const char *key;
    } fields[] = {{"Error", "error"},
                  {"Sync errors", "syncErrors"},
                  {"Leading bytes", "leadingBytes"},
                  {"Calculated bitrate", "calculatedBitrate"},
                  {"VBR", "isVBR"},
                  {"VBR without header", "vbrWithoutHeader"},
                  {"Incorrect VBR header", "incorrectVBR"},
                  {"Broken Xing header", "brokenXing"},
                  {"No MPEG audio", "nullFile"},
                  {"Complete file", "completeFile"},
                  {"FLAC error", "flacError"},
                  {"FLAC decoder state", "flacState"},
                  {"Report", "report"}};
    // The JSON type of each value picks how it is printed: booleans as yes/no, numbers through
    // toInteger as whole numbers, strings as they are.
    for (const auto &f : fields) {
        const QJsonValue v = AInfo[QLatin1String(f.key)];
        if (v.isBool())
            line(f.label, v.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
        else if (v.isDouble())
            line(f.label, QString::number(v.toInteger()));
        else if (v.isString())
            line(f.label, v.toString());
    }
    return text;
}

} // namespace

// Expands folders, analyses the accepted files in one run, then emits one result per file in the
// given order, with refused files reported in their own place. Unscanned files and unwritten
// reports each count as one failure for ExitStatusFor.
int RunAnalyseCommand(const QStringList &args)
{
    bool json = false;
    QString reportDir;
    QStringList files;
    // --json only switches the output form, and --report takes the next argument as its folder.
    // Any other option ends the parse with its error text.
    const QString problem = ParseCliArguments(args, files, [&](const QString &AOption, qsizetype &AIndex) {
        if (AOption == QLatin1String("--json"))
            json = true;
        else if (AOption != QLatin1String("--report"))
            return UnknownCliOption(AOption);
        else if (!TakeCliValue(args, AIndex, reportDir))
            return QStringLiteral("--report needs a folder");
        return QString();
    });
    if (!problem.isEmpty()) {
        CliError(QStringLiteral("nimbal analyse: ") + problem);
        return ExitFailed;
    }
    if (files.isEmpty()) {
        PrintCliUsage();
        return ExitFailed;
    }
    // A folder stands for its MP3, MP2 and FLAC files and those of its
    // subfolders, in the order of a folder dropped on the window's list.
    QStringList given;
    // The operands are moved aside so that files can be refilled with each folder replaced, in
    // place, by the files found in it.
    given.swap(files);
    for (const QString &item : given) {
        if (!QFileInfo(item).isDir()) {
            files << item;
            continue;
        }
        TRecursiveScan scan;
        scan.AddDirectories(item, QStringLiteral("*.MP3;*.MP2;*.FLAC;*.FLA;"));
        files << scan.FileList();
    }
    if (files.isEmpty()) {
        CliError(QStringLiteral("nimbal analyse: the folders hold no MP3, MP2 or FLAC file"));
        return ExitFailed;
    }
    if (!reportDir.isEmpty() && !QFileInfo(reportDir).isDir()) {
        CliError(Format(QStringLiteral("nimbal analyse: the report folder does not exist: %s"), {reportDir}));
        return ExitFailed;
    }

    // Files the analyser does not take get their own result, in their place.
    TMPEGAnalyzeRun run;
    // rowOf maps each file to its result. A value of 0 or more is an index into the run's nodes,
    // and a refused file's index k is stored as -1 - k. For example, A taken, B refused and C
    // taken give 0, -1, 1.
    QList<int> rowOf;
    QList<TMPEGNode> refused;
    for (const QString &file : files) {
        // A FIFO or device named like an MP3 file would never end.
        if (!FileGuards::IsSpecialFile(file) && run.AddFileCallback(file, 0)) {
            rowOf << run.FileCount() - 1;
            continue;
        }
        TMPEGNode node;
        node.Filename = file;
        // The reason is checked in this order: special file, then missing file, then a FLAC file
        // the run did not take (which gets the analyser's FLAC warning), and last any other type.
        if (FileGuards::IsSpecialFile(file))
            node.ErrorText = QStringLiteral("Not a regular file.");
        else if (!QFileInfo(file).isFile())
            node.ErrorText = QStringLiteral("The file does not exist.");
        else if (TVexaClassHelper::IsFLACFile(file))
            node.ErrorText = TMPEGAnalyzeRun::FLACWarningText();
        else
            node.ErrorText = QStringLiteral("Only MP3, MP2 and FLAC files can be analysed.");
        rowOf << -1 - static_cast<int>(refused.size());
        refused << node;
    }
    // The scan runs only when at least one file was taken. Progress goes to standard error, so
    // standard output carries only results.
    if (run.FileCount() > 0) {
        QObject::connect(&run, &TMPEGAnalyzeRun::Progress, &run, [](int AIterator, int AMax, const QString &AFile) {
            CliError(TMPEGAnalyzeRun::ProgressText(AIterator, AMax) + QStringLiteral(": ") + AFile);
        });
        run.ScanFilesAndWait();
    }

    QJsonArray all;
    int failed = 0;
    // One set is passed to every ReportFilename call of this run, so each call sees the names
    // handed out before it.
    QSet<QString> usedNames;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const int row = rowOf.at(i);
        const TMPEGNode node = row >= 0 ? run.Nodes().at(row) : refused.at(-1 - row);
        const bool isFLAC = TVexaClassHelper::IsFLACFile(node.Filename);
        QJsonObject info = describe(node, isFLAC);
        // The bars of the analyser window's chart, ascending by bitrate.
        if (node.BRCIndex >= 0 && node.BRCIndex < run.BitrateList().size()) {
            // Only a node whose BRCIndex lies inside the run's bitrate list gets a
            // bitrateDistribution key.
            QJsonArray bars;
            for (const TNumberItem &item : run.BitrateList().at(node.BRCIndex).NumberList)
                bars.append(
                    QJsonObject{{QStringLiteral("bitrate"), item.Number}, {QStringLiteral("frames"), item.Count}});
            info[QStringLiteral("bitrateDistribution")] = bars;
        }
        // An unscanned file is one failure and gets no report. Its error text, or "not analysed"
        // when it has none, goes to standard error.
        if (node.Quality == qrNotScanned) {
            ++failed;
            CliError(
                Format(QStringLiteral("nimbal analyse: %s: %s"),
                       {node.Filename, node.ErrorText.isEmpty() ? QStringLiteral("not analysed") : node.ErrorText}));
        } else if (!reportDir.isEmpty()) {
            const QString target = TMPEGReportProducer::ReportFilename(reportDir, node.Filename, usedNames);
            // FLAC reports are built from the node, MPEG reports from its Report data. An empty
            // returned path counts as one failure; otherwise the path is stored under the "report"
            // key.
            const QString written = isFLAC ? TMPEGReportProducer::CreateFLACReport(node, target)
                                           : TMPEGReportProducer::CreateReport(node.Report, target);
            if (written.isEmpty()) {
                ++failed;
                CliError(Text(TMPEGAText::ReportNotWritten) + target);
            } else {
                info[QStringLiteral("report")] = written;
            }
        }
        // Text results are printed file by file, while JSON waits so that one object or one array
        // is written at the end.
        if (!json)
            CliOut(asText(info));
        all.append(info);
    }
    if (json)
        PrintJsonResults(all);
    return ExitStatusFor(failed, files.size());
}

void AnalyseJoinResult(const QString &AFilename)
{
    if (!TVexaClassHelper::IsMPEGFile(AFilename) && !TVexaClassHelper::IsFLACFile(AFilename)) {
        CliError(QStringLiteral("nimbal join: only MP3 and FLAC results can be analysed; no analysis"));
        return;
    }
    TIntegerList results;
    // A list of one file is analysed, so results.first() is this file's value, and 0 is taken as a
    // pass.
    const bool analysed = TMPEGAnalyzeRun::AnalyseFilesSilent({AFilename}, results);
    // An empty list means nothing was checked, which is no pass.
    if (!analysed || results.isEmpty()) {
        // The FLAC warning is given only for a FLAC file that got no result; every other failure
        // gets the general reason.
        const QString why = TVexaClassHelper::IsFLACFile(AFilename) && results.isEmpty()
                                ? TMPEGAnalyzeRun::FLACWarningText()
                                : QStringLiteral("the file could not be analysed");
        CliError(Format(QStringLiteral("nimbal join: analysis of %s: not analysed (%s)"), {AFilename, why}));
        return;
    }
    CliError(Format(QStringLiteral("nimbal join: analysis of %s: %s"),
                    {AFilename, results.first() == 0 ? QStringLiteral("passed")
                                                     : QStringLiteral("errors found (see nimbal analyse)")}));
}
