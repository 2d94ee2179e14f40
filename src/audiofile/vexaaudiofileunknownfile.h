#pragma once
// The fallback reader: answers for every stream no other reader recognised.
#include "vexaabstractfile.h"

class TVexaAudioFileUnknownFile : public TVexaAbstractFile
{
public:
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    bool GetIsVBR() const override { return false; }
    QString GetFileType() const override { return QStringLiteral("DB"); }
};
