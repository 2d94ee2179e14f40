#pragma once
// The metadata attributes of a WMA file as a tag: text attributes become
// text fields, numbers and Booleans value fields, "WM/Picture" values picture
// fields and "WM/Text" values user text fields. The tag is read from the
// file's ASF header (TWMAManagerManaged) and written only through the
// facade's ASF writer, never through a stream.
#include "audiofile/vexaabstracttagclass.h"

#include <memory>

class TWMAManagerManaged;
class TWMATagIterator;

class TVexaAudioFileASFTag : public TVexaAbstractTagClass
{
public:
    TVexaAudioFileASFTag();
    ~TVexaAudioFileASFTag() override;

    QString GetVersion() const override { return QStringLiteral("N/A"); }
    qint64 GetSize() const override { return -1; }
    qint64 BytesInFile() const override { return 0; }
    bool GetIsEmpty() const override { return false; }
    QString GetContentByKey(const QByteArray &AKey) const override;
    qint32 GetContentByKeyAsInteger(const QByteArray &AKey) const override;
    // Reads the attributes of the file's header from the stream's beginning
    // (AOffset and ASeekOrigin are not used). Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // Does nothing: the attributes are written by the facade's ASF writer.
    void SaveToStream(QIODevice &AStream) override;
    void Clear() override;

    // The attribute "Is_Protected" is true.
    bool IsProtected() const { return FIsProtected; }
    bool HasPictures() const;
    TWMATagIterator *WMAIterator() const;
    // Every attribute as read, in list order.
    const TWMAManagerManaged &Attributes() const { return *FManager; }

private:
    bool FIsProtected = false;
    std::unique_ptr<TWMAManagerManaged> FManager;
};
