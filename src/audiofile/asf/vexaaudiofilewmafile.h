#pragma once
// WMA files: the audio properties from the ASF header objects
// (TASFPropertyReader), completed from the file's attributes where the header
// lacks them (version, codec, duration, bitrate, VBR flag).
#include "audiofile/vexaabstractfile.h"

#include <memory>

class TWMAManagerManaged;

class TVexaAudioFileWMAFile : public TVexaAbstractFile
{
public:
    TVexaAudioFileWMAFile();
    ~TVexaAudioFileWMAFile() override;

    // Exists is set when the stream begins with an ASF header object (AOffset
    // is not used). Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    // The ASF tag from the header's attributes.
    void LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream) override;
    bool GetIsVBR() const override { return FIsVBR; }
    QString GetFileType() const override { return QStringLiteral("WMA"); }

    // The header holds one audio codec; only then are the attributes read.
    bool Valid() const { return FValid; }
    // The attributes read for the properties hold at least one.
    bool AnyTags() const;
    const TWMAManagerManaged &Manager() const { return *FManager; }

private:
    std::unique_ptr<TWMAManagerManaged> FManager;
    bool FIsVBR = false;
    bool FValid = false;
};
