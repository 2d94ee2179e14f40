#pragma once
// The numbered texts of the language files, by name. Each value is the
// text's entry number in its category, so a name says what the text is and
// the language files keep their numbers. Text() gives the active language's
// text, "<not found>" when no language is loaded or the entry is missing.
#include <QString>

// Category "MiscStrings".
enum class TMiscText : int {
    StopJoiningQuestion = 1,    // "Do you want to stop joining the files?"
    AllSupportedAudioFiles = 2, // the file dialog's filter name
    JoiningCaption = 3,         // "Joining %d files to %s"
    FileOfFiles = 4,            // "File %d of %d"
    PositionOf = 5,             // "Position: %s of %s"
    NormalizingFileOfFiles = 6, // "Normalizing file %d of %d"
    WritingTags = 7,
    ApplyingTags = 8,
    NothingToAnalyse = 9,
    EmptyListCaption = 11, // "No files in the list"
    EmptyListHint = 12,
    QuitQuestion = 13,
    Files = 14,              // "files", in file dialog filters
    AACSettingsCaption = 15, // 15 to 17: the AAC encoder's dialog for AAC, MP4 and M4A output
    MP4SettingsCaption = 16,
    M4ASettingsCaption = 17,
    AACSettingsInfo = 18, // 18 to 20: its header line for the three
    MP4SettingsInfo = 19,
    M4ASettingsInfo = 20,
    NoFilesAdded = 21,
    ShowAdvanced = 24, // the folder dialog's button while its type list is hidden
    HideAdvanced = 25, // ... and while it shows
    NoOutputChosen = 34,
    AddTwoFiles = 35,
    FilesJoined = 36, // "%d files were joined successfully."
    AnalysedWithoutErrors = 37,
    AnalysedWithErrors = 38,
    Yes = 26, // the VBR line of the properties overview
    No = 27,
    SectionItems = 28,       // "(%d items)": the row count of a section of the tag tree
    PictureWidth = 29,       // "Width: %d pixels"
    PictureHeight = 30,      // "Height: %d pixels"
    CheckAFolder = 31,       // the folder dialog's OK without a checked folder
    ListCounts = 45,         // "%d files in the list, %d selected"
    UpdateCheckFailed = 46,  // the update check found no answer
    DownloadNewVersion = 47, // the question behind the update service's answer
    NormalizingAlbum = 48,
    CurrentFile = 49,     // "Current file:"
    NormalizingFile = 50, // "Normalizing file:"
    Language = 51,
    ChooseLanguage = 52,
    ChooseLanguageHint = 53,
    RestartNotice = 54,
    VariableBitrate = 56, // 56 to 65: words of the encoder settings descriptions
    ConstantBitrate = 57,
    NormalizeTrack = 58,
    NormalizeAlbum = 59,
    FastMode = 60,
    HighQuality = 61,
    Channels = 62,
    Quality = 63,
    Compression = 64,
    NormalizeVolume = 65,
    PictureNotLoaded = 66,     // "The picture could not be loaded: " (the reason follows)
    FileMissing = 67,          // the pictures page of a file that is gone
    NoPicturesInType = 68,     // the pictures page of a type that holds none
    NoPictureDescription = 69, // a picture without a description
    BinaryData = 70,           // "[binary data]"
    DeletePicturesQuestion = 401,
    FolderMissing = 901,     // "The folder "%s" does not exist. …"
    OutputIsASource = 902,   // ""%s" is one of the files to join …"
    FolderNotWritable = 903, // "The folder "%s" cannot be written to. …"
    TagsNotWritten = 904,    // "The tags could not be written:"
    PictureFiles = 905,      // the picture file dialog's filter name
    ListNotWritten = 906,    // "The list could not be written to %s: %s"
    Computer = 911,          // 911 to 916: the top rows of the folder tree
    HomeFolder = 912,
    MusicFolder = 913,
    DocumentsFolder = 914,
    PicturesFolder = 915,
    VideosFolder = 916,
    NewFolderName = 917,          // the name of a folder made by "New Folder"
    FolderNotCreated = 918,       // "The folder "%s" could not be created."
    FolderNotRenamed = 919,       // "The folder "%s" could not be renamed to "%s"."
    PasswordForThisSession = 930, // the proxy password without a reachable keychain
    CheckingForUpdates = 931,     // the progress window of the update check
    ChaptersWritten = 940,        // the summary's line for chapters inside the joined file
    ChaptersNotWritten = 941,     // "Chapters not written: %s"
    CopyJoinOtherRate = 950,      // 950 to 955: why a source cannot be joined without re-encoding
    CopyJoinMonoSource = 951,
    CopyJoinStereoSource = 952,
    CopyJoinNotLayer3 = 953,
    CopyJoinCannotRead = 954,
    CopyJoinOfferReencoding = 955,      // the question behind those
    FilesJoinedWithoutReencoding = 956, // "%d files were joined without re-encoding."
};

// Category "MPEGA" (the analyser).
enum class TMPEGAText : int {
    NotScanned = 1, // 1 to 5: the ratings, in the order of TQualityRating
    Good = 2,
    Medium = 3,
    Poor = 4,
    Bad = 5,
    BitrateDistribution = 9, // "Bitrate distribution (average %d kbps)"
    ReportNotWritten = 12,   // "The report could not be written to "
    FramesAtBitrate = 15,    // "%d frames at %d kbps"
    Kbps = 17,               // "%d kbps"
    SyncErrors = 25,         // "Sync errors: %d"
    BrokenVBR = 26,
    ValidVBR = 27,
    ConstantBitrate = 28,
    AnalysingFileOfFiles = 29, // "Analysing file %d of %d"
    AnalysingFiles = 30,
    FLACPassed = 34,
    FLACFailed = 35,
    FLACDecoderMissing = 36,
};

// Category "Properties" (the rows of the file properties; 13 to 18 are formats).
enum class TPropText : int {
    FileInformation = 1,
    Folder = 2,
    FileName = 3,
    FileSize = 4,
    Duration = 5,
    Version = 6,
    Bitrate = 7,
    VariableBitrate = 8,
    Yes = 9,
    No = 10,
    SampleRate = 11,
    Profile = 12,
    BinaryBytes = 13,       // "[%d bytes of binary data]"
    WithDescription = 14,   // "%s (Description: %s)"
    Language = 15,          // "Language: %s"
    PictureFormatType = 16, // "Picture format: %s, Picture type: %s"
    PictureType = 17,       // "Picture type: %s"
    FLACPicture = 18,       // format, type, width, height, colour depth
};

// Category "Formats" (the audio types of the "Add Folders" dialog).
enum class TFormatText : int {
    MPEGAudio = 1,
    FLAC = 2,
    MPEG4Audio = 3,
    Musepack = 6,
    OggVorbis = 7,
    WMA = 8,
    MonkeysAudio = 10,
    Wave = 12,
    WavPack = 13,
};

QString Text(TMiscText AText);
QString Text(TFormatText AText);
QString Text(TPropText AText);
QString Text(TMPEGAText AText);
