/*
 * Runs an external encoder through QProcess and feeds its standard input a WAV header, then the
 * PCM. Standard output is discarded, and the last 2048 bytes of standard error are kept to explain
 * failures. Start resolves the program, starts it, writes the header and attaches the stream.
 * DoWrite blocks until the pipe has taken everything. DoStop closes the input and waits for the
 * exit, which counts as success only with a normal exit and code 0.
 */
#include "processencoder.h"

#include "decodestream.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
constexpr qsizetype kErrorTail = 2048;
}

ProcessEncoder::ProcessEncoder(const PcmFormat &AFormat) : AudioEncoder(AFormat) {}

// A program still running is killed, with up to five seconds to wait for its end.
ProcessEncoder::~ProcessEncoder()
{
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(5000);
    }
}

QString ProcessEncoder::ResolveProgram(const QString &AProgram)
{
    const QFileInfo info(AProgram);
    if (info.isFile() && info.isExecutable())
        return AProgram;
    // A configured path that is no executable file falls back to a PATH search for its file name.
    const QString onPath = QStandardPaths::findExecutable(info.fileName());
    return onPath.isEmpty() ? AProgram : onPath;
}

std::unique_ptr<ProcessEncoder> ProcessEncoder::Start(DecodeStream *AStream, const QString &AProgram,
                                                      const QStringList &AArguments)
{
    if (!AStream || !AStream->Format().IsValid()) {
        AudioLibrary::SetLastError(aeHandle);
        return nullptr;
    }
    std::unique_ptr<ProcessEncoder> e(new ProcessEncoder(AStream->Format()));
    e->FProcess = std::make_unique<QProcess>();
    QProcess &p = *e->FProcess;
    p.setProgram(ResolveProgram(AProgram));
    p.setArguments(AArguments);
    // Output is discarded, so an unread stdout pipe can never fill up and stall the program.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(30000)) {
        AudioLibrary::SetLastError(aeFileOpen);
        return nullptr;
    }
    // The total size is not known in advance and a pipe cannot be rewound to patch the header, so
    // the header carries the largest size value.
    if (!e->DoWrite(MakeWavHeader(e->Format(), 0xFFFFFFFFull).constData(), 44)) {
        AudioLibrary::SetLastError(aeFileOpen);
        return nullptr;
    }
    // Attached only after the header is written, so the PCM always follows it.
    e->Attach(AStream);
    return e;
}

void ProcessEncoder::KeepErrorOutput()
{
    FErrorTail += FProcess->readAllStandardError();
    // Only the last kErrorTail bytes are kept.
    if (FErrorTail.size() > kErrorTail)
        FErrorTail = FErrorTail.right(kErrorTail);
}

QString ProcessEncoder::Describe() const
{
    QString text = QFileInfo(FProcess->program()).fileName();
    if (FProcess->exitStatus() == QProcess::CrashExit)
        text += QStringLiteral(" stopped unexpectedly");
    else
        text += QStringLiteral(" ended with exit code %1").arg(FProcess->exitCode());
    // The last line the tool printed usually says why.
    const QList<QByteArray> lines = FErrorTail.trimmed().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        // Only the text after the last carriage return is kept, so a line redrawn in place shows
        // its final state.
        const QString line = QString::fromLocal8Bit(it->trimmed()).section(QLatin1Char('\r'), -1);
        if (!line.trimmed().isEmpty())
            return text + QStringLiteral(": ") + line.trimmed();
    }
    return text;
}

bool ProcessEncoder::DoIsAlive()
{
    if (FProcess->state() != QProcess::NotRunning)
        FProcess->waitForFinished(0); // notices an exit that has not been seen yet
    KeepErrorOutput();
    if (FProcess->state() == QProcess::NotRunning) {
        Fail(Describe());
        return false;
    }
    return true;
}

bool ProcessEncoder::DoWrite(const char *AData, qint64 ASize)
{
    QProcess &p = *FProcess;
    // A short write or a program that is not running makes the write fail; DoIsAlive records the
    // reason if the program has exited.
    if (p.state() != QProcess::Running || p.write(AData, ASize) != ASize) {
        DoIsAlive();
        return false;
    }
    // Push everything into the pipe now; the encoder takes it at its own pace.
    while (p.bytesToWrite() > 0) {
        // A timeout while the program runs just loops, checking for abort and collecting standard
        // error about once a second.
        if (!p.waitForBytesWritten(1000) && p.state() != QProcess::Running) {
            DoIsAlive();
            return false;
        }
        if (AbortRequested()) {
            Fail(QStringLiteral("stopped"));
            return false;
        }
        KeepErrorOutput();
    }
    return true;
}

bool ProcessEncoder::DoStop()
{
    QProcess &p = *FProcess;
    // An exit before the end of input is a failure whatever the exit code.
    if (p.state() == QProcess::NotRunning) {
        KeepErrorOutput();
        Fail(Describe());
        return false;
    }
    // Closing standard input tells the program that the input is complete.
    p.closeWriteChannel();
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(1000))
        KeepErrorOutput();
    KeepErrorOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        Fail(Describe());
        return false;
    }
    return true;
}
