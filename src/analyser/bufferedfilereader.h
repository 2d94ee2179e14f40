#pragma once
// A read-only view of another device that reads it in large blocks, so that
// the checker's many small reads and short seeks back cost no system call.
#include <QByteArray>
#include <QIODevice>

class TBufferedFileReader : public QIODevice
{
    Q_OBJECT
public:
    // ASource must be open for reading and outlive this object.
    explicit TBufferedFileReader(QIODevice &ASource);
    // Opens for reading; other modes are refused.
    bool open(OpenMode AMode) override;
    bool isSequential() const override { return false; }
    // The source's size when this view was opened.
    qint64 size() const override { return FSize; }

protected:
    qint64 readData(char *AData, qint64 AMaxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static constexpr qint64 kBlockSize = 256 * 1024;
    QIODevice &FSource;
    QByteArray FWindow;
    qint64 FWindowStart = 0;
    qint64 FSize = 0;
};
