#pragma once
// The frame-level reader of the MPEG analyser: one frame header at the current
// position of a stream, and on the first frame its VBRI header, Xing/Info
// header and LAME tag, which are later written as XML fragments into the
// analysis log. Every read is checked: a stream that ends early leaves the
// fields that could not be read as they were, and never throws.
#include <QString>
#include <QStringList>

class QIODevice;

enum TMPEGVersion { verMPEG_25, verMPEG_Reserved, verMPEG_2, verMPEG_1 };
enum TMPEGLayer { layReserved, layLayer3, layLayer2, layLayer1 };

// Which optional fields a Xing/Info header carries.
struct TXINGFlags {
    bool Frames = false;
    bool Bytes = false;
    bool TOC = false;
    bool Quality = false;
};

struct TMPEGFrame {
    bool FIsValid = false; // sync present and a known sample rate
    TMPEGVersion FMPEGVersion = verMPEG_Reserved;
    TMPEGLayer FMPEGLayer = layReserved;
    bool FCRCProtected = false;
    quint32 FBitrate = 0;    // kbit/s
    quint32 FSampleRate = 0; // Hz
    bool FPadding = false;
    bool FPrivate = false;
    bool FStereo = false;      // channel mode 1
    bool FJointStereo = false; // mode extension 1
    bool FCopyright = false;
    bool FOriginal = false;
    quint8 FEmphasis = 0;
    qint64 FOffset = 0; // where the header was read
    quint32 FSamplesPerFrame = 0;
    double FFrameLength = 0; // bytes, padding included
    double FFrameTime = 0;   // milliseconds
    bool FIsXing = false;    // a Xing or Info header in this frame
    TXINGFlags FXINGFlags;
    bool FErrorInXingHeader = false; // not at the place expected for this frame
    quint32 FXingFrames = 0;
    quint32 FXingBytes = 0;
    quint8 FXingToc[100] = {};
    quint32 FXingQuality = 0;
    qint64 FXingEndPos = 0;
    quint32 FExpectedXingOffset = 0; // side-information length: 9, 17 or 32
    bool FIsLAME = false;
    QString FLAMEString;
    QString FLameTagRevision;
    QString FLameVBRMethod;
    quint32 FLameLowpass = 0;
    bool FLame_nspsytune = false;
    bool FLame_nssafejoint = false;
    bool FLame_nogap_continued = false;
    bool FLame_nogap_continuation = false;
    quint8 FLameATH = 0;
    quint32 FLameMinimumBitrate = 0;
    quint32 FLameEncoderDelay = 0;
    quint32 FLamePaddedSamples = 0;
    quint8 FLameNoiseShaping = 0;
    QString FLameStereoMode;
    bool FLameUnwiseSettings = false;
    QString FLameInputFreq;
    QString FLameGain;
    QString FLameSurroundInfo;
    quint32 FLamePreset = 0;
    quint32 FLameLength = 0;
    bool FLameIsABR = false;
    bool FIsBlank = false; // the four header bytes are all zero
    quint8 h_id = 0;       // 1 for MPEG 1
    quint8 h_mode = 0;     // channel mode bits
    bool FIsVBRI = false;
    quint16 FVBRIVersion = 0;
    quint16 FVBRIDelay = 0;
    quint16 FVBRIQuality = 0;
    quint32 FVBRIBytes = 0;
    quint32 FVBRIFrames = 0;
    quint16 FVBRITocEntries = 0;
    quint16 FVBRIScale = 0;
    quint16 FVBRISizePerEntry = 0;
    quint16 FVBRIFramesPerEntry = 0;
    quint32 FVBRITOCSize = 0;
};

// Reads 4 bytes at the current position; the stream ends behind them.
void ReadFrameHeader(TMPEGFrame &AFrame, QIODevice &AStream);
// The same from the four header bytes at hand (nullptr: none could be read);
// FOffset is the caller's to set.
void DecodeFrameHeader(TMPEGFrame &AFrame, const quint8 *AHeader);
// Looks 32 bytes behind the header; the stream ends where it started.
void ReadVBRIHeader(TMPEGFrame &AFrame, QIODevice &AStream);
// The stream ends behind the Xing fields, or where it started when there is none.
void ReadXingHeader(TMPEGFrame &AFrame, QIODevice &AStream);
// The stream ends behind the LAME tag, or where it started when there is none.
void ReadLAMETag(TMPEGFrame &AFrame, QIODevice &AStream);

void AddLAMETagXML(const TMPEGFrame &AFrame, QStringList &AList);
void AddXingTagXML(const TMPEGFrame &AFrame, QStringList &AList);
void AddVBRITagXML(const TMPEGFrame &AFrame, QStringList &AList);
