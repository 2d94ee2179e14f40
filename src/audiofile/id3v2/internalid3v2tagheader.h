#pragma once
// The 10-byte ID3v2 tag header: "ID3", version, flags, synchsafe size.
#include "id3v2tagmodes.h"

#include <QtGlobal>

class QIODevice;

class TInternalID3v2TagHeader
{
public:
    static constexpr int kSize = 10;

    // Reads the header at the stream's position. A tag that would end beyond
    // the stream gets size 0 and a broken header. Never throws.
    void LoadFromStream(QIODevice &AStream);
    // Writes the 10 bytes (the four flags as they are).
    void SaveToStream(QIODevice &AStream) const;
    void Reset() { *this = TInternalID3v2TagHeader(); }

    // Version 4.0 (3.0 without tmSaveID3v24), flags cleared.
    void Update(qint32 ANewTagSize, TID3v2TagModes ATagModes);
    void AdjustTagSize(qint32 ANewSize) { FTagSize = ANewSize; }

    bool Exists() const { return FExists; }
    quint8 MajorVersion() const { return FMajorVersion; }
    quint8 MinorVersion() const { return FMinorVersion; }
    qint32 TagSize() const { return FTagSize; }
    bool Unsynchronisation() const { return FUnsynchronisation; }
    bool ExtendedHeader() const { return FExtendedHeader; }
    bool Experimental() const { return FExperimental; }
    bool FooterPresent() const { return FFooterPresent; }
    bool BrokenHeader() const { return FBrokenHeader; }
    // Tag size + 10 when the header exists, else 0.
    qint64 SizeOnDisc() const { return FExists ? qint64(FTagSize) + kSize : 0; }
    // Exists, version 2 to 4, size above 0 and not broken.
    bool ValidTag() const
    {
        return FExists && FMajorVersion >= 2 && FMajorVersion <= 4 && FTagSize > 0 && !FBrokenHeader;
    }

private:
    bool FExists = false;
    quint8 FMajorVersion = 4;
    quint8 FMinorVersion = 0;
    qint32 FTagSize = -1;
    bool FUnsynchronisation = false;
    bool FExtendedHeader = false;
    bool FExperimental = false;
    bool FFooterPresent = false;
    bool FBrokenHeader = false;
};
