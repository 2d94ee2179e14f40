#pragma once
// Static helpers of the audio file library: file-type tests by extension and
// the free-name rule for files that already exist.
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
};
