/*
 * Returns the row numbers of a view's fully selected rows in ascending order; a view without a
 * selection model gives an empty list.
 */
#include "selectedrows.h"

#include <QAbstractItemView>

#include <algorithm>

QList<int> SelectedRowNumbers(const QAbstractItemView &AView)
{
    QList<int> rows;
    if (!AView.selectionModel())
        return rows;
    for (const QModelIndex &index : AView.selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}
