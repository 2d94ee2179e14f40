#pragma once
// The ID3v2 tag at the start of a file. This first form knows the tag header:
// it finds the tag, its version and its size on disk, keeps the tag's bytes as
// they are and writes them back unchanged. The frame model builds on it.
#include "audiofile/vexaabstracttagclass.h"

#include <QByteArray>

class TVexaAudioFileID3v2TagClass : public TVexaAbstractTagClass
{
public:
    static constexpr int kHeaderSize = 10;

    TVexaAudioFileID3v2TagClass();

    QString GetVersion() const override;
    // Size on disk with the 10-byte header when the tag exists, else 0.
    qint64 GetSize() const override { return FExists ? FTagSize + kHeaderSize : 0; }
    // Reads the tag at AOffset from the beginning (callers pass 0).
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // Writes the tag at the stream's position; nothing when the tag holds nothing.
    void SaveToStream(QIODevice &AStream) override;
    void Clear() override;

    // Whether a valid tag header stands at the stream's position; ASize is the
    // size on disk with the header (0 when there is none). The position moves.
    static bool ID3v2TagExists(QIODevice &AStream, qint64 &ASize);
    // Reads only the header at the stream's start (for containers that merely skip a tag).
    void LoadHeader(QIODevice &AStream);

    bool FastDecoding() const { return FFastDecoding; }
    void SetFastDecoding(bool AValue) { FFastDecoding = AValue; }
    bool EmptyTagWritten() const { return FEmptyTagWritten; }
    bool HasContent() const { return !FRawTag.isEmpty(); }
    int MajorVersion() const { return FMajorVersion; }
    int MinorVersion() const { return FMinorVersion; }
    bool BrokenHeader() const { return FBrokenHeader; }

private:
    struct Header {
        bool valid = false;
        bool broken = false;
        int major = 0;
        int minor = 0;
        qint64 tagSize = -1;
    };
    static Header ReadHeader(QIODevice &AStream);

    int FMajorVersion = 0;
    int FMinorVersion = 0;
    qint64 FTagSize = -1;
    bool FBrokenHeader = false;
    bool FFastDecoding = false;
    bool FEmptyTagWritten = false;
    QByteArray FRawTag;
};
