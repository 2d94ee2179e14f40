#pragma once
// The join without re-encoding: every source's MPEG Layer III frames are
// copied as they are, from its audio start to its audio end, with whole silent
// frames between sources, behind a new Xing/Info frame whose LAME tag carries
// the first source's encoder delay and the last source's padding. Runs at the
// speed of the disk; the job machinery is TJoinWorker's.
#include "joinworker.h"

class TFrameCopyThread : public TJoinWorker
{
    Q_OBJECT
public:
    explicit TFrameCopyThread(const TEncodeParams &AParams);

    // Why the sources cannot be joined by copying their frames, naming the
    // first source that does not qualify ("… is 48,000 Hz, the first source
    // 44,100 Hz"); empty when all can. Every source must be MPEG Layer III
    // with the first source's sample rate and number of channels.
    static QString CheckSources(const QStringList &AFiles);
    // The number of whole silent frames closest to ASeconds.
    static qint64 SilentFrames(double ASeconds, int ASampleRate, int ASamplesPerFrame);

protected:
    void run() override;
};
