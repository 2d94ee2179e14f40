#pragma once
// An APEv2 picture item: its key names the picture type; its value is a UTF-8
// description, a NUL byte and the picture file's bytes.
#include "audiofile/vexaabstracttextfield.h"

class TVexaID3v2AttachedPictureField;

class TVexaAPE2ImageField : public TVexaAbstractTextField
{
public:
    static constexpr int kMaxPictureType = 20;

    using TVexaAbstractTextField::TVexaAbstractTextField;

    bool GetExists() const override { return FPictureSize != 0; }
    void Clear() override;
    QString ClassName() const override { return QStringLiteral("TVexaAPE2ImageField"); }
    // Reads one whole picture item; false when the stream ends inside it or
    // its value holds no NUL after the description.
    bool LoadFromStream(QIODevice &AStream, bool AUnsynchronization) override;
    void SaveToStream(QIODevice &AStream) const override;
    QByteArray ToBytes() const;
    TVexaAPE2ImageField *Clone() const;

    // Picture type, description and bytes of an ID3v2 picture frame. Throws
    // EVexaAudioFile for a picture type without a name (above 20).
    void AssignFromAPIC(const TVexaID3v2AttachedPictureField &APIC);
    // "Image/jpg", "Image/png" by the picture's signature, else "Unknown".
    QString MIME() const;
    // "jpg", "png" by the signature; empty when unknown.
    QString FileExtension() const;
    // Writes the picture into a new file of APath and returns its name. The
    // name is APrefix and the description (or a new GUID with AGUIDName, else
    // "No Description. (Index n)"), made safe so that it cannot leave APath;
    // when taken, "Copy of ...", "Copy (1) of ...", ... An existing file is
    // never replaced. ARename is not needed: the name is always made safe.
    // Throws EVexaAudioFile when the file cannot be written.
    QString SavePictureToFilename(const QString &APath, int AIndex, bool ARename, bool AGUIDName,
                                  const QString &APrefix) const;

    // The picture type of a key (ignoring case), or -1 when it names none.
    static int PictureTypeOfKey(const QByteArray &AKey);
    // The key of a picture type 0..20; empty for any other.
    static QByteArray PictureTypeKey(int AType);

    bool IsCopyNeeded() const override { return true; }
    QString ImageDescription() const { return FImageDescription; }
    void SetImageDescription(const QString &AValue) { FImageDescription = AValue; }
    quint32 PictureSize() const { return FPictureSize; }
    void SetPictureSize(quint32 AValue) { FPictureSize = AValue; }
    qint32 PictureType() const { return FPictureType; }
    QByteArray PictureData() const { return FPictureData; }
    void SetPicture(int AType, const QString &ADescription, const QByteArray &AData);
    qint32 TagLength() const { return FTagLength; }
    qint32 Flags() const { return FFlags; }

private:
    QByteArray FPictureData;
    qint32 FTagLength = 0;
    qint32 FFlags = 0;
    QString FImageDescription;
    quint32 FPictureSize = 0;
    qint32 FPictureType = 0;
};
