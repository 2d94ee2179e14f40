#pragma once
// The modes of an ID3v2 tag, one bit per member.
#include <QtGlobal>

enum TID3v2TagMode : quint32 {
    tmCompatible = 1,           // saving as 2.3 keeps the 2.4-only frames
    tmTrueID3v24 = 2,           // the loaded tag is 2.4: frame sizes are synchsafe
    tmSaveID3v24 = 4,           // save as 2.4 with synchsafe frame sizes
    tmSavePCDJBPM = 8,          // "TBPM" gets "00" appended on writing
    tmSaveMMJBRating = 16,      // mirror the rating into the MusicMatch preference comment
    tmSaveOnlyDifferingSO = 32, // drop sort-order frames equal to their plain counterparts
    tmNoFrameConversion = 64,   // skip the conversions after loading
    tmSaveUnicode = 128         // frames write UTF-16 text
};
using TID3v2TagModes = quint32;
