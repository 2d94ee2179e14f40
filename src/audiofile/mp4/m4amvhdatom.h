#pragma once
// The movie header ("mvhd"): the time scale and the duration of the movie.
#include "m4aatom.h"

class TM4AMVHDAtom : public TM4AAtom
{
public:
    // Reads the header and the body. Version 1 holds the times and the
    // duration in 64 bits. False when the body is too short for its version;
    // the fields read before that are kept.
    bool LoadFromStream(QIODevice &AStream, qint64 AEnd) override;
    bool LoadBody(const QByteArray &ABody);

    quint8 Version() const { return FVersion; }
    quint32 Flags() const { return FFlags; }
    quint64 CreationTime() const { return FCreationTime; }
    quint64 ModifyTime() const { return FModifyTime; }
    quint32 TimeScale() const { return FTimeScale; }
    quint64 Duration() const { return FDuration; }
    quint16 LanguageID() const { return FLanguageID; }
    quint16 Quality() const { return FQuality; }
    // Duration / TimeScale; 0 without a time scale.
    double Seconds() const { return FTimeScale > 0 ? double(FDuration) / FTimeScale : 0.0; }

private:
    quint8 FVersion = 0;
    quint32 FFlags = 0;
    quint64 FCreationTime = 0;
    quint64 FModifyTime = 0;
    quint32 FTimeScale = 0;
    quint64 FDuration = 0;
    quint16 FLanguageID = 0;
    quint16 FQuality = 0;
};
