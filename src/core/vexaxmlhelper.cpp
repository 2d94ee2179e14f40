/*
 * Converts between plain text and XML text in three ways. PrepareXMLString builds a pure ASCII
 * form with entities and decimal references. UnPrepareXMLString reverses such text in one
 * left-to-right scan. EscapeXMLText escapes only the markup characters and keeps every other
 * allowed character as it is. The functions keep no state and share only the two helpers below.
 */
#include "vexaxmlhelper.h"

namespace {

// Writes a decimal character reference; for example code point 233 becomes "&#233;".
void appendReference(QString &AOut, char32_t ACode)
{
    AOut += QLatin1String("&#");
    AOut += QString::number(static_cast<quint32>(ACode));
    AOut += QLatin1Char(';');
}

// Accepts tab, line feed and carriage return, then everything from U+0020 up to U+10FFFF except
// surrogates, U+FFFE and U+FFFF.
bool isXmlChar(char32_t c)
{
    if (c == 0x9 || c == 0xA || c == 0xD)
        return true;
    if (c < 0x20)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

} // namespace

QString TVexaXMLHelper::PrepareXMLString(const QString &AText)
{
    QString out;
    // The reserve is only a capacity hint; the result grows past it when many characters are
    // escaped.
    out.reserve(AText.size() + 16);
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = AText.at(i).unicode();
        switch (c) {
        case u'&':
            out += QLatin1String("&amp;");
            continue;
        case u'<':
            out += QLatin1String("&lt;");
            continue;
        case u'>':
            out += QLatin1String("&gt;");
            continue;
        case u'\'':
            out += QLatin1String("&apos;");
            continue;
        case u'"':
            out += QLatin1String("&quot;");
            continue;
        // Example: "a@b" becomes "a&#64;b".
        case u'@':
            out += QLatin1String("&#64;");
            continue;
        default:
            break;
        }
        // This runs after the switch, so tab, line feed and carriage return are dropped too, not
        // turned into references.
        if (c < 32)
            continue;
        if (c <= 127) {
            out += QChar(c);
            continue;
        }
        // Example: U+1F600 arrives as the pair D83D DE00 and becomes "&#128512;"; the ++i below
        // consumes the low half.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(AText.at(i + 1).unicode())) {
            appendReference(out, QChar::surrogateToUcs4(c, AText.at(i + 1).unicode()));
            ++i;
            continue;
        }
        // Reached for a high surrogate with no low one after it, or for a low surrogate on its
        // own.
        if (QChar::isSurrogate(c)) {
            appendReference(out, 0xFFFD);
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF)
            continue;
        appendReference(out, c);
    }
    return out;
}

QString TVexaXMLHelper::UnPrepareXMLString(const QString &AText)
{
    // Without an '&' nothing can be a reference, so the input is returned unchanged.
    if (!AText.contains(QLatin1Char('&')))
        return AText;
    QString out;
    out.reserve(AText.size());
    const qsizetype n = AText.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = AText.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        // Example: for "&amp;" semi - i is 4. The check below allows at most 11 characters between
        // '&' and ';'.
        const qsizetype semi = AText.indexOf(QLatin1Char(';'), i + 1);
        // Entities are short; a far-away semicolon belongs to other text.
        if (semi < 0 || semi - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = QStringView(AText).mid(i + 1, semi - i - 1);
        bool done = true;
        if (name == u"amp")
            out += QLatin1Char('&');
        else if (name == u"lt")
            out += QLatin1Char('<');
        else if (name == u"gt")
            out += QLatin1Char('>');
        else if (name == u"apos")
            out += QLatin1Char('\'');
        else if (name == u"quot")
            out += QLatin1Char('"');
        else if (name.startsWith(u'#') && name.size() > 1) {
            bool ok = false;
            uint code = 0;
            if (name.at(1) == u'x' || name.at(1) == u'X')
                code = name.mid(2).toUInt(&ok, 16);
            else
                code = name.mid(1).toUInt(&ok, 10);
            // Zero, values above U+10FFFF and surrogate code points are refused, so the reference
            // stays as text.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t ucs = code;
                out += QString::fromUcs4(&ucs, 1);
            } else {
                done = false;
            }
        } else {
            done = false;
        }
        if (done) {
            i = semi + 1;
        } else {
            // On failure only the '&' is copied and the scan resumes at the next character. A
            // valid reference inside the refused span, as in "&x&amp;", is therefore still
            // decoded.
            out += c;
            ++i;
        }
    }
    return out;
}

QString TVexaXMLHelper::EscapeXMLText(const QString &AText)
{
    QString out;
    out.reserve(AText.size() + 16);
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = AText.at(i).unicode();
        if (c == u'&') {
            out += QLatin1String("&amp;");
        } else if (c == u'<') {
            out += QLatin1String("&lt;");
        } else if (c == u'>') {
            out += QLatin1String("&gt;");
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(AText.at(i + 1).unicode())) {
            out += AText.at(i);
            out += AText.at(i + 1);
            ++i;
        } else if (isXmlChar(c)) {
            out += QChar(c);
        }
    }
    return out;
}

QString TVexaXMLHelper::GetXMLProcessingInstruction()
{
    // The declared encoding reads ASCII unchanged, and ASCII is all that PrepareXMLString
    // produces.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
}
