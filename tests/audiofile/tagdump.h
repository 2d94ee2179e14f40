#pragma once
// The tags of a file of any format nimbal writes, as python3-mutagen reads
// them, in one flat form for comparisons: a JSON object by key, each a list
// of texts in the file's order. ID3v2 (an MP3 or a bare tag file): frames by
// ID, "TXXX:<description>", "COMM:<description>", "POPM:<e-mail>" (the
// rating), "APIC"; APEv2 (AAC, Musepack, WavPack): items by key, binary
// values as the SHA-1 of their bytes; FLAC and Ogg: comments by key as
// stored, FLAC pictures as "PICTURE"; MP4: items by mutagen's key ("trkn" and
// "disk" as "n/m", Booleans as true/false, freeform values as text, covers
// as "covr", integers of no data type in decimal); WMA: attributes by name, "WM/Picture" decoded. Every picture
// reads "type|MIME|description|SHA-1 of the data" (MP4 covers have type 3
// and no description).
#include "testsupport.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

namespace tagdump {

inline const QString &script()
{
    static const QString text = QStringLiteral(R"(
import sys, json, hashlib, struct, mutagen
from mutagen.apev2 import APEv2, BINARY
from mutagen.id3 import ID3
path, kind = sys.argv[1], sys.argv[2]
out = {}
def add(k, v): out.setdefault(k, []).append(v)
def sha(b): return hashlib.sha1(bytes(b)).hexdigest()
def pic(t, mime, desc, data): return '%d|%s|%s|%s' % (t, mime, desc, sha(data))
def wstr(b):
    i = 0
    while b[i:i + 2] != b'\0\0': i += 2
    return b[:i].decode('utf-16-le'), b[i + 2:]
if kind == 'id3':
    for f in ID3(path, translate=False).values():
        i = f.FrameID
        if i == 'APIC': add(i, pic(f.type, f.mime, f.desc, f.data))
        elif i == 'POPM': add('POPM:' + f.email, str(f.rating))
        elif i == 'TXXX': add('TXXX:' + f.desc, '\0'.join(f.text))
        elif i == 'COMM': add('COMM:' + f.desc, '\0'.join(f.text))
        elif i == 'WXXX': add('WXXX:' + f.desc, f.url)
        elif i == 'USLT': add(i, f.text)
        elif i.startswith('W'): add(i, f.url)
        elif i.startswith('T'): add(i, '\0'.join(str(t) for t in f.text))
        else: add(i, '')
elif kind == 'ape':
    for k, v in APEv2(path).items(): add(k, sha(v.value) if v.kind == BINARY else str(v))
elif kind == 'vorbis':
    f = mutagen.File(path)
    for k, v in f.tags: add(k, v)
    for p in getattr(f, 'pictures', []): add('PICTURE', pic(p.type, p.mime, p.desc, p.data))
elif kind == 'mp4':
    f = mutagen.File(path)
    for k, vs in (f.tags or {}).items():
        for v in (vs if isinstance(vs, list) else [vs]):
            if k == 'covr': add(k, pic(3, {13: 'image/jpeg', 14: 'image/png'}.get(v.imageformat, '?'), '', v))
            elif isinstance(v, tuple): add(k, '%d/%d' % v)
            elif isinstance(v, bool): add(k, 'true' if v else 'false')
            elif isinstance(v, bytes): add(k, v.decode('utf-8', 'replace'))
            else: add(k, str(v))
    # Items mutagen leaves unparsed (integers of no type): their data atoms.
    for k, raws in getattr(f.tags, '_failed_atoms', {}).items():
        for raw in raws:
            while len(raw) >= 16 and raw[4:8] == b'data':
                size = struct.unpack('>I', raw[:4])[0]
                add(k, str(int.from_bytes(raw[16:size], 'big')))
                raw = raw[size:]
elif kind == 'asf':
    f = mutagen.File(path)
    for k, vs in f.tags.items():
        for v in vs:
            if k == 'WM/Picture':
                b = bytes(v.value)
                size = struct.unpack('<I', b[1:5])[0]
                mime, rest = wstr(b[5:])
                desc, rest = wstr(rest)
                add(k, pic(b[0], mime, desc, rest[:size]))
            elif isinstance(v.value, bool): add(k, 'true' if v.value else 'false')
            else: add(k, str(v.value))
print(json.dumps(out, ensure_ascii=False))
)");
    return text;
}

// The reader of a file by its extension ("id3" for anything else).
inline QString kindOf(const QString &AFile)
{
    const QString ext = AFile.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("aac") || ext == QLatin1String("mpc") || ext == QLatin1String("wv") ||
        ext == QLatin1String("ape"))
        return QStringLiteral("ape");
    if (ext == QLatin1String("flac") || ext == QLatin1String("ogg"))
        return QStringLiteral("vorbis");
    if (ext == QLatin1String("m4a") || ext == QLatin1String("mp4"))
        return QStringLiteral("mp4");
    if (ext == QLatin1String("wma"))
        return QStringLiteral("asf");
    return QStringLiteral("id3");
}

inline QJsonObject read(const QString &AFile, const QString &AKind = {})
{
    const testsupport::ToolResult r =
        testsupport::run(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"), script(), AFile, AKind.isEmpty() ? kindOf(AFile) : AKind});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

// The values of a key, joined by "\n" (empty when the key is missing).
inline QString values(const QJsonObject &ADump, const QString &AKey)
{
    QStringList texts;
    for (const QJsonValue &value : ADump[AKey].toArray())
        texts << value.toString();
    return texts.join(QLatin1Char('\n'));
}

inline QString sha1(const QByteArray &ABytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Sha1).toHex());
}

// A picture in the form read() gives.
inline QString picture(int AType, const QString &AMIME, const QString &ADescription, const QByteArray &AData)
{
    return QStringLiteral("%1|%2|%3|%4").arg(AType).arg(AMIME, ADescription, sha1(AData));
}

} // namespace tagdump
