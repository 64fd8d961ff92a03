#pragma once
// EditorFileVerdict: what a look at the bytes of an editor file (.T5E), or of an all-data file (.T5A),
// found before anything of it is applied, with the reason in words for the user.
#include <QString>

#include <cstddef>
#include <string>

#include "console/console_export.h"

struct CONSOLE_EXPORT EditorFileVerdict
{
    enum Kind
    {
        kSound,
        kEmpty,
        kNotAnEditorFile,
        kCutShort,
        kDamaged,
        kNewerVersion,
        kVoicesDoNotFit,
        kTooManyRelatedFiles,
        kTooManyRelatedFilesInFile,
        kRepeatedNumber,
        // Of an all-data file: no container of the instrument's, and an editor file in its place.
        kNotAnAllDataFile,
        kEditorFileNotAllData
    };
    Kind kind = kSound;
    // kDamaged: the byte where the damage was found; kCutShort: the length of the file; kVoicesDoNotFit:
    // the byte of the number of the first user voice left without a place; kTooManyRelatedFiles: the byte
    // where the entry naming them starts; kTooManyRelatedFilesInFile: the byte where the entry starts with
    // which the entries of its kind name more than a file's may; kRepeatedNumber: the byte where the entry
    // starts that
    // has the number of an entry before it.
    unsigned int offset = 0;
    // kVoicesDoNotFit: that voice's place among the file's user voices (from 1), their count and its number;
    // kRepeatedNumber: the number the two entries have.
    std::size_t voice = 0;
    std::size_t voices = 0;
    unsigned int number = 0;
    // kTooManyRelatedFiles: how many related files that entry names; kTooManyRelatedFilesInFile: how many the
    // entries up to it name together, the voices of the user banks or (bankVoices false) the others.
    std::size_t relatedFiles = 0;
    bool bankVoices = false;
    // kRepeatedNumber: the byte where the entry before it with that number starts.
    unsigned int earlierEntry = 0;
    // kNewerVersion: the file's format version.
    std::string version;
    // kSound: the mode the file was saved in (0 voice, 5 multi), or -1 when it does not say.
    int mode = -1;

    bool sound() const { return kind == kSound; }
    // The reason in words, as the end of a sentence naming the file ("... was not opened: the file is
    // empty"); empty for a sound file.
    QString reason() const;
};
