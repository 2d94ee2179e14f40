#pragma once
// The names of the 21 picture types of attached pictures, by type number.
#include <QStringList>

class TPictureTypeList
{
public:
    TPictureTypeList();

    // The name of type AIndex; a type without a name (above 20) shows its number.
    QString GetFieldByID(int AIndex) const;
    // All 21 names in type order, one per line.
    static QString GetFields();
    static constexpr int kCount = 21;

private:
    QStringList FFieldList;
};
