/*
 * Keeps an MP4 item's body as raw bytes and writes it back unchanged, so an item this code cannot
 * interpret survives a rewrite. The body is parsed only for display. SubAtomText finds the "mean"
 * and "name" children that make up a freeform item's DisplayID, and DisplayText decodes the "data"
 * values by their type code. Neither of them changes FData.
 */
#include "vexam4aunkownfield.h"

#include "m4atagbytes.h"

#include <QStringDecoder>
#include <QStringList>

namespace {
// The number in a "data" atom of type 21 (signed) or 22 (unsigned).
QString integerText(const QByteArray &APayload, bool ASigned)
{
    const qsizetype size = APayload.size();
    // Other widths, 5 to 7 among them, give an empty text, which DisplayText later drops.
    if (size != 1 && size != 2 && size != 3 && size != 4 && size != 8)
        return {};
    quint64 value = 0;
    for (const char byte : APayload)
        value = value << 8 | quint8(byte);
    // Sign extension: a one-byte FF has its top bit set and gives 255 - 256 = -1. An 8-byte value
    // needs no adjustment, because the cast to qint64 already reads it as signed.
    if (ASigned && size < 8 && (value >> (size * 8 - 1)) != 0)
        return QString::number(qint64(value) - (qint64(1) << (size * 8)));
    return ASigned ? QString::number(qint64(value)) : QString::number(value);
}
} // namespace

TVexaM4AUnkownField::TVexaM4AUnkownField(const QByteArray &AKey, const QByteArray &AData)
    : TVexaAbstractTagField(AKey), FData(AData)
{
}

void TVexaM4AUnkownField::LoadFromBody(const QByteArray &ABody)
{
    FData = ABody;
    FSize = quint32(ABody.size() + 8);
}

QByteArray TVexaM4AUnkownField::ItemAtom() const
{
    return M4ATagBytes::Atom(FKey, FData);
}

QByteArray TVexaM4AUnkownField::SubAtomText(const QByteArray &AName) const
{
    for (const M4ATagBytes::TChild &child : M4ATagBytes::Children(FData, 0, FData.size()))
        if (!child.Truncated && child.Name == AName)
            return child.BodySize() >= 4 ? FData.mid(child.BodyStart() + 4, child.BodySize() - 4) : QByteArray();
    return {};
}

QByteArray TVexaM4AUnkownField::DisplayID() const
{
    if (!IsFreeform())
        return FKey;
    // The key, mean and name are joined with ':'. A missing child leaves its part empty, as in
    // "----::".
    return FKey + ':' + Mean() + ':' + Name();
}

QString TVexaM4AUnkownField::DisplayText() const
{
    QList<M4ATagBytes::TDataValue> values;
    // The return value is not checked, so DisplayText shows whatever values the list holds.
    M4ATagBytes::DataValues(FData, values);
    QStringList texts;
    for (const M4ATagBytes::TDataValue &value : std::as_const(values)) {
        switch (value.Type) {
        case 1:
            texts << QString::fromUtf8(value.Payload);
            break;
        case 2: {
            QStringDecoder decoder(QStringDecoder::Utf16BE);
            texts << decoder.decode(value.Payload);
            break;
        }
        case 21:
        case 22:
            texts << integerText(value.Payload, value.Type == 21);
            break;
        default:
            break;
        }
    }
    // Values of other types, and integers of unsupported widths, leave empty strings; removing
    // them avoids stray ';' separators.
    texts.removeAll(QString());
    return texts.join(QLatin1Char(';'));
}

TVexaAbstractTagField *TVexaM4AUnkownField::CloneItem() const
{
    auto *copy = new TVexaM4AUnkownField(FKey, FData);
    copy->FSize = FSize;
    return copy;
}
