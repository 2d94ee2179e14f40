#pragma once
// The audio properties of an ASF file, from the objects of its header: the
// File Properties (size, duration, maximum bitrate), the audio Stream
// Properties (channels, sample rate) and the Codec List (codec name and
// description, whose "64 kbps, 44 kHz, stereo" parts fill what is missing).
#include "asfobjects.h"

#include <QString>

class QIODevice;

enum TCodecType : quint8 { ctVideo, ctAudio, ctUndefined };
enum TWMAChannelMode : quint8 { wmacmUndefined, wmacmMono, wmacmStereo };

class TASFPropertyReader
{
public:
    // A larger header is read only as far as this.
    static constexpr qint64 kMaxHeaderSize = qint64(256) << 20;

    // Walks the header objects from position 0. Never throws: a damaged
    // object ends the walk, keeping what was read.
    void LoadFromStream(QIODevice &AStream);

    bool ValidFile = false;
    bool FValidCodecObject = false;
    // Bit/s; 0 when unknown.
    quint32 BitrateFull = 0;
    quint32 Bitrate() const { return BitrateFull / 1000; }
    QString StreamType;
    TCodecType CodecType = ctUndefined;
    QString CodecName;
    QString CodecDescription;
    quint32 SampleRate = 0;
    TWMAChannelMode WMAChannelMode = wmacmUndefined;
    // The channel count of the audio stream (also above 2).
    quint16 ChannelCount = 0;
    quint64 FileSize = 0;
    // Seconds.
    quint32 Duration = 0;

private:
    void ReadFileProperties(ASF::TByteReader &AReader);
    void ReadStreamProperties(ASF::TByteReader &AReader);
    void ReadCodecList(ASF::TByteReader &AReader);
    void ReadCodecDescription();
};
