// Makes the sample files of tests/data/audiofile: the tests' tone encoded by
// lame and flac, with tag blocks made by the tests' own byte builders. They are
// checked in, so that the tests read real files on any checkout;
// scripts/make-fixtures.sh builds this program and runs it.
//
//   make_fixtures FOLDER
#include "audiofixtures.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>

using namespace fixtures;

namespace {

// Text frame data: encoding 0 (8-bit), 1 (UTF-16 with the mark FF FE) or 3 (UTF-8).
QByteArray latin1Text(const QByteArray &text)
{
    return '\0' + text;
}

QByteArray utf16Text(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    const QByteArray units = encoder(text);
    return char(1) + QByteArray("\xFF\xFE", 2) + units;
}

// The start of a JPEG file (its markers are the byte pairs that
// unsynchronisation breaks up), then filler.
QByteArray jpegPicture()
{
    return QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFDB0043") + QByteArray(200, 'j') +
           QByteArray::fromHex("FFD9");
}

// The tone (44.1 kHz, mono) encoded by lame with those arguments (which must
// keep the rate: lame's "--resample" would drop its Info/Xing header).
QByteArray lameTone(const QStringList &args, double seconds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.mp3"));
    return lameMp3(path, args, seconds, 44100, 1) ? readFile(path) : QByteArray();
}

QByteArray flacTone(double seconds)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    const QString flac = dir.filePath(QStringLiteral("tone.flac"));
    if (!testsupport::writeWav(wav, testsupport::tonePcm(8000, 1, seconds), 8000, 1))
        return {};
    const auto r = testsupport::run(QStringLiteral("flac"), {QStringLiteral("--silent"), QStringLiteral("--no-padding"),
                                                             QStringLiteral("-f"), QStringLiteral("-o"), flac, wav});
    return r.exitCode == 0 ? readFile(flac) : QByteArray();
}

// ID3v2.3 with texts in both encodings, a comment and a replay gain user text.
QByteArray id3v23Tag()
{
    const QByteArray frames = id3v2Frame("TIT2", latin1Text("Sample title")) +
                              id3v2Frame("TPE1", utf16Text(QStringLiteral("S\u00E4mple \u00E4rtist \u03A9"))) +
                              id3v2Frame("TALB", latin1Text("Sample album")) + id3v2Frame("TRCK", latin1Text("3/12")) +
                              id3v2Frame("TYER", latin1Text("2004")) + id3v2Frame("TCON", latin1Text("Rock")) +
                              id3v2Frame("COMM", QByteArray("\0eng\0Made for the tests", 23)) +
                              id3v2Frame("TXXX", QByteArray("\0REPLAYGAIN_TRACK_GAIN\0-6.20 dB", 31));
    return id3v2TagOf(3, frames, 0, 200);
}

// ID3v2.4 whose frames are all unsynchronised (the header's flag and each
// frame's): 0xFF bytes in a UTF-16 mark, in 8-bit texts, at the end of a frame,
// behind a data length indicator and in a picture.
// An ID3v2.4 tag with a table of contents and two chapters, each titled by a sub-frame.
QByteArray chaptersTag()
{
    const auto be32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
        return QByteArray(bytes, 4);
    };
    const auto title = [](const QByteArray &AText) { return id3v2Frame("TIT2", '\3' + AText, 4); };
    const auto chapter = [&](const QByteArray &AID, quint32 AStart, quint32 AEnd, const QByteArray &ATitle) {
        return id3v2Frame(
            "CHAP", AID + '\0' + be32(AStart) + be32(AEnd) + be32(0xFFFFFFFF) + be32(0xFFFFFFFF) + title(ATitle), 4);
    };
    const QByteArray table = id3v2Frame("CTOC", QByteArray("toc\0\3\2ch0\0ch1\0", 14) + title("Contents"), 4);
    return id3v2TagOf(4, title("Chapter sample") + table + chapter("ch0", 0, 250, "First half") +
                             chapter("ch1", 250, 500, "Second half"));
}

QByteArray id3v24UnsynchronisedTag()
{
    const auto unsynchronised = [](const QByteArray &id, const QByteArray &data) {
        return id3v2Frame(id, unsynchronise(data), 4, 0, 0x02);
    };
    const QByteArray artist = latin1Text("Artist \xFF");
    const QByteArray frames =
        unsynchronised("TIT2", utf16Text(QStringLiteral("Unsynchronised title \u00FF\u00E9"))) +
        unsynchronised("TALB", latin1Text("\xFF\xFF album")) +
        id3v2Frame("TPE1", synchsafe(quint32(artist.size())) + unsynchronise(artist), 4, 0, 0x03) +
        unsynchronised("TDRC", latin1Text("2011-03-04")) +
        unsynchronised("APIC", QByteArray("\0image/jpeg\0\x03"
                                          "cover\0",
                                          19) +
                                   jpegPicture());
    return id3v2TagOf(4, frames, 0x80, 64);
}

bool write(const QDir &folder, const char *name, const QByteArray &bytes)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!writeFile(path, bytes)) {
        std::fprintf(stderr, "make_fixtures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s: %lld bytes\n", name, static_cast<long long>(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fixtures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_fixtures: cannot make %s\n", argv[1]);
        return 1;
    }
    const QByteArray cbr = lameTone({QStringLiteral("-b"), QStringLiteral("64")}, 0.5);
    const QByteArray vbr = lameTone({QStringLiteral("-V"), QStringLiteral("6")}, 1.0);
    const QByteArray flac = flacTone(0.5);
    if (cbr.isEmpty() || vbr.isEmpty() || flac.isEmpty()) {
        std::fprintf(stderr, "make_fixtures: lame or flac failed\n");
        return 1;
    }
    const bool ok = write(folder, "id3v23-id3v1.mp3", id3v23Tag() + cbr + id3v1Tag("Sample v1 title", 3, 17)) &&
                    write(folder, "id3v24-unsync.mp3", id3v24UnsynchronisedTag() + cbr) &&
                    write(folder, "ape-lyrics3.mp3",
                          cbr + apeTag(true, "Title", "Sample APE title") + lyricsTag("Sample Lyrics3 title") +
                              id3v1Tag("Sample v1 title", 5, 17)) &&
                    write(folder, "vbr-xing.mp3", id3v2Tag(256, "VBR sample") + vbr) &&
                    // Cut inside the last frame, as a download that broke off.
                    write(folder, "truncated.mp3", id3v2Tag(128, "Truncated sample") + cbr.left(cbr.size() - 100)) &&
                    write(folder, "chapters.mp3", chaptersTag() + cbr) && write(folder, "tone.flac", flac);
    return ok ? 0 : 1;
}
