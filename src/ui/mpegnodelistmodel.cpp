/*
 * Presents the files of a TMPEGAnalyzeRun as a one-column list model without keeping rows of its
 * own: every row count and every cell is read from the run at the moment a view asks. The run
 * changes outside the model, and Refresh is the only way views learn of it, by resetting them
 * whole. The quality icons are drawn once, in three sizes, and shared by every row.
 */
#include "mpegnodelistmodel.h"

#include "analyser/mpeganalyzerun.h"
#include "tavlostyle.h"

#include <QBrush>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

TMPEGNodeListModel::TMPEGNodeListModel(const TMPEGAnalyzeRun &ARun, QObject *AParent)
    : QAbstractListModel(AParent), FRun(ARun)
{
}

// An empty reset: the data lives in the run, so resetting only makes attached views drop what they
// hold and ask again.
void TMPEGNodeListModel::Refresh()
{
    beginResetModel();
    endResetModel();
}

namespace {

QIcon DrawQualityIcon(TQualityRating AQuality)
{
    // Indexed directly by the rating, in the same order as the icon table in QualityIcon.
    static const QRgb colours[] = {0x9AA4AF, 0x2E9B4A, 0xE0B020, 0xE07820, 0xC8323C};
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is an eighth of the side (2 px at 16, 6 px at 48), and the disc is inset by that
        // much on every side so the stroke stays inside the pixmap.
        const qreal pen = size / 8.0;
        const QRectF disc = QRectF(0, 0, size, size).adjusted(pen, pen, -pen, -pen);
        const QColor colour(colours[AQuality]);
        if (AQuality == qrNotScanned) {
            painter.setPen(QPen(colour, pen));
            painter.setBrush(Qt::NoBrush);
        } else {
            // A filled rating gets an outline half as thick as the ring of a file not scanned, in
            // a darker shade of its fill.
            painter.setPen(QPen(colour.darker(130), pen / 2));
            painter.setBrush(colour);
        }
        painter.drawEllipse(disc);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon TMPEGNodeListModel::QualityIcon(TQualityRating AQuality)
{
    // A function-local static: the five icons are drawn on the first call only, in the order of
    // the ratings the table is indexed by.
    static const QIcon icons[] = {DrawQualityIcon(qrNotScanned), DrawQualityIcon(qrGood), DrawQualityIcon(qrMedium),
                                  DrawQualityIcon(qrPoor), DrawQualityIcon(qrBad)};
    return icons[AQuality];
}

int TMPEGNodeListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : FRun.FileCount();
}

QVariant TMPEGNodeListModel::data(const QModelIndex &AIndex, int ARole) const
{
    // A row at or past the run's count yields an empty value instead of reading past Nodes().
    if (!AIndex.isValid() || AIndex.row() >= FRun.FileCount())
        return {};
    const TMPEGNode &node = FRun.Nodes().at(AIndex.row());
    switch (ARole) {
    case Qt::DisplayRole:
        return QFileInfo(node.Filename).fileName();
    case Qt::ToolTipRole:
        return node.Filename;
    case Qt::DecorationRole:
        return QualityIcon(node.Quality);
    case Qt::BackgroundRole:
        // Files not scanned keep the window colour; of the scanned ones only a good rating gets
        // the good shade, every other rating the error shade.
        if (node.Quality == qrNotScanned)
            return QBrush(TTavloStyle::WindowColor());
        return QBrush(node.Quality == qrGood ? TTavloStyle::GoodRowColor() : TTavloStyle::ErrorRowColor());
    default:
        return {};
    }
}
