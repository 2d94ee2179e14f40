#pragma once
// Base of every tag format: its fields, an iterator over them and the property
// getter that answers the facade's questions. The kind names the format's row of
// the tag kind table (TVexaTagSet) and its column of the property table.
#include "abstracttagiterator.h"
#include "vexaaudiofileabstractpropertygetter.h"
#include "vexaaudiofiletypes.h"

#include <QString>

#include <memory>

class QIODevice;

class TVexaAbstractTagClass
{
public:
    explicit TVexaAbstractTagClass(TVexaTagKind AKind);
    virtual ~TVexaAbstractTagClass();
    TVexaAbstractTagClass(const TVexaAbstractTagClass &) = delete;
    TVexaAbstractTagClass &operator=(const TVexaAbstractTagClass &) = delete;

    virtual QString GetVersion() const = 0;
    // Bytes the tag occupies in the file; 0 when absent.
    virtual qint64 GetSize() const = 0;
    // Bytes of the file from OffsetInStream that belong to the tag; 0 when absent.
    virtual qint64 BytesInFile() const { return FExists ? GetSize() : 0; }
    // Reads the tag located AOffset bytes from the beginning or the end of the
    // stream. Never throws: a missing or damaged tag leaves Exists false.
    virtual void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                TVexaSeekOrigin ASeekOrigin) = 0;
    // Writes the complete tag at the stream's position; throws EVexaAudioFile.
    virtual void SaveToStream(QIODevice &AStream) = 0;
    virtual qsizetype GetFieldIndexByKey(const QByteArray &AKey) const;
    virtual TVexaAbstractTagField *GetFieldByKey(const QByteArray &AKey) const;
    virtual QString GetContentByKey(const QByteArray &AKey) const;
    virtual qint32 GetContentByKeyAsInteger(const QByteArray &AKey) const;
    virtual bool GetIsEmpty() const;
    // Forgets the loaded contents.
    virtual void Clear();

    QString Name() const { return FName; }
    TVexaTagKind Kind() const { return FKind; }
    bool Exists() const { return FExists; }
    void SetExists(bool AValue) { FExists = AValue; }
    qint64 OffsetInStream() const { return FOffsetInStream; }
    // For containers that read the tag's bytes themselves.
    void SetOffsetInStream(qint64 AValue) { FOffsetInStream = AValue; }
    TVexaAudioFileAbstractPropertyGetter *PropertyGetter() const { return FPropertyGetter.get(); }
    TAbstractTagIterator *TagIterator() const { return FTagIterator.get(); }
    QString Version() const { return GetVersion(); }
    qint64 Size() const { return GetSize(); }
    bool IsEmpty() const { return GetIsEmpty(); }
    const TVexaTagFieldList &TagList() const { return FTagList; }

protected:
    // Empties the field list, deleting the fields when the list owns them.
    void ClearTagList();

    TVexaTagKind FKind;
    QString FName;
    bool FExists = false;
    qint64 FOffsetInStream = -1;
    std::unique_ptr<TVexaAudioFileAbstractPropertyGetter> FPropertyGetter;
    TVexaTagFieldList FTagList;
    bool FOwnsFields = true;
    std::unique_ptr<TAbstractTagIterator> FTagIterator;
};
