#pragma once
// The sample description ("stsd") of a track: the format of its samples and,
// for sound, the channels, the sample size and the sample rate.
#include "m4aatom.h"

// One entry of the sample description. The sound fields follow only when the
// vendor is four zero bytes.
struct TSampleDescriptionTable {
    quint32 Size = 0;
    QByteArray DataFormat;
    quint16 ReferenceIndex = 0;
    quint16 EncoderVersion = 0;
    quint16 EncoderRevision = 0;
    QByteArray EncoderVendor;
    quint16 AudioChannels = 0;
    quint16 AudioBitDepth = 0;
    quint16 AudioCompressionID = 0;
    quint16 AudioPacketSize = 0;
    // Hz, from 16.16 fixed point, rounded.
    quint32 AudioSampleRate = 0;
};

class TM4ASTSDAtom : public TM4AAtom
{
public:
    // At most this much of the body is read: the entries of sound tracks are small.
    static constexpr qint64 kMaxBodyRead = 1 << 20;

    // Reads the header and the body. Each entry in turn is read into the same
    // record, so the last whole entry is what remains; entries that reach past
    // the atom are not read. False when not one entry was read.
    bool LoadFromStream(QIODevice &AStream, qint64 AEnd) override;
    bool LoadBody(const QByteArray &ABody);

    quint8 Version() const { return FVersion; }
    quint32 Flags() const { return FFlags; }
    quint32 NumberOfEntries() const { return FNumberOfEntries; }
    const TSampleDescriptionTable &SampleDescription() const { return FSampleDescription; }

private:
    quint8 FVersion = 0;
    quint32 FFlags = 0;
    quint32 FNumberOfEntries = 0;
    TSampleDescriptionTable FSampleDescription;
};
