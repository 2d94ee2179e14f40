#pragma once
// One atom of an MP4 file: its header (size and name) and its place in the
// file and in the tree of atoms the file reader lists.
#include <QByteArray>
#include <QtGlobal>

class QIODevice;

class TM4AAtom
{
public:
    // A header is a 32-bit size and a 4-byte name; a size of 1 is followed by
    // the real size in 64 bits, a size of 0 runs to the end of the enclosing
    // atom (or of the file).
    static constexpr qint64 kHeaderSize = 8;
    static constexpr qint64 kLargeHeaderSize = 16;

    TM4AAtom() = default;
    TM4AAtom(const QByteArray &AKey, bool AExists) { Create(AKey, AExists); }
    virtual ~TM4AAtom() = default;
    TM4AAtom(const TM4AAtom &) = default;
    TM4AAtom &operator=(const TM4AAtom &) = default;

    virtual quint64 AtomSize() const { return FSize; }
    virtual void Create(const QByteArray &AKey, bool AExists);
    // Reads the header at the stream's position, which becomes Offset. AEnd is
    // where the enclosing atom (or the stream) ends. False, with Exist false,
    // when the header is cut off, its size is smaller than the header or the
    // atom reaches past AEnd.
    virtual bool LoadFromStream(QIODevice &AStream, qint64 AEnd);
    // The same for a header at APosition of AData, ending by AEnd.
    bool LoadFromBytes(const QByteArray &AData, qint64 APosition, qint64 AEnd);

    QByteArray Key() const { return FKey; }
    void SetKey(const QByteArray &AValue) { FKey = AValue; }
    bool Exist() const { return FExist; }
    QByteArray Name() const { return FName; }
    // The whole atom, header included; a size of 0 is given as what it covers.
    quint64 Size() const { return FSize; }
    // Position of the header.
    qint64 Offset() const { return FOffset; }
    int ID() const { return FID; }
    void SetID(int AValue) { FID = AValue; }
    int ParentID() const { return FParentID; }
    void SetParentID(int AValue) { FParentID = AValue; }

    qint64 HeaderSize() const { return FHeaderSize; }
    // The size is held in the 64-bit field behind a 32-bit 1.
    bool LargeSize() const { return FHeaderSize == kLargeHeaderSize; }
    // The size field is 0: the atom runs to the end of what encloses it.
    bool SizeToEnd() const { return FSizeToEnd; }
    qint64 BodyOffset() const { return FOffset + FHeaderSize; }
    qint64 BodySize() const { return qint64(FSize) - FHeaderSize; }
    qint64 EndOffset() const { return FOffset + qint64(FSize); }

protected:
    // Decodes a header from AHead (8 bytes, or 16 for a 64-bit size) standing
    // at APosition, with ARoom bytes up to the end of what encloses it.
    bool DecodeHeader(const QByteArray &AHead, qint64 APosition, qint64 ARoom);

    QByteArray FKey;
    bool FExist = false;
    QByteArray FName;
    quint64 FSize = 0;
    qint64 FOffset = 0;
    int FID = -1;
    int FParentID = -1;
    qint64 FHeaderSize = kHeaderSize;
    bool FSizeToEnd = false;
};
