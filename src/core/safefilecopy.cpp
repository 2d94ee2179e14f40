#include "safefilecopy.h"

#include "fileguards.h"

#include <QFile>
#include <QSaveFile>

bool SafeCopyFile(const QString &ASource, const QString &ADestination, QString *AError)
{
    auto fail = [AError](const QString &text) {
        if (AError)
            *AError = text;
        return false;
    };
    QFile in(ASource);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    QSaveFile out(ADestination);
    // The destination folder may forbid the temporary file while allowing the
    // file itself to be written; never fall back to writing it in place.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return fail(FileGuards::DeviceErrorText(in)); // QSaveFile discards the temporary file
        if (n == 0)
            break;
        QString reason;
        if (!FileGuards::WriteAll(out, buffer.constData(), n, &reason))
            return fail(reason);
    }
    if (!out.commit())
        return fail(FileGuards::DeviceErrorText(out));
    return true;
}
