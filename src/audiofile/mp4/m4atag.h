#pragma once
// The metadata of an MP4 file (M4A, M4P, MP4, M4B): the "meta" atom below
// "moov" and "udta". Its item list ("ilst") holds one atom per value, named by
// its key ("\xA9nam", "trkn", "covr", "----", ...; "\xA9" is the byte of "©"),
// each with its value in "data" atoms. Known keys become text, integer, track,
// flag and cover items; every other item, the freeform "----" items among
// them, is kept as read and written back unchanged.
//
// "meta" atom as written: header; version and flags 0; a 34-byte handler atom
// ("hdlr", "mdir", "appl"); the other atoms the "meta" atom held beside
// handler, list and free space; the item list: every item that exists (and
// "tmpo" at 0) in list order, the freeform items last; a "free" atom.
//
// Reading never throws and stays inside the atom: an item whose size does not
// fit ends the list, keeping the items before it; an item of a known key whose
// value does not read as that kind is kept as read.
#include "audiofile/vexaabstracttagclass.h"

#include <QByteArrayList>

class TM4ATagIterator;
class TVexaID3v2AttachedPictureField;

class TM4ATag : public TVexaAbstractTagClass
{
public:
    // The free space written behind the items when the tag read had none.
    static constexpr quint32 kDefaultFreeSize = 2048;
    // A larger "meta" atom is not read.
    static constexpr qint64 kMaxMetaSize = qint64(256) * 1024 * 1024;

    TM4ATag();

    // "AAC".
    QString GetVersion() const override;
    // The size of the "meta" atom read (cut to the bytes there were); 0 when none.
    qint64 GetSize() const override { return FTagSize; }
    bool GetIsEmpty() const override { return FTagList.isEmpty(); }
    // Reads the "meta" atom whose header lies AOffset bytes from the beginning
    // or the end of the stream; an atom running past the stream's end is read
    // as far as it goes. Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // Reads a whole "meta" atom (header first). Its items come from its "ilst"
    // child; a "free" atom right behind that gives FreeSize. False, with the
    // tag empty and not existing, when the bytes are no "meta" atom; true
    // (Exists) otherwise, also without an item list.
    bool LoadFromMeta(const QByteArray &AMetaAtom);
    // A complete new "meta" atom with a "free" atom of AFreeSize bytes (at
    // least 8), none for 0. Throws EVexaAudioFile when it would exceed the
    // 32-bit size of an atom.
    QByteArray MetaAtom(quint32 AFreeSize) const;
    // The free space SaveToStream writes: FreeSize, or kDefaultFreeSize when
    // the tag read had none.
    quint32 SaveFreeSize() const { return FFreeSize != 0 ? FFreeSize : kDefaultFreeSize; }
    // The bytes SaveToStream writes.
    qint64 MetaDataSize() const { return MetaAtom(SaveFreeSize()).size(); }
    // Writes MetaAtom(SaveFreeSize()); throws EVexaAudioFile.
    void SaveToStream(QIODevice &AStream) override;
    // Forgets items, pictures, ratings, free space and size; Exists false.
    void Clear() override;

    // The display text of the first item with the key (ignoring case).
    QString GetContentByKey(const QByteArray &AKey) const override;
    // The value of the first item with the key (ignoring case) when it is an
    // integer item; else -1.
    qint32 GetContentByKeyAsInteger(const QByteArray &AKey) const override;

    // Deletes every item of each key the tag writer sets (the canonical
    // properties, "covr" and "q7ra"); unknown and freeform items, "muar",
    // "soaa", "puid", "\xA9url", "sutr" and "tkey" stay.
    void PrepareForSave();
    // Deletes every "sutr" item.
    void ClearSubtracks();

    // Each appends a new item with the key. An empty text adds nothing.
    void AddText(const QByteArray &AName, const QString &AText);
    // AByteCount: the width of the number written (1, 2, 4 or 8; 2 for the
    // keys this tag knows).
    void AddInteger(const QByteArray &AName, qint64 AValue, int AByteCount = 2);
    void AddTrack(const QByteArray &AName, qint32 ACurrent, qint32 ATotal);
    void AddBoolean(const QByteArray &AName, bool AValue);
    // A cover item ("covr") with the frame's picture (TPictureDataAtom::AssignFromAPIC).
    void AddPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC);
    // Appends a copy of an item of an MP4 tag; a single picture becomes a cover
    // item of its own. Other fields are passed over.
    void PutCopyOf(const TVexaAbstractTagField &AField);

    // The names the tag writer knows these operations by.
    void SetContentByKey(const QByteArray &AKey, const QString &AValue) { AddText(AKey, AValue); }
    void SetIntegerContentByKey(const QByteArray &AKey, qint64 AValue) { AddInteger(AKey, AValue); }
    void SetBooleanByKey(const QByteArray &AKey, bool AValue) { AddBoolean(AKey, AValue); }
    void SetTrackContentByKey(const QByteArray &AKey, const TVexaAudioFileTrackRecord &AValue)
    {
        AddTrack(AKey, AValue.Current, AValue.Total);
    }
    void SetPictureContentByKey(const QByteArray &AKey, const TVexaID3v2AttachedPictureField &APIC);

    TM4ATagIterator *M4AIterator() const;
    bool HasPictures() const;
    // The first item whose key is exactly AKey, or nullptr.
    TVexaAbstractTagField *FindItem(const QByteArray &AKey) const;

    // The size of the "free" atom behind the item list as read; 0 when none.
    quint32 FreeSize() const { return FFreeSize; }
    void SetFreeSize(quint32 AValue) { FFreeSize = AValue; }
    // The atoms of the "meta" atom read other than handler, item list and
    // free space (whole atoms), written back in front of the item list.
    QByteArrayList OtherAtoms() const { return FOtherAtoms; }

    // The item kind of a key (exact comparison).
    static bool IsTextKey(const QByteArray &AKey);
    static bool IsIntegerKey(const QByteArray &AKey);
    static bool IsTrackKey(const QByteArray &AKey) { return AKey == "trkn" || AKey == "disk"; }
    static bool IsBooleanKey(const QByteArray &AKey) { return AKey == "cpil"; }
    static bool IsPictureKey(const QByteArray &AKey) { return AKey == "covr"; }
    // The keys PrepareForSave deletes.
    static const QByteArrayList &PreparedKeys();

private:
    // Reads the items of the item list AList of the "meta" atom AMeta.
    void ReadItems(const QByteArray &AMeta, qsizetype AFrom, qsizetype ATo);
    // A "gnre" genre number becomes a "\xA9gen" text unless there is one.
    void ConvertGenre();
    void DeleteItems(const QByteArray &AKey);
    void Append(TVexaAbstractTagField *AField);

    quint32 FFreeSize = 0;
    qint64 FTagSize = 0;
    QByteArrayList FOtherAtoms;
};
