#pragma once
// The result record of one analysed file.
#include <QString>

enum TQualityRating { qrNotScanned, qrGood, qrMedium, qrPoor, qrBad };

struct TMPEGNode {
    TQualityRating Quality = qrNotScanned;
    QString Filename;
    QString Report; // the analysis log (MPEG files)
    bool IllegalStartData = false;
    bool CBRButVBR = false;
    quint32 SyncErrors = 0;
    bool BadLastFrame = false;
    int BRCIndex = -1; // index into the run's bitrate list, -1 for none
    bool BadAPICTags = false;
    qint64 StartOffset = 0;
    quint32 Bitrate = 0;
    bool NullFile = false;
    bool BadAPE = false;
    qint64 FileSize = 0; // bytes of audio data
    bool BrokenXINGHeader = false;
    bool VBRFile = false;
    bool FLACHasID3v2 = false;
    QString FLACError;
    QString FLACState;
    bool HasFLACError = false;
    bool IsVBRButNotDetected = false;
    // Also kept for the command-line tool and the report: the bytes of leading
    // garbage, the VBR header disagreeing with the file, and why a file could
    // not be checked at all (then Quality stays qrNotScanned).
    qint64 LeadingByteCount = 0;
    bool IncorrectVBR = false;
    QString ErrorText;
};

using PMPEGNode = TMPEGNode *;
