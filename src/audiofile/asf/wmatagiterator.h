#pragma once
// Walks the fields of an ASF tag and lists its pictures ("WM/Picture") and
// user texts ("WM/Text"), which the tag's field list owns.
#include "audiofile/abstracttagiterator.h"

#include <QList>
#include <QString>

class TVexaID3v2AttachedPictureField;
class TVexaID3v2TXXXWXXXField;

class TWMATagIterator : public TAbstractTagIterator
{
public:
    using TAbstractTagIterator::TAbstractTagIterator;

    void ClearAll();
    // Lists the pictures anew from the tag's fields.
    void UpdateFieldLinks();
    void AddAPICFrame(TVexaID3v2AttachedPictureField *AFrame) { FAPICList << AFrame; }
    void AddTXXXFrame(TVexaID3v2TXXXWXXXField *AFrame) { FTXXXList << AFrame; }
    qsizetype APICCount() const { return FAPICList.size(); }
    qsizetype TXXXCount() const { return FTXXXList.size(); }
    TVexaID3v2AttachedPictureField *APIC(qsizetype AIndex) const { return FAPICList.at(AIndex); }
    TVexaID3v2TXXXWXXXField *TXXX(qsizetype AIndex) const { return FTXXXList.at(AIndex); }
    // The first picture of that type; -1 when none.
    qsizetype FindAPICIndexForType(quint8 AType) const;
    // The first user text whose description equals ADescription ignoring case, or nullptr.
    TVexaID3v2TXXXWXXXField *FindTXXXFrame(const QString &ADescription) const;

private:
    QList<TVexaID3v2AttachedPictureField *> FAPICList;
    QList<TVexaID3v2TXXXWXXXField *> FTXXXList;
};
