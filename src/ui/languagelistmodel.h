#pragma once
// The language files offered by the language chooser: one column, the
// language's display name; each row keeps its file's path.
#include "i18n/languagemanager.h"

#include <QAbstractListModel>

class TLanguageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TLanguageListModel(QObject *AParent = nullptr);

    void SetFiles(const QList<TLanguageFileInfo> &AFiles);
    const QList<TLanguageFileInfo> &Files() const { return FFiles; }

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    bool setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant &AValue,
                       int ARole = Qt::EditRole) override;

private:
    QList<TLanguageFileInfo> FFiles;
    QString FHeader;
};
