// Sound scripts from arbitrary text: the input holds the main script and,
// after lines "@@file <name>", further files of an in-memory folder that
// includes reach (nested, cyclic, missing). Every line goes through the
// preprocessor and the commands; the parse must end, two parses of the same
// files give equal containers, and the run-time effects of every record
// build and evaluate.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "FuzzSupport.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::tw::sound;

namespace {

// "s/main.ssc" and the files after "@@file" lines, below "s/".
void putFiles(halvo::test::MemoryFileSystem& disk, const std::string& input)
{
    std::string name = "main.ssc";
    size_t begin = 0;
    for (;;) {
        size_t marker = input.find("\n@@file ", begin);
        disk.put("s/" + name, input.substr(begin, marker == std::string::npos ? std::string::npos : marker - begin));
        if (marker == std::string::npos)
            return;
        size_t nameBegin = marker + 8;
        size_t nameEnd = input.find('\n', nameBegin);
        if (nameEnd == std::string::npos)
            return;
        name = input.substr(nameBegin, nameEnd - nameBegin);
        begin = nameEnd + 1;
    }
}

void evaluateEffects(const SoundPatchContainer& container)
{
    ControlValues values;
    values.speed = 3.0f;
    values.distance = 40.0f;
    values.time = 0.5f;
    values.setExtern(2, 0.25f);
    for (int p = 0; p < container.getPatchCount(); ++p) {
        for (int i = 0; const SoundPatchTemplateData* data = container.getPatch(p)->getData(i); ++i) {
            if (data->effect == nullptr)
                continue;
            for (int d = -1; d <= CDNone; ++d) {
                std::unique_ptr<SoundEffect> effect = data->effect->createSoundEffect(d, values);
                if (effect == nullptr)
                    continue;
                float value = 1.0f;
                effect->apply(value);
                effect->allActive();
                effect->usesSource(CSTimeRelease);
            }
        }
    }
}

} // namespace

HALVO_FUZZ_TARGET(sound_script)(const uint8_t* data, size_t size)
{
    halvo::fuzz::registerStreamClasses();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    putFiles(*disk, std::string(reinterpret_cast<const char*>(data), size));
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();

    static const bool folders = [] {
        SoundScriptParser::addRunTimeDirectory("ROOT/", "");
        SoundScriptParser::addRunTimeDirectory("Language", "sound/@Language/");
        SoundScriptParser::setTemplateLevel("HIGH");
        return true;
    }();
    (void)folders;

    SoundPatchContainer first, second;
    if (!SoundScriptParser::parseSoundScript("s/main.ssc", &first) ||
        !SoundScriptParser::parseSoundScript("s/main.ssc", &second) || !(first == second))
        __builtin_trap();
    evaluateEffects(first);

    io::fileManager = nullptr;
    return 0;
}
