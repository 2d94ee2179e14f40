#include "orsktranslationengine.h"

namespace {
const QString kNotFound = QStringLiteral("<not found>");
}

QString TOrskTranslationEngine::MiscString(int) const { return kNotFound; }
QString TOrskTranslationEngine::MPEGAString(int) const { return kNotFound; }
QString TOrskTranslationEngine::PropString(int) const { return kNotFound; }
QString TOrskTranslationEngine::FormatString(int) const { return kNotFound; }
