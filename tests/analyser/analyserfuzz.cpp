// libFuzzer target for the MPEG analyser: the frame parser on the bytes as they
// stand (first frame header, VBRI, Xing and LAME tag, their XML fragments), the
// stream summary, and the checker over the bytes as an ".mp3" file with its
// analysis log. Nothing may crash or hang; the checker's audio range stays in
// the file and its log stays well-formed XML.
#include "analyser/bitrateitem.h"
#include "analyser/mpegcheckerobject.h"
#include "analyser/mpegframe.h"
#include "analyser/mpeginfoclass.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

void fuzzFrameParser(const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    TMPEGFrame frame;
    ReadFrameHeader(frame, buffer);
    if (frame.FIsValid) {
        ReadVBRIHeader(frame, buffer);
        ReadXingHeader(frame, buffer);
        ReadLAMETag(frame, buffer);
    }
    if (buffer.pos() < 0 || buffer.pos() > ABytes.size())
        std::abort();
    QStringList lines;
    AddLAMETagXML(frame, lines);
    AddXingTagXML(frame, lines);
    AddVBRITagXML(frame, lines);

    // The summary with and without a trailing ID3v1 tag to leave out.
    for (bool id3v1 : {false, true}) {
        TMPEGInfoClass info;
        const qint64 start = info.Decode2(buffer, 0, id3v1);
        if (start < 0 || start > ABytes.size())
            std::abort();
        (void)info.Encoder();
        (void)info.Bitrate();
        (void)info.Duration();
        (void)info.TotalFrames();
    }
}

void fuzzChecker(const QByteArray &ABytes)
{
    const QString path = workDir().filePath(QStringLiteral("input.mp3"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size())
            std::abort();
    }
    static TMPEGCheckerObject checker; // reused for every file, as one analysis thread does
    TBitrateItem distribution;
    (void)checker.CheckMPEG(path, &distribution, false);
    if (checker.MPEGStart() < 0 || checker.MPEGStart() > checker.MPEGEnd() || checker.MPEGEnd() > ABytes.size()) {
        std::fprintf(stderr, "audio range %lld..%lld outside the file of %lld bytes or reversed\n",
                     static_cast<long long>(checker.MPEGStart()), static_cast<long long>(checker.MPEGEnd()),
                     static_cast<long long>(ABytes.size()));
        std::abort();
    }
    const QString report = checker.ExtractReport();
    QXmlStreamReader xml(report);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        std::fprintf(stderr, "analysis log is not well-formed (line %lld: %s):\n%s\n",
                     static_cast<long long>(xml.lineNumber()), qUtf8Printable(xml.errorString()),
                     qUtf8Printable(report));
        std::abort();
    }
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzFrameParser(bytes);
    fuzzChecker(bytes);
    return 0;
}
