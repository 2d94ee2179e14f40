/*
 * Holds the program's named settings as typed text values in a live list, alongside a list of
 * defaults that the constructor fills. Put keeps each name's first-seen order in FKeyOrder.
 * SettingsText writes the live list in that order as an XML items document. LoadSettingsText reads
 * the same shape back and applies it only when the whole text parses. SaveSettings writes through
 * QSaveFile, so the old file stays until the commit succeeds. Getters read the live value; for
 * strings and integers they fall back to the default.
 */
#include "orskregistryunit.h"

#include "format.h"
#include "vexaxmlhelper.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <limits>
#include <utility>
#include <vector>

namespace {

// Options.dat is a few kilobytes; anything far larger is not ours.
constexpr qint64 kMaxSettingsSize = 16 * 1024 * 1024;

QString boolText(bool AValue)
{
    // True is stored as "-1" and false as "0". GetBoolean reads any non-zero integer as true.
    return AValue ? QStringLiteral("-1") : QStringLiteral("0");
}

bool readInteger(const QString &AText, int &AOut)
{
    bool ok = false;
    // The text is parsed as 64-bit and then range-checked, so "3000000000" is refused instead of
    // wrapping.
    const qlonglong v = AText.trimmed().toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    AOut = static_cast<int>(v);
    return true;
}

// Earlier writers referenced each UTF-16 half of a character outside the
// Basic Multilingual Plane separately ("&#55357;&#56832;"), which no XML
// parser accepts; join such pairs into one reference before parsing.
QByteArray joinSurrogateReferences(const QByteArray &AText)
{
    // Surrogate halves lie in 55296..57343, and all their decimal references start with 55, 56 or
    // 57. Text without those prefixes skips the regex.
    if (!AText.contains("&#55") && !AText.contains("&#56") && !AText.contains("&#57"))
        return AText;
    static const QRegularExpression pair(QStringLiteral("&#(\\d{5});&#(\\d{5});"));
    // Latin-1 maps each byte to one character and back again, so UTF-8 bytes come through the
    // round trip unchanged.
    QString text = QString::fromLatin1(AText);
    QString out;
    qsizetype last = 0;
    auto it = pair.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const uint hi = m.captured(1).toUInt();
        const uint lo = m.captured(2).toUInt();
        // A pair that is not a high surrogate followed by a low one is left as written.
        if (!QChar::isHighSurrogate(hi) || !QChar::isLowSurrogate(lo))
            continue;
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // For example, &#55357;&#56832; becomes &#128512;.
        out +=
            QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(static_cast<char16_t>(hi), static_cast<char16_t>(lo)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toLatin1();
}

const char *const kWordCapitalization[] = {
    "ABBA",      "ACDC",    "ATB",       "BBC",      "CJ",   "CoRo", "D'Agostino", "DB",       "DJ",      "DJs@Work",
    "feat",      "GB",      "IceMC",     "II",       "III",  "INXS", "IV",         "KLF",      "KRS-One", "LP",
    "MacDonald", "MC",      "McCartney", "McDonald", "MCs",  "MTV",  "N'Sync",     "O'Connor", "'Oh",     "R&B",
    "RMB",       "Run-DMC", "S'Express", "TV",       "UB40", "UK",   "USA",        "VIII",     "VNV",     "vs"};

} // namespace

TOrskRegistryUnit::TOrskRegistryUnit()
{
    const auto s = [this](const char *AName, const QString &AValue) {
        PutDefault(QString::fromLatin1(AName), rtString, AValue);
    };
    const auto i = [this](const char *AName, int AValue) {
        PutDefault(QString::fromLatin1(AName), rtInteger, QString::number(AValue));
    };
    const auto b = [this](const char *AName, bool AValue) {
        PutDefault(QString::fromLatin1(AName), rtBoolean, boolText(AValue));
    };

    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // An empty location stays empty rather than becoming "/".
    if (!music.isEmpty() && !music.endsWith(QLatin1Char('/')))
        music += QLatin1Char('/');
    QString words;
    // Every word is followed by '|', the last one included: "ABBA|ACDC|...|vs|".
    for (const char *w : kWordCapitalization)
        words += QString::fromLatin1(w) + QLatin1Char('|');

    s("SaveToFolder", music);
    i("ActiveEncoderType", 3);
    b("OutputToSameFolder", false);
    b("PostAnalyse", false);
    s("AddFolderFormats",
      QStringLiteral("*.MP3;*.MP2;*.MPC;*.MP+;*.OGG;*.WMA;*.flac;*.fla;*.ape;*.m4a;*.m4p;*.mp4;*.m4b;*.wav;*.wave;*.wv;"
                     "*.wvc;*.aac"));
    i("ConflictingFilename", 1);
    b("DeleteSourceFiles", false);
    b("PerformConversionPreChecks", false);
    i("PrecheckOption", 0);
    b("AutoCheckForUpdates", true);
    i("UpdateCheckInterval", 30);
    i("NextUpdateCheck", TodayDayNumber() + 30);
    s("ProxyAddress", QString());
    s("ProxyUser", QString());
    s("ProxyPassword", QString());
    i("ProxyPort", 80);
    s("ActiveLanguage", DefaultActiveLanguage());
    i("AAC_VBRQuality", 3);
    b("MP3_EncodeInCBR", true);
    i("MP3_CBRPreset", 5);
    i("MP3_VBRPreset", 4);
    b("MP3_UseMP3Gain", false);
    b("MP3_UseTrackGain", true);
    b("MP3_JoinWithoutReencoding", false);
    i("MPC_Quality", 2);
    i("OGG_Quality", 4);
    b("OGG_UseVorbisGain", false);
    b("OGG_UseTrackGain", true);
    i("WMA_Frequency", 44100);
    i("WMA_Channels", 2);
    b("WMA_EncodeInCBR", true);
    i("WMA_CBRBitrate", 128);
    i("WMA_VBRBitrate", 100);
    i("WAVPACK_Quality", 1);
    b("WAVPACK_UseVolumeGain", false);
    b("WAVPACK_UseTrackGain", true);
    i("MP4_VBRQuality", 3);
    i("M4A_VBRQuality", 3);
    i("FLAC_Compression", 4);
    b("FLAC_UseFLACGain", false);
    i("InsertSilenceSeconds", 0);
    b("GenerateCueFile", true);
    b("AS_WriteChapters", true);
    b("WarnMixedFileModes", true);
    i("TavloRightSidebarWidth", 236);
    b("CapitalizeWords", true);
    b("AS_CapitalizeWords", true);
    b("AS_ShowWaveForm", true);
    i("AS_Volume", 127);
    s("AS_CharCapitalization", QStringLiteral("-) ./:([]\""));
    s("AS_WordCapitalization", words);
}

void TOrskRegistryUnit::PutDefault(const QString &AName, int AType, const QString &AValue)
{
    // Defaults go into both lists. Put only overwrites the value of a name that already exists, so
    // loading or setting a defaulted name later keeps the default's type.
    FDefaultKeyList.insert(AName, TRegValueItem(AType, AValue));
    Put(AName, AType, AValue);
}

void TOrskRegistryUnit::Put(const QString &AName, int AType, const QString &AValue)
{
    // An existing name keeps its type and its position. Only a new name is appended to FKeyOrder.
    auto it = FKeyList.find(AName);
    if (it != FKeyList.end()) {
        it->Value = AValue;
        return;
    }
    FKeyList.insert(AName, TRegValueItem(AType, AValue));
    FKeyOrder.append(AName);
}

QString TOrskRegistryUnit::DefaultActiveLanguage()
{
    QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Corvantis Software"),
                      QStringLiteral("Tavlo"));
    const QVariant v = machine.value(QStringLiteral("Active Language"));
    // A missing value, or one that is not text, gives an empty language.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

int TOrskRegistryUnit::TodayDayNumber()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Counts days since 1899-12-30 plus the fraction of the current local day, then rounds half to
    // even. At 18:00 the fraction 0.75 rounds up to tomorrow's number; at exactly noon, 0.5 rounds
    // to whichever day is even.
    const double days =
        static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
    return static_cast<int>(RoundHalfEven(days));
}

bool TOrskRegistryUnit::LoadSettings(const QString &AFilename)
{
    QFile file(AFilename);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    // Files over 16 MiB are refused, and at most that many bytes are read even if the file has
    // grown since the check.
    if (file.size() > kMaxSettingsSize)
        return false;
    return LoadSettingsText(file.read(kMaxSettingsSize));
}

bool TOrskRegistryUnit::LoadSettingsText(const QByteArray &AText)
{
    // Parse everything first: a file that fails half-way changes nothing.
    std::vector<std::pair<QString, TRegValueItem>> items;
    QXmlStreamReader xml(joinSurrogateReferences(AText));
    // The first element is taken as the root whatever its name, and each element directly below it
    // becomes one item.
    if (!xml.readNextStartElement())
        return false;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes attrs = xml.attributes();
        const QString name = attrs.value(QLatin1String("name")).toString();
        bool ok = false;
        int type = attrs.value(QLatin1String("type")).toInt(&ok);
        // A missing or non-numeric type becomes rtUndefined instead of failing the load.
        if (!ok)
            type = rtUndefined;
        // Text inside nested child elements is included rather than treated as an error.
        const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (xml.hasError())
            return false;
        items.emplace_back(name, TRegValueItem(type, value));
    }
    // Read to the end so that trailing garbage counts as a broken file.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return false;
    // A name repeated in the text ends up with its last value.
    for (const auto &[name, item] : items)
        Put(name, item.ValueType, item.Value);
    return true;
}

QByteArray TOrskRegistryUnit::SettingsText() const
{
    QString text = TVexaXMLHelper::GetXMLProcessingInstruction() + QLatin1String("\r\n<items>\r\n");
    for (const QString &key : FKeyOrder) {
        const TRegValueItem &item = FKeyList[key];
        // The proxy password is always written empty, so it never reaches the file.
        const QString value = key == ProxyPasswordKey() ? QString() : item.Value;
        text += QLatin1String("<item name=\"") + TVexaXMLHelper::PrepareXMLString(key) + QLatin1String("\" type=\"") +
                QString::number(item.ValueType) + QLatin1String("\">") + TVexaXMLHelper::PrepareXMLString(value) +
                QLatin1String("</item>\r\n");
    }
    text += QLatin1String("</items>\r\n");
    // Written as Latin-1 with CRLF line ends.
    return text.toLatin1();
}

bool TOrskRegistryUnit::SaveSettings(const QString &AFilename) const
{
    QSaveFile file(AFilename);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = SettingsText();
    // A short write cancels the save, leaving any existing file as it was.
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString TOrskRegistryUnit::GetString(const QString &AName) const
{
    auto it = FKeyList.constFind(AName);
    if (it != FKeyList.constEnd())
        return it->Value;
    auto def = FDefaultKeyList.constFind(AName);
    return def != FDefaultKeyList.constEnd() ? def->Value : QString();
}

int TOrskRegistryUnit::GetInteger(const QString &AName, int ADefault) const
{
    int v = 0;
    auto it = FKeyList.constFind(AName);
    if (it != FKeyList.constEnd())
        return readInteger(it->Value, v) ? v : ADefault;
    auto def = FDefaultKeyList.constFind(AName);
    if (def != FDefaultKeyList.constEnd() && readInteger(def->Value, v))
        return v;
    return ADefault;
}

bool TOrskRegistryUnit::GetBoolean(const QString &AName) const
{
    auto it = FKeyList.constFind(AName);
    // There is no default fallback here: a name with no live entry reads as false.
    if (it == FKeyList.constEnd())
        return false;
    const QString text = it->Value.trimmed();
    // " TRUE " and "-1" give true; "0" and "yes" give false.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    return ok && v != 0;
}

void TOrskRegistryUnit::SetString(const QString &AName, const QString &AValue)
{
    Put(AName, rtString, AValue);
}

void TOrskRegistryUnit::SetInteger(const QString &AName, int AValue)
{
    Put(AName, rtInteger, QString::number(AValue));
}

void TOrskRegistryUnit::SetBoolean(const QString &AName, bool AValue)
{
    Put(AName, rtBoolean, boolText(AValue));
}

bool TOrskRegistryUnit::PropertyExists(const QString &AName) const
{
    // Checks the live list only, not the defaults.
    return FKeyList.contains(AName);
}

const TRegValueItem *TOrskRegistryUnit::FindItem(const QString &AName) const
{
    auto it = FKeyList.constFind(AName);
    // Points at the stored item itself, not a copy. It is nullptr when the name has no live entry.
    return it != FKeyList.constEnd() ? &*it : nullptr;
}
