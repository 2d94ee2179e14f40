#pragma once
// The attributes of a WMA file as a list of named, typed values, read from and
// written into its ASF header (TASFAttributeStore). "WM/Picture" values carry
// a picture, "WM/Text" values a description and a text; both are parsed and
// built here. Every file operation works on a fresh read of the file, so
// nothing of one operation carries over into the next.
#include "asfattributestore.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;
class TVexaID3v2AttachedPictureField;
class TVexaID3v2TXXXWXXXField;

// One attribute. DataType numbers as TASFDataType.
class TWMAAttributeInternal
{
public:
    TWMAAttributeInternal();
    ~TWMAAttributeInternal();
    TWMAAttributeInternal(const TWMAAttributeInternal &) = delete;
    TWMAAttributeInternal &operator=(const TWMAAttributeInternal &) = delete;

    quint32 DataType = adtString;
    QString Name;
    QString StringContent;
    bool BooleanContent = false;
    quint32 IntegerContent = 0;
    quint64 QWordContent = 0;
    // The picture of a "WM/Picture" value, the description and text of a
    // "WM/Text" value (both empty otherwise).
    std::unique_ptr<TVexaID3v2AttachedPictureField> APIC;
    std::unique_ptr<TVexaID3v2TXXXWXXXField> TXXX;
    // A GUID value in text form.
    QString GUIDText;
    // The size of a binary value.
    qsizetype BinarySize = 0;
};

class TWMAManagerManaged
{
public:
    static const QString kPicture;  // "WM/Picture"
    static const QString kUserText; // "WM/Text"

    TWMAManagerManaged();
    ~TWMAManagerManaged();
    TWMAManagerManaged(const TWMAManagerManaged &) = delete;
    TWMAManagerManaged &operator=(const TWMAManagerManaged &) = delete;

    // Lists the attributes of the named file (of the device); true when it
    // holds any. Never throws.
    bool ReadFile(const QString &AFilename);
    bool ReadStream(QIODevice &AStream);
    // Removes the metadata attributes of the named file; the attributes that
    // describe its encoding (TechnicalNames) stay. Throws EVexaAudioFile.
    static void ClearAllTags(const QString &AFilename);

    // Why the file's header could not be read completely; empty when it could.
    QString Damage() const { return FDamage; }

    // Removes every picture attribute from the list.
    void ClearAPIC();
    bool AttributeExists(const QString &AName) const { return GetAttributeByName(AName) != nullptr; }
    // The first attribute of the name (ignoring case), or nullptr.
    TWMAAttributeInternal *GetAttributeByName(const QString &AName) const;
    // Gives the first attribute of the name the text, or appends a string attribute.
    void AddStringAttribute(const QString &AName, const QString &AContent);
    // Every attribute of the name becomes a string attribute with the text;
    // one is added when there is none. An empty text removes them instead.
    void UpdateItem(const QString &AName, const QString &AContent);
    // Removes every attribute of the name (ignoring case), also from the file
    // when the changes are applied.
    void RemoveAttribute(const QString &AName);
    // Appends a picture attribute holding a copy of the picture.
    void AddPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC);
    // Writes what was set, removed or added since the read into the named
    // file: each name set as one string attribute, the removed names gone,
    // the pictures replaced when they changed; the track number and release
    // year as listed (a number is listed as its text), "WM/Track" removed.
    // Every other attribute stays as it is, several values of one name, empty
    // values and pictures we cannot read included. Throws EVexaAudioFile and
    // leaves the file as it was when anything fails.
    void ApplyChanges(const QString &AFilename) const;

    int GetFirstPictureIndex() const { return GetNextPictureIndex(-1); }
    int GetNextPictureIndex(int AIndex) const;
    int GetFirstTXXXIndex() const { return GetNextTXXXIndex(-1); }
    int GetNextTXXXIndex(int AIndex) const;

    int AttributeCount() const { return int(FAttributeList.size()); }
    TWMAAttributeInternal *Attribute(int AIndex) const { return FAttributeList.at(AIndex).get(); }
    int PictureCount() const;
    int FirstPicture() const { return FFirstPicture; }
    int FirstTXXX() const { return FFirstTXXX; }

    // A "WM/Picture" value: picture type, data length, MIME type, description,
    // data. False when it is not one whole picture.
    static bool ParsePicture(const QByteArray &AValue, TVexaID3v2AttachedPictureField &APIC);
    static QByteArray BuildPicture(const TVexaID3v2AttachedPictureField &APIC);
    // A "WM/Text" value: description and text, each UTF-16LE up to a NUL.
    static bool ParseUserText(const QByteArray &AValue, TVexaID3v2TXXXWXXXField &ATXXX);
    // The attributes describing a file's encoding, which clearing keeps.
    static const QStringList &TechnicalNames();

private:
    bool Load(const TASFAttributeStore &AStore);

    int FFirstPicture = -1;
    int FFirstTXXX = -1;
    QString FDamage;
    // Names set or removed, and whether the pictures were: only these reach the file.
    QStringList FChanged;
    QStringList FRemoved;
    bool FPicturesChanged = false;
    std::vector<std::unique_ptr<TWMAAttributeInternal>> FAttributeList;
};
