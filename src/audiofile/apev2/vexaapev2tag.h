#pragma once
// The APEv2 tag behind the audio data: header, items (UTF-8 texts, binary
// values, pictures) and footer. The tag also keeps the ratings of its
// "Dunmo_Rating" items, one entry per user.
#include "audiofile/vexaabstracttagclass.h"

class TAPEv2TagIterator;
class TVexaAPE2ImageField;
class TVexaID3v2AttachedPictureField;

class TVexaAPEv2Tag : public TVexaAbstractTagClass
{
public:
    static constexpr int kFooterSize = 32;

    TVexaAPEv2Tag();

    // "2.0" for APEv2, "1.0" for APEv1; a tag without a header has the footer's version.
    QString GetVersion() const override;
    // The size field (items and footer, without the 32-byte header) when the tag exists.
    qint64 GetSize() const override { return FExists ? FTagSize : 0; }
    // The header counts too.
    qint64 BytesInFile() const override;
    // AOffset and ASeekOrigin give where the tag ends. Items are read while they
    // lie inside the tag: an item that runs past its end, or a count above the
    // items present, ends the list; the items before it are kept.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // Header, the existing items in list order, footer. Throws EVexaAudioFile.
    void SaveToStream(QIODevice &AStream) override;
    QByteArray ToBytes() const;
    // -1 without the key; for "Track" the current number of "3/12".
    qint32 GetContentByKeyAsInteger(const QByteArray &AKey) const override;
    // The first item with the key (ignoring case) gets the value when it is not
    // a picture; without one a text item is appended.
    void SetContentByKey(const QByteArray &AKey, const QString &AValue);
    // Forgets every item, rating and picture.
    void Clear() override;
    TVexaAudioFileTrackRecord GetTrack() const;
    TVexaAudioFileTrackRecord GetCD() const;
    // Appends a picture item made from an ID3v2 picture frame; throws
    // EVexaAudioFile for a picture type above 20.
    TVexaAPE2ImageField *AddPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC);
    // The picture item of the frame's type gets the frame's picture; without
    // one a picture item is appended (a key stands once in a tag).
    void PutPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC);

    // Puts a copy of an item of another tag into this one: it replaces the item
    // of the same key (ignoring case), or is appended.
    void PutCopyOf(const TVexaAbstractTagField &AField);

    TAPEv2TagIterator *APEv2Iterator() const;
    bool BadHeader() const { return FBadHeader; }
    bool HasHeader() const { return FHasHeader; }
    bool ReadOnly() const { return FReadOnly; }
    quint32 NumberOfItems() const { return FNumberOfItems; }

private:
    // Reads the items of a tag from its item bytes.
    void ReadItems(const QByteArray &AItems);
    void BuildRatingList();
    // Rebuilds the picture list from the item list.
    void UpdatePictureList();

    bool FVersionMismatch = false;
    bool FValidFooter = false;
    bool FReadOnly = false;
    bool FHasHeader = false;
    bool FHasFooter = false;
    quint32 FNumberOfItems = 0;
    quint32 FTagSize = 0;
    qint32 FMajVersion = 0;
    qint32 FMinVersion = 0;
    bool FBadHeader = false;
};
