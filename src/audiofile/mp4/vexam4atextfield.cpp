/*
 * Reads a text item's "data" values as UTF-8, joins them with ";" into FContent and writes the
 * text back as a single "data" atom whose type DataType picks from the key. An item read with
 * several values is therefore written back as one value holding the joined text.
 */
#include "vexam4atextfield.h"

#include "m4atagbytes.h"

#include <QStringList>

TVexaM4ATextField::TVexaM4ATextField(const QByteArray &AKey, const QString &AText) : TVexaAbstractTextField(AKey)
{
    FContent = AText;
}

bool TVexaM4ATextField::LoadFromBody(const QByteArray &ABody)
{
    QList<M4ATagBytes::TDataValue> values;
    // An empty value list also fails, and FContent and FSize keep their old values.
    if (!M4ATagBytes::DataValues(ABody, values) || values.isEmpty())
        return false;
    QStringList texts;
    for (const M4ATagBytes::TDataValue &value : std::as_const(values))
        texts << QString::fromUtf8(value.Payload);
    FContent = texts.join(QLatin1Char(';'));
    FSize = quint32(ABody.size() + 8);
    return true;
}

quint32 TVexaM4ATextField::DataType() const
{
    // Example: "\xA9nam" and "AART" give 1, and "tit3" gives 0.
    return FKey.startsWith('\xA9') || FKey.compare("aART", Qt::CaseInsensitive) == 0 ? 1 : 0;
}

QByteArray TVexaM4ATextField::ItemAtom() const
{
    return M4ATagBytes::Atom(FKey, M4ATagBytes::DataAtom(DataType(), FContent.toUtf8()));
}

TVexaAbstractTagField *TVexaM4ATextField::CloneItem() const
{
    auto *copy = new TVexaM4ATextField(FKey, FContent);
    copy->FSize = FSize;
    return copy;
}
