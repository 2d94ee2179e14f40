#include "mp3analyzethread.h"

#include "corvantisflactester.h"
#include "mpegcheckerobject.h"

#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexaclasshelper.h"

#include <exception>

namespace {
const QString kUndefined = QStringLiteral("<Undefined>");
}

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
    requestInterruption();
    wait();
}

void TMP3AnalyzeThread::run()
{
    for (FIterator = 0; FIterator < FFileList.size() && !isInterruptionRequested(); ++FIterator) {
        FActiveFilename = FFileList.at(FIterator);
        if (FThreadMethod)
            FThreadMethod();
        TMPEGAnalyzeItem item;
        CheckFile(FActiveFilename, item);
        FResultList->append(item);
    }
}

TQualityRating TMP3AnalyzeThread::QualityOf(const QString &ARating) const
{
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

void TMP3AnalyzeThread::CheckFile(const QString &AFilename, TMPEGAnalyzeItem &AItem)
{
    TMPEGNode &node = AItem.Item;
    node = TMPEGNode();
    node.Filename = AFilename;
    QString rating;
    try {
        if (TVexaClassHelper::IsFLACFile(AFilename))
            CheckFLAC(AFilename, node, rating);
        else if (TVexaClassHelper::IsMPEGFile(AFilename))
            CheckMPEGFile(AFilename, node, rating);
    } catch (const EVexaAudioFile &e) {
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
    ANode.HasFLACError = !ok;
    if (ok) {
        ARating = FScoreStringGood;
    } else {
        ARating = FScoreStringBad;
        ANode.FLACError = tester.GetErrorText().isEmpty() ? kUndefined : tester.GetErrorText();
        ANode.FLACState = tester.GetDecoderState().isEmpty() ? kUndefined : tester.GetDecoderState();
    }
    TVexaAudioFile audio;
    if (audio.LoadFromFile(AFilename))
        ANode.FLACHasID3v2 = audio.GetTags().ID3v2;
}

void TMP3AnalyzeThread::CheckMPEGFile(const QString &AFilename, TMPEGNode &ANode, QString &ARating)
{
    TBitrateItem bitrates;
    TMPEGCheckerObject &checker = *FMPEGCheckerObject;
    ARating = checker.CheckMPEG(AFilename, &bitrates, ANode.BadAPICTags);
    FBRFilesList->append(bitrates);
    if (checker.IsVBRButNotDetected() && ARating == FScoreStringGood)
        ARating = FScoreStringMedium;
    ANode.Bitrate = static_cast<quint32>(checker.CalculatedBitrate());
    ANode.StartOffset = checker.MPEGStart();
    ANode.BRCIndex = static_cast<int>(FBRFilesList->size() - 1);
    ANode.BadLastFrame = !checker.IsComplete();
    ANode.SyncErrors = checker.SyncErrors();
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
}
