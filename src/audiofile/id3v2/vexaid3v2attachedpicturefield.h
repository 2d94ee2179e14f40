#pragma once
// An attached picture ("APIC"; "PIC" in version 2.2): MIME type, picture type,
// description and the picture's bytes.
#include "vexaid3v2basetagfield.h"

class TVexaID3v2AttachedPictureField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    TVexaID3v2AttachedPictureField();

    // Data present, MIME type not empty and more than 64 bytes of data.
    bool GetExists() const override;
    void Clear() override;
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2AttachedPictureField"); }
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    // The version 2.2 layout: encoding, 3-character image format, picture type,
    // description, data.
    void LoadFromDataID3v22(const QByteArray &AData);
    bool LoadFromStreamID3v22(QIODevice &AStream);
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;

    // A missing file clears the data; otherwise the MIME type comes from the
    // file's extension and the data is the whole file.
    void LoadPictureFromFile(const QString &AFilename);
    // Writes the picture's bytes.
    void SavePictureToStream(QIODevice &AStream) const;
    // Writes the picture into a new file of the private temporary folder
    // (TPlixGlobal::GetTempPath(); APath is not used, so a tag can never make
    // us write elsewhere). The name is APrefix and the description up to its
    // first line end, or a new GUID (AGUIDName) or "No Description. (Index n)";
    // characters that could leave the folder or are illegal in names are
    // replaced. An existing file is never overwritten: a number makes the name
    // unique. Returns the full name; throws EVexaAudioFile when writing fails.
    QString SavePictureToFilename(const QString &APath, int AIndex, bool ARename, bool AGUIDName,
                                  const QString &APrefix) const;
    // Copies another picture frame.
    void AssignFromAPIC(const TVexaID3v2AttachedPictureField &ASource);
    // "jpg", "png", ... from the MIME type; empty when unknown.
    QString GetFileExtension() const;
    qsizetype PictureSize() const { return FData.size(); }
    QString PictureTypeDisplay() const;

    QByteArray MIMEType() const { return FMIMEType; }
    void SetMIMEType(const QByteArray &AValue) { FMIMEType = AValue; }
    quint8 PictureType() const { return FPictureType; }
    void SetPictureType(quint8 AValue) { FPictureType = AValue; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &AValue) { FDescription = AValue; }
    QByteArray Data() const { return FData; }
    void SetData(const QByteArray &AValue) { FData = AValue; }
    int TextEncoding() const { return FTextEncoding; }

private:
    void FixMIMETypeFromData();

    int FTextEncoding = 0;
    QByteArray FMIMEType;
    quint8 FPictureType = 0;
    QString FDescription;
    QByteArray FData;
};
