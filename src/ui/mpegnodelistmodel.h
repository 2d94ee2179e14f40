#pragma once
// The files of an analysis run as a flat list: the name without folder, the
// quality as an icon, and the row shaded by the result (good, with errors,
// not scanned).
#include "analyser/mpegnode.h"

#include <QAbstractListModel>
#include <QIcon>

class TMPEGAnalyzeRun;

class TMPEGNodeListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TMPEGNodeListModel(const TMPEGAnalyzeRun &ARun, QObject *AParent = nullptr);

    // The run's rows changed (files added, a run ended).
    void Refresh();

    // The picture of a rating: a grey ring for a file not scanned, green,
    // yellow, orange and red discs for good to bad.
    static QIcon QualityIcon(TQualityRating AQuality);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;

private:
    const TMPEGAnalyzeRun &FRun;
};
