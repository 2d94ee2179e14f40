#pragma once
// Stands in for the readers of container formats that are not built yet: it
// recognises nothing, so the facade falls back to the unknown reader and every
// file type already loads. Each format replaces it with its own reader.
#include "vexaabstractfile.h"

class TVexaAudioFilePendingFile : public TVexaAbstractFile
{
public:
    explicit TVexaAudioFilePendingFile(const QString &AFileType) : FLabel(AFileType) {}
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override
    {
        TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
        FExists = false;
    }
    bool GetIsVBR() const override { return false; }
    bool IsPending() const override { return true; }
    QString GetFileType() const override { return FLabel; }

private:
    QString FLabel;
};
