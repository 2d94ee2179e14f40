#pragma once
// XML text helpers shared by the settings file, the analysis log and the
// language chooser.
#include <QString>

class TVexaXMLHelper
{
public:
    // Escapes text for an XML attribute or element, in this order: & < > ' " @
    // become entities, control characters 0-31 are dropped, and every character
    // above 127 becomes a decimal character reference, so the result is plain
    // ASCII. A character outside the Basic Multilingual Plane is written as one
    // reference of its code point (a reference per surrogate half would not be
    // well-formed XML); lone surrogates become U+FFFD, and U+FFFE/U+FFFF (not
    // allowed in XML) are dropped.
    static QString PrepareXMLString(const QString &AText);
    // Undoes PrepareXMLString's entities and any decimal or hexadecimal
    // character reference, in one pass (so "&amp;lt;" gives "&lt;"). Unknown or
    // broken references stay as they are.
    static QString UnPrepareXMLString(const QString &AText);
    // Escapes only what XML text content needs (& < >) and drops characters
    // that XML 1.0 cannot hold; everything else stays as it is.
    static QString EscapeXMLText(const QString &AText);
    // <?xml version="1.0" encoding="ISO-8859-1"?>
    static QString GetXMLProcessingInstruction();
};
