#pragma once
// Static helpers of the audio file library: file-type tests by extension, the
// free-name rule for files that already exist, and time and size texts.
#include <QString>

class TVexaClassHelper
{
public:
    // Upper-cased extension with its dot (".MP3"), empty when there is none.
    static QString UpperExt(const QString &AFilename);
    static bool IsLosslessFile(const QString &AFilename);
    // A name in the same folder that does not exist yet: "Copy of NAME", then
    // "Copy (1) of NAME", "Copy (2) of NAME" ... (the extension kept).
    static QString GetUniqueFilename(const QString &AFilename);

    // File-type tests by the upper-cased extension.
    static bool IsMPEGFile(const QString &AFilename);     // .MP3 .MP2
    static bool IsMP4File(const QString &AFilename);      // .M4A .M4P .MP4 .M4B
    static bool IsFLACFile(const QString &AFilename);     // .FLAC .FLA
    static bool IsMusepackFile(const QString &AFilename); // .MPC .MP+
    static bool IsWMAFile(const QString &AFilename);      // .WMA
    static bool IsAPEFile(const QString &AFilename);      // .APE
    static bool IsWavPackFile(const QString &AFilename);  // .WV .WVC

    // "mm:ss" (minutes may pass 59; negative values as 0).
    static QString GetTimeText(qint64 ASeconds);
    // "hh:mm:ss".
    static QString GetLongTimeText(qint64 ASeconds);
    // "12.34 MB" below 1025 MB, else "1.00 GB" (two decimals, the user's separator).
    static QString GetSizeText(qint64 ABytes);
};
