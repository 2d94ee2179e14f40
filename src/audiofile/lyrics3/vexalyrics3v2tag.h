#pragma once
// The Lyrics3 v2.00 tag behind the audio data (before an ID3v1 tag):
// "LYRICSBEGIN", fields of a three-letter ID, five length digits and the data,
// then the trailer: six size digits and "LYRICS200". The fields are text
// fields, and an image field for the "IMG" links.
#include "audiofile/vexaabstracttagclass.h"

class TVexaLyrics3v2ImageField;

class TVexaLyrics3v2Tag : public TVexaAbstractTagClass
{
public:
    static constexpr int kTrailerSize = 15;
    // What the five length digits of a field can say.
    static constexpr qsizetype kMaxFieldSize = 99999;

    TVexaLyrics3v2Tag();

    QString GetVersion() const override { return QStringLiteral("2.0"); }
    // The whole tag with its trailer.
    qint64 GetSize() const override { return FExists ? FTagSize : 0; }
    // AOffset and ASeekOrigin give where the tag ends (0, or -128 before an ID3v1 tag).
    // Fields are read in file order up to the trailer; a field that runs past it
    // ends the list.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // Writes the whole tag (ToBytes) at the stream's position, whether it exists or not.
    void SaveToStream(QIODevice &AStream) override;
    // Contents come from text fields only (the image field gives empty text, as a
    // missing field does) and are never numbers (GetContentByKeyAsInteger gives -1).
    bool GetIsEmpty() const override { return false; }

    // The tag as SaveToStream writes it: a new "IND" field first, then every
    // other field in list order, UTF-8.
    QByteArray ToBytes() const;
    // Sets the first field with the ID (ignoring case) when it is a text field,
    // else appends a text field; an image field is left alone.
    void SetContentByKey(const QByteArray &AKey, const QString &AValue);
    // The first "IMG" field, or nullptr.
    TVexaLyrics3v2ImageField *ImageField() const;

private:
    quint32 FTagSize = 0;
};
