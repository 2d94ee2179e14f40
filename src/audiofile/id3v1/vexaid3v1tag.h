#pragma once
// The 128-byte ID3v1 / ID3v1.1 tag at the very end of a file, also the format
// of the ".ID31" cache file.
#include "audiofile/vexaabstracttagclass.h"

class TVexaID3v1TextField;
class TVexaID3v1ValueField;
class TVexaID3v1GenreField;

class TVexaID3v1Tag : public TVexaAbstractTagClass
{
public:
    static constexpr int kTagSize = 128;

    TVexaID3v1Tag();
    ~TVexaID3v1Tag() override;

    QString GetVersion() const override;
    qint64 GetSize() const override { return FExists ? kTagSize : 0; }
    // Reads the tag 128 bytes before the end of the stream (the offsets are not used).
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // Writes 128 bytes at the stream's position, whether the tag exists or not.
    void SaveToStream(QIODevice &AStream) override;
    QString GetContentByKey(const QByteArray &AKey) const override;
    qint32 GetContentByKeyAsInteger(const QByteArray &AKey) const override;
    bool GetIsEmpty() const override { return false; }
    // Empties every field (texts empty, numbers -1, no genre).
    void Clear() override;

    // The 128 bytes SaveToStream writes.
    QByteArray ToBytes() const;
    // True when none of the seven fields exists.
    bool TagIsEmpty() const;
    // Sets "Title", "Artist", "Album", "Comment" or "Genre" (ignoring case).
    void SetContentByKey(const QByteArray &AKey, const QString &AValue);
    // Sets "Year" or "Track".
    void SetContentByKeyAsInteger(const QByteArray &AKey, qint32 AValue);

    int MajVersion() const { return FMajVersion; }
    int MinVersion() const { return FMinVersion; }
    quint8 GenreIndex() const;

private:
    TVexaAbstractTagField *OwnField(const QByteArray &AKey) const;
    void ResetFields();

    TVexaID3v1TextField *FTitleField;
    TVexaID3v1TextField *FArtistField;
    TVexaID3v1TextField *FAlbumField;
    TVexaID3v1ValueField *FYearField;
    TVexaID3v1TextField *FCommentField;
    TVexaID3v1ValueField *FTrackField;
    TVexaID3v1GenreField *FGenreField;
    int FMajVersion = 1;
    int FMinVersion = 0;
};
