/*
 * Keeps the main list's entries as a flat table of fixed columns and turns each entry into cell
 * text, alignment and row colours. Rows are inserted, removed, moved and sorted here, and each of
 * these reports a BackgroundRole change for the rows whose even or odd place shifted, so the
 * stripes stay right. Sorting works on row numbers so that persistent indexes follow their
 * entries.
 */
#include "mainlistmodel.h"

#include "audiofile/vexaclasshelper.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "tavlostyle.h"

#include <algorithm>

// The column titles start empty, one for each column, and are filled in through setHeaderData.
TMainListModel::TMainListModel(QObject *AParent) : THeaderTextsModel(QStringList(colCount, QString()), AParent) {}

int TMainListModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(FEntries.size());
}

int TMainListModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : colCount;
}

QString TMainListModel::LengthText(int ASeconds)
{
    return TVexaClassHelper::GetTimeText(ASeconds);
}

QString TMainListModel::BitrateText(int AKbps)
{
    return Format(QStringLiteral("%d kbps"), {AKbps});
}

QString TMainListModel::SizeText(qint64 ABytes)
{
    return TVexaClassHelper::GetSizeText(ABytes);
}

QString TMainListModel::YearText(int AYear)
{
    // A file without a year shows nothing rather than a placeholder number.
    return AYear > 0 ? Format(QStringLiteral("%d"), {AYear}) : QString();
}

bool TMainListModel::IsNumberColumn(int AColumn)
{
    // These columns are right-aligned both in their cells and in the header.
    return AColumn == colLength || AColumn == colBitrate || AColumn == colSize || AColumn == colYear;
}

QString TMainListModel::CellText(const TMainListEntry &AEntry, int AColumn) const
{
    switch (AColumn) {
    case colFilename:
        return AEntry.Filename;
    case colArtist:
        return AEntry.Artist;
    case colTitle:
        return AEntry.Title;
    case colAlbum:
        return AEntry.Album;
    case colLength:
        return LengthText(AEntry.Duration);
    case colBitrate:
        return BitrateText(AEntry.Bitrate);
    case colSize:
        return SizeText(AEntry.FileSize);
    case colFormat:
        return AEntry.FileType;
    case colGenre:
        return AEntry.Genre;
    case colYear:
        return YearText(AEntry.Year);
    default:
        return QString();
    }
}

QVariant TMainListModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= FEntries.size())
        return QVariant();
    const TMainListEntry &e = FEntries.at(AIndex.row());
    switch (ARole) {
    case Qt::DisplayRole:
        return CellText(e, AIndex.column());
    case Qt::ToolTipRole:
        return AIndex.column() == colFilename ? QVariant(e.Filename) : QVariant();
    case Qt::BackgroundRole:
        // Even rows and every cell of the sorted column take the alternate colour, and other cells
        // the window colour; row 3 of the sorted column is still alternate.
        return AIndex.row() % 2 == 0 || AIndex.column() == FSortColumn ? TTavloStyle::AlternateRowColor()
                                                                       : TTavloStyle::WindowColor();
    case Qt::ForegroundRole:
        return TTavloStyle::ListTextColor();
    case Qt::TextAlignmentRole:
        return IsNumberColumn(AIndex.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TMainListModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // Only the alignment is answered here; the titles come from THeaderTextsModel.
    if (AOrientation == Qt::Horizontal && ARole == Qt::TextAlignmentRole && ASection >= 0 && ASection < colCount)
        return IsNumberColumn(ASection) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                        : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return THeaderTextsModel::headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TMainListModel::flags(const QModelIndex &AIndex) const
{
    // Rows never have children; an invalid index gets only ItemIsEnabled.
    return AIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::ItemIsEnabled;
}

bool TMainListModel::removeRows(int ARow, int ACount, const QModelIndex &AParent)
{
    // A range that runs past the end is refused: row 8 with count 3 on 10 entries fails.
    if (AParent.isValid() || ARow < 0 || ACount <= 0 || ARow + ACount > FEntries.size())
        return false;
    beginRemoveRows(QModelIndex(), ARow, ARow + ACount - 1);
    FEntries.remove(ARow, ACount);
    endRemoveRows();
    // Rows behind the removed ones changed between odd and even.
    if (ARow < FEntries.size())
        emit dataChanged(index(ARow, 0), index(rowCount() - 1, colCount - 1), {Qt::BackgroundRole});
    return true;
}

int TMainListModel::InsertEntry(int ARow, const TMainListEntry &AEntry)
{
    return InsertEntries(ARow, {AEntry});
}

int TMainListModel::InsertEntries(int ARow, const QList<TMainListEntry> &AEntries)
{
    // A row out of range, -1 included, appends: with 5 entries, row 9 becomes 5. The returned row
    // is where the first entry landed.
    const int row = ARow < 0 || ARow > FEntries.size() ? static_cast<int>(FEntries.size()) : ARow;
    if (AEntries.isEmpty())
        return row;
    const int last = row + static_cast<int>(AEntries.size()) - 1;
    beginInsertRows(QModelIndex(), row, last);
    for (qsizetype i = 0; i < AEntries.size(); ++i)
        FEntries.insert(row + i, AEntries.at(i));
    endInsertRows();
    // Rows after the block moved down by its size, so their stripes are repainted: inserting 1 row
    // at 2 into 5 repaints rows 3 to 5.
    if (last + 1 < FEntries.size())
        emit dataChanged(index(last + 1, 0), index(rowCount() - 1, colCount - 1), {Qt::BackgroundRole});
    return row;
}

QStringList TMainListModel::Filenames() const
{
    QStringList out;
    for (const TMainListEntry &e : FEntries)
        out << e.Filename;
    return out;
}

void TMainListModel::Clear()
{
    beginResetModel();
    FEntries.clear();
    endResetModel();
}

bool TMainListModel::MoveRow(int AFrom, int ATo)
{
    if (AFrom == ATo || ATo < 0 || ATo >= FEntries.size())
        return false;
    // beginMoveRows counts the destination before the move.
    if (!beginMoveRows(QModelIndex(), AFrom, AFrom, QModelIndex(), ATo > AFrom ? ATo + 1 : ATo))
        return false;
    // QList::move takes the final index, so moving 2 to 5 leaves the entry at row 5, while
    // beginMoveRows was told 6.
    FEntries.move(AFrom, ATo);
    endMoveRows();
    return true;
}

bool TMainListModel::MoveRows(QList<int> ARows, int ADelta)
{
    // Sorting and dropping duplicates moves each row once, in a fixed order: {5,2,5} becomes
    // {2,5}.
    std::sort(ARows.begin(), ARows.end());
    ARows.erase(std::unique(ARows.begin(), ARows.end()), ARows.end());
    if (ARows.isEmpty() || ADelta == 0)
        return false;
    // A block that would leave the list does not move at all: moving only
    // some of its rows would change their order.
    if (ARows.constFirst() + ADelta < 0 || ARows.constLast() + ADelta >= FEntries.size())
        return false;
    // For rows {2,3} and delta -1, row 2 goes to 1 and then row 3 to 2, so the block keeps its
    // order.
    bool moved = false;
    if (ADelta < 0) {
        // First to last, each placed before the row |d| places earlier.
        for (int row : ARows)
            moved = MoveRow(row, row + ADelta) || moved;
    } else {
        // Last to first, each placed after the row d places later.
        for (auto it = ARows.rbegin(); it != ARows.rend(); ++it)
            moved = MoveRow(*it, *it + ADelta) || moved;
    }
    if (moved)
        emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1), {Qt::BackgroundRole});
    return moved;
}

int TMainListModel::Compare(const TMainListEntry &A, const TMainListEntry &B, int AColumn) const
{
    // Numeric columns compare raw values, so 10 kbps sorts after 9 kbps, which their text would
    // not do.
    const auto number = [](qint64 x, qint64 y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (AColumn) {
    case colLength:
        return number(A.Duration, B.Duration);
    case colBitrate:
        return number(A.Bitrate, B.Bitrate);
    case colSize:
        return number(A.FileSize, B.FileSize);
    case colYear:
        return number(A.Year, B.Year);
    default:
        break;
    }
    const QString a = CellText(A, AColumn);
    const QString b = CellText(B, AColumn);
    // Text columns use the program-wide string comparison when PlixGlobal() returns one, and a
    // case-insensitive compare otherwise.
    if (const TPlixGlobal *g = PlixGlobal())
        return g->CompareString(a, b);
    return a.compare(b, Qt::CaseInsensitive);
}

void TMainListModel::sort(int AColumn, Qt::SortOrder AOrder)
{
    if (AColumn < 0 || AColumn >= colCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Sort row numbers, so that persistent indexes (the selection) follow their rows.
    QList<int> order(FEntries.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // stable_sort keeps equal entries in their current order, so sorting by artist after sorting
    // by title keeps titles in order within each artist.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const int c = Compare(FEntries.at(x), FEntries.at(y), AColumn);
        // Descending order flips the test instead of reversing the result, so equal entries still
        // keep their order.
        return AOrder == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<TMainListEntry> sorted;
    sorted.reserve(FEntries.size());
    QList<int> newRowOf(FEntries.size());
    for (int i = 0; i < order.size(); ++i) {
        sorted << FEntries.at(order.at(i));
        // newRowOf maps each old row to its new one: order {2,0,1} gives newRowOf {1,2,0}.
        newRowOf[order.at(i)] = i;
    }
    FEntries = sorted;
    FSortColumn = AColumn;
    QModelIndexList after;
    for (const QModelIndex &i : before)
        after << index(newRowOf.at(i.row()), i.column());
    // Each persistent index moves to its entry's new row, in the same column, before
    // layoutChanged, so the selection stays on the same entries.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TMainListModel::SetSortColumn(int AColumn)
{
    // Changes only the shaded column, not the order; every cell is repainted because the cells of
    // both the old and the new column change colour.
    FSortColumn = AColumn;
    if (!FEntries.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1), {Qt::BackgroundRole});
}
