/*
 * Answers frame-ID questions from space-separated ID lists that are turned into sets, converts 2.2
 * IDs, and reads and writes the integer, unsynchronisation and text forms of ID3v2 data. Each ID
 * set is a function-local static, built on its first use and shared after that. ValidFrameIDs
 * splits the same string kValidFrameIDs as validFrames, so the list and the set name the same IDs.
 * UTF-16 decoding runs from DecodeText through DecodeUTF16Units to unitsToString, while 8-bit text
 * goes through the Windows-1252 codec both ways. No member keeps state between calls.
 */
#include "id3v2taghelper.h"

#include "core/windows1252codec.h"

#include <QList>
#include <QSet>

#include <algorithm>

namespace {
// Splits on single spaces and drops the empty pieces that doubled or trailing spaces would leave,
// so the lists below may be wrapped freely across string literals.
QSet<QByteArray> makeSet(const char *AList)
{
    QSet<QByteArray> set;
    for (const QByteArray &id : QByteArray(AList).split(' '))
        if (!id.isEmpty())
            set.insert(id);
    return set;
}

const QSet<QByteArray> &v22TextFrames()
{
    // A function-local static: C++ initialises it once, on the first call, and every later call
    // returns the same set.
    static const QSet<QByteArray> s = makeSet(
        "TT1 TT2 TT3 TP1 TP2 TP3 TP4 TCM TXT TCO TAL TYE TPA TRK TMT TBP TCR TPB TEN TOF TOT TOA TOL TOR TCP TSS");
    return s;
}

const QSet<QByteArray> &textFrames()
{
    static const QSet<QByteArray> s = makeSet(
        "TALB TBPM TCOM TCON TCOP TCMP TDEN TDLY TDOR TDRC TDRL TDTG TENC TEXT TFLT TIPL TIT1 TIT2 TIT3 TKEY TLAN "
        "TLEN TMCL TMED TMOO TOAL TOFN TOLY TOPE TOWN TPE1 TPE2 TPE3 TPE4 TPOS TPRO TPUB TRCK TRSN TRSO TSOA TSOP "
        "TSOT TSRC TSSE TSST TSO2 TSTU");
    return s;
}

const QSet<QByteArray> &urlFrames()
{
    static const QSet<QByteArray> s = makeSet("WCOM WCOP WOAF WOAR WOAS WORS WPAY WPUB");
    return s;
}

const QSet<QByteArray> &fastSkipFrames()
{
    static const QSet<QByteArray> s = makeSet(
        "AENC ASPI COMR ENCR EQU2 ETCO GEOB GRID LINK MCDI MLLT OWNE PRIV PCNT POSS RBUF RVA2 RVRB SEEK SIGN SYLT "
        "SYTC UFID USLT USER");
    return s;
}

// Shared by validFrames and ValidFrameIDs; adding an ID here adds it to both.
const char *const kValidFrameIDs =
    "AENC ASPI APIC COMM COMR ENCR EQU2 ETCO GEOB GRID LINK MCDI MLLT OWNE PRIV PCNT POPM POSS RBUF RVA2 RVRB SEEK "
    "SIGN SYLT SYTC TALB TBPM TCOM TCON TCOP TDEN TDLY TDOR TDRC TDRL TDTG TENC TEXT TFLT TIPL TIT1 TIT2 TIT3 TKEY "
    "TLAN TLEN TMCL TMED TMOO TOAL TOFN TOLY TOPE TOWN TPE1 TPE2 TPE3 TPE4 TPOS TPRO TPUB TRCK TRSN TRSO TSOA TSOP "
    "TSOT TSRC TSSE TSST TSTU TXXX TYER UFID USER USLT WCOM WCOP WOAF WOAR WOAS WORS WPAY WPUB WXXX";

const QSet<QByteArray> &validFrames()
{
    static const QSet<QByteArray> s = makeSet(kValidFrameIDs);
    return s;
}

const QSet<QByteArray> &rawKindFrames()
{
    static const QSet<QByteArray> s = makeSet("AENC ASPI COMR ENCR EQU2 GEOB GRID LINK PRIV SEEK SIGN SYLT UFID USER");
    return s;
}

// Space, NUL, tab, CR, LF and every other code below 32 count as blank; codes above 32 never do.
bool isBlankOrControl(QChar AChar)
{
    return AChar.unicode() <= 32;
}
} // namespace

bool TID3v2TagHelper::IsV22TextFrame(const QByteArray &AID)
{
    return v22TextFrames().contains(AID);
}
bool TID3v2TagHelper::IsTextFrame(const QByteArray &AID)
{
    return textFrames().contains(AID);
}
bool TID3v2TagHelper::IsURLFrame(const QByteArray &AID)
{
    return urlFrames().contains(AID);
}
bool TID3v2TagHelper::IsFastSkipFrame(const QByteArray &AID)
{
    return fastSkipFrames().contains(AID);
}
bool TID3v2TagHelper::IsValidFrameID(const QByteArray &AID)
{
    return validFrames().contains(AID);
}
bool TID3v2TagHelper::IsFrameIDSyntax(const QByteArray &AID)
{
    // Only upper-case ASCII letters and digits pass: "tit2" and "TIT" fail, "ZZZ9" passes.
    return AID.size() == 4 && std::all_of(AID.cbegin(), AID.cend(),
                                          [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool TID3v2TagHelper::IsRawKindFrame(const QByteArray &AID)
{
    return rawKindFrames().contains(AID);
}

bool TID3v2TagHelper::IsExperimentalFrame(const QByteArray &AID)
{
    return !AID.isEmpty() && (AID.at(0) == 'X' || AID.at(0) == 'Y' || AID.at(0) == 'Z');
}

const QList<QByteArray> &TID3v2TagHelper::ValidFrameIDs()
{
    // A plain split without makeSet's filtering, which holds because the string has single spaces
    // between IDs and none at either end.
    static const QList<QByteArray> list = QByteArray(kValidFrameIDs).split(' ');
    return list;
}

QByteArray TID3v2TagHelper::ConvertV22ID(const QByteArray &AID)
{
    // Searched linearly in table order. Not every pair keeps the meaning one to one: "TYE" becomes
    // "TDRC", "TCP" becomes "TXXX", and "PIC" becomes "APIC".
    static const char *const table[][2] = {
        {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"},
        {"TP4", "TPE4"}, {"TCM", "TCOM"}, {"TXT", "TEXT"}, {"TCO", "TCON"}, {"TAL", "TALB"}, {"TYE", "TDRC"},
        {"TPA", "TPOS"}, {"TRK", "TRCK"}, {"TMT", "TMED"}, {"TBP", "TBPM"}, {"TCR", "TCOP"}, {"TPB", "TPUB"},
        {"TEN", "TENC"}, {"TSS", "TSSE"}, {"TOF", "TOFN"}, {"TOT", "TOAL"}, {"TOA", "TOPE"}, {"TOL", "TOLY"},
        {"TOR", "TDOR"}, {"TCP", "TXXX"}, {"PIC", "APIC"}};
    for (const auto &row : table)
        if (AID == row[0])
            return QByteArray(row[1]);
    return {};
}

quint32 TID3v2TagHelper::ReadSynchsafe(const QByteArray &ABytes)
{
    // Takes at most the first four bytes and only their low 7 bits, so the result is below 2^28.
    // For example, 00 00 02 01 gives 2*128 + 1 = 257. A shorter array yields the value of the
    // bytes it has.
    quint32 value = 0;
    for (qsizetype i = 0; i < ABytes.size() && i < 4; ++i)
        value = (value << 7) | (static_cast<quint8>(ABytes.at(i)) & 0x7F);
    return value;
}

QByteArray TID3v2TagHelper::WriteSynchsafe(quint32 AValue)
{
    // Bits 28 to 31 of AValue are dropped. For example, 257 becomes 00 00 02 01, which
    // ReadSynchsafe turns back into 257.
    QByteArray out(4, '\0');
    out[0] = char((AValue >> 21) & 0x7F);
    out[1] = char((AValue >> 14) & 0x7F);
    out[2] = char((AValue >> 7) & 0x7F);
    out[3] = char(AValue & 0x7F);
    return out;
}

quint32 TID3v2TagHelper::ReadBigEndian(const QByteArray &ABytes)
{
    quint32 value = 0;
    // Up to four bytes, most significant first: 00 00 01 00 gives 256, and a three-byte array
    // gives a 24-bit value.
    for (qsizetype i = 0; i < ABytes.size() && i < 4; ++i)
        value = (value << 8) | static_cast<quint8>(ABytes.at(i));
    return value;
}

QByteArray TID3v2TagHelper::WriteBigEndian32(quint32 AValue)
{
    QByteArray out(4, '\0');
    out[0] = char((AValue >> 24) & 0xFF);
    out[1] = char((AValue >> 16) & 0xFF);
    out[2] = char((AValue >> 8) & 0xFF);
    out[3] = char(AValue & 0xFF);
    return out;
}

QByteArray TID3v2TagHelper::DeUnsynchronise(const QByteArray &AData)
{
    QByteArray out;
    out.reserve(AData.size());
    // Set by every byte copied; cleared when a zero is dropped, so only the first zero after an FF
    // goes.
    bool afterFF = false;
    for (const char c : AData) {
        // For example, FF 00 00 becomes FF 00, because after the dropped zero the second zero no
        // longer follows an FF. FF FF 00 becomes FF FF.
        if (afterFF && c == 0) {
            afterFF = false;
            continue;
        }
        out += c;
        afterFF = static_cast<quint8>(c) == 0xFF;
    }
    return out;
}

QString TID3v2TagHelper::Trim(const QString &AText)
{
    qsizetype start = 0, end = AText.size();
    // A text made only of blanks and controls ends with start == end and yields an empty string.
    while (start < end && isBlankOrControl(AText.at(start)))
        ++start;
    while (end > start && isBlankOrControl(AText.at(end - 1)))
        --end;
    return AText.mid(start, end - start);
}

QString TID3v2TagHelper::TrimRight(const QString &AText)
{
    qsizetype end = AText.size();
    while (end > 0 && isBlankOrControl(AText.at(end - 1)))
        --end;
    return AText.left(end);
}

QString TID3v2TagHelper::Decode8(const QByteArray &ABytes)
{
    return TWindows1252Codec::Decode(ABytes);
}

bool TID3v2TagHelper::FitsIn8Bit(const QString &AText)
{
    // True when encoding to the code page and decoding again gives back the same text; any
    // character the code page cannot hold changes on the way and makes it false.
    return TWindows1252Codec::Decode(TWindows1252Codec::Encode(AText)) == AText;
}

namespace {
QString unitsToString(const QByteArray &ABytes, qsizetype AFrom, bool ABigEndian)
{
    QString out;
    // Rounds down, so an odd trailing byte is ignored; AFrom never exceeds the size, because
    // callers pass 2 only after checking for two bytes.
    const qsizetype count = (ABytes.size() - AFrom) / 2;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const auto b0 = static_cast<quint8>(ABytes.at(AFrom + 2 * i));
        const auto b1 = static_cast<quint8>(ABytes.at(AFrom + 2 * i + 1));
        out += QChar(ABigEndian ? char16_t((b0 << 8) | b1) : char16_t((b1 << 8) | b0));
    }
    return out;
}
} // namespace

QString TID3v2TagHelper::DecodeFixedUTF16(const QByteArray &ABytes, bool ABigEndianWithoutMark)
{
    if (ABytes.size() >= 2) {
        const auto b0 = static_cast<quint8>(ABytes.at(0));
        const auto b1 = static_cast<quint8>(ABytes.at(1));
        // The mark is not part of the text, so decoding starts at byte 2.
        if (b0 == 0xFF && b1 == 0xFE)
            return unitsToString(ABytes, 2, false);
        if (b0 == 0xFE && b1 == 0xFF)
            return unitsToString(ABytes, 2, true);
    }
    // Encoding 1 without a mark yields an empty string rather than guessing an order.
    return ABigEndianWithoutMark ? unitsToString(ABytes, 0, true) : QString();
}

QString TID3v2TagHelper::DecodeUTF16Units(const QByteArray &ABytes, bool ABigEndianWithoutMark)
{
    if (ABytes.size() >= 2) {
        const auto b0 = static_cast<quint8>(ABytes.at(0));
        const auto b1 = static_cast<quint8>(ABytes.at(1));
        if (b0 == 0xFF && b1 == 0xFE)
            return unitsToString(ABytes, 2, false);
        if (b0 == 0xFE && b1 == 0xFF)
            return unitsToString(ABytes, 2, true);
    }
    return unitsToString(ABytes, 0, ABigEndianWithoutMark);
}

QString TID3v2TagHelper::DecodeUTF16Strings(const QByteArray &ABytes)
{
    QString out;
    bool bigEndian = false;
    qsizetype start = 0;
    // An odd last byte is cut off, so every unit read below has both bytes; start and stop stay
    // even, so stop + 1 is always inside.
    const qsizetype end = ABytes.size() - ABytes.size() % 2;
    while (start < end) {
        qsizetype stop = start;
        while (stop < end && (ABytes.at(stop) != 0 || ABytes.at(stop + 1) != 0))
            stop += 2;
        const QByteArray string = ABytes.mid(start, stop - start);
        if (string.size() >= 2) {
            const auto b0 = static_cast<quint8>(string.at(0));
            const auto b1 = static_cast<quint8>(string.at(1));
            // A mark changes the order for this and every later unmarked string; DecodeUTF16Units
            // then strips the mark itself.
            if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))
                bigEndian = b0 == 0xFE;
        }
        // The separator goes before each string after the first, so a trailing terminator adds no
        // NUL. For example, 00 00 00 00 yields one NUL between two empty strings.
        if (start > 0)
            out += QChar(0);
        out += DecodeUTF16Units(string, bigEndian);
        start = stop + 2;
    }
    return out;
}

QString TID3v2TagHelper::DecodeText(const QByteArray &ABytes, int AEncoding)
{
    switch (AEncoding) {
    case 0:
        return Decode8(ABytes);
    case 1:
        // Encoding 1 without a mark falls back to little-endian here, unlike DecodeFixedUTF16,
        // which returns empty in that case.
        return DecodeUTF16Units(ABytes, false);
    case 2:
        return DecodeUTF16Units(ABytes, true);
    case 3:
        return QString::fromUtf8(ABytes);
    default:
        return {};
    }
}

QByteArray TID3v2TagHelper::EncodeText(const QString &AText, int AEncoding, bool ANullTerminated)
{
    QByteArray out;
    switch (AEncoding) {
    case 0:
        out = TWindows1252Codec::Encode(AText);
        if (ANullTerminated)
            out += '\0';
        break;
    case 1:
        // Two bytes per UTF-16 unit, plus two for the mark and two for a terminator.
        out.reserve(2 * AText.size() + 4);
        out += char(0xFF);
        out += char(0xFE);
        for (const QChar c : AText) {
            // Low byte first, to match the FF FE mark written above.
            out += char(c.unicode() & 0xFF);
            out += char(c.unicode() >> 8);
        }
        if (ANullTerminated)
            out += QByteArray(2, '\0');
        break;
    case 3:
        out = AText.toUtf8();
        if (ANullTerminated)
            out += '\0';
        break;
    // Encoding 2 and any unknown value give an empty array.
    default:
        break;
    }
    return out;
}

int TID3v2TagHelper::WriteEncoding(TID3v2TagModes AModes, std::initializer_list<QString> ATexts)
{
    if (AModes & tmSaveUnicode)
        return 1;
    // Stops at the first text that does not fit; without tmSaveUnicode, an empty list gives 0.
    for (const QString &text : ATexts)
        if (!FitsIn8Bit(text))
            return 1;
    return 0;
}

QString TID3v2TagHelper::PictureTypeName(int AType)
{
    static const char *const names[] = {"Other",
                                        "32x32 pixels 'file icon'",
                                        "Other file icon",
                                        "Cover (front)",
                                        "Cover (back)",
                                        "Leaflet page",
                                        "Media (e.g. lable side of CD)",
                                        "Lead artist/lead performer/soloist",
                                        "Artist/performer",
                                        "Conductor",
                                        "Band/Orchestra",
                                        "Composer",
                                        "Lyricist/text writer",
                                        "Recording Location",
                                        "During recording",
                                        "During performance",
                                        "Movie/video screen capture",
                                        "A bright coloured fish",
                                        "Illustration",
                                        "Band/artist logotype",
                                        "Publisher/Studio logotype"};
    // Negative types also give "Other"; the table has exactly 21 names, for 0 to 20.
    if (AType < 0 || AType > 20)
        return QString::fromLatin1(names[0]);
    return QString::fromLatin1(names[AType]);
}

QByteArray TID3v2TagHelper::MIMETypeFromExtension(const QString &AExt)
{
    const QString ext = AExt.toLower();
    // "jpeg" and "jpg" give different MIME types, and "bmp" gives "image/bitmap"; the comparison
    // ignores case because ext is lower-cased.
    if (ext == QLatin1String("jpeg"))
        return "image/jpeg";
    if (ext == QLatin1String("jpg"))
        return "image/jpg";
    if (ext == QLatin1String("bmp"))
        return "image/bitmap";
    if (ext == QLatin1String("png"))
        return "image/png";
    if (ext == QLatin1String("gif"))
        return "image/gif";
    if (ext == QLatin1String("ico"))
        return "image/ico";
    return {};
}

QString TID3v2TagHelper::ExtensionFromMIMEType(const QByteArray &AMIMEType)
{
    const QByteArray mime = AMIMEType.toLower();
    // Accepts more spellings than MIMETypeFromExtension writes, including a bare "jpg" and
    // "image/bmp"; "jpeg" written as "image/jpeg" comes back as "jpg".
    if (mime == "image/jpeg" || mime == "jpg" || mime == "image/jpg")
        return QStringLiteral("jpg");
    if (mime == "image/bitmap" || mime == "image/bmp")
        return QStringLiteral("bmp");
    if (mime == "image/png")
        return QStringLiteral("png");
    if (mime == "image/gif")
        return QStringLiteral("gif");
    if (mime == "image/ico")
        return QStringLiteral("ico");
    return {};
}
