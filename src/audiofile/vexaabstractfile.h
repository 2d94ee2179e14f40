#pragma once
// Base of every properties reader: the common audio properties of one stream.
#include <QString>

class QIODevice;
class TVexaAbstractTagClass;

class TVexaAbstractFile
{
public:
    TVexaAbstractFile() = default;
    virtual ~TVexaAbstractFile() = default;
    TVexaAbstractFile(const TVexaAbstractFile &) = delete;
    TVexaAbstractFile &operator=(const TVexaAbstractFile &) = delete;

    // Reads the properties from AStream; AOffset is where the audio starts (after
    // a leading ID3v2 tag). The base records the file name and its modification
    // time. Readers never throw: what they do not recognise leaves Exists false.
    virtual void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset);
    // After a full load, loads the container's own tag of ATag's kind from where
    // the container keeps it. A reader that found none leaves the tag empty (the base).
    virtual void LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream);
    virtual bool GetIsVBR() const = 0;
    virtual QString GetFileType() const = 0;

    bool IsVBR() const { return GetIsVBR(); }
    QString FileType() const { return GetFileType(); }

    QString Filename() const { return FFileName; }
    quint32 FileTime() const { return FFileTime; }
    QString Version() const { return FVersion; }
    void SetVersion(const QString &AValue) { FVersion = AValue; }
    QString ProfileName() const { return FProfileName; }
    void SetProfileName(const QString &AValue) { FProfileName = AValue; }
    bool Exists() const { return FExists; }
    void SetExists(bool AValue) { FExists = AValue; }
    quint32 Bitrate() const { return FBitrate; }
    void SetBitrate(quint32 AValue) { FBitrate = AValue; }
    quint32 Duration() const { return FDuration; }
    void SetDuration(quint32 AValue) { FDuration = AValue; }
    quint32 SampleRate() const { return FSampleRate; }
    void SetSampleRate(quint32 AValue) { FSampleRate = AValue; }
    // Bytes; 64-bit so that files beyond 4 GiB report their real size.
    qint64 FileSize() const { return FFileSize; }
    void SetFileSize(qint64 AValue) { FFileSize = AValue; }
    quint8 Channels() const { return FChannels; }
    void SetChannels(quint8 AValue) { FChannels = AValue; }
    quint32 BitsPerSample() const { return FBitsPerSample; }
    void SetBitsPerSample(quint32 AValue) { FBitsPerSample = AValue; }

protected:
    // A duration, bitrate or rate in whole units: halves to even, 0 for
    // nothing or less, at most the largest 32-bit value.
    static quint32 RoundedUnits(double AValue);
    // Forgets the properties every reader has (not the file name and time).
    void ResetCommonProperties();

    QString FFileName;
    QString FVersion;
    QString FProfileName;
    bool FExists = false;
    quint32 FBitrate = 0;
    quint32 FDuration = 0;
    quint32 FSampleRate = 0;
    qint64 FFileSize = 0;
    quint8 FChannels = 0;
    quint32 FBitsPerSample = 0;
    quint32 FFileTime = 0;
};
