#pragma once
// The metadata attributes of an ASF file, read from and written into its
// header: the Content Description object (title, author, copyright,
// description, rating), the Extended Content Description object and, inside
// the Header Extension, the Metadata and Metadata Library objects. The
// attributes are listed in that order of objects and, within an object, in
// the order they are stored.
//
// Writing builds a new header — the rebuilt attribute objects in the places
// of the old ones, every other object byte for byte, the File Properties file
// size up to date — and copies the Data object and all behind it unchanged
// into a new file that then replaces the original. Only a header that was read
// completely is written.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QIODevice;

// The object an attribute is kept in.
enum class TASFAttributeObject : quint8 { ContentDescription, ExtendedContentDescription, Metadata, MetadataLibrary };

// Value types, numbered as the attribute list numbers them.
enum TASFDataType : quint16 {
    adtDWord = 0,
    adtString = 1,
    adtBinary = 2,
    adtBool = 3,
    adtQWord = 4,
    adtWord = 5,
    adtGUID = 6
};

struct TASFAttribute {
    QString Name;
    TASFDataType Type = adtString;
    // The value's bytes as stored in Object: strings UTF-16LE with their
    // terminator, numbers little-endian (a Boolean takes 4 bytes in the
    // Extended Content Description, 2 in the Metadata objects).
    QByteArray Value;
    TASFAttributeObject Object = TASFAttributeObject::ExtendedContentDescription;
    quint16 Stream = 0;
    quint16 Language = 0;

    // A string's text (up to its terminator).
    QString Text() const;
    // A number or Boolean (the bytes there are, little-endian, at most 8).
    quint64 Number() const;
    // The value as stored in another object (only a Boolean's width changes).
    QByteArray ValueFor(TASFAttributeObject AObject) const;

    static TASFAttribute String(const QString &AName, const QString &AText);
    static TASFAttribute Binary(const QString &AName, const QByteArray &ABytes);
};

class TASFAttributeStore
{
public:
    // A larger header is not read.
    static constexpr qint64 kMaxHeaderSize = qint64(256) << 20;

    // Reads the attributes of the header at the device's beginning. Never
    // throws: what could be read stays, and Damage says what could not.
    // False when the device holds no ASF header object.
    bool Read(QIODevice &ADevice);
    // Reads the named file; false when it cannot be opened or is no ASF file.
    bool ReadFile(const QString &AFilename);

    bool IsASF() const { return FIsASF; }
    // Why the header cannot be written anew; empty when it can.
    QString Damage() const { return FDamage; }

    const QList<TASFAttribute> &Attributes() const { return FAttributes; }
    // Removes every attribute of the name (ignoring case).
    void Remove(const QString &AName);
    void RemoveIf(const std::function<bool(const TASFAttribute &)> &APredicate) { FAttributes.removeIf(APredicate); }
    // Every attribute of the name (ignoring case) is replaced by one string
    // attribute, kept where the first of them was (object, stream, language)
    // when it fits there; an empty text only removes.
    void SetString(const QString &AName, const QString &AText);
    void Append(const TASFAttribute &AAttribute) { FAttributes << AAttribute; }
    // Removes every attribute.
    void Clear() { FAttributes.clear(); }

    // The first object of the header (not of its extension) with the GUID
    // (text form), whole; empty when there is none.
    QByteArray HeaderObject(const char *AGuid) const;
    // The objects of the header with the GUID give way to AObject, a whole
    // object, written where the first of them was, else behind the others;
    // an empty AObject removes them.
    void SetHeaderObject(const char *AGuid, const QByteArray &AObject);

    // The new header object for the attributes, for a file whose data object
    // and all behind it take ARestSize bytes. Throws EVexaAudioFile when the
    // attributes do not fit into the objects' counts and lengths.
    QByteArray BuildHeader(qint64 ARestSize) const;
    // Writes the file anew with the attributes (see above). Throws
    // EVexaAudioFile and leaves the file as it was when anything fails.
    void Save(const QString &AFilename) const;

private:
    struct TObjectSpan {
        QString Guid;
        qsizetype Offset = 0;
        qsizetype Size = 0;
    };
    void ReadHeader(QIODevice &ADevice);
    void ReadHeaderExtension(const TObjectSpan &AObject);
    void ReadContentDescription(const TObjectSpan &AObject);
    void ReadExtendedContentDescription(const TObjectSpan &AObject);
    void ReadMetadata(const TObjectSpan &AObject, TASFAttributeObject AKind);
    void SetDamage(const QString &AText);
    // The object an attribute is written to: where it is kept when it fits
    // there, else the next that can hold it.
    static TASFAttributeObject Placement(const TASFAttribute &AAttribute, bool AContentDescriptionTaken);

    bool FIsASF = false;
    QString FDamage;
    QByteArray FHeader;
    quint32 FDeclaredObjects = 0;
    QList<TObjectSpan> FObjects;          // the header's objects
    QList<TObjectSpan> FExtensionObjects; // the objects of the first Header Extension
    qint64 FFileSize = 0;
    QList<TASFAttribute> FAttributes;
    // The objects SetHeaderObject replaces, by GUID.
    QList<QPair<QString, QByteArray>> FReplacedObjects;
};
