#pragma once
// One FLAC PICTURE metadata block: picture type (the ID3v2 numbering), MIME
// type, UTF-8 description, dimensions and the picture file's bytes. The tag
// of a FLAC file keeps its pictures beside its comments.
#include "audiofile/vexaabstracttagfield.h"

class TVexaID3v2AttachedPictureField;

class TFLACPicture : public TVexaAbstractTagField
{
public:
    // The largest body a metadata block can hold (a 24-bit length).
    static constexpr qint64 kMaxBodySize = 0xFFFFFF;

    using TVexaAbstractTagField::TVexaAbstractTagField;

    bool GetExists() const override { return FPictureSize != 0; }
    void Clear() override;
    QString ToString() const override { return {}; }
    QString ClassName() const override { return QStringLiteral("TFLACPicture"); }
    // Reads a block body from the stream's position. Every length is checked
    // against what the stream still holds; false, with the picture empty, when
    // one runs past it. AUnsynchronization is not used.
    bool LoadFromStream(QIODevice &AStream, bool AUnsynchronization) override;
    // The same at AOffset, which becomes the picture's Offset.
    bool LoadFromStream(QIODevice &AStream, qint64 AOffset);
    // The same from a block body.
    bool LoadFromBody(const QByteArray &ABody);
    // The block body (without the 4-byte block header). "image/jpg" is written
    // as "image/jpeg".
    QByteArray Body() const;
    // Bytes of the body.
    qint64 GetFrameSize() const override { return Body().size(); }
    // The whole block: type 6 (not flagged last), 24-bit length, body. Throws
    // EVexaAudioFile when the body is too large for a block or writing fails.
    void SaveToStream(QIODevice &AStream) const override;
    // Writes the picture's bytes only; throws EVexaAudioFile.
    void SavePictureToStream(QIODevice &AStream) const;
    // Picture type, MIME type, description and bytes of an ID3v2 picture
    // frame; width, height and colour depth from the bytes of a JPEG, PNG or
    // BMP picture (0 when they cannot be read), 0 for other types.
    void AssignFromAPIC(const TVexaID3v2AttachedPictureField &APIC);
    TFLACPicture *Clone() const;
    // Writes the picture into a new file of APath and returns its name: APrefix
    // and the description (or a new GUID with AGUIDName, else "No Description.
    // (Index n)"), made safe so that it cannot leave APath; when taken, "Copy of
    // ...", "Copy (1) of ...". An existing file is never replaced. ARename is
    // not needed: the name is always made safe. Throws EVexaAudioFile.
    QString SavePictureToFilename(const QString &APath, int AIndex, bool ARename, bool AGUIDName,
                                  const QString &APrefix) const;
    // "jpg", "bmp", "png", "gif", "ico" by the MIME type; empty for others.
    QString FileExtension() const { return MIMEExtension(FMIME); }
    static QString MIMEExtension(const QByteArray &AMIME);
    QString PictureTypeDisplay() const;

    // Width, height and colour depth read from a picture file's bytes by its
    // extension ("jpg", "png", "bmp"); false (all 0) when they cannot be read.
    struct TDimensions {
        quint32 Width = 0;
        quint32 Height = 0;
        quint32 ColorDepth = 0;
    };
    static bool ReadDimensions(const QString &AExtension, const QByteArray &AData, TDimensions &ADimensions);

    quint32 PictureType() const { return FPictureType; }
    void SetPictureType(quint32 AValue) { FPictureType = AValue; }
    QByteArray MIME() const { return FMIME; }
    void SetMIME(const QByteArray &AValue) { FMIME = AValue; }
    quint32 MIMESize() const { return quint32(FMIME.size()); }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &AValue) { FDescription = AValue; }
    quint32 DescriptionSize() const { return quint32(FDescription.toUtf8().size()); }
    quint32 Width() const { return FWidth; }
    quint32 Height() const { return FHeight; }
    quint32 ColorDepth() const { return FColorDepth; }
    quint32 ColorsUsed() const { return FColorsUsed; }
    void SetDimensions(quint32 AWidth, quint32 AHeight, quint32 AColorDepth, quint32 AColorsUsed);
    quint32 PictureSize() const { return FPictureSize; }
    QByteArray PictureData() const { return FPictureData; }
    void SetPictureData(const QByteArray &AData);
    qint64 Offset() const { return FOffset; }

private:
    QByteArray FPictureData;
    quint32 FPictureType = 0;
    QByteArray FMIME;
    QString FDescription;
    quint32 FWidth = 0;
    quint32 FHeight = 0;
    quint32 FColorDepth = 0;
    quint32 FColorsUsed = 0;
    quint32 FPictureSize = 0;
    qint64 FOffset = -1;
};
