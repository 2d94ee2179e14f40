/*
 * Parses a movie header body into version, flags, times, time scale, duration, language and
 * quality. LoadFromStream reads the atom header through the base class, then at most the longest
 * body any version needs. LoadBody then decodes those bytes.
 */
#include "m4amvhdatom.h"

#include <QIODevice>
#include <QtEndian>

namespace {
// Version 1: version and flags, 64-bit creation and modification times, time
// scale, 64-bit duration, then language and quality.
constexpr qint64 kLongestBody = 4 + 8 + 8 + 4 + 8 + 2 + 2;
} // namespace

bool TM4AMVHDAtom::LoadFromStream(QIODevice &AStream, qint64 AEnd)
{
    if (!TM4AAtom::LoadFromStream(AStream, AEnd))
        return LoadBody({});
    // Version 0 needs 24 bytes and version 1 needs 36, so 36 bytes cover either version.
    return LoadBody(AStream.read(qMin(BodySize(), kLongestBody)));
}

bool TM4AMVHDAtom::LoadBody(const QByteArray &ABody)
{
    FVersion = 0;
    FFlags = 0;
    FCreationTime = FModifyTime = FDuration = 0;
    FTimeScale = 0;
    FLanguageID = FQuality = 0;
    const char *p = ABody.constData();
    const qsizetype size = ABody.size();
    if (size < 4)
        return false;
    FVersion = quint8(p[0]);
    FFlags = qFromBigEndian<quint32>(p) & 0xFFFFFF;
    const bool wide = FVersion == 1;
    const qsizetype timeSize = wide ? 8 : 4;
    const auto time = [&](qsizetype AAt) -> quint64 {
        return wide ? qFromBigEndian<quint64>(p + AAt) : qFromBigEndian<quint32>(p + AAt);
    };
    qsizetype at = 4;
    // Example: version 0 needs 4 + 4 + 4 + 4 + 4 = 20 bytes up to here, and version 1 needs 4 + 8
    // + 8 + 4 + 8 = 32.
    if (size < at + 2 * timeSize + 4 + timeSize)
        return false;
    FCreationTime = time(at);
    at += timeSize;
    FModifyTime = time(at);
    at += timeSize;
    FTimeScale = qFromBigEndian<quint32>(p + at);
    at += 4;
    FDuration = time(at);
    at += timeSize;
    if (size < at + 4)
        return false;
    FLanguageID = qFromBigEndian<quint16>(p + at);
    FQuality = qFromBigEndian<quint16>(p + at + 2);
    return true;
}
