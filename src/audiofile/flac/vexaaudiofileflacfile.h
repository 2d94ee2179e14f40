#pragma once
// FLAC files: the audio properties of STREAMINFO, the places of the metadata
// blocks (Vorbis comments, pictures, padding, the others), and the writer that
// rebuilds the metadata with a new comment block and new pictures.
#include "audiofile/vexaabstractfile.h"

#include <QByteArray>
#include <QList>

class TVexaAudioFileFLACFile : public TVexaAbstractFile
{
public:
    // Metadata block types.
    enum TBlockType : quint8 {
        btStreamInfo = 0,
        btPadding = 1,
        btApplication = 2,
        btSeekTable = 3,
        btVorbisComment = 4,
        btCueSheet = 5,
        btPicture = 6
    };
    // A block's length field has 24 bits.
    static constexpr quint32 kMaxBlockLength = 0xFFFFFF;
    static constexpr quint32 kStreamInfoLength = 34;
    // The padding block the writer adds, so that later edits may fit in place.
    static constexpr quint32 kPaddingLength = 2040;

    // AOffset is the position of the "fLaC" marker (behind a leading ID3v2 tag).
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    // The Vorbis comment tag from the comment block and the PICTURE blocks; its
    // vendor becomes the profile.
    void LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream) override;
    bool GetIsVBR() const override { return true; }
    QString GetFileType() const override { return QStringLiteral("FLAC"); }

    // The "fLaC" marker stands at the load offset.
    bool HeaderFound() const { return FHeaderFound; }
    // The metadata blocks do not end where they should: a block runs past the
    // end of the stream, or the stream ends before a block flagged last. What
    // was found before that is kept.
    bool MetadataDamaged() const { return FMetadataDamaged; }
    // Total samples per channel (36 bits); 0 when unknown.
    qint64 Samples() const { return FSamples; }

    // Body position and length of the VORBIS_COMMENT block (the last one when
    // there are several); -1 and 0 when there is none.
    qint64 VorbisCommentsOffset() const { return FVorbisCommentsOffset; }
    quint32 VorbisCommentsLength() const { return FVorbisCommentsLength; }
    // Body positions and lengths of the PICTURE blocks, in file order.
    QList<qint64> PictureOffsets() const { return FPictureOffsets; }
    QList<quint32> PictureLengths() const { return FPictureLengths; }
    bool HasPictures() const { return !FPictureOffsets.isEmpty(); }
    // There are pictures and the comment block does not come after the first.
    bool PicturesAfterComments() const;
    // Body position of the last PADDING block; -1 when there is none.
    qint64 PaddingOffset() const { return FPaddingOffset; }
    bool HasPadding() const { return FPaddingOffset >= 0; }
    // Blocks other than STREAMINFO, PADDING, VORBIS_COMMENT and PICTURE.
    bool HasUnknownBlocks() const { return FNumberOfUnknownBlocks > 0; }
    int NumberOfUnknownBlocks() const { return FNumberOfUnknownBlocks; }
    // Position of the first audio frame: just behind the last metadata block.
    qint64 RawDataStart() const { return FRawDataStart; }

    // The ALength bytes at AOffset of AStream; empty when they are not all there.
    static QByteArray ReadBlockBody(QIODevice &AStream, qint64 AOffset, quint32 ALength);

    // Rewrites AFilename with new metadata: STREAMINFO, a VORBIS_COMMENT block
    // of ACommentBody (vendor length first; the vendor of the file's present
    // comment block is kept when it is not empty), a PICTURE block for each of
    // APictureBodies, a padding block when the file had padding or pictures are
    // written, then the file's other blocks in their order, then the audio
    // frames. Old comment, picture and padding blocks and a leading ID3v2 tag are
    // left out; with AHasID3v1 so is the ID3v1 tag that ends the file, otherwise
    // whatever follows the frames stays behind them.
    // The blocks are read from the file itself. The new file is written beside
    // the old one and renamed over it. Throws EVexaAudioFile; the file is then
    // unchanged.
    void SaveTag(const QString &AFilename, const QByteArray &ACommentBody, const QList<QByteArray> &APictureBodies,
                 bool AHasID3v1) const;

private:
    void ResetProperties();
    void ReadStreamInfo(const QByteArray &AHeader);
    void WalkBlocks(QIODevice &AStream, qint64 AFirstHeader);

    bool FHeaderFound = false;
    bool FMetadataDamaged = false;
    qint64 FSamples = 0;
    qint64 FVorbisCommentsOffset = -1;
    quint32 FVorbisCommentsLength = 0;
    QList<qint64> FPictureOffsets;
    QList<quint32> FPictureLengths;
    qint64 FPaddingOffset = -1;
    int FNumberOfUnknownBlocks = 0;
    qint64 FRawDataStart = 0;
    // Where the unknown blocks stand and the STREAMINFO block's length: what
    // the writer copies.
    struct TBlockPlace {
        qint64 Header = 0;
        quint8 Type = 0;
        quint32 Length = 0;
    };
    QList<TBlockPlace> FUnknownBlocks;
    quint32 FStreamInfoLength = 0;
};
