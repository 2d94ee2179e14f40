#pragma once
// Copies a file so that the destination is either the complete new file or
// left as it was: the copy goes to a temporary file beside the destination and
// is renamed over it at the end. Streams in blocks.
#include <QString>

bool SafeCopyFile(const QString &ASource, const QString &ADestination, QString *AError = nullptr);
