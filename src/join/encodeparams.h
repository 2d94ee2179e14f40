#pragma once
// The vocabulary of a join: output formats, the per-format encoder settings,
// and the one record that carries a whole job.
#include "toolfilelist.h"

#include <QList>
#include <QString>
#include <QtGlobal>

enum TEncoderMode : quint8 {
    emUnknown = 0,
    emToWAVE = 1,
    emToMP3 = 2,
    emToFLAC = 3,
    emToOgg = 4,
    emToMPC = 5,
    emToWAVPack = 6,
    emToWMA = 7,
    emToAAC = 8,
    emToMP4 = 9,
    emToM4A = 10,
};

// The phase reported with each progress call.
enum TEncoderOperation : quint8 {
    eoUndefined = 0,
    eoTranscoding = 1,
    eoNormalizing = 2,
    eoTranscodingTags = 3,
    eoApplyTags = 4,
};

struct TMP3EncodeParams {
    bool EncodeInCBR = false;
    int CBRPreset = 0;
    int VBRPreset = 0;
    QString LamePreset;
    QString LameLocation;
    QString CustomLameParams;
    QString MP3GainPath;
    bool UseMP3Gain = false;
    bool UseMP3AlbumGain = false;
    bool UseMP3TrackGain = false;
    bool VerboseMP3Gain = false;
    // Join MP3 sources by copying their frames (when every source qualifies).
    bool JoinWithoutReencoding = false;
    // Bytes the join without re-encoding keeps at the head of its result for
    // the tags and chapters written after it (0: none).
    int ResultTagRoom = 0;
};

struct TMPCEncodeParams {
    QString MPCEncLocation;
    int Quality = 0;
    QString CustomString;
};

struct TOggEncodeParams {
    QString OggLocation;
    int OggQuality = 0;
    QString CustomString;
    QString VorbisGainPath;
    bool UseVorbisGain = false;
    bool UseVorbisAlbumGain = false;
    bool UseVorbisTrackGain = false;
    bool VerboseVorbisGain = false;
};

struct TFLACEncodeParams {
    QString FLACLocation;
    int FLACCompression = 0;
    QString CustomString;
    bool UseFLACGain = false;
    QString MetaFlacPath;
    bool VerboseFLACGain = false;
};

struct TWAVPackEncodeParams {
    QString WAVPackLocation;
    int Quality = 0;
    QString CustomString;
    QString WVPackGainPath;
    bool UseWVPackGain = false;
    bool UseWVPackAlbumGain = false;
    bool UseWVPackTrackGain = false;
    bool VerboseWVPackGain = false;
};

struct TWMAEncodeParams {
    int Frequency = 0; // Hz
    int Channels = 0;  // 2, 6 or 8
    bool IsCBR = false;
    int CBRBitrate = 0; // kbit/s
    int VBRBitrate = 0; // VBR quality 1..100
};

// Used for AAC, MP4 and M4A alike.
struct TAACEncodeParams {
    QString FAACLocation;
    int VBRQuality = 0;
    QString CustomString;
};

struct TSplitCUEItem {
    double StartOfs = 0;
    double EndOfs = 0;
    double Offset = 0;
    QString Filename;
    QString TempFilename;
    QString ID3v2TagFilename;
    QString ID3v1TagFilename;
};

struct TEncoderErrorItem {
    QString Filename; // the source's own path
    QString Error;    // short error text
};

// One join job; copied by value into each thread.
struct TEncodeParams {
    TMP3EncodeParams MP3EncodeParams;
    TMPCEncodeParams MPCEncodeParams;
    TOggEncodeParams OggEncodeParams;
    TFLACEncodeParams FLACEncodeParams;
    TWAVPackEncodeParams WAVPackEncodeParams;
    TWMAEncodeParams WMAEncodeParams;
    TAACEncodeParams AACEncodeParams;
    TAACEncodeParams MP4EncodeParams;
    TAACEncodeParams M4AEncodeParams;
    bool SplitMode = false;
    QString SplitSourceFile;
    QList<TSplitCUEItem> SplitList;
    QString SplitLocalFolder;
    QString JoinedFilename;
    bool JoinMode = false;
    int InsertSilenceBetweenTracks = 0;
    QString CustomFolder;
    TEncoderMode EncoderMode = emUnknown;
    TToolFileList FileList;
    bool CDRipMode = false;
    bool EncodeToTempFolder = false;
    bool UseGUIDNames = false;
    int CDDriveID = 0;
    bool DeleteSourceFile = false;
    bool OverwriteExistingFiles = false;
    bool AppendNumberOnExistingFiles = false;
};
