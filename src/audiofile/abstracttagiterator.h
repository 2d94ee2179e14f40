#pragma once
// Walks the field list of one tag. The list belongs to the tag.
#include <QByteArray>
#include <QList>

class TVexaAbstractTagField;
using TVexaTagFieldList = QList<TVexaAbstractTagField *>;

class TAbstractTagIterator
{
public:
    explicit TAbstractTagIterator(const TVexaTagFieldList *AList) : FSourceList(AList) {}
    static TAbstractTagIterator *CreateWithContainer(const TVexaTagFieldList *AList)
    {
        return new TAbstractTagIterator(AList);
    }
    virtual ~TAbstractTagIterator() = default;
    TAbstractTagIterator(const TAbstractTagIterator &) = delete;
    TAbstractTagIterator &operator=(const TAbstractTagIterator &) = delete;

    void First() { FCollectionIterator = -1; }
    bool HasNextItem() const;
    TVexaAbstractTagField *GetNextItem();
    // The first field whose key equals AKey ignoring case, or nullptr.
    TVexaAbstractTagField *GetIteratorItemByKey(const QByteArray &AKey) const;
    bool ItemExists(const QByteArray &AKey) const { return GetIteratorItemByKey(AKey) != nullptr; }
    qsizetype Count() const { return FSourceList ? FSourceList->size() : 0; }

protected:
    bool FExist = false;
    qsizetype FCollectionIterator = -1;
    const TVexaTagFieldList *FSourceList = nullptr;
};
