/*
 * Maps a module name to a platform library file and looks for it beside the program, then in a
 * tools folder relative to it. Exported functions are resolved through one cached QLibrary per
 * name, with a mutex guarding the cache.
 */
#include "moduleloader.h"

#include "plixglobal.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <memory>

namespace {

// "nimbal_ffmpeg" becomes nimbal_ffmpeg.dll on Windows and libnimbal_ffmpeg.so elsewhere.
QString moduleFile(const QString &AName)
{
#if defined(Q_OS_WIN)
    return AName + QStringLiteral(".dll");
#else
    return QStringLiteral("lib") + AName + QStringLiteral(".so");
#endif
}

} // namespace

QString TModuleLoader::ModulePath(const QString &AName)
{
    const QString folder = TPlixGlobal::GetProgramPath();
    const QString file = moduleFile(AName);
    for (const QString &candidate : {folder + file, folder + QStringLiteral(NIMBAL_TOOLS_FROM_BIN "/") + file})
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    return {};
}

QFunctionPointer TModuleLoader::Resolve(const QString &AName, const char *AEntry)
{
    static QMutex mutex;
    // The handles live as long as the program; destroying a QLibrary does not unload it.
    static QHash<QString, std::shared_ptr<QLibrary>> libraries;
    const QMutexLocker lock(&mutex);
    std::shared_ptr<QLibrary> &library = libraries[AName];
    if (!library) {
        const QString path = ModulePath(AName);
        // libraries[AName] has already inserted an empty handle, so a module that is not found now
        // is searched for again on the next call.
        if (path.isEmpty()) {
            qWarning("module %s: not found beside the program", qPrintable(moduleFile(AName)));
            return nullptr;
        }
        library = std::make_shared<QLibrary>(path);
    }
    // resolve loads the library on its first use.
    const QFunctionPointer entry = library->resolve(AEntry);
    if (!entry)
        qWarning("module %s: %s", qPrintable(library->fileName()), qPrintable(library->errorString()));
    return entry;
}
