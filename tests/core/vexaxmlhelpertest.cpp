/*
 * Tests TVexaXMLHelper's string escaping. PrepareXMLString turns markup characters, '@' and
 * non-ASCII characters into named entities or decimal character references, and it drops
 * characters XML cannot carry. UnPrepareXMLString reverses it and leaves malformed or unknown
 * references untouched. EscapeXMLText escapes only markup and control characters in text content.
 */
#include <gtest/gtest.h>

#include "core/vexaxmlhelper.h"

TEST(VexaXMLHelper, PreparesAndUndoes)
{
    struct Case {
        QString plain;
        QString prepared;
    };
    // Each pair must round-trip. The last pair shows that already-escaped text is escaped again
    // ("&amp;" becomes "&amp;amp;") and is restored only one level.
    const Case cases[] = {
        {QStringLiteral("a&b"), QStringLiteral("a&amp;b")},
        {QStringLiteral("<x y='1' z=\"2\">"), QStringLiteral("&lt;x y=&apos;1&apos; z=&quot;2&quot;&gt;")},
        {QStringLiteral("me@home"), QStringLiteral("me&#64;home")},
        {QStringLiteral("\u00e9\u20ac"), QStringLiteral("&#233;&#8364;")},
        {QStringLiteral("\U0001F3B5"), QStringLiteral("&#127925;")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
    };
    for (const Case &c : cases) {
        // Escaping and unescaping are checked in both directions for every case.
        EXPECT_EQ(TVexaXMLHelper::PrepareXMLString(c.plain), c.prepared);
        EXPECT_EQ(TVexaXMLHelper::UnPrepareXMLString(c.prepared), c.plain);
    }
    // Dropped on the way out: control characters, U+FFFE/U+FFFF; a lone surrogate becomes U+FFFD.
    EXPECT_EQ(TVexaXMLHelper::PrepareXMLString(QStringLiteral("a\r\n\tb\x1f") + QChar(0xFFFF)), QStringLiteral("ab"));
    // U+D800 without its partner cannot be written, so it is replaced with a reference to U+FFFD
    // (65533).
    EXPECT_EQ(TVexaXMLHelper::PrepareXMLString(QString(QChar(0xD800)) + QLatin1Char('x')), QStringLiteral("&#65533;x"));
    // Broken or unknown references stay as they are.
    for (const char *text : {"&", "&;", "&#;", "&#xZZ;", "&#55296;", "&unknown;", "a & b; c", "&#99999999999;"})
        EXPECT_EQ(TVexaXMLHelper::UnPrepareXMLString(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
    // Hexadecimal and decimal references are both decoded.
    EXPECT_EQ(TVexaXMLHelper::UnPrepareXMLString(QStringLiteral("&#x41;&#65;")), QStringLiteral("AA"));
}

TEST(VexaXMLHelper, EscapesTextContentOnly)
{
    // Quotes, '@', the é and the U+1F3B5 character stay as they are; only <, > and & are escaped,
    // and the \x01 control character is removed.
    EXPECT_EQ(TVexaXMLHelper::EscapeXMLText(QStringLiteral("<b>R&B</b> \"caf\u00e9\" @\U0001F3B5\x01")),
              QStringLiteral("&lt;b&gt;R&amp;B&lt;/b&gt; \"caf\u00e9\" @\U0001F3B5"));
    EXPECT_EQ(TVexaXMLHelper::GetXMLProcessingInstruction(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
}
