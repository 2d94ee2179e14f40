#pragma once
// The pictures of the properties window, one row each, in two columns: the
// thumbnail ("Image") and the description with type and size ("Description").
#include "headertextsmodel.h"
#include "picturethumbnail.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class TPictureListModel : public THeaderTextsModel<QAbstractTableModel>
{
    Q_OBJECT
public:
    enum TColumn { colImage, colDescription, colCount };
    static constexpr int kRowHeight = 134;

    explicit TPictureListModel(QObject *AParent = nullptr);

    void SetRows(const QList<TPictureRow> &ARows);
    const QList<TPictureRow> &Rows() const { return FRows; }
    const TPictureRow &Row(int AIndex) const { return FRows.at(AIndex); }
    void SetRow(int AIndex, const TPictureRow &ARow);
    // Removes the rows of the given numbers.
    void RemoveRowNumbers(QList<int> ARows);
    QStringList Descriptions() const;

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;

private:
    QList<TPictureRow> FRows;
};
