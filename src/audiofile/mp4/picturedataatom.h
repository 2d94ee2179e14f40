#pragma once
// One picture of an MP4 cover item ("covr"): a "data" atom whose type names
// the picture format (13 JPEG, 14 PNG) and whose value is the picture file's
// bytes. It exists when it holds bytes.
#include "audiofile/vexaabstracttagfield.h"

class TVexaID3v2AttachedPictureField;

class TPictureDataAtom : public TVexaAbstractTagField
{
public:
    static constexpr quint32 kJPEG = 13;
    static constexpr quint32 kPNG = 14;

    explicit TPictureDataAtom(quint32 APictureType = 0, const QByteArray &AData = {});

    bool GetExists() const override { return !FData.isEmpty(); }
    void Clear() override;
    QString ClassName() const override { return QStringLiteral("TPictureDataAtom"); }
    // Reads the body of a "data" atom (after its header): type, locale, bytes.
    // A JFIF picture (FF D8 FF E0, two bytes, "JFIF") is JPEG whatever type
    // was stored. False, with Valid false, when the body is shorter than 8 bytes.
    bool LoadFromBody(const QByteArray &ABody);
    // The "data" atom: 16 bytes and the picture's.
    QByteArray AtomBytes() const;
    qint64 GetFrameSize() const override { return AtomBytes().size(); }
    // Type and bytes of an ID3v2 picture frame: 13 for "image/jpeg" and
    // "image/jpg", 14 for "image/png" (any case), else 0.
    void AssignFromAPIC(const TVexaID3v2AttachedPictureField &APIC);
    TPictureDataAtom *Clone() const;

    // "JPEG", "PNG" or "Unknown".
    QString PictureTypeString() const;
    // "image/jpeg", "image/png" or empty.
    QString MIME() const;
    // "jpg", "png" or empty.
    QString FileExtension() const;
    // Writes the picture into a new file of APath named APrefix and a new GUID,
    // with the extension of its type, and returns the full name. The name is
    // made safe so that it cannot leave APath and an existing file is never
    // replaced. ARename is not needed: the name is always made safe. Throws
    // EVexaAudioFile when the file cannot be written.
    QString SavePictureToFilename(const QString &APath, bool ARename, const QString &APrefix) const;

    static quint32 PictureTypeOfMIME(const QByteArray &AMIME);

    QByteArray Data() const { return FData; }
    void SetData(const QByteArray &AValue) { FData = AValue; }
    qsizetype PictureSize() const { return FData.size(); }
    quint32 PictureType() const { return FPictureType; }
    void SetPictureType(quint32 AValue) { FPictureType = AValue; }
    // Read without fault (or made here).
    bool Valid() const { return FValid; }

private:
    QByteArray FData;
    quint32 FPictureType = 0;
    bool FValid = true;
};
