#pragma once
// Reads the common comments of an Ogg Vorbis file and removes all its
// comments, keeping the vendor string.
#include <QByteArray>
#include <QString>

class TRemoveOggVorbisTagsHelper
{
public:
    // Writes an empty comment packet with the file's vendor into the file.
    // Throws EVexaAudioFile, the file being unchanged, when that fails.
    static void DeleteOggVorbisTags(const QString &AFilename);

    // Fills the fields from the file's comment packet (put together from its
    // pages). False, with LastError set, when the file has no comment packet
    // that libvorbis reads; the vendor is still taken when the packet shows it.
    bool ReadFromFile(const QString &AFilename);
    // Empties the fields and writes the file with no comments but its vendor.
    // False, with LastError set and the file unchanged, when that fails.
    bool ClearTag(const QString &AFilename);
    const QString &LastError() const { return FLastError; }

    qint64 FileSize() const { return FFileSize; }
    const QString &Title() const { return FTitle; }
    // ARTIST, else PERFORMER.
    const QString &Artist() const { return FArtist; }
    const QString &Album() const { return FAlbum; }
    // The number before any "/" of TRACKNUMBER; 0 when there is none.
    quint16 Track() const { return FTrack; }
    const QString &Date() const { return FDate; }
    const QString &Genre() const { return FGenre; }
    // COMMENT, else DESCRIPTION.
    const QString &Comment() const { return FComment; }
    const QString &Vendor() const { return FVendor; }
    // The vendor as the packet holds it.
    const QByteArray &VendorBytes() const { return FVendorBytes; }

    // A comment packet with AVendor and no comments.
    static QByteArray EmptyCommentPacket(const QByteArray &AVendor);

private:
    void Clear();

    QString FLastError;
    qint64 FFileSize = 0;
    QString FTitle;
    QString FArtist;
    QString FAlbum;
    quint16 FTrack = 0;
    QString FDate;
    QString FGenre;
    QString FComment;
    QString FVendor;
    QByteArray FVendorBytes;
};
