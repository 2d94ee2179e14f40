#pragma once
// The rows of the main list, in join order, with the ten columns of the list.
// Sorting and moving reorder the rows themselves (and so the join order).
#include "headertextsmodel.h"
#include "join/mainlistentry.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class TMainListModel : public THeaderTextsModel<QAbstractTableModel>
{
    Q_OBJECT
public:
    enum TColumn {
        colFilename,
        colArtist,
        colTitle,
        colAlbum,
        colLength,
        colBitrate,
        colSize,
        colFormat,
        colGenre,
        colYear,
        colCount
    };

    explicit TMainListModel(QObject *AParent = nullptr);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    bool removeRows(int ARow, int ACount, const QModelIndex &AParent = QModelIndex()) override;
    // Sorts the rows by a column: text columns in natural order, number columns as numbers.
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

    // Inserts a row at ARow (appends when ARow is out of range); returns its index.
    int InsertEntry(int ARow, const TMainListEntry &AEntry);
    // Inserts rows in their order at ARow (appends when ARow is out of range),
    // as one change of the list; returns the index of the first.
    int InsertEntries(int ARow, const QList<TMainListEntry> &AEntries);
    const TMainListEntry &Entry(int ARow) const { return FEntries.at(ARow); }
    const QList<TMainListEntry> &Entries() const { return FEntries; }
    QStringList Filenames() const;
    void Clear();

    // Moves the given rows as a block by ADelta places, keeping their order
    // (a block that would leave the list stays). Returns whether a row moved.
    bool MoveRows(QList<int> ARows, int ADelta);

    // The column the rows were last sorted by (-1: none); its cells are shaded.
    int SortColumn() const { return FSortColumn; }
    void SetSortColumn(int AColumn);

    // The texts of the cells.
    static QString LengthText(int ASeconds);
    static QString BitrateText(int AKbps);
    static QString SizeText(qint64 ABytes);
    static QString YearText(int AYear);
    static bool IsNumberColumn(int AColumn);

private:
    QString CellText(const TMainListEntry &AEntry, int AColumn) const;
    // Compares two rows by a column (<0, 0, >0).
    int Compare(const TMainListEntry &A, const TMainListEntry &B, int AColumn) const;
    bool MoveRow(int AFrom, int ATo);

    QList<TMainListEntry> FEntries;
    int FSortColumn = -1;
};
