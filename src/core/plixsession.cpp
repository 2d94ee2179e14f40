/*
 * Sets up the session defaults at construction: the audio file pattern for the add dialog and the
 * path of the FLAC tool.
 */
#include "plixsession.h"

#include "plixglobal.h"

#include <QFileInfo>
#include <QStandardPaths>

TPlixSession::TPlixSession()
    : FAllAudioFilesFilter(QStringLiteral("*.MP3;*.MP2;*.MPC;*.MP+;*.OGG;*.WMA;*.flac;*.fla;*.ape;*.m4a;*.m4p;*.mp4;*."
                                          "m4b;*.wav;*.wave;*.wv;*.wvc;*.aac"))
{
    const QString beside = TPlixGlobal::GetEncoderPaths() + QStringLiteral("flac");
    if (QFileInfo(beside).isExecutable()) {
        FFLACPath = beside;
    } else {
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("flac"));
        // When no executable is found either way, the encoder folder name is kept anyway.
        FFLACPath = onPath.isEmpty() ? beside : onPath;
    }
}
