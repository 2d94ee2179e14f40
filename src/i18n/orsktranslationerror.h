#pragma once
// Raised when a language file is missing or cannot be read.
#include <QString>

#include <stdexcept>

class EOrskTranslationError : public std::runtime_error
{
public:
    explicit EOrskTranslationError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage)
    {
    }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};
