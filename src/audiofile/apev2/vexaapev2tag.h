#pragma once
// The APEv2 tag behind the audio data. This first form locates the tag from its
// footer (offset, size, version, header state), keeps its bytes as they are and
// writes them back unchanged. The item model builds on it.
#include "audiofile/vexaabstracttagclass.h"

#include <QByteArray>

class TVexaAPEv2Tag : public TVexaAbstractTagClass
{
public:
    static constexpr int kFooterSize = 32;

    TVexaAPEv2Tag();

    QString GetVersion() const override;
    // The size field (items and footer, without the 32-byte header) when the tag exists.
    qint64 GetSize() const override { return FExists ? FTagSize : 0; }
    // AOffset and ASeekOrigin give where the tag ends.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    void SaveToStream(QIODevice &AStream) override;
    void Clear() override;

    bool BadHeader() const { return FBadHeader; }
    bool HasHeader() const { return FHasHeader; }
    bool ReadOnly() const { return FReadOnly; }
    quint32 NumberOfItems() const { return FNumberOfItems; }
    // Bytes the tag occupies in the file, header included.
    qint64 BytesOnDisk() const { return FExists ? FRawTag.size() : 0; }

private:
    bool FValidFooter = false;
    bool FReadOnly = false;
    bool FHasHeader = false;
    quint32 FNumberOfItems = 0;
    quint32 FTagSize = 0;
    int FMajVersion = 0;
    int FMinVersion = 0;
    bool FBadHeader = false;
    QByteArray FRawTag;
};
