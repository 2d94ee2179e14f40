/*
 * Runs the three loads of the properties window on a worker of the global thread pool and hands
 * each stage back through a TDeliveryGuard. The worker fills one TFilePropertiesResult as it goes
 * and posts a copy after each stage, so every delivery carries everything loaded so far. TState is
 * shared by the job, the worker and every posted call, which keeps the temporary picture folder
 * alive until the last of them lets go. Destroying the job releases the guard, and the worker
 * checks it between stages and between pictures.
 */
#include "filepropertiesjob.h"

#include "deliveryguard.h"

#include "audiofile/vexaabstractfile.h"
#include "audiofile/vexaaudiofile.h"
#include "core/plixglobal.h"
#include "i18n/texts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

// QTemporaryDir removes its folder when destroyed, so the folder goes when the last shared owner
// of this state drops it.
struct TFilePropertiesJob::TState {
    std::shared_ptr<TDeliveryGuard> Guard;
    QTemporaryDir Folder{TPlixGlobal::GetTempPath() + QStringLiteral("properties-XXXXXX")};
};

namespace {

// Files are named by the picture's index in the tag's full list, so skipped pictures leave gaps:
// with a too-small second picture the files are prop_0 and prop_2.
void LoadPictures(const QString &AFilename, bool AUseAPE2AndID3v1, qreal ADevicePixelRatio, const QString &AFolder,
                  const TDeliveryGuard &AGuard, TFilePropertiesResult &AResult)
{
    QList<TExaminedPicture> pictures;
    AResult.PictureSource = TTagExaminer::Pictures(AFilename, AUseAPE2AndID3v1, pictures);
    for (qsizetype i = 0; i < pictures.size() && !AGuard.Released(); ++i) {
        const TExaminedPicture &picture = pictures.at(i);
        TPictureRow row;
        row.Description = picture.Description;
        row.PictureType = picture.PictureType;
        QBuffer buffer;
        buffer.setData(picture.Data);
        buffer.open(QIODevice::ReadOnly);
        QByteArray format;
        QString error;
        const TPictureThumbnail::TLoad load = TPictureThumbnail::Load(buffer, ADevicePixelRatio, row, format, error);
        // A picture too small for a thumbnail is dropped with no error line.
        if (load == TPictureThumbnail::TLoad::plTooSmall)
            continue;
        if (load == TPictureThumbnail::TLoad::plLoaded) {
            // Named by the format that decoded, never by what the tag claims.
            row.Filename = AFolder + QStringLiteral("/prop_") + QString::number(i) + QLatin1Char('.') +
                           TPictureThumbnail::ExtensionOf(format);
            QFile file(row.Filename);
            // A picture is kept only when every byte was written and flushed; otherwise the file's
            // own error is reported and the partial file removed.
            if (file.open(QIODevice::WriteOnly) && file.write(picture.Data) == picture.Data.size() && file.flush()) {
                AResult.Pictures << row;
                continue;
            }
            error = file.errorString();
            file.remove();
        }
        // Reached for a picture whose decode failed, with Load's error, or whose write failed.
        AResult.PictureErrors << Text(TMiscText::PictureNotLoaded) + error;
    }
}

} // namespace

// A path that is not a regular file returns with only Folder and Name set. Audio properties are
// filled only when a reader class was found; tags and gains are read either way.
TFileOverview TFilePropertiesJob::Overview(const QString &AFilename)
{
    TFileOverview overview;
    const QFileInfo info(AFilename);
    overview.Folder = QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/'));
    overview.Name = info.fileName();
    overview.Exists = info.isFile();
    if (!overview.Exists)
        return overview;
    overview.Created = info.birthTime();
    overview.Modified = info.lastModified();
    overview.Accessed = info.lastRead();
    overview.ReadOnly = !info.permission(QFileDevice::WriteOwner);
    overview.Hidden = overview.Name.startsWith(QLatin1Char('.'));

    TVexaAudioFile audio;
    audio.LoadFromFile(AFilename, false);
    if (const TVexaAbstractFile *reader = audio.ActiveFileClass()) {
        overview.Duration = reader->Duration();
        overview.Bitrate = reader->Bitrate();
        overview.SampleRate = reader->SampleRate();
        overview.FileSize = reader->FileSize();
        overview.IsVBR = reader->IsVBR();
        overview.Version = reader->Version();
    }
    overview.Tags = audio.GetTags();
    overview.TrackGain = audio.ReplayTrackGain();
    overview.AlbumGain = audio.ReplayAlbumGain();
    return overview;
}

TFilePropertiesJob::TFilePropertiesJob(QObject *AReceiver, const QString &AFilename, bool AUseAPE2AndID3v1,
                                       qreal ADevicePixelRatio, TDelivery ADeliver)
    : FState(std::make_shared<TState>())
{
    // The guard is made before the task starts, so the worker never sees it empty.
    FState->Guard = TDeliveryGuard::Create(AReceiver);
    const QString folder = FState->Folder.path();
    QThreadPool::globalInstance()->start(
        [state = FState, deliver = std::move(ADeliver), AFilename, AUseAPE2AndID3v1, ADevicePixelRatio, folder] {
            const std::shared_ptr<TDeliveryGuard> &guard = state->Guard;
            const auto post = [&](TStage AStage, const TFilePropertiesResult &AResult) {
                // The state travels with the call: the picture folder lives until it is handled.
                TDeliveryGuard::Post(guard, [state, deliver, AStage, AResult] { deliver(AStage, AResult); });
            };
            TFilePropertiesResult result;
            // The stage reached is kept so that a load that throws is reported as that stage, with
            // the stages after it left empty.
            TStage stage = TStage::fsOverview;
            try {
                result.Overview = Overview(AFilename);
                post(stage, result);
                // A missing file ends the loads after the overview; a released guard ends them
                // here or after the sections.
                if (!result.Overview.Exists || guard->Released())
                    return;
                stage = TStage::fsSections;
                result.Sections = TTagExaminer::Sections(AFilename);
                post(stage, result);
                if (guard->Released())
                    return;
                stage = TStage::fsPictures;
                LoadPictures(AFilename, AUseAPE2AndID3v1, ADevicePixelRatio, folder, *guard, result);
                post(stage, result);
            } catch (const std::exception &e) {
                result.Error = QString::fromUtf8(e.what());
                post(stage, result);
            }
        });
}

TFilePropertiesJob::~TFilePropertiesJob()
{
    // Only the guard is released here; the worker and pending deliveries still hold FState, so the
    // picture folder may outlive the job.
    FState->Guard->Release();
}

QString TFilePropertiesJob::PictureFolder() const
{
    return FState->Folder.path();
}
