/*
 * Helpers for the benchmarks. They run an external program and time it by wall clock, with -1 for
 * a failed run, and take the median of several runs. They also write a two-minute-or-longer stereo
 * tone as a WAV file, encode it with lame, build ID3v2.3 tags with text frames and a cover
 * picture, write a tag followed by audio, and point HOME and the XDG folders at a scratch folder.
 * MedianTimed passes on any failed run as -1, so callers test for a negative result.
 */
#include "benchtools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace BenchTools {

double Timed(const QString &AProgram, const QStringList &AArgs)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(AProgram, AArgs);
    // The wait has no time limit. A program that fails to start or crashes gives -1, but a normal
    // exit with a nonzero exit code still counts as a timed run.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// The list is taken by value so sorting leaves the caller's list untouched. An empty list gives
// -1.
double Median(QList<double> AValues)
{
    if (AValues.isEmpty())
        return -1;
    std::sort(AValues.begin(), AValues.end());
    const qsizetype n = AValues.size();
    // With 5 values, this returns the third one after sorting. With 4 values, it returns the mean
    // of the second and third.
    return n % 2 ? AValues.at(n / 2) : (AValues.at(n / 2 - 1) + AValues.at(n / 2)) / 2;
}

double MedianTimed(int ARuns, const QString &AProgram, const QStringList &AArgs)
{
    QList<double> times;
    for (int i = 0; i < ARuns; ++i) {
        const double t = Timed(AProgram, AArgs);
        // One failed run makes the whole result -1, not a median of the runs that did succeed.
        if (t < 0)
            return -1;
        times << t;
    }
    return Median(times);
}

bool WriteToneWav(const QString &APath, int ASeconds)
{
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One frame is 4 bytes: two channels of 16 bits. So 600 seconds give 600 × 44100 × 4 =
    // 105,840,000 bytes.
    const quint32 dataSize = quint32(ASeconds) * 44100 * 4;
    QByteArray header(44, '\0');
    char *h = header.data();
    memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    qToLittleEndian<quint32>(36 + dataSize, h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    // fmt chunk: 16 bytes long, PCM format 1, 2 channels, 44100 Hz, 176400 bytes per second,
    // 4-byte block alignment, 16 bits per sample.
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(2, h + 22);
    qToLittleEndian<quint32>(44100, h + 24);
    qToLittleEndian<quint32>(44100 * 4, h + 28);
    qToLittleEndian<quint16>(4, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(dataSize, h + 40);
    file.write(header);
    QByteArray block(44100 * 4, '\0');
    for (int s = 0; s < ASeconds; ++s) {
        for (int i = 0; i < 44100; ++i) {
            const double t = s + i / 44100.0;
            // The left channel sweeps 220 Hz ± 20 Hz and the right 330 Hz ± 30 Hz. Amplitudes of
            // 8000 and 6000 stay inside the qint16 range.
            const auto left = qint16(8000 * std::sin(2 * M_PI * (220 + 20 * std::sin(t / 7)) * t));
            const auto right = qint16(6000 * std::sin(2 * M_PI * (330 + 30 * std::sin(t / 5)) * t));
            qToLittleEndian<qint16>(left, block.data() + i * 4);
            qToLittleEndian<qint16>(right, block.data() + i * 4 + 2);
        }
        // A short write returns false and leaves a partial file behind.
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

bool EncodeMp3(const QString &AWav, const QString &AMp3, const QStringList &ASettings)
{
    return Timed(QStringLiteral("lame"),
                 QStringList{QStringLiteral("--quiet")} + ASettings + QStringList{AWav, AMp3}) >= 0;
}

namespace {
// An ID3v2.3 frame is a 4-byte ID, a 4-byte plain big-endian body size, two zero flag bytes, then
// the body.
QByteArray frame(const char *AID, const QByteArray &ABody)
{
    QByteArray f(AID, 4);
    char size[4];
    qToBigEndian<quint32>(quint32(ABody.size()), size);
    f.append(size, 4);
    f.append(2, '\0');
    return f + ABody;
}

QByteArray textFrame(const char *AID, const QString &AText)
{
    // The leading zero byte marks the text as ISO-8859-1, which matches toLatin1.
    return frame(AID, QByteArray(1, '\0') + AText.toLatin1());
}
} // namespace

QByteArray Id3v23Tag(const QString &ATitle, int ATrack, int ACoverBytes)
{
    QByteArray body;
    body += textFrame("TIT2", ATitle);
    body += textFrame("TPE1", QStringLiteral("The Bench Players"));
    body += textFrame("TALB", QStringLiteral("Listing Speed"));
    body += textFrame("TRCK", QString::number(ATrack));
    body += textFrame("TYER", QStringLiteral("2001"));
    body += textFrame("TCON", QStringLiteral("(17)"));
    // The cover starts with 4 JPEG marker bytes and is padded with 7-bit filler up to ACoverBytes.
    // A value below 4 still gives 4 bytes.
    QByteArray cover("\xFF\xD8\xFF\xE0", 4);
    for (int i = 4; i < ACoverBytes; ++i)
        cover += char((i * 7 + ATrack) & 0x7F);
    // APIC body: encoding 0, "image/jpeg" with its terminating zero (11 bytes), picture type 3,
    // "cover" with its zero (6 bytes), then the picture bytes.
    body += frame("APIC", QByteArray(1, '\0') + QByteArray("image/jpeg", 11) + QByteArray(1, '\3') +
                              QByteArray("cover", 6) + cover);
    QByteArray tag("ID3\3\0\0", 6);
    const auto size = quint32(body.size());
    // The tag size is synchsafe, 7 bits per byte with the high byte first. For example, a 300-byte
    // body gives bytes 0, 0, 2, 44.
    for (int shift : {21, 14, 7, 0})
        tag += char((size >> shift) & 0x7F);
    return tag + body;
}

bool WriteTagged(const QString &APath, const QByteArray &ATag, const QByteArray &AAudio)
{
    QFile file(APath);
    return file.open(QIODevice::WriteOnly) && file.write(ATag) == ATag.size() && file.write(AAudio) == AAudio.size();
}

void UseScratchHome(const QString &AFolder)
{
    // Each variable gets a subfolder named after it, for example HOME becomes AFolder/HOME. The
    // folders are not created here.
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(AFolder + QLatin1Char('/') + QString::fromLatin1(name)));
}

} // namespace BenchTools
