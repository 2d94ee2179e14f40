/*
 * Holds a copy of the picture rows and offers them as a two-column table: the thumbnail as the
 * decoration of the first column and the description as the text of the second. A whole list
 * arrives through SetRows with a model reset, a single row through SetRow with a change signal,
 * and removals go row by row so views keep the remaining rows.
 */
#include "picturelistmodel.h"

#include <QSize>

#include <algorithm>

TPictureListModel::TPictureListModel(QObject *AParent)
    : THeaderTextsModel({QStringLiteral("Image"), QStringLiteral("Description")}, AParent)
{
}

void TPictureListModel::SetRows(const QList<TPictureRow> &ARows)
{
    beginResetModel();
    FRows = ARows;
    endResetModel();
}

void TPictureListModel::SetRow(int AIndex, const TPictureRow &ARow)
{
    // No bounds check: AIndex must be an existing row.
    FRows[AIndex] = ARow;
    emit dataChanged(index(AIndex, 0), index(AIndex, colCount - 1));
}

void TPictureListModel::RemoveRowNumbers(QList<int> ARows)
{
    // Descending order keeps the numbers still to remove valid after each removal; for example {1,
    // 3, 1} becomes {3, 1}, removing row 3 before row 1, and unique drops the repeat.
    std::sort(ARows.begin(), ARows.end(), std::greater<int>());
    ARows.erase(std::unique(ARows.begin(), ARows.end()), ARows.end());
    for (const int row : ARows) {
        // Numbers outside the rows are skipped.
        if (row < 0 || row >= FRows.size())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        FRows.removeAt(row);
        endRemoveRows();
    }
}

QStringList TPictureListModel::Descriptions() const
{
    QStringList descriptions;
    for (const TPictureRow &row : FRows)
        descriptions << row.Description;
    return descriptions;
}

int TPictureListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TPictureListModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : colCount;
}

QVariant TPictureListModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= FRows.size())
        return {};
    const TPictureRow &row = FRows.at(AIndex.row());
    if (ARole == Qt::SizeHintRole)
        return QSize(AIndex.column() == colImage ? kRowHeight : 200, kRowHeight);
    if (AIndex.column() == colImage && ARole == Qt::DecorationRole)
        return row.Thumbnail;
    if (AIndex.column() == colDescription && (ARole == Qt::DisplayRole || ARole == Qt::AccessibleTextRole))
        return row.Description;
    return {};
}
