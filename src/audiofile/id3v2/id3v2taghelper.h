#pragma once
// The frame-ID sets, the version 2.2 ID conversion, and the byte and
// text helpers shared by the ID3v2 container and its frames.
#include "id3v2tagmodes.h"

#include <QByteArray>
#include <QString>

class TID3v2TagHelper
{
public:
    static bool IsV22TextFrame(const QByteArray &AID);
    static bool IsTextFrame(const QByteArray &AID);
    static bool IsURLFrame(const QByteArray &AID);
    // Any ID beginning with "X", "Y" or "Z".
    static bool IsExperimentalFrame(const QByteArray &AID);
    static bool IsFastSkipFrame(const QByteArray &AID);
    static bool IsValidFrameID(const QByteArray &AID);
    // Four characters, each A-Z or 0-9: shaped like a 2.3/2.4 frame ID, known or not.
    static bool IsFrameIDSyntax(const QByteArray &AID);
    // Kept as raw frames and listed by kind: AENC ASPI COMR ENCR EQU2 GEOB GRID
    // LINK PRIV SEEK SIGN SYLT UFID USER.
    static bool IsRawKindFrame(const QByteArray &AID);
    // The 2.3/2.4 ID of a 2.2 ID ("TT2" -> "TIT2"); empty when there is none.
    static QByteArray ConvertV22ID(const QByteArray &AID);
    // The valid frame IDs, in the order of the table.
    static const QList<QByteArray> &ValidFrameIDs();

    // Synchsafe integers: 7 bits per byte, most significant byte first.
    static quint32 ReadSynchsafe(const QByteArray &ABytes);
    static QByteArray WriteSynchsafe(quint32 AValue);
    static quint32 ReadBigEndian(const QByteArray &ABytes);
    static QByteArray WriteBigEndian32(quint32 AValue);
    // Removes every 0x00 byte that directly follows a 0xFF byte.
    static QByteArray DeUnsynchronise(const QByteArray &AData);

    // Delphi's Trim, TrimRight: blanks and control characters (codes up to 32).
    static QString Trim(const QString &AText);
    static QString TrimRight(const QString &AText);

    // 8-bit text: the fixed Windows-1252 table.
    static QString Decode8(const QByteArray &ABytes);
    // Whether AText survives the 8-bit code page unchanged.
    static bool FitsIn8Bit(const QString &AText);
    // UTF-16 text of a "fixed" length. A mark FF FE gives little-endian units,
    // FE FF big-endian units; without a mark, ABigEndianWithoutMark decides
    // (encoding 2), else the result is empty (encoding 1).
    static QString DecodeFixedUTF16(const QByteArray &ABytes, bool ABigEndianWithoutMark = false);
    // The bytes of a null-terminated UTF-16 string (terminator not included):
    // an optional mark decides the byte order, little-endian without one
    // (big-endian for encoding 2).
    static QString DecodeUTF16Units(const QByteArray &ABytes, bool ABigEndianWithoutMark = false);
    // UTF-16 strings separated by NUL units, each with a byte order mark of
    // its own or else in the order of the string before it (the first
    // without one in little-endian order); the strings stay NUL-separated.
    static QString DecodeUTF16Strings(const QByteArray &ABytes);
    // Decodes a text of encoding 0, 1, 2 or 3 (terminator not included).
    static QString DecodeText(const QByteArray &ABytes, int AEncoding);

    // Writing: 0 the 8-bit code page, 1 the mark FF FE and
    // UTF-16 little-endian, 3 UTF-8, 2 nothing. The null-terminated form adds one
    // zero byte (two for UTF-16).
    static QByteArray EncodeText(const QString &AText, int AEncoding, bool ANullTerminated);
    // The encoding frames write: 1 with tmSaveUnicode, else 0, and 1 also when a
    // text would not survive the 8-bit code page (nothing is lost on writing).
    static int WriteEncoding(TID3v2TagModes AModes, std::initializer_list<QString> ATexts);

    // Picture types (0..20) and their display names; above 20 "Other".
    static QString PictureTypeName(int AType);
    // "jpeg" -> "image/jpeg", "jpg" -> "image/jpg", ... (lower-case extension, no dot).
    static QByteArray MIMETypeFromExtension(const QString &AExt);
    // "image/jpeg" -> "jpg", ...; empty for anything else.
    static QString ExtensionFromMIMEType(const QByteArray &AMIMEType);
};
