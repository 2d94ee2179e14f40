#pragma once
// The frame headers of ID3v2: 10 bytes in versions 2.3 and 2.4, 6 bytes in 2.2.
#include <QByteArray>
#include <QtGlobal>

class TID3v2FrameHeader
{
public:
    static constexpr int kSize = 10;

    // Reads 10 bytes from ABytes at AOffset. ASynchsafe: sizes of a 2.4 tag.
    // AMajorVersion 3 reads the 2.3 flag layout, otherwise the 2.4 layout.
    // False (and invalid) when fewer than 10 bytes are there.
    bool Read(const QByteArray &ABytes, qsizetype AOffset, bool ASynchsafe, int AMajorVersion);
    void Invalidate();
    // An empty ID (NUL bytes only) with size 0.
    bool IsPadding() const { return FKey.count('\0') == FKey.size() && FSize == 0; }

    bool FExist = false;
    QByteArray FKey;
    qint64 FSize = -1;
    bool FTagAlterPreservation = false;
    bool FFileAlterPreservation = false;
    bool FReadOnly = false;
    bool FCompression = false;
    bool FEncryption = false;
    bool FGroupingIdentity = false;
    bool FUnsynchronization = false;
    bool FDataLengthIndicator = false;
    // The four size bytes taken as characters.
    QByteArray FFirstFourBytesAsString;
};

class TID3v22FrameHeader
{
public:
    static constexpr int kSize = 6;

    bool Read(const QByteArray &ABytes, qsizetype AOffset);

    bool FExist = false;
    QByteArray FKey;
    qint64 FSize = -1;
};
