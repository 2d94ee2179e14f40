#pragma once
// What every writer that rewrites a container file needs: the errors it
// raises ("Cannot read file …", "Error writing <format> file …"), whole
// writes, and block copies of ranges of the old file into the new one.
#include <QString>

class QByteArray;
class QIODevice;

class TContainerRewrite
{
public:
    // AFormat names the file kind in write errors ("FLAC", "M4A", "WMA").
    TContainerRewrite(const QString &AFilename, const QString &AFormat) : FFilename(AFilename), FFormat(AFormat) {}

    // Throw EVexaAudioFile.
    [[noreturn]] void FailRead(const QString &AReason) const;
    [[noreturn]] void FailWrite(const QString &AReason) const;
    // Writes all bytes or fails.
    void Write(QIODevice &ATarget, const QByteArray &ABytes) const;
    // Copies ACount bytes of ASource from AFrom to ATarget's position in blocks.
    void CopyRange(QIODevice &ASource, QIODevice &ATarget, qint64 AFrom, qint64 ACount) const;

private:
    QString FFilename;
    QString FFormat;
};
