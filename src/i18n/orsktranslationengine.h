#pragma once
// Serves the numbered texts of the language files. (Placeholder interface: the
// full engine with language files replaces the bodies; callers keep these names.)
#include <QString>

class TOrskTranslationEngine
{
public:
    QString MiscString(int AIndex) const;
    QString MPEGAString(int AIndex) const;
    QString PropString(int AIndex) const;
    QString FormatString(int AIndex) const;
};
