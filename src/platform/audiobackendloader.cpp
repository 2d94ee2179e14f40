#include "audiobackendloader.h"

#include "audiobackend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace {

#if defined(Q_OS_WIN)
const char kModuleFile[] = "nimbal_ffmpeg.dll";
#else
const char kModuleFile[] = "libnimbal_ffmpeg.so";
#endif

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (early in main): the running program's own file.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

QString AudioBackendLoader::ModulePath()
{
    const QString folder = programFolder();
    for (const QString &candidate :
         {folder + QLatin1Char('/') + QLatin1String(kModuleFile),
          folder + QStringLiteral("/" NIMBAL_TOOLS_FROM_BIN "/") + QLatin1String(kModuleFile)})
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    return {};
}

AudioBackend *AudioBackendLoader::Backend()
{
    // Loaded once for the whole program and never unloaded.
    static AudioBackend *const backend = []() -> AudioBackend * {
        const QString path = ModulePath();
        if (path.isEmpty())
            return nullptr;
        // A static handle: its destruction at exit does not unload the module.
        static QLibrary library;
        library.setFileName(path);
        const auto entry = reinterpret_cast<AudioBackendEntry>(library.resolve(NIMBAL_AUDIO_BACKEND_ENTRY));
        if (!entry) {
            qWarning("audio backend %s: %s", qPrintable(path), qPrintable(library.errorString()));
            return nullptr;
        }
        return entry();
    }();
    return backend;
}
