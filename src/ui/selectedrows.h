#pragma once
// The numbers of the rows selected in a list or table view, ascending.
#include <QList>

class QAbstractItemView;

QList<int> SelectedRowNumbers(const QAbstractItemView &AView);
