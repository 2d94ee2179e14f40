#pragma once
// Writes Windows Media Audio (WMA version 2 in an ASF file) from 16-bit PCM.
// Constant bitrate only: the VBR rate list is empty. Up to two channels and
// 48 kHz.
#include "audiolibrary.h"

#include <QList>
#include <QString>
#include <memory>

class WmaWriter
{
public:
    ~WmaWriter();
    WmaWriter(const WmaWriter &) = delete;
    WmaWriter &operator=(const WmaWriter &) = delete;

    // Opens a writer for PCM of the given rate and channel count. ABitrateOrQuality
    // is bit/s when ACBR, else a VBR quality (which this writer cannot do).
    // nullptr with LastError set (aeFormat, aeSpeaker, aeFileOpen) on failure.
    static std::unique_ptr<WmaWriter> Open(int ARate, int AChannels, bool ACBR, int ABitrateOrQuality,
                                           const QString &AFilename);
    // The bitrates (bit/s) the writer accepts for a rate and channel count, in
    // ascending order; for AVBR the quality levels (none here).
    static QList<int> GetRates(int ARate, int AChannels, bool AVBR);

    PcmFormat Format() const;
    // False with LastError set (aeHandle after Close, aeUnknown on a failed write).
    bool Write(const char *AData, qint64 ASize);
    // Pads the last frame with silence and completes the file.
    bool Close();

private:
    WmaWriter();
    struct Private;
    std::unique_ptr<Private> d;
};
