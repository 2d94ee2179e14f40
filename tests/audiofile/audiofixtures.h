#pragma once
// Byte fixtures for the audio file library tests: MPEG frames, tag blocks, files.
#include <QByteArray>
#include <QString>

namespace fixtures {

struct FrameSpec {
    int version = 3;      // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
    int layer = 1;        // 1 Layer III, 2 Layer II, 3 Layer I
    int bitrateIndex = 9; // 128 kbit/s for MPEG 1 Layer III
    int sampleRateIndex = 0;
    int mode = 1; // joint stereo
    bool padding = false;
    bool crc = false;
    bool copyright = false;
    bool original = true;
};

QByteArray frameHeader(const FrameSpec &layout);
// One frame of the header's length with a body of AFill bytes.
QByteArray frame(const FrameSpec &layout, char fill = 0x55);
int frameLength(const FrameSpec &layout);
// A first frame carrying a Xing (or VBRI) header; the Xing header's vendor
// holds up to nine characters, as a LAME tag's version string ("LAME3.100").
QByteArray xingFrame(const FrameSpec &layout, qint32 frames, qint32 bytes, const QByteArray &vendor);
QByteArray vbriFrame(const FrameSpec &layout, qint32 frames, qint32 bytes);

// An ID3v2.3 tag of exactly totalSize bytes (header, one TIT2 frame, zero padding).
QByteArray id3v2Tag(int totalSize, const QByteArray &title = "Title");
// A synchsafe integer: 7 bits in each of 4 bytes, the most significant first.
QByteArray synchsafe(quint32 value);
// An ID3v2 frame: 2.3 with a plain size, 2.4 with a synchsafe one; the two flag bytes as given.
QByteArray id3v2Frame(const QByteArray &id, const QByteArray &data, int major = 3, quint8 status = 0,
                      quint8 format = 0);
// An ID3v2 tag of that version and header flags holding the frames, followed by padding zero bytes.
QByteArray id3v2TagOf(int major, const QByteArray &frames, quint8 flags = 0, int padding = 0);
// Unsynchronised bytes: a zero byte behind every 0xFF that a zero, a byte of
// 0xE0 or more, or the end follows.
QByteArray unsynchronise(const QByteArray &data);
// An APEv2 tag with one item (with or without the 32-byte header).
QByteArray apeTag(bool withHeader = true, const QByteArray &key = "Title", const QByteArray &value = "Ape");
// A Lyrics3 v2.00 tag with an IND and an ETT field.
QByteArray lyricsTag(const QByteArray &title = "Lyrics title");
// A 128-byte ID3v1.1 tag.
QByteArray id3v1Tag(const QByteArray &title = "Id3v1 title", int track = 5, int genre = 17);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &data);
// The version of the installed lame ("3.100"), empty when it does not answer.
QString lameVersion();
// An MP3 made by lame from a test tone; extra lame arguments (e.g. -b 128, -V 2).
bool lameMp3(const QString &path, const QStringList &lameArgs, double seconds = 3.0, int rate = 44100,
             int channels = 2);

} // namespace fixtures
