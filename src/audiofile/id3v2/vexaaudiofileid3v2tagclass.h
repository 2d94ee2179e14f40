#pragma once
// The ID3v2 tag: the library's canonical tag model. Reads versions
// 2.2, 2.3 and 2.4 tolerantly (repairing or skipping what other taggers are
// known to break), converts old and foreign frames into the model's
// conventions, and writes version 2.3 or 2.4.
#include "audiofile/vexaabstracttagclass.h"
#include "id3v2tagmodes.h"
#include "internalid3v2tagheader.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class TID3v2FrameWalker;
class TID3v2TagIterator;
class TVexaAudioFileID3v2PropertyGetter;
class TVexaID3v2BaseTagField;
class TVexaID3v2TextField;
class TVexaID3v2TXXXWXXXField;
class TVexaID3v2CommentField;
class TVexaID3v2PCNTField;

class TVexaAudioFileID3v2TagClass : public TVexaAbstractTagClass
{
public:
    static constexpr int kHeaderSize = 10;

    TVexaAudioFileID3v2TagClass();
    ~TVexaAudioFileID3v2TagClass() override;

    // "%d.%d" of the loaded tag's version.
    QString GetVersion() const override;
    // Size on disk with the 10-byte header when the tag exists, else 0.
    qint64 GetSize() const override;
    // Reads the tag at AOffset (from the beginning or the end; callers pass 0
    // from the beginning). Never throws: a damaged tag keeps the frames read
    // before the damage; LastError tells what stopped the reading.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // Writes the whole tag at the stream's position (version 2.3, or 2.4 with
    // tmSaveID3v24), padded up to PaddingSize. Nothing when the model has no
    // frames; only the bare header (EmptyTagWritten) when no frame exists.
    void SaveToStream(QIODevice &AStream) override;
    // The content of the frame with that ID when it is a text frame.
    QString GetContentByKey(const QByteArray &AKey) const override;
    qint32 GetContentByKeyAsInteger(const QByteArray &AKey) const override;
    bool GetIsEmpty() const override { return false; }
    // Empties the frame list and the kind lists; the tag does not exist.
    void Clear() override;

    // Whether a valid tag header stands at the stream's position; ASize is the
    // size on disk with the header (0 when there is none). The position moves.
    static bool ID3v2TagExists(QIODevice &AStream, qint64 &ASize);
    // Reads only the header at the stream's start (for containers that merely skip a tag).
    void LoadHeader(QIODevice &AStream);

    // --- editing -------------------------------------------------------------
    // Appends a frame (owned by the tag) and adds it to its kind list.
    void AddTagItem(TVexaID3v2BaseTagField *AItem);
    // Removes and frees a frame of the list; the kind lists are rebuilt.
    void DeleteFrame(TVexaAbstractTagField *AFrame);
    // Deletes the first user text frame with that description (exact comparison).
    bool DeleteTXXXFrame(const QString &ADescription);
    // Deletes every comment frame, or only those that count as native.
    void ClearComments(bool ANativeOnly);
    void DeleteNimbalComment();
    void DeleteNimbalRatingTXXX();
    void ClearPictures();
    void ClearTXXX();
    void ClearPRIV();
    void ClearPCNT();
    // Empties the text of the comment "MusicMatch_Preference".
    void DeleteMMJBRating();
    // Does nothing: the mirroring happens on saving (tmSaveMMJBRating).
    void ConvertRatingToMMJB() {}
    // Without a play counter frame, adds one holding AValue (1 for -1);
    // otherwise sets it to AValue, or adds 1 for -1.
    void SetPCNT(qint64 AValue);
    // The play counter of the "PCNT" frame (0 when none).
    quint32 PCNTValue() const;
    QString iTunesTSO2() const;
    TVexaAudioFileTrackRecord GetTrack() const;
    TVexaAudioFileTrackRecord GetCD() const;
    // "#Nimbal2 AlbumArtist" into "TPE2", "#Nimbal Album Artist Sort Order" into
    // "TSO2"; pictures without description get "artist - title" or "No description".
    void ConvertITunesTags();

    // Frame look-ups and setters used by the facade's properties.
    TVexaID3v2TextField *FindTextFrame(const QByteArray &AID) const;
    // The existing text frame with that ID gets the text, or a new one is added.
    TVexaID3v2TextField *SetTextFrame(const QByteArray &AID, const QString &AText);
    // The first user text with that description (exact), or nullptr.
    TVexaID3v2TXXXWXXXField *FindUserText(const QString &ADescription) const;
    TVexaID3v2TXXXWXXXField *SetUserText(const QString &ADescription, const QString &AText);
    // The first comment with that description (exact), or nullptr.
    TVexaID3v2CommentField *FindComment(const QString &ADescription) const;
    TVexaID3v2CommentField *SetComment(const QString &ADescription, const QString &AText,
                                       const QByteArray &ALanguage = QByteArrayLiteral("ENG"));
    // Snaps a rating onto the scale 0, 25, 51, ... 229, 255.
    static int SnapRating(int ARating);

    // --- properties --------------------------------------------------------------
    TID3v2TagIterator *ID3v2Iterator() const { return FID3v2Iterator; }
    TVexaAudioFileID3v2PropertyGetter *ID3v2PropertyGetter() const { return FID3v2PropertyGetter; }
    const TInternalID3v2TagHeader &Header() const { return FID3v2Header; }
    TID3v2TagModes ID3v2TagModes() const { return FID3v2TagModes; }
    void SetID3v2TagModes(TID3v2TagModes AValue) { FID3v2TagModes = AValue; }
    void SetTagMode(TID3v2TagMode AMode, bool AOn);
    bool HasTagMode(TID3v2TagMode AMode) const { return FID3v2TagModes & AMode; }
    bool FastDecoding() const { return FFastDecoding; }
    void SetFastDecoding(bool AValue) { FFastDecoding = AValue; }
    quint32 PaddingSize() const { return FPaddingSize; }
    void SetPaddingSize(quint32 AValue) { FPaddingSize = AValue; }
    bool EmptyTagWritten() const { return FEmptyTagWritten; }
    bool FeaturedArtistConverted() const { return FFeatConverted; }
    int MajorVersion() const { return FMajorVersion; }
    int MinorVersion() const { return FMinorVersion; }
    bool BrokenHeader() const { return FID3v2Header.BrokenHeader(); }
    const QStringList &ValidFrameIDList() const { return FValidFrameIDList; }
    // What stopped the reading of the frames ("" when nothing did).
    QString LastError() const { return FLastError; }

private:
    void ReadFramesV22(const QByteArray &ABody);
    // The frames the walker finds, read by the classes the factory picks and
    // converted into the model's conventions.
    void ReadFramesV23(TID3v2FrameWalker &AWalker);
    // Adjusts the tag's size to the frames behind a "NORM" frame.
    void FindTagSizeBehindFrames(QIODevice &AStream, qint64 AStart, qsizetype ALastFrameEnd);
    // A new frame reads its data.
    void ReadFrameData(TVexaID3v2BaseTagField &AFrame, const QByteArray &AData, bool AUnsynchronised);
    // The model's conventions for a frame just read with the ID AID; false when
    // the frame is not kept (dropped, or converted into other frames).
    bool ConvertReadFrame(const QByteArray &AID, TVexaID3v2BaseTagField &AFrame);
    bool ConvertUserText(TVexaID3v2TXXXWXXXField &AFrame);
    void MarkAsCompilation();
    void ConvertAfterLoading();
    void PrepareForSaving();
    void OrderPictures();
    void RelinkKinds();
    // Appends a frame, which the tag takes over, and adds it to its kind list.
    template <typename TFrame>
    TFrame *Append(std::unique_ptr<TFrame> AFrame)
    {
        TFrame *frame = AFrame.get();
        AppendFrame(std::move(AFrame));
        return frame;
    }
    void AppendFrame(std::unique_ptr<TVexaID3v2BaseTagField> AFrame);

    bool FFeatConverted = false;
    int FMajorVersion = 0;
    int FMinorVersion = 0;
    TInternalID3v2TagHeader FID3v2Header;
    QStringList FValidFrameIDList;
    TID3v2TagModes FID3v2TagModes = 0;
    bool FFastDecoding = false;
    quint32 FPaddingSize = 0;
    bool FEmptyTagWritten = false;
    QString FLastError;
    TID3v2TagIterator *FID3v2Iterator = nullptr;
    TVexaAudioFileID3v2PropertyGetter *FID3v2PropertyGetter = nullptr;
};
