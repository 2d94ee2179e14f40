#pragma once
// What every item atom of an MP4 tag's item list ("ilst") offers beside its
// field: its atom as written, what `nimbal info` shows of it, and a copy.
// The item's field (TVexaAbstractTagField) carries the atom's name as its key;
// "\xA9" is the byte of "©".
#include <QByteArray>
#include <QString>

class TVexaAbstractTagField;

class TM4ATagItem
{
public:
    virtual ~TM4ATagItem() = default;

    // The whole item atom: header (size, the key as name) and body.
    virtual QByteArray ItemAtom() const = 0;
    // The item's name for display: the key, for a freeform item
    // "----:mean:name".
    virtual QByteArray DisplayID() const = 0;
    // Its value as text: texts as they are, numbers in decimal, track and disc
    // numbers "n/m", a flag "Yes" or "No", pictures by type and size.
    virtual QString DisplayText() const = 0;
    // A copy of the item, with its field.
    virtual TVexaAbstractTagField *CloneItem() const = 0;

    // The size of the item atom as read; 0 for an item made here.
    quint32 Size() const { return FSize; }
    void SetSize(quint32 AValue) { FSize = AValue; }

protected:
    quint32 FSize = 0;
};
