#pragma once
// Flags that live for one run of the program and are never stored.
#include <QString>

class TPlixSession
{
public:
    TPlixSession();

    bool SaveITunesTags() const { return FSaveITunesTags; }
    void SetSaveITunesTags(bool AValue) { FSaveITunesTags = AValue; }
    bool ForceSubtrackConversion() const { return FForceSubtrackConversion; }
    void SetForceSubtrackConversion(bool AValue) { FForceSubtrackConversion = AValue; }
    bool UseAPE2AndID3v1() const { return FUseAPE2AndID3v1; }
    void SetUseAPE2AndID3v1(bool AValue) { FUseAPE2AndID3v1 = AValue; }
    bool IgnoreReadOnly() const { return FIgnoreReadOnly; }
    void SetIgnoreReadOnly(bool AValue) { FIgnoreReadOnly = AValue; }
    bool DetailedLogging() const { return FDetailedLogging; }
    void SetDetailedLogging(bool AValue) { FDetailedLogging = AValue; }

    // The FLAC tool used by the analyser's FLAC test: "flac" in the encoder
    // folder beside the program, else the one found on PATH, else the
    // encoder-folder name (which then does not exist).
    QString FLACPath() const { return FFLACPath; }
    void SetFLACPath(const QString &AValue) { FFLACPath = AValue; }

    // File pattern of the "Add Files..." dialog.
    QString AllAudioFilesFilter() const { return FAllAudioFilesFilter; }

private:
    bool FSaveITunesTags = false;
    bool FForceSubtrackConversion = false;
    bool FUseAPE2AndID3v1 = false;
    bool FIgnoreReadOnly = false;
    bool FDetailedLogging = false;
    QString FFLACPath;
    QString FAllAudioFilesFilter;
};
