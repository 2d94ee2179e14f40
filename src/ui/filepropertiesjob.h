#pragma once
// The loads behind the file properties window, on a worker of the global
// thread pool: the overview (file system data and audio properties), the
// rows of every tag, and the pictures (decoded, written as "prop_N.EXT" into
// a folder of the job's own and made into thumbnails). Each stage reaches the
// receiver in its own thread as soon as it is ready. A job that is destroyed
// early delivers nothing more; its loads stop at the next step and its
// picture folder goes once nothing uses it any more.
#include "audiofile/tagexaminer.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "picturethumbnail.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

struct TFileOverview {
    QString Folder; // with its trailing separator
    QString Name;
    bool Exists = false;
    // Invalid when the file system does not keep it.
    QDateTime Created;
    QDateTime Modified;
    QDateTime Accessed;
    bool ReadOnly = false; // the owner may not write it
    bool Hidden = false;   // a dot name
    quint32 Duration = 0;
    quint32 Bitrate = 0;
    quint32 SampleRate = 0;
    qint64 FileSize = 0;
    bool IsVBR = false;
    QString Version;
    TContainedTags Tags;
    double TrackGain = 0;
    double AlbumGain = 0;
};

struct TFilePropertiesResult {
    TFileOverview Overview;
    QList<TExaminerSection> Sections;
    TTagExaminer::TPictureSource PictureSource = TTagExaminer::TPictureSource::psFileMissing;
    QList<TPictureRow> Pictures;
    // One line per picture that could not be loaded.
    QStringList PictureErrors;
    // A load that failed (the library's message); the stages after it are empty.
    QString Error;
};

class TFilePropertiesJob
{
public:
    enum class TStage { fsOverview, fsSections, fsPictures };
    using TDelivery = std::function<void(TStage, const TFilePropertiesResult &)>;

    // Starts the loads. ADeliver runs in AReceiver's thread after each stage
    // (with everything loaded so far), as long as both the job and AReceiver
    // live. The thumbnails are made for a screen of ADevicePixelRatio.
    TFilePropertiesJob(QObject *AReceiver, const QString &AFilename, bool AUseAPE2AndID3v1, qreal ADevicePixelRatio,
                       TDelivery ADeliver);
    ~TFilePropertiesJob();
    TFilePropertiesJob(const TFilePropertiesJob &) = delete;
    TFilePropertiesJob &operator=(const TFilePropertiesJob &) = delete;

    // The folder of the pictures' files.
    QString PictureFolder() const;

    // The overview of a file (times, attributes, audio properties); the
    // loads' own first stage.
    static TFileOverview Overview(const QString &AFilename);

private:
    struct TState;
    std::shared_ptr<TState> FState;
};
