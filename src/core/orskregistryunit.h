#pragma once
// The settings store: every persistent option as a flat set of named, typed
// values with built-in defaults, kept in "Options.dat". Used from the main
// thread only.
#include "regvalueitem.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TOrskRegistryUnit
{
public:
    // Fills the store with the built-in defaults.
    TOrskRegistryUnit();

    // Reads a settings file. A missing, unreadable or malformed file changes
    // nothing and returns false. Known keys take the file's value and keep
    // their type; unknown keys are added with the file's type and value.
    bool LoadSettings(const QString &AFilename);
    // Parses settings text (as LoadSettings does for a file).
    bool LoadSettingsText(const QByteArray &AText);
    // Writes every value to AFilename through a temporary file in the same
    // folder that is renamed over the old one; the old file stays intact on
    // any failure. Returns false when the file could not be written.
    bool SaveSettings(const QString &AFilename) const;
    // The exact bytes SaveSettings writes.
    QByteArray SettingsText() const;

    // The value, else the built-in default, else empty.
    QString GetString(const QString &AName) const;
    // The value as a number, else the built-in default; a value that is not a
    // number, and a key unknown to both, give ADefault.
    int GetInteger(const QString &AName, int ADefault = 0) const;
    // "-1", "0", "True", "False" (any case) and any number, non-zero meaning
    // true; a missing key or an unreadable value give false.
    bool GetBoolean(const QString &AName) const;

    // These update the value of a key (its type stays as it is) or add a key
    // of type rtString, rtInteger or rtBoolean.
    void SetString(const QString &AName, const QString &AValue);
    void SetInteger(const QString &AName, int AValue);
    void SetBoolean(const QString &AName, bool AValue);

    bool PropertyExists(const QString &AName) const;
    // The current item of a key; nullptr when there is none.
    const TRegValueItem *FindItem(const QString &AName) const;
    // Keys in the order they are written: the defaults first, then keys
    // loaded or set later in the order they arrived.
    QStringList Keys() const { return FKeyOrder; }

    // Key whose value is never written to disk (secrets live in the system
    // keychain): it is saved with an empty value.
    static QString ProxyPasswordKey() { return QStringLiteral("ProxyPassword"); }
    // The machine-wide default language: "Active Language" of the system-scope
    // settings "Corvantis Software/Tavlo"; empty when missing.
    static QString DefaultActiveLanguage();
    // Today's day number (days since 30 December 1899, rounded) as the update
    // check counts days.
    static int TodayDayNumber();

private:
    void PutDefault(const QString &AName, int AType, const QString &AValue);
    void Put(const QString &AName, int AType, const QString &AValue);

    QHash<QString, TRegValueItem> FKeyList;
    QHash<QString, TRegValueItem> FDefaultKeyList;
    QStringList FKeyOrder;
};
