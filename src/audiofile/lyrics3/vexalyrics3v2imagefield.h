#pragma once
// The "IMG" field of a Lyrics3 v2.00 tag: links to image files, one per line,
// each "filename||description||time stamp".
#include "audiofile/vexaabstracttagfield.h"

#include <QList>

class TInternalLyrics3ImageItem
{
public:
    TInternalLyrics3ImageItem() = default;
    TInternalLyrics3ImageItem(const QString &AFilename, const QString &ADescription, const QString &ATimeStamp)
        : FFilename(AFilename), FDescription(ADescription), FTimeStamp(ATimeStamp)
    {
    }

    QString Filename() const { return FFilename; }
    void SetFilename(const QString &AValue) { FFilename = AValue; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &AValue) { FDescription = AValue; }
    QString TimeStamp() const { return FTimeStamp; }
    void SetTimeStamp(const QString &AValue) { FTimeStamp = AValue; }

    // The link as one line of the field: empty without a file name; the time
    // stamp only when it says more than "[00:00]".
    QString GetEncodedString() const;

private:
    QString FFilename;
    QString FDescription;
    QString FTimeStamp;
};

class TVexaLyrics3v2ImageField : public TVexaAbstractTagField
{
public:
    // The five length digits of a field cannot say more.
    static constexpr qsizetype kMaxDataSize = 99999;

    TVexaLyrics3v2ImageField() : TVexaAbstractTagField("IMG") {}

    bool GetExists() const override { return Count() > 0; }
    void Clear() override { FLinkedImageList.clear(); }
    QString ClassName() const override { return QStringLiteral("TVexaLyrics3v2ImageField"); }

    qsizetype Count() const { return FLinkedImageList.size(); }
    const TInternalLyrics3ImageItem &Item(qsizetype AIndex) const { return FLinkedImageList.at(AIndex); }
    void AddItem(const TInternalLyrics3ImageItem &AItem) { FLinkedImageList.append(AItem); }

    // The links are only read through the items: the text is empty.
    QString Content() const { return {}; }
    // Replaces the links by those of the text, one per line.
    void SetContent(const QString &AValue);
    // The field's data as saved: every link that has a file name followed by
    // CR LF, trailing blanks and line breaks trimmed, in UTF-8. Only whole
    // links are kept, up to kMaxDataSize bytes.
    QByteArray EncodedData() const;

private:
    QList<TInternalLyrics3ImageItem> FLinkedImageList;
};
