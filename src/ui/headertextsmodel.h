#pragma once
// A model with column titles of its own: the language file sets them through
// setHeaderData (display or edit role), the views read them back.
#include <QAbstractItemModel>
#include <QStringList>

#include <utility>

template <typename TBase>
class THeaderTextsModel : public TBase
{
public:
    THeaderTextsModel(QStringList AHeaders, QObject *AParent) : TBase(AParent), FHeaders(std::move(AHeaders)) {}

    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override
    {
        if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0 && ASection < FHeaders.size())
            return FHeaders.at(ASection);
        return {};
    }

    bool setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant &AValue,
                       int ARole = Qt::EditRole) override
    {
        if (AOrientation != Qt::Horizontal || (ARole != Qt::DisplayRole && ARole != Qt::EditRole) || ASection < 0 ||
            ASection >= FHeaders.size())
            return false;
        FHeaders[ASection] = AValue.toString();
        this->headerDataChanged(AOrientation, ASection, ASection);
        return true;
    }

private:
    QStringList FHeaders;
};
