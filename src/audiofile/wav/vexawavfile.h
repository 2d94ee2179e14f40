#pragma once
// WAV files: the RIFF chunks of a "WAVE" file — the format ("fmt "), the
// audio ("data") and the tag (a "LIST" chunk of type "INFO") — and the writer
// that replaces or removes that tag.
#include "audiofile/vexaabstractfile.h"

class TVexaWavTag;

// The first 16 bytes of the "fmt " chunk.
struct TWaveFmtHeader {
    quint16 CompressionCode = 0;
    quint16 NumberOfChannels = 0;
    quint32 SampleRate = 0;
    quint32 AverageBytesPerSecond = 0;
    quint16 BlockAlign = 0;
    quint16 SignificantBytesperSample = 0;
};

class TVexaWAVFile : public TVexaAbstractFile
{
public:
    // Exists for a "RIFF" chunk of form "WAVE" at the beginning (AOffset is
    // not used). The chunks are walked to the end of the RIFF chunk or of the
    // file, whichever comes first. Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    // The tag from the first INFO list.
    void LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream) override;
    bool GetIsVBR() const override { return false; }
    QString GetFileType() const override { return QStringLiteral("WAV"); }

    // Replaces the first INFO list by one with the tag's items (or appends
    // one), drops any other INFO list and keeps every other chunk and the
    // bytes behind the RIFF chunk; a tag without items leaves no list. The
    // new file is written beside the original and renamed over it; with
    // AModifyTime false it keeps the old modification time. Throws
    // EVexaAudioFile; the file is then unchanged.
    static void SaveTag(const QString &AFilename, const TVexaWavTag &AWAVTag, bool AModifyTime);
    // Removes every INFO list, as SaveTag.
    static void DeleteTag(const QString &AFilename, bool AModifyTime);

    const TWaveFmtHeader &WaveFmtHeader() const { return FWaveFmtHeader; }
    quint32 RIFFSize() const { return FRIFFSize; }
    // Just behind the "INFO" of the first INFO list; 0 when there is none.
    qint64 LISTPosition() const { return FLISTPosition; }
    quint32 LISTSize() const { return FLISTSize; }
    // The "data" chunk's body (its size capped at the bytes there are).
    qint64 DataPosition() const { return FDataPosition; }
    qint64 DataSize() const { return FDataSize; }

    // "PCM/uncompressed", "Microsoft ADPCM", ... by the compression code.
    static QString CompressionText(quint16 ACode);

private:
    void Reset();
    // Writes the file anew with ATag's items as its INFO list (none: no list).
    static void Rewrite(const QString &AFilename, const QByteArray *AItems, bool AModifyTime);

    TWaveFmtHeader FWaveFmtHeader;
    quint32 FRIFFSize = 0;
    qint64 FLISTPosition = 0;
    quint32 FLISTSize = 0;
    qint64 FDataPosition = -1;
    qint64 FDataSize = 0;
};
