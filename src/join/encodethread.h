#pragma once
// The worker of a join: decodes each source in turn and feeds one encoder that
// lives for the whole join, with silence between sources; then the gain step
// and the copy of the finished file to the user's chosen name.
#include "encodercommand.h"
#include "joinworker.h"
#include "platform/audiolibrary.h"

#include <memory>

class AudioEncoder;
class DecodeStream;
class WmaWriter;

class TEncodeThread : public TJoinWorker
{
    Q_OBJECT
public:
    // ACommand belongs to other kinds of jobs; a join passes nullptr.
    explicit TEncodeThread(const TEncodeParams &AParams, void *ACommand = nullptr);
    ~TEncodeThread() override;

    // The message for an audio layer error code when a source cannot be opened;
    // empty for codes without one.
    static QString ErrorCodeMessage(AudioError ACode);
    static QString ErrorCodeMessage(int ACode);

protected:
    void run() override;

private:
    void EncodeFile();
    bool StartEncoder(const QString &ADestination);
    void WriteSilence();
    void StopEncoder();
    // Ends the encoder without completing its output and deletes that output.
    void DiscardEncoder();
    void RunGainTool();

    QString FOrgSourceName;
    int FActiveIndex = 0;
    int FActiveCDTrackIndex = 0;
    bool FRenameNeeded = true;
    std::unique_ptr<DecodeStream> FChan;
    std::unique_ptr<AudioEncoder> FEncoder;
    std::unique_ptr<WmaWriter> FWmaWriter;
    qint64 FPos = 0;
    QString FSourceFile;
    TEncoderCommand FEncoderString;
    int FSourcesWithAudio = 0;
};
