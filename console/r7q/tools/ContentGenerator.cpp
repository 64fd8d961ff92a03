// Writes the editor's factory content at build time: the preset folder (voice, arpeggio, waveform and
// initial-template catalogues, the preset voices and the initial multi templates) and the user template
// folder (its voice catalogue and voices), in the content service's formats, from initialised models with
// synthetic names. The console library embeds the two files this writes.
//
// Usage: r7q_contentgen <preset file> <user template file> <digest header>
//
// Each output file is a table: "R7QC", a big-endian u32 entry count, then per entry a big-endian u32 name
// length, the name (its path below the instance root), a big-endian u32 data size and the data. The digest
// header names a checksum of both files, so that the embedding unit changes whenever the content does.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Configuration.h"
#include "contsrv/ContentTypes.h"
#include "evtsrv/EventPortManager.h"
#include "jobs/TemporaryCoreModel.h"
#include "modelsrv/ModelPart.h"

namespace
{

using Bytes = std::vector<unsigned char>;

struct File
{
    std::string name;
    Bytes data;
};

void putU32(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// One node record: the big-endian length of the node's image, then the image.
void putRecord(Bytes& out, ModelSrv::ModelPart& node)
{
    unsigned int length = 0;
    void* image = node.createMemoryImage(length, nullptr, ModelSrv::ModelPartIndex_All);
    putU32(out, length);
    const auto* bytes = static_cast<const unsigned char*>(image);
    if (bytes != nullptr)
        out.insert(out.end(), bytes, bytes + length);
    ModelSrv::ModelPart::destroyMemoryImage(image);
}

std::string hex6(std::uint32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", number);
    return text;
}

std::string decimal(unsigned int number, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", width, number);
    return text;
}

// The models the content is written from.
class Models
{
public:
    Models() : manager(EvtSrv::ConBehave_Default), core(&manager, CMA::editorCoreModelSpec)
    {
        core.multi()->initialize(true);
        core.arpeggio()->initialize(false, true, true);
    }

    // A voice: common, insertion, the multi's reverb and chorus, the element count and the elements, the part
    // EQ, the arpeggio common and part records. The audition record is left out.
    Bytes voice(bool drum, const std::string& name, unsigned char main, unsigned char sub)
    {
        CMA::VoiceParameterModel* model = core.voice(0);
        // Every voice of a kind starts from the same initialised voice: only the name and category change.
        const int type = drum ? 1 : 0;
        if (type != initialisedType)
        {
            model->initialize(static_cast<unsigned char>(type), true);
            initialisedType = type;
        }
        (void)model->common.name.setText(name.c_str(), false);
        (void)model->common.param8.set(main, 0, false);
        (void)model->common.param8.set(sub, 1, false);
        unsigned char elements = 0;
        (void)model->common.param8.get(elements, 22, false);
        CMA::MultiParameterModel* multi = core.multi();
        CMA::ArpeggioParameterModel* arpeggio = core.arpeggio();
        Bytes out;
        putRecord(out, model->common);
        putRecord(out, model->insertion);
        putRecord(out, multi->reverb);
        putRecord(out, multi->chorus);
        const unsigned int count = elements < model->getElementSum() ? elements : model->getElementSum();
        putU32(out, count);
        for (unsigned short e = 0; e < count; ++e)
            putRecord(out, *model->element(e));
        putRecord(out, multi->part(0)->eq);
        putRecord(out, arpeggio->common);
        putRecord(out, arpeggio->part(0));
        return out;
    }

    // A multi: common, reverb, chorus, insertion, master EQ, master effect, the part count and the parts, the
    // two audio-input parts, the arpeggio common and the arpeggio parts.
    Bytes multi(const std::string& name)
    {
        CMA::MultiParameterModel* model = core.multi();
        CMA::ArpeggioParameterModel* arpeggio = core.arpeggio();
        (void)model->common.name.setText(name.c_str(), false);
        Bytes out;
        putRecord(out, model->common);
        putRecord(out, model->reverb);
        putRecord(out, model->chorus);
        putRecord(out, model->adInsertion);
        putRecord(out, model->masterEq);
        putRecord(out, model->masterEffect);
        putU32(out, model->getPartSum());
        for (unsigned short p = 0; p < model->getPartSum(); ++p)
            putRecord(out, *model->part(p));
        for (unsigned short i = 0; i < 2; ++i)
            putRecord(out, *model->audioInputPart(i));
        putRecord(out, arpeggio->common);
        for (unsigned short p = 0; p < model->getPartSum(); ++p)
            putRecord(out, arpeggio->part(p));
        return out;
    }

private:
    EvtSrv::EventPortManager manager;
    CMA::TemporaryCoreModel core;
    int initialisedType = -1;
};

ContSrv::_ContentInfo info(std::uint32_t number, const std::string& name, const std::string& file)
{
    ContSrv::_ContentInfo entry;
    entry.contentNumber = number;
    entry.contentName = name;
    entry.fileName = file;
    return entry;
}

// A voice catalogue name: the category code (main * 16 + sub) and the name.
std::string categorised(unsigned char main, unsigned char sub, const std::string& name)
{
    return std::to_string(main * 16 + sub) + ":" + name;
}

// Adds one voice to the catalogue and the files.
void addVoice(Models& models, std::vector<ContSrv::_ContentInfo>& catalogue, std::vector<File>& files,
              const std::string& folder, std::uint32_t number, bool drum, const std::string& name)
{
    const auto program = static_cast<unsigned char>(number & 0xFF);
    const auto main = static_cast<unsigned char>(drum ? 12 : program % 17);
    const auto sub = static_cast<unsigned char>(program % 6);
    const std::string fileName = hex6(number) + "-Voice.vce";
    catalogue.push_back(info(number, categorised(main, sub, name), fileName));
    files.push_back({folder + fileName, models.voice(drum, name, main, sub)});
}

// A folder's voices: the catalogue and the files in "voice/".
struct VoiceFolder
{
    Models& models;
    std::string folder;
    std::vector<ContSrv::_ContentInfo> catalogue;
    std::vector<File>& files;

    // count programs from first, named prefix and the program counted from 1 in digits places.
    void add(std::uint32_t first, std::uint32_t count, bool drum, const std::string& prefix, int digits)
    {
        for (std::uint32_t program = 0; program < count; ++program)
            addVoice(models, catalogue, files, folder, first + program, drum,
                     prefix + decimal(program + 1, digits));
    }
};

std::vector<File> presetFolder(Models& models)
{
    std::vector<File> files;
    const std::string root = "Preset/contents/";
    VoiceFolder voices{models, root + "voice/", {}, files};
    for (std::uint32_t bank = 0; bank < 8; ++bank)
        voices.add(0x3F0000 + bank * 0x100, 128, false, "Pr" + std::to_string(bank + 1) + " Voice ", 3);
    voices.add(0, 128, false, "GM Voice ", 3);
    // Two spare voices of a bank the editor does not show, so that the folder has the instrument's count.
    voices.add(0x3F0D00, 2, false, "Spare Voice ", 1);
    voices.add(0x3F2000, 64, true, "Pr Drum ", 2);
    voices.add(0x7F0000, 1, true, "GM Drum ", 1);

    std::vector<ContSrv::_ContentInfo> arpeggios;
    // Arpeggio types count from 1 (0 is no arpeggio); the user arpeggios follow from 8192.
    for (std::uint32_t number = 1; number < 8192; ++number)
        arpeggios.push_back(info(number, "Arp " + decimal(number, 4), ""));
    std::vector<ContSrv::_ContentInfo> waveforms;
    waveforms.push_back(info(0, "Off", ""));
    for (std::uint32_t number = 1; number < 4000; ++number)
        waveforms.push_back(info(number, "Wave " + decimal(number, 4), ""));
    std::vector<ContSrv::_ContentInfo> templates;
    for (std::uint32_t number = 0; number < 32; ++number)
    {
        const std::string name = "Init Multi " + decimal(number + 1, 2);
        const std::string fileName = decimal(number + 1, 3) + "-Template.mlt";
        templates.push_back(info(number, name, fileName));
        files.push_back({root + "inittemplate/" + fileName, models.multi(name)});
    }

    std::vector<File> catalogues;
    catalogues.push_back({root + "voice.cfg", ContSrv::Configuration::encode(voices.catalogue)});
    catalogues.push_back({root + "arpeggio.cfg", ContSrv::Configuration::encode(arpeggios)});
    catalogues.push_back({root + "waveform.cfg", ContSrv::Configuration::encode(waveforms)});
    catalogues.push_back({root + "inittemplate.cfg", ContSrv::Configuration::encode(templates)});
    files.insert(files.begin(), catalogues.begin(), catalogues.end());
    return files;
}

std::vector<File> userTemplateFolder(Models& models)
{
    std::vector<File> files;
    const std::string root = "UserTemplate/contents/current/";
    VoiceFolder voices{models, root + "voice/", {}, files};
    // Every user bank the editor keeps and saves: the four normal banks and the drum bank.
    for (std::uint32_t bank = 0; bank < 4; ++bank)
        voices.add(0x3F0800 + bank * 0x100, 128, false, "Us" + std::to_string(bank + 1) + " Voice ", 3);
    voices.add(0x3F2800, 32, true, "Us Drum ", 2);
    files.insert(files.begin(), File{root + "voice.cfg", ContSrv::Configuration::encode(voices.catalogue)});
    return files;
}

Bytes table(const std::vector<File>& files)
{
    Bytes out{'R', '7', 'Q', 'C'};
    putU32(out, static_cast<std::uint32_t>(files.size()));
    for (const File& file : files)
    {
        putU32(out, static_cast<std::uint32_t>(file.name.size()));
        out.insert(out.end(), file.name.begin(), file.name.end());
        putU32(out, static_cast<std::uint32_t>(file.data.size()));
        out.insert(out.end(), file.data.begin(), file.data.end());
    }
    return out;
}

// FNV-1a over the bytes.
std::uint64_t digest(const Bytes& bytes, std::uint64_t hash)
{
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 0x100000001B3ull;
    return hash;
}

bool write(const char* path, const Bytes& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <preset file> <user template file> <digest header>\n", argv[0]);
        return 2;
    }
    // The models are served in process only.
    for (const char* name :
         {"EVTSRV_STOP_FIFO", "EVTSRV_STOP_SOCKET", "EVTSRV_STOP_THREAD", "EVTSRV_STOP_CGCP"})
        setenv(name, "0", 0);
    Bytes preset;
    Bytes user;
    {
        Models models;
        preset = table(presetFolder(models));
        user = table(userTemplateFolder(models));
    }
    const std::uint64_t hash = digest(user, digest(preset, 0xCBF29CE484222325ull));
    char header[128];
    std::snprintf(header, sizeof header, "#define R7Q_CONTENTS_DIGEST \"%016llx\"\n",
                  static_cast<unsigned long long>(hash));
    if (!write(argv[1], preset) || !write(argv[2], user) ||
        !write(argv[3], Bytes(header, header + std::char_traits<char>::length(header))))
    {
        std::fprintf(stderr, "%s: cannot write the content files\n", argv[0]);
        return 1;
    }
    return 0;
}
