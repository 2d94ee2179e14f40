/*
 * Implements the global context: the constructor registers the instance for PlixGlobal() over any
 * earlier one, and the destructor puts the earlier one back. The instance owns the session and the
 * settings store, which is read from and written to OptionsFilename() in the user's data folder.
 * The static folder helpers resolve program, shared and per-user folders, and GetUserBasePath
 * seeds the user's templates through CopyTemplates. Temporary names all land in one per-process
 * run folder, announced by a lock file inside a private per-user temporary folder;
 * RemoveStaleWorkFiles uses those locks to tell dead runs from live ones. Documents and addresses
 * go through a replaceable opener guarded by a mutex, while window sizes, the labels stylesheet
 * and exception reports are plain text formats kept here.
 */
#include "plixglobal.h"

#include "format.h"
#include "orskregistryunit.h"
#include "plixsession.h"
#include "tavlolog.h"
#include "vexaxmlhelper.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef NIMBAL_UPDATE_SITE
#define NIMBAL_UPDATE_SITE "https://update.corvantis.example"
#endif
#ifndef NIMBAL_PRODUCT_SITE
#define NIMBAL_PRODUCT_SITE "https://www.corvantis.example"
#endif

namespace {
// Set by each constructor; a destructor puts back the instance that was current before it.
TPlixGlobal *g_instance = nullptr;

const QString kVendorFolder = QStringLiteral("Corvantis Software/");
const QString kProductFolder = QStringLiteral("Nimbal Audio Joiner/");

// Adds '/' only when it is missing, so "a" and "a/" both give "a/"; an empty path gives "/".
QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

#ifdef Q_OS_UNIX
// A folder we can trust: a real directory (no link), ours, closed to others.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st {
    };
    // lstat does not follow a symbolic link, so a link to a directory fails the S_ISDIR test
    // below.
    if (lstat(path.constData(), &st) != 0)
        return false;
    // The 077 mask covers all group and other permission bits: mode 0700 passes, 0755 or 0750
    // fails.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}
#endif

QString makePrivateTempFolder()
{
    const QString base = QDir::tempPath();
#ifdef Q_OS_UNIX
    // One fixed name per effective user, e.g. uid 1000 gives "<temp>/nimbal-1000".
    const QString wanted = base + QStringLiteral("/nimbal-%1").arg(geteuid());
    const QByteArray native = QFile::encodeName(wanted);
    // The folder is either made now or was already there; in both cases the inner test must
    // confirm it is a directory we own with no access for others before it is used.
    if (mkdir(native.constData(), 0700) == 0 || isPrivateFolder(native))
        if (isPrivateFolder(native))
            return withSlash(wanted);
    // Someone else holds that name (or it is not safe): take a fresh private folder.
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/nimbal-XXXXXX"));
    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700, so pattern then
    // holds the real name.
    if (mkdtemp(pattern.data()))
        return withSlash(QFile::decodeName(pattern));
    // Only reached when mkdtemp fails; the result is the shared temporary folder itself.
    return withSlash(base);
#else
    // Other systems get a fixed folder with no ownership or permission checks.
    const QString wanted = base + QStringLiteral("/Nimbal");
    QDir().mkpath(wanted);
    return withSlash(wanted);
#endif
}

const QString kRunPrefix = QStringLiteral("run-");
const QString kLockSuffix = QStringLiteral(".lock");

// The working folder of this process inside the private temporary folder:
// "run-<identifier>/", announced by the lock file "run-<identifier>.lock"
// beside it, which holds this process's id while it runs. Removed with
// everything in it when the process ends normally; what a killed process
// leaves is removed by the next start (RemoveStaleWorkFiles).
class TRunFolder
{
public:
    // Runs at normal exit, through runFolder's static. The folder goes before the lock is
    // released, so another process never sees a free lock while this folder still has files in it.
    ~TRunFolder()
    {
        if (!FPath.isEmpty())
            QDir(FPath).removeRecursively();
        if (FLock)
            FLock->unlock();
    }

    // Each new run gets a fresh identifier and a new lock, so a folder removed from outside is
    // never reused under its old name.
    QString Path()
    {
        // Made again when it vanished (temporary folders get cleaned).
        if (!FPath.isEmpty() && QFileInfo(FPath).isDir())
            return FPath;
        const QString parent = makePrivateTempFolder();
        const QString name = kRunPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The lock first: a folder without a live lock is taken for a dead run's.
        FLock = std::make_unique<QLockFile>(parent + name + kLockSuffix);
        // Switches off age-based staleness; the lock is only taken over once the process that
        // holds it is gone.
        FLock->setStaleLockTime(0);
        // tryLock(0) does not wait. A failure of the lock or of the folder leaves no lock held.
        if (!FLock->tryLock(0) ||
            !QDir().mkdir(parent + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            FLock.reset();
            // An empty FPath makes the next call try again with a new identifier.
            FPath.clear();
            return parent; // still private, only not cleaned up by run
        }
        // The trailing '/' matters: RemoveStaleWorkFiles compares withSlash(path) against this
        // exact text.
        FPath = parent + name + QLatin1Char('/');
        return FPath;
    }

    // Creates nothing; empty until Path() has succeeded.
    QString Current() const { return FPath; }

private:
    QString FPath;
    std::unique_ptr<QLockFile> FLock;
};

// A function-local static: built on first use and destroyed at normal exit, which is when
// TRunFolder's destructor cleans up.
TRunFolder &runFolder()
{
    static TRunFolder folder;
    return folder;
}

QString userDataHome()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// Guards opener(), which SetDocumentOpener and openUrl may reach from different threads.
QMutex &openerMutex()
{
    static QMutex m;
    return m;
}

// Natural order without a collator (the "C" locale has no numeric mode):
// runs of digits compare by value, everything else without regard to case.
int naturalCompare(const QString &A, const QString &B)
{
    // i walks A and j walks B separately, because digit runs of different lengths can still
    // compare equal.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < A.size() && j < B.size()) {
        if (A.at(i).isDigit() && B.at(j).isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < A.size() && A.at(ei).isDigit())
                ++ei;
            while (ej < B.size() && B.at(ej).isDigit())
                ++ej;
            qsizetype si = i;
            qsizetype sj = j;
            // Leading zeros are skipped but the last digit is kept, so "007" is compared as "7"
            // and "000" as "0".
            while (si + 1 < ei && A.at(si).digitValue() == 0)
                ++si;
            while (sj + 1 < ej && B.at(sj).digitValue() == 0)
                ++sj;
            // A longer run of significant digits is the larger number: "file2" against "file10"
            // compares runs of length 1 and 2 and gives -1.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            // Runs of equal length compare digit by digit. Equal values go on with no tie-break,
            // so "a007" and "a7" give 0.
            for (; si < ei; ++si, ++sj)
                if (A.at(si).digitValue() != B.at(sj).digitValue())
                    return A.at(si).digitValue() < B.at(sj).digitValue() ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Case folding per character makes "A" and "a" equal; other characters order by their
        // folded code.
        const QChar a = A.at(i).toCaseFolded();
        const QChar b = B.at(j).toCaseFolded();
        if (a != b)
            return a < b ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string is a prefix of the other, the shorter comes first: "abc" before "abcd".
    if (i < A.size())
        return 1;
    if (j < B.size())
        return -1;
    return 0;
}

// Stays an empty function until SetDocumentOpener stores one.
TPlixGlobal::TDocumentOpener &opener()
{
    static TPlixGlobal::TDocumentOpener o;
    return o;
}

bool openUrl(const QUrl &AUrl)
{
    // The handler is copied under the mutex and called outside it, so a slow handler, or one that
    // calls SetDocumentOpener, does not block or deadlock here.
    TPlixGlobal::TDocumentOpener handler;
    {
        QMutexLocker lock(&openerMutex());
        handler = opener();
    }
    // With the fallback, the result only tells whether xdg-open was started, not whether the
    // target opened.
    if (handler)
        return handler(AUrl);
    // No desktop services in this process: ask the desktop's own opener.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {AUrl.toString(QUrl::FullyEncoded)});
}

} // namespace

TPlixGlobal *PlixGlobal()
{
    return g_instance;
}

// No file is read yet, so the ActiveLanguage taken below is the store's built-in default.
TPlixGlobal::TPlixGlobal() : FPlixSession(std::make_unique<TPlixSession>()), FReg(std::make_unique<TOrskRegistryUnit>())
{
    // The system's collator sorts naturally, except in the "C" locale.
    if (QLocale().language() != QLocale::C) {
        FXPSortObj = std::make_unique<QCollator>();
        FXPSortObj->setNumericMode(true);
        FXPSortObj->setCaseSensitivity(Qt::CaseInsensitive);
    }
    FActiveLanguage = FReg->GetString(QStringLiteral("ActiveLanguage"));
    // Keeps the earlier instance so the destructor can restore it when instances nest.
    FPrevious = g_instance;
    g_instance = this;
}

TPlixGlobal::~TPlixGlobal()
{
    // Only the current instance restores; destroying an older one leaves g_instance as it is.
    if (g_instance == this)
        g_instance = FPrevious;
}

void TPlixGlobal::LoadSettings()
{
    // A failed load leaves the defaults in place; ActiveLanguage is refreshed either way.
    FReg->LoadSettings(OptionsFilename());
    FActiveLanguage = FReg->GetString(QStringLiteral("ActiveLanguage"));
}

bool TPlixGlobal::SaveSettings() const
{
    const bool ok = FReg->SaveSettings(OptionsFilename());
    if (!ok)
        TTavloLog::WriteLogEvent(QStringLiteral("Could not save the settings: ") + OptionsFilename(),
                                 TLogEventLevel::lelError);
    return ok;
}

// --- folders -------------------------------------------------------------

QString TPlixGlobal::GetProgramPath()
{
    // applicationDirPath needs a QCoreApplication; before one exists, Linux falls back to the
    // target of /proc/self/exe.
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_LINUX
    if (dir.isEmpty())
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
#endif
    return withSlash(dir);
}

QString TPlixGlobal::GetProgramFolder(const QString &ABeside, const QString &AInstalled)
{
    const QString beside = GetProgramPath() + ABeside;
    // The build-tree case wins over the installed layout whenever that folder exists.
    if (QFileInfo(beside).isDir())
        return withSlash(beside);
    // cleanPath folds the ".." steps: "/usr/bin/" + "../share/x/" gives "/usr/share/x", then the
    // slash is added back.
    return withSlash(QDir::cleanPath(GetProgramPath() + AInstalled));
}

QString TPlixGlobal::GetDataFolder(const QString &AName)
{
    return GetProgramFolder(AName, QStringLiteral(NIMBAL_DATA_FROM_BIN "/") + AName);
}

QString TPlixGlobal::GetUserBasePath(bool ARootOnly)
{
    const QString root = userDataHome() + kVendorFolder;
    if (ARootOnly)
        return root;
    const QString base = root + kProductFolder;
    // The templates are seeded while the templates folder is missing; CopyTemplates creates it, so
    // later calls skip the copy.
    if (!QFileInfo(base).isDir() || !QFileInfo(base + QStringLiteral("templates")).isDir())
        CopyTemplates(base);
    return base;
}

QString TPlixGlobal::GetCommonBasePath()
{
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString writable = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString &dir : all) {
        // The user's own writable data folder is skipped, so the user's copy is never taken for
        // the shared one.
        if (QDir::cleanPath(dir) == QDir::cleanPath(writable))
            continue;
        const QString candidate = withSlash(dir) + kVendorFolder + kProductFolder;
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return GetProgramFolder(QStringLiteral("share/"), QStringLiteral(NIMBAL_DATA_FROM_BIN "/"));
}

QString TPlixGlobal::GetLogsFolder()
{
    const QString logs = GetUserBasePath() + QStringLiteral("logs/");
    QDir().mkpath(logs);
    return logs;
}

QString TPlixGlobal::GetTempPath()
{
    // Serialises callers so that two threads cannot each create a separate run folder.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    return runFolder().Path();
}

int TPlixGlobal::RemoveStaleWorkFiles()
{
    // Empty until GetTempPath has been called; then it is this process's folder, which is kept.
    const QString current = runFolder().Current();
    const QDir parent(makePrivateTempFolder());
    int removed = 0;
    const QFileInfoList entries =
        parent.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const QString path = entry.absoluteFilePath();
        // Lock files are left to the second pass. A symbolic link with a lock name is not skipped
        // and falls through to the tests below.
        if (withSlash(path) == current || (name.endsWith(kLockSuffix) && !entry.isSymLink()))
            continue;
        if (name.startsWith(kRunPrefix)) {
            // A run whose lock is free (its process is gone, or it never got
            // one) is over; a held lock is a live run, left alone.
            QLockFile lock(path + kLockSuffix);
            lock.setStaleLockTime(0);
            // A lock that cannot be taken belongs to a live process, so its folder is left alone.
            if (!lock.tryLock(0))
                continue;
            // Links are removed as files and never followed.
            if (entry.isDir() && !entry.isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
            // Unlocking also deletes the lock file that tryLock created or took over.
            lock.unlock();
            ++removed;
        } else if (QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}")).match(name).hasMatch()) {
            // Working files of older versions, which put them here directly.
            if (entry.isDir() && !entry.isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
            ++removed;
        }
    }
    // Locks whose run folder is gone and whose process has ended.
    for (const QFileInfo &entry : parent.entryInfoList({kRunPrefix + QLatin1Char('*') + kLockSuffix}, QDir::Files)) {
        // Strips ".lock" to get the name of the run folder this lock announces.
        const QString folder = entry.absoluteFilePath().chopped(kLockSuffix.size());
        if (QFileInfo::exists(folder) || withSlash(folder) == current)
            continue;
        QLockFile lock(entry.absoluteFilePath());
        lock.setStaleLockTime(0);
        if (lock.tryLock(0))
            lock.unlock(); // removes the lock file
    }
    return removed;
}

QString TPlixGlobal::GetLanguagePath()
{
    return GetDataFolder(QStringLiteral("Languages/"));
}

QString TPlixGlobal::GetTemplatePath()
{
    // The same folder CopyTemplates fills (one spelling: file names are case-sensitive here).
    return GetUserBasePath() + QStringLiteral("templates/");
}

QString TPlixGlobal::GetEncoderPaths()
{
    return GetProgramFolder(QStringLiteral("Encoders/"), QStringLiteral(NIMBAL_TOOLS_FROM_BIN "/"));
}

QString TPlixGlobal::ColumnsFilename()
{
    return GetUserBasePath() + QStringLiteral("columns.dat");
}

QString TPlixGlobal::OptionsFilename()
{
    return GetUserBasePath() + QStringLiteral("Options.dat");
}

void TPlixGlobal::CopyTemplates(const QString &ABasePath)
{
    const QString target = withSlash(ABasePath) + QStringLiteral("templates/");
    // Created even when there is nothing to copy, which stops GetUserBasePath from trying again.
    QDir().mkpath(target);
    const QString source = GetCommonBasePath() + QStringLiteral("templates/");
    if (!QFileInfo(source).isDir())
        return;
    const QDir sourceDir(source);
    // Hidden folders are not entered; hidden files are copied; links to folders are not followed.
    QStringList pending{source};
    // A breadth-first walk: each folder found is queued and read in its turn.
    while (!pending.isEmpty()) {
        const QString folder = pending.takeFirst();
        const QDir dir(folder);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir()) {
                if (!entry.isSymLink() && !entry.isHidden())
                    pending.append(entry.absoluteFilePath());
                continue;
            }
            // Skips empty files and entries that are not regular files.
            if (!entry.isFile() || entry.size() <= 0)
                continue;
            // The relative path keeps the layout, so source "a/b.xsl" goes to target + "a/b.xsl",
            // and its folder is made first.
            const QString dest = target + sourceDir.relativeFilePath(entry.absoluteFilePath());
            if (QFileInfo::exists(dest))
                continue;
            QDir().mkpath(QFileInfo(dest).absolutePath());
            QFile::copy(entry.absoluteFilePath(), dest);
        }
    }
}

QString TPlixGlobal::GetNewGUID()
{
    // createUuid gives lower-case text; the upper-case form is what RemoveStaleWorkFiles' pattern
    // expects.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TPlixGlobal::GetUniqueID32Filename()
{
    // Each call goes through GetTempPath, which may create the run folder first.
    return Format(QStringLiteral("%s%s.ID32"), {GetTempPath(), GetNewGUID()});
}

QString TPlixGlobal::GetUniqueID31Filename()
{
    return Format(QStringLiteral("%s%s.ID31"), {GetTempPath(), GetNewGUID()});
}

QString TPlixGlobal::GetUniqueLyrics3Filename()
{
    return Format(QStringLiteral("%s%s.L32"), {GetTempPath(), GetNewGUID()});
}

QString TPlixGlobal::GetUniquePictureFilename(const QString &AExt, const QString &APrefix)
{
    return Format(QStringLiteral("%s%s%s.%s"), {GetTempPath(), APrefix, GetNewGUID(), AExt});
}

// --- web addresses ----------------------------------------------------------

int TPlixGlobal::VersionMajor()
{
    return NIMBAL_VERSION_MAJOR;
}
int TPlixGlobal::VersionMinor()
{
    return NIMBAL_VERSION_MINOR;
}
int TPlixGlobal::VersionRelease()
{
    return NIMBAL_VERSION_PATCH;
}
int TPlixGlobal::VersionBuild()
{
    // If NIMBAL_VERSION_BUILD is defined as nothing, this reads "+ 0" and returns 0.
    return NIMBAL_VERSION_BUILD + 0;
}

QString TPlixGlobal::GetVersionText()
{
    // The build is padded to four digits: 2, 1, 0 and build 7 give "2.1.0.0007".
    return Format(QStringLiteral("%d.%d.%d.%.4d"), {VersionMajor(), VersionMinor(), VersionRelease(), VersionBuild()});
}

bool TPlixGlobal::IsValidSite(const QString &ASite)
{
    const QUrl url(ASite, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty() && url.path().isEmpty() && !url.hasQuery() &&
           !url.hasFragment() && url.toString().compare(ASite, Qt::CaseInsensitive) == 0;
}

QString TPlixGlobal::GetBaseURL()
{
    const TPlixGlobal *g = PlixGlobal();
    // Without an instance, or when the key is not present, the build's own site is used.
    if (!g || !g->Reg()->PropertyExists(UpdateSiteKey()))
        return QStringLiteral(NIMBAL_UPDATE_SITE);
    const QString site = g->Reg()->GetString(UpdateSiteKey()).trimmed();
    if (IsValidSite(site))
        return site;
    // A user name and password in the address stay out of the log.
    const QUrl shown(site);
    TTavloLog::WriteLogEvent(Format(QStringLiteral("The setting \"%s\" is not \"http://\" or \"https://\", a host and "
                                                   "an optional port, and is ignored: %s"),
                                    {UpdateSiteKey(), shown.isValid() ? shown.toString(QUrl::RemoveUserInfo)
                                                                      : QStringLiteral("(not an address)")}),
                             TLogEventLevel::lelWarning);
    return QStringLiteral(NIMBAL_UPDATE_SITE);
}

QString TPlixGlobal::GetUpdatesURL()
{
    // Appends the query to the base, e.g.
    // "...php?rivo_version=2.1.0.0007&custom_build_id=1&product_version_state_id=1&product_id=9".
    return GetBaseURL() +
           Format(QStringLiteral("/application_check_updates.php?%s"),
                  {Format(QStringLiteral("rivo_version=%d.%d.%d.%.4d"),
                          {VersionMajor(), VersionMinor(), VersionRelease(), VersionBuild()})}) +
           QStringLiteral("&custom_build_id=1") + QStringLiteral("&product_version_state_id=1") +
           QStringLiteral("&product_id=9");
}

QString TPlixGlobal::GetDownloadURL()
{
    return QStringLiteral(NIMBAL_PRODUCT_SITE) + QStringLiteral("/tavlo/download/");
}

QString TPlixGlobal::GetAppSiteURL()
{
    return QStringLiteral(NIMBAL_PRODUCT_SITE) +
           Format(QStringLiteral("/products/nimbal-audio-joiner/?utm_source=nimbal-audio-joiner&utm_medium=software"
                                 "&utm_content=%s&utm_campaign=Nimbal-Audio-Joiner"),
                  {GetVersionText()});
}

QString TPlixGlobal::GetMusicManagerURL()
{
    return QStringLiteral(NIMBAL_PRODUCT_SITE) + QStringLiteral("/products/nimbal-music-manager/");
}

QString TPlixGlobal::GetContactURL()
{
    return QStringLiteral(NIMBAL_PRODUCT_SITE) + QStringLiteral("/contact-us/");
}

// --- shell helpers -----------------------------------------------------------

int TPlixGlobal::CompareString(const QString &AString1, const QString &AString2) const
{
    // The collator exists only outside the "C" locale (see the constructor).
    if (FXPSortObj)
        return FXPSortObj->compare(AString1, AString2);
    return naturalCompare(AString1, AString2);
}

bool TPlixGlobal::ExecuteDocument(const QString &AFilename, const QString &AParams)
{
    const QString lower = AFilename.toLower();
    // The address may appear anywhere in the text, not only at its start; surrounding blanks are
    // trimmed before parsing.
    if (lower.contains(QLatin1String("http://")) || lower.contains(QLatin1String("https://")))
        return openUrl(QUrl(AFilename.trimmed(), QUrl::TolerantMode));
    if (!AParams.isEmpty())
        AddToLog(QStringLiteral("ExecuteDocument: parameters not passed to the default handler: ") + AParams);
    return openUrl(QUrl::fromLocalFile(AFilename));
}

bool TPlixGlobal::ExploreFolder(const QString &AFolder)
{
    return openUrl(QUrl::fromLocalFile(AFolder));
}

void TPlixGlobal::SetDocumentOpener(TDocumentOpener AOpener)
{
    QMutexLocker lock(&openerMutex());
    // An empty function here brings back the xdg-open fallback in openUrl.
    opener() = std::move(AOpener);
}

void TPlixGlobal::AddToLog(const QString &AText, bool)
{
    TTavloLog::WriteLogEvent(AText, TLogEventLevel::lelInformation, false);
}

// --- window sizes --------------------------------------------------------------

TFormDimensions TPlixGlobal::GetFormDimensions(const QString &AName) const
{
    TFormDimensions d;
    // "800|600|1|" splits into "800", "600", "1" and "": size and state are both set and the
    // window is maximised. An empty value gives one empty part, so nothing is set.
    const QStringList parts = FReg->GetString(AName).split(QLatin1Char('|'));
    bool okW = false;
    bool okH = false;
    const int w = parts.value(0).toInt(&okW);
    // With no second field okH stays false, so HasSize needs both numbers.
    const int h = parts.size() > 1 ? parts.at(1).toInt(&okH) : 0;
    if (okW && okH) {
        d.HasSize = true;
        d.Width = w;
        d.Height = h;
    }
    if (parts.size() > 2) {
        bool okS = false;
        const int s = parts.at(2).toInt(&okS);
        if (okS) {
            d.HasState = true;
            d.Maximised = s == 1;
        }
    }
    return d;
}

void TPlixGlobal::StoreFormDimensions(const QString &AName, int AWidth, int AHeight, bool AMaximised)
{
    // While maximised, the last normal size is kept, so "800|600|0|" becomes "800|600|1|" and a
    // later restore still has 800 by 600.
    if (AMaximised) {
        const QStringList parts = FReg->GetString(AName).split(QLatin1Char('|'));
        bool ok = false;
        int w = parts.value(0).toInt(&ok);
        if (!ok)
            w = -1;
        // Without a second field the height is -1.
        int h = parts.size() > 1 ? parts.at(1).toInt(&ok) : -1;
        if (!ok)
            h = -1;
        FReg->SetString(AName, QStringLiteral("%1|%2|1|").arg(w).arg(h));
    } else {
        FReg->SetString(AName, QStringLiteral("%1|%2|0|").arg(AWidth).arg(AHeight));
    }
}

// --- analyser report labels ------------------------------------------------------

bool TPlixGlobal::CreateMP3ALabelingFile(const QStringList &AStrings)
{
    const QString folder = GetTemplatePath();
    QDir().mkpath(folder);
    const QString name = folder + QStringLiteral("labeling.xsl");
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
          << QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                            "xmlns:color=\"urn:corvantis:nimbal-audio-joiner:color\">");
    // Numbers are 1-based and padded to three digits: the first string is T_001 and the twelfth
    // T_012.
    for (qsizetype i = 0; i < AStrings.size(); ++i)
        lines << Format(QStringLiteral("<xsl:variable name=\"T_%.3d\">%s</xsl:variable>"),
                        {static_cast<int>(i + 1), TVexaXMLHelper::EscapeXMLText(AStrings.at(i))});
    lines << QStringLiteral("</xsl:stylesheet>");
    // The old file is removed first; QSaveFile then writes to a temporary file that only replaces
    // the name on commit.
    QFile::remove(name);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Lines are joined with CR LF and no line break follows the last one.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// --- exception report -------------------------------------------------------------

QString TPlixGlobal::ExceptionBoxText(const QString &AClassName, const QString &AMessage)
{
    return QStringList{QStringLiteral("An error has occured. "),
                       QStringLiteral("Please contact us at ") + GetContactURL() + QStringLiteral(" for further help."),
                       QString(),
                       QStringLiteral("Detailed information:"),
                       Format(QStringLiteral("Class: %s "), {AClassName}),
                       Format(QStringLiteral("Message: %s"), {AMessage})}
        .join(QLatin1Char('\n'));
}

QString TPlixGlobal::ExceptionFilename(const QDateTime &AWhen)
{
    // The system's short date-time format may hold slashes, colons and other characters not
    // allowed in file names, so each one is replaced below.
    QString stamp = QLocale::system().toString(AWhen, QLocale::ShortFormat);
    for (QChar &c : stamp) {
        switch (c.unicode()) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            c = QLatin1Char('_');
            break;
        default:
            // Control characters below 32 are replaced as well.
            if (c.unicode() < 32)
                c = QLatin1Char('_');
            break;
        }
    }
    return Format(QStringLiteral("exception %s.txt"), {stamp});
}

QString TPlixGlobal::WriteExceptionReport(const QString &AReportText, const QDateTime &AWhen)
{
    const QString name = GetLogsFolder() + ExceptionFilename(AWhen);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // A single CR LF follows the report text.
    const QByteArray bytes = AReportText.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return QString();
    }
    // The name is returned only when the commit that puts the file in place succeeded.
    return file.commit() ? name : QString();
}
