#pragma once
// What the library knows about one file, for people: the file information and
// every field of every tag as captioned sections of rows (name, content,
// extended properties), and the pictures of the file's first picture source.
// The properties window's tag tree and `nimbal info --details` both show these
// rows, so the rules for each field kind live here once. Qt Core only: the
// loads run on a worker thread and in the command-line tool.
#include <QByteArray>
#include <QList>
#include <QString>

class TVexaAudioFile;

struct TExaminerRow {
    QString Name;
    QString Content;
    QString Extended;

    bool operator==(const TExaminerRow &) const = default;
};

struct TExaminerSection {
    QString Caption;
    QList<TExaminerRow> Rows;

    bool operator==(const TExaminerSection &) const = default;
};

// One picture of a file, as its tag holds it.
struct TExaminedPicture {
    QString Description;
    int PictureType = 0; // the ID3v2 picture type number
    QByteArray Data;     // the image file's bytes
};

class TTagExaminer
{
public:
    // Where the pictures of a file come from.
    enum class TPictureSource { psFileMissing, psNoPictureType, psListed };

    // Loads AFilename into a facade of its own (ID3v2.3 frames are not
    // converted, so the rows show the file's own frame IDs) and builds the
    // sections: "File information" first, then one per tag present in the
    // order ID3v1, ID3v2.x, Lyrics3v2, APEv2, Vorbis Comments, ASF/WMA, and
    // M4A/QuickTime or else WAVE/RIFF. Within a section the rows are sorted by
    // name (locale-aware, case-sensitive, ties in tag order). A file that does
    // not exist gives no section. Errors of the load other than a missing file
    // propagate (EVexaAudioFile; also "Cannot open NAME" for a file that cannot
    // be opened, a folder or a FIFO among them). A WAV file always has its
    // "WAVE/RIFF" section, empty without an INFO list.
    static QList<TExaminerSection> Sections(const QString &AFilename);
    // The same for a facade the caller loaded (with NoAutoConversionID3v2 set).
    static QList<TExaminerSection> Sections(const TVexaAudioFile &AAudio);

    // Whether a file of that name can hold pictures: MPEG, MP4, FLAC, WMA,
    // and the APEv2 types (Monkey's Audio, Musepack, WavPack; MPEG as well
    // when APEv2 tags are used there, AUseAPE2AndID3v1).
    static bool IsPictureCapable(const QString &AFilename, bool AUseAPE2AndID3v1);
    // The pictures of the first source that has any, tried in the order M4A
    // tag, Vorbis comments, APEv2 tag (APEv2 types), WMA tag, ID3v2 tag,
    // APEv2 tag of an MPEG file; in tag order. MP4 covers have no
    // description and type 0. APictures is cleared first. A file that cannot
    // be opened throws EVexaAudioFile, as Sections does.
    static TPictureSource Pictures(const QString &AFilename, bool AUseAPE2AndID3v1, QList<TExaminedPicture> &APictures);

    // "%f MB" below 1025 MB, else "%f GB" (two decimals, the user's separator).
    static QString FileSizeText(qint64 ABytes);
    // "%.2d:%.2d": minutes (past 59 when longer) and seconds.
    static QString DurationText(quint32 ASeconds);
    // What "Copy" puts on the clipboard for a field row: name, content and
    // extended properties on lines of their own (CR LF).
    static QString ClipboardText(const TExaminerRow &ARow);
};
