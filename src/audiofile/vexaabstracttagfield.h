#pragma once
// Base of one field of a tag (a frame, an item, an atom).
#include <QByteArray>
#include <QString>

class QIODevice;

class TVexaAbstractTagField
{
public:
    explicit TVexaAbstractTagField(const QByteArray &AKey = {}, bool AExists = false) : FKey(AKey), FExists(AExists) {}
    virtual ~TVexaAbstractTagField() = default;
    TVexaAbstractTagField(const TVexaAbstractTagField &) = delete;
    TVexaAbstractTagField &operator=(const TVexaAbstractTagField &) = delete;

    virtual bool GetExists() const { return FExists; }
    virtual void Clear() {}
    // Whether a writer that rebuilds the tag from the canonical values keeps
    // this field (one the values have no place for).
    virtual bool IsCopyNeeded() const { return false; }
    virtual qint64 GetFrameSize() const { return 0; }
    // Readers return false instead of throwing when the stream ends early.
    virtual bool LoadFromStream(QIODevice &AStream, bool AUnsynchronization);
    virtual void SaveToStream(QIODevice &AStream) const;
    virtual QString ToString() const;
    // Short class label used by ToString.
    virtual QString ClassName() const { return QStringLiteral("TVexaAbstractTagField"); }

    bool Exists() const { return GetExists(); }
    const QByteArray &Key() const { return FKey; }
    void SetKey(const QByteArray &AKey) { FKey = AKey; }
    qint64 OffsetInStream() const { return FOffsetInStream; }
    void SetOffsetInStream(qint64 AValue) { FOffsetInStream = AValue; }

protected:
    QByteArray FKey;
    bool FExists = false;
    qint64 FOffsetInStream = -1;
};
