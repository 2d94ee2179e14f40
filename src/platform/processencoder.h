#pragma once
// An external encoder program: started from a program path and an argument
// list (never through a shell), it gets a WAV header and then the PCM on its
// standard input, and writes the file named on its command line.
#include "audioencoder.h"

#include <QStringList>
#include <memory>

class QProcess;

class ProcessEncoder : public AudioEncoder
{
public:
    ~ProcessEncoder() override;
    // nullptr (LastError aeFileOpen) when the program cannot be started.
    static std::unique_ptr<ProcessEncoder> Start(DecodeStream *AStream, const QString &AProgram,
                                                 const QStringList &AArguments);
    // The program to run for a configured tool path: the path itself when it
    // exists, else the tool of that name on PATH, else the path unchanged.
    static QString ResolveProgram(const QString &AProgram);

protected:
    bool DoWrite(const char *AData, qint64 ASize) override;
    bool DoStop() override;
    bool DoIsAlive() override;

private:
    explicit ProcessEncoder(const PcmFormat &AFormat);
    void KeepErrorOutput();
    QString Describe() const;
    std::unique_ptr<QProcess> FProcess;
    QByteArray FErrorTail; // the end of what the program wrote to standard error
};
