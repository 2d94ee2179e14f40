#pragma once
// The Vorbis comment packet of an Ogg Vorbis file (its second header packet)
// or of a FLAC file (the VORBIS_COMMENT block), with the FLAC file's pictures
// beside the comments. Older keys are read under their present names,
// comments of the same key are merged ("A;B"), and the rating comment is
// turned into a list of ratings.
//
// Packet body (numbers 32-bit little-endian): vendor length, vendor (UTF-8),
// comment count, then per comment its length and "KEY=value". An Ogg packet
// has 0x03 "vorbis" in front and a framing byte behind; the framing byte is
// the Ogg writer's, never ours.
#include "audiofile/vexaabstracttagclass.h"

#include <QList>

class TFLACPicture;
class TVexaID3v2AttachedPictureField;
class TVexaVorbisCommentField;
class TVorbisCommentTagIterator;

class TVexaAudioFileVorbisCommentTag : public TVexaAbstractTagClass
{
public:
    // More comments than this make a packet implausible.
    static constexpr quint32 kMaxComments = 10000;
    // What stands in front of the packet body in an Ogg file.
    static const QByteArray kOggPacketPrefix;

    TVexaAudioFileVorbisCommentTag();

    // "N/A".
    QString GetVersion() const override;
    // Bytes of PacketBody().
    qint64 GetSize() const override;
    // Without any comment or picture: the file's tag bit stays clear.
    bool GetIsEmpty() const override { return FTagList.isEmpty(); }
    // Reads a packet body (vendor length first; the caller has taken 0x03
    // "vorbis" or the block header) at AOffset from ASeekOrigin. Every length
    // is checked against what the stream still holds: a vendor that runs past
    // it, holds a NUL, or a count above kMaxComments make the packet
    // implausible (IsErrorFile, no tag); a comment that runs past the end ends
    // the list, keeping the comments before it. Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // The same from the bytes of a packet body (of an Ogg comment packet after
    // 0x03 "vorbis", or of a FLAC VORBIS_COMMENT block). False, with
    // IsErrorFile set, for an implausible packet; Exists when it was read.
    bool LoadFromPacket(const QByteArray &ABody);
    // Reads the comment packet of an Ogg Vorbis file however many pages it
    // spans (the stream reader sees the page headers inside a comment then,
    // ContainsOggSegments). The comments are taken as LoadFromStream takes
    // them (keys, merging, ratings). False, with the tag empty, when the first
    // logical stream has no readable Vorbis headers. Never throws.
    bool LoadVorbisTagsFromOggFile(const QString &AFilename);
    // Vendor length, vendor, count and the existing comments in list order:
    // without the Ogg prefix and framing byte. Empty comments are left out.
    QByteArray PacketBody() const;
    // 0x03 "vorbis" unless IsFLAC, then PacketBody(). The vendor is the one the
    // tag holds. Throws EVexaAudioFile when writing fails.
    void SaveToStream(QIODevice &AStream) override;
    // Every picture as a PICTURE block (never flagged last), in order. Throws
    // EVexaAudioFile.
    void SavePicturesToStream(QIODevice &AStream) const;

    // The content of the last comment with the key (ignoring case).
    QString GetContentByKey(const QByteArray &AKey) const override;
    // -1: the comments are texts.
    qint32 GetContentByKeyAsInteger(const QByteArray &AKey) const override;
    // The first comment with the key (ignoring case) gets the value; without one
    // a comment is appended. Setting "Dunmo_RATING" sets "RATING" to the number
    // of stars (its value / 51), or empties it below one star.
    void SetContentByKey(const QByteArray &AKey, const QString &AValue);
    // Forgets comments, pictures, ratings and the vendor; Exists false.
    // IsFLAC stays.
    void Clear() override;
    // APreserveReplayGain: removes the comments the library knows, except the
    // replay gain; unknown comments and pictures stay. Otherwise removes every
    // comment and picture. The rating list is emptied either way.
    void ClearVorbisTag(bool APreserveReplayGain);

    // Appends the pictures of the PICTURE block bodies at the offsets, in order;
    // a body that does not parse is left out.
    void LoadPictures(QIODevice &AStream, const QList<qint64> &AOffsets);
    // Appends the picture of a PICTURE block body; false (nothing appended)
    // when it does not parse.
    bool LoadPicture(const QByteArray &ABody);
    // Appends a picture made from an ID3v2 picture frame.
    TFLACPicture *AddPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC);
    // The first picture of the frame's type gets the frame's picture; without
    // one a picture is appended.
    void PutPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC);
    // Puts a copy of a comment (replacing the first comment of its key,
    // ignoring case, or appended) or of a picture (appended) into this tag.
    void PutCopyOf(const TVexaAbstractTagField &AField);

    // The first comment with the key (ignoring case), or nullptr.
    TVexaVorbisCommentField *FirstComment(QByteArrayView AKey) const;
    // Whether a comment holds an Ogg page header: the packet spans pages.
    bool ContainsOggSegments() const;
    bool HasPictures() const;
    TVorbisCommentTagIterator *VorbisIterator() const;

    QString VendorName() const { return QString::fromUtf8(FVendorName); }
    void SetVendorName(const QString &AValue) { FVendorName = AValue.toUtf8(); }
    // The vendor's bytes as read (and written).
    QByteArray VendorBytes() const { return FVendorName; }
    // Whether the tag is written as a FLAC block (no 0x03 "vorbis" in front).
    bool IsFLAC() const { return FIsFLAC; }
    void SetIsFLAC(bool AValue) { FIsFLAC = AValue; }
    bool IsErrorFile() const { return FIsErrorFile; }
    // As last read.
    qint32 VendorLength() const { return FVendorLength; }
    qint32 CommentCount() const { return FCommentCount; }
    // The stream position just after the last comment read.
    qint64 EndPosition() const { return FEndPosition; }

private:
    // Reads a packet body from the stream's position.
    bool ReadPacket(QIODevice &AStream);
    // Forgets comments, pictures and ratings.
    void ClearFields();
    // Normalises the key of a comment read from a file and merges it into the
    // comment of the same key, or appends it. Takes the comment.
    void AddReadComment(TVexaVorbisCommentField *AComment);
    // After reading: "RATING" alone becomes "Dunmo_RATING"; the rating list.
    void FinishRead();

    QByteArray FVendorName;
    qint32 FVendorLength = 0;
    qint32 FCommentCount = 0;
    qint64 FEndPosition = 0;
    bool FIsFLAC = false;
    bool FIsErrorFile = false;
};
