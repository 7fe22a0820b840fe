// Sound scripts in memory for the script tests: the file manager over a
// memory disk, installed as io::fileManager while the fixture lives, and the
// reports a parse leaves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/MemoryFileSystem.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "support/TestSupport.h"

namespace halvo::test {

class ScriptFiles {
public:
    ScriptFiles() : m_disk(new MemoryFileSystem()), m_files(new tovi::kov2::FileManager())
    {
        m_files->setBaseSystem(m_disk.get());
        m_previous = tovi::kov2::io::fileManager;
        tovi::kov2::io::fileManager = m_files.get();
    }
    ~ScriptFiles() { tovi::kov2::io::fileManager = m_previous; }
    ScriptFiles(const ScriptFiles&) = delete;
    ScriptFiles& operator=(const ScriptFiles&) = delete;

    void put(const std::string& name, const std::string& text) { m_disk->put(name, text); }

    // The container of the file; null when it did not open.
    std::unique_ptr<tovi::tw::sound::SoundPatchContainer> parse(const std::string& name)
    {
        auto container = std::make_unique<tovi::tw::sound::SoundPatchContainer>();
        if (!tovi::tw::sound::SoundScriptParser::parseSoundScript(name, container.get()))
            return nullptr;
        return container;
    }
    // The text as sound/test.ssc, parsed.
    std::unique_ptr<tovi::tw::sound::SoundPatchContainer> parseText(const std::string& text)
    {
        put("sound/test.ssc", text);
        return parse("sound/test.ssc");
    }

private:
    tovi::kov2::RefPtr<MemoryFileSystem> m_disk;
    tovi::kov2::RefPtr<tovi::kov2::FileManager> m_files;
    tovi::kov2::IFileManager* m_previous = nullptr;
};

// "expression|text" of every Assert report, in order.
inline std::vector<std::string> assertReports(const MessageCapture& capture)
{
    std::vector<std::string> reports;
    for (const CapturedMessage& m : capture.messages())
        if (m.type == tovi::kov2::DTAssert)
            reports.push_back(m.expression + "|" + m.text);
    return reports;
}

// The record of a patch; fails the test when it is missing.
inline const tovi::tw::sound::SoundPatchTemplateData& record(const tovi::tw::sound::SoundPatchContainer& container,
                                                             int patch, int index)
{
    static const tovi::tw::sound::SoundPatchTemplateData none;
    const tovi::tw::sound::ISoundPatchTemplate* p = container.getPatch(patch);
    const tovi::tw::sound::SoundPatchTemplateData* data = p != nullptr ? p->getData(index) : nullptr;
    EXPECT_NE(data, nullptr) << "patch " << patch << " record " << index;
    return data != nullptr ? *data : none;
}

inline int recordCount(const tovi::tw::sound::SoundPatchContainer& container, int patch)
{
    auto* p = dynamic_cast<const tovi::tw::sound::SoundPatchTemplate*>(container.getPatch(patch));
    return p != nullptr ? p->getDataCount() : -1;
}

} // namespace halvo::test
