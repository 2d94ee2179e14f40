/*
 * Lists language files in a single column: each row shows its file's display text, with the native
 * path as its tooltip. The one column title is kept here, so the language file can set it through
 * setHeaderData.
 */
#include "languagelistmodel.h"

#include <QDir>

TLanguageListModel::TLanguageListModel(QObject *AParent) : QAbstractListModel(AParent) {}

void TLanguageListModel::SetFiles(const QList<TLanguageFileInfo> &AFiles)
{
    // The whole list is replaced, so a reset, rather than row inserts, tells views to drop every
    // old row.
    beginResetModel();
    FFiles = AFiles;
    endResetModel();
}

int TLanguageListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(FFiles.size());
}

QVariant TLanguageListModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= FFiles.size())
        return QVariant();
    const TLanguageFileInfo &f = FFiles.at(AIndex.row());
    if (ARole == Qt::DisplayRole)
        return f.Text;
    if (ARole == Qt::ToolTipRole)
        return QDir::toNativeSeparators(f.Filename);
    return QVariant();
}

QVariant TLanguageListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (ASection == 0 && AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole)
        return FHeader;
    return QVariant();
}

bool TLanguageListModel::setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant &AValue, int ARole)
{
    // Only section 0 of the horizontal header exists; anything else is refused with false.
    if (ASection != 0 || AOrientation != Qt::Horizontal || (ARole != Qt::DisplayRole && ARole != Qt::EditRole))
        return false;
    FHeader = AValue.toString();
    emit headerDataChanged(AOrientation, 0, 0);
    return true;
}
