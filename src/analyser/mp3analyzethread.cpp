/*
 * Checks a list of files on up to four workers that share a next-index counter guarded by a mutex.
 * Under the lock, a worker takes an index, publishes it in FIterator and FActiveFilename, and
 * calls the progress handler. It then checks the file outside the lock into that file's own slot.
 * When every worker has joined, run() copies the finished leading files into the caller's lists in
 * file order and sets BRCIndex as it appends. CheckFile picks FLAC or MPEG checking by file type,
 * turns exceptions into ErrorText and maps the rating text to a quality.
 */
#include "mp3analyzethread.h"

#include "corvantisflactester.h"
#include "mpegcheckerobject.h"

#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexaclasshelper.h"

#include <QMutex>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace {
// Shown for a failed FLAC test when the tester gave no text.
const QString kUndefined = QStringLiteral("<Undefined>");
// Files checked at once at most.
constexpr qsizetype kMaxWorkers = 4;
} // namespace

// The rating texts for scores 0, 1, 2 and 8 are fetched once here, so QualityOf compares against
// the same four strings the checker returns.
TMP3AnalyzeThread::TMP3AnalyzeThread(const QStringList &AFileList, QList<TBitrateItem> *ABitrateList,
                                     QList<TMPEGAnalyzeItem> *AResultList, const QString &AFLACPath)
    : FFLACPath(AFLACPath), FBRFilesList(ABitrateList), FResultList(AResultList),
      FMPEGCheckerObject(std::make_unique<TMPEGCheckerObject>()), FFileList(AFileList),
      FScoreStringGood(TMPEGCheckerObject::RatingText(0)), FScoreStringMedium(TMPEGCheckerObject::RatingText(1)),
      FScoreStringPoor(TMPEGCheckerObject::RatingText(2)), FScoreStringBad(TMPEGCheckerObject::RatingText(8))
{
}

TMP3AnalyzeThread::~TMP3AnalyzeThread()
{
    // Stops run() from taking further files and blocks until it returns, so no worker still writes
    // into members that are about to be destroyed.
    requestInterruption();
    wait();
}

void TMP3AnalyzeThread::run()
{
    // A few files at once, each worker with a checker of its own. The results
    // go out in the order of the files; after a stop, those of the files before
    // the first one left unchecked.
    const qsizetype count = FFileList.size();
    // With 8 cores and 10 files: min(8, 4, 10) = 4 workers. With no files, max keeps 1, and that
    // worker returns at once.
    const qsizetype workers =
        std::max<qsizetype>(1, std::min({qsizetype(QThread::idealThreadCount()), kMaxWorkers, count}));
    // One slot per file, so workers write results without a lock; each index is handed out exactly
    // once.
    std::vector<TMPEGAnalyzeItem> items(static_cast<size_t>(count));
    std::vector<std::optional<TBitrateItem>> bitrates(static_cast<size_t>(count));
    // char rather than bool, because vector<bool> packs bits and two workers writing neighbouring
    // files would then touch the same byte.
    std::vector<char> done(static_cast<size_t>(count), 0);
    qsizetype next = 0;
    QMutex takeLock;
    const auto work = [&](TMPEGCheckerObject &AChecker) {
        while (true) {
            qsizetype i = 0;
            {
                const QMutexLocker lock(&takeLock);
                // The stop check sits inside the lock, so no file is taken after a stop has been
                // seen.
                if (next >= count || isInterruptionRequested())
                    return;
                i = next++;
                FIterator = static_cast<int>(i);
                FActiveFilename = FFileList.at(i);
                // The progress handler reads the two fields above; no other file starts meanwhile.
                if (FThreadMethod)
                    FThreadMethod();
            }
            const auto at = static_cast<size_t>(i);
            CheckFile(FFileList.at(i), items[at], AChecker, bitrates[at]);
            done[at] = 1;
        }
    };
    {
        // jthread joins in its destructor, so leaving this block waits for every helper. The
        // calling thread works as well, using the object's own checker.
        std::vector<std::jthread> helpers;
        for (qsizetype k = 1; k < workers; ++k)
            helpers.emplace_back([&work] {
                // Each helper has a checker of its own, because a checker holds per-file state
                // from CheckMPEG until its getters are read.
                TMPEGCheckerObject checker;
                work(checker);
            });
        work(*FMPEGCheckerObject);
    }
    // Stops at the first file not done. With done = 1, 1, 0, 1, two results are delivered and the
    // fourth file's result is dropped.
    for (size_t i = 0; i < items.size() && done[i]; ++i) {
        if (bitrates[i]) {
            FBRFilesList->append(*bitrates[i]);
            // Bitrate entries are appended in file order, so BRCIndex is the position just filled.
            items[i].Item.BRCIndex = static_cast<int>(FBRFilesList->size() - 1);
        }
        FResultList->append(items[i]);
    }
    // The final count equals the number of delivered results, which can be fewer than the files
    // after a stop.
    FIterator = static_cast<int>(FResultList->size());
}

void TMP3AnalyzeThread::CheckFile(const QString &AFilename, TMPEGAnalyzeItem &AItem)
{
    std::optional<TBitrateItem> bitrates;
    // Same as the worker path, but on the thread's own checker, with the bitrate entry appended at
    // once.
    CheckFile(AFilename, AItem, *FMPEGCheckerObject, bitrates);
    if (bitrates) {
        FBRFilesList->append(*bitrates);
        AItem.Item.BRCIndex = static_cast<int>(FBRFilesList->size() - 1);
    }
}

TQualityRating TMP3AnalyzeThread::QualityOf(const QString &ARating) const
{
    // An empty text comes from a file that was not checked or that threw; it never counts as a
    // rating.
    if (ARating.isEmpty())
        return qrNotScanned;
    if (ARating == FScoreStringGood)
        return qrGood;
    if (ARating == FScoreStringMedium)
        return qrMedium;
    if (ARating == FScoreStringPoor)
        return qrPoor;
    if (ARating == FScoreStringBad)
        return qrBad;
    return qrNotScanned;
}

void TMP3AnalyzeThread::CheckFile(const QString &AFilename, TMPEGAnalyzeItem &AItem, TMPEGCheckerObject &AChecker,
                                  std::optional<TBitrateItem> &ABitrates)
{
    TMPEGNode &node = AItem.Item;
    // Reset first. A file that is neither FLAC nor MPEG keeps an empty rating and so ends up as
    // qrNotScanned.
    node = TMPEGNode();
    node.Filename = AFilename;
    QString rating;
    try {
        if (TVexaClassHelper::IsFLACFile(AFilename))
            CheckFLAC(AFilename, node, rating);
        else if (TVexaClassHelper::IsMPEGFile(AFilename))
            CheckMPEGFile(AFilename, node, rating, AChecker, ABitrates);
    } catch (const EVexaAudioFile &e) {
        // Cleared so that a file that threw reads as not scanned, even if a rating had been set
        // before the throw.
        rating.clear();
        node.ErrorText = e.Message();
    } catch (const std::exception &e) {
        rating.clear();
        node.ErrorText = QString::fromLocal8Bit(e.what());
    }
    node.Quality = QualityOf(rating);
}

void TMP3AnalyzeThread::CheckFLAC(const QString &AFilename, TMPEGNode &ANode, QString &ARating)
{
    CorvantisFlacTester tester;
    const bool ok = tester.TestFile(FFLACPath, AFilename);
    // Good and bad are the only two ratings a FLAC test gives.
    ANode.HasFLACError = !ok;
    if (ok) {
        ARating = FScoreStringGood;
    } else {
        ARating = FScoreStringBad;
        ANode.FLACError = tester.GetErrorText().isEmpty() ? kUndefined : tester.GetErrorText();
        ANode.FLACState = tester.GetDecoderState().isEmpty() ? kUndefined : tester.GetDecoderState();
    }
    TVexaAudioFile audio;
    // The tag lookup is separate from the test; a file the audio library cannot load leaves
    // FLACHasID3v2 unchanged.
    if (audio.LoadFromFile(AFilename))
        ANode.FLACHasID3v2 = audio.GetTags().ID3v2;
}

void TMP3AnalyzeThread::CheckMPEGFile(const QString &AFilename, TMPEGNode &ANode, QString &ARating,
                                      TMPEGCheckerObject &AChecker, std::optional<TBitrateItem> &ABitrates)
{
    TBitrateItem bitrates;
    TMPEGCheckerObject &checker = AChecker;
    ARating = checker.CheckMPEG(AFilename, &bitrates, ANode.BadAPICTags);
    // A VBR stream that the header does not announce lowers a good rating to medium; worse ratings
    // stay as they are.
    if (checker.IsVBRButNotDetected() && ARating == FScoreStringGood)
        ARating = FScoreStringMedium;
    ANode.Bitrate = static_cast<quint32>(checker.CalculatedBitrate());
    ANode.StartOffset = checker.MPEGStart();
    ANode.BadLastFrame = !checker.IsComplete();
    ANode.SyncErrors = checker.SyncErrors();
    // Needs more than three distinct bitrates (NumberList holds one entry per bitrate), so a
    // stream with only a few values is not flagged.
    ANode.CBRButVBR = (checker.IsVBRButNotDetected() || checker.IncorrectVBR()) && bitrates.NumberList.size() > 3;
    ANode.NullFile = checker.NullFile();
    ANode.BadAPE = checker.BadAPE();
    ANode.FileSize = checker.AudioSize();
    ANode.IllegalStartData = checker.BadLeadingData();
    ANode.BrokenXINGHeader = checker.BrokenXINGHeader();
    ANode.VBRFile = checker.IsVBR();
    ANode.Report = checker.ExtractReport();
    ANode.IsVBRButNotDetected = checker.IsVBRButNotDetected();
    ANode.LeadingByteCount = checker.LeadingByteCount();
    ANode.IncorrectVBR = checker.IncorrectVBR();
    // Moved out only at the end: if anything above throws, ABitrates stays empty and no bitrate
    // entry is added.
    ABitrates = std::move(bitrates);
}
