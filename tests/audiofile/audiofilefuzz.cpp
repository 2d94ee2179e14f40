// libFuzzer target: arbitrary bytes loaded through the audio file facade under
// every file type (the first byte picks the extension), fully and quickly.
#include "audiofile/vexaaudiofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
const char *const kExtensions[] = {".mp3", ".mp2", ".flac", ".ogg", ".mpc", ".wma", ".ape", ".aac",
                                   ".ID32", ".m4a", ".L3",  ".wav", ".wv",  ".ID31"};

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t pick = size ? data[0] % (sizeof(kExtensions) / sizeof(kExtensions[0])) : 0;
    const QString path = workDir().filePath(QStringLiteral("input") + QLatin1String(kExtensions[pick]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    for (bool quick : {false, true}) {
        TVexaAudioFile audio;
        const bool loaded = quick ? audio.LoadFilePropertiesFromFile(path) : audio.LoadFromFile(path, false);
        if (!loaded)
            std::abort();  // the file exists and is readable
        // Positions must stay inside the file.
        if (audio.AudioStartPosition() < 0 || audio.AudioEndPosition() > static_cast<qint64>(size))
            std::abort();
        (void)audio.GetTags();
        (void)audio.PresentTags();
    }
    QFile::remove(path);
    return 0;
}
