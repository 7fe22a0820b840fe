// The menu framework's fuzz targets and their seeds: a System whose files
// live in memory, the menu files our own saves make, and the cache file a
// load of them records.
//
//   lumo_file:  the input is the menu file "Fuzz" (either format); it is
//               loaded, updated, drawn, given input and saved again.
//   lumo_cache: the input is the cache file of a load of the files of
//               lumoSampleFiles(), which lie beside it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "TwLumo/Data.h"
#include "TwLumo/EventPatterns.h"
#include "TwLumo/Effect.h"
#include "TwLumo/LogicalData.h"
#include "TwLumo/MenuFile.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/PathNode.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/Streams.h"
#include "TwLumo/Style.h"
#include "TwLumo/System.h"
#include "TwLumo/TextData.h"
#include "TwLumo/Tree.h"

namespace halvo::fuzz {

using LumoFiles = std::map<std::string, std::string>;

// Files in memory; what is written replaces them when its stream closes.
// Log lines are formatted and dropped.
class MemoryLumoSystem : public tovi::lumo::System {
public:
    explicit MemoryLumoSystem(LumoFiles files) : System(800, 600), files(std::move(files)) {}

    LumoFiles files;

    tovi::lumo::OStream* getLogStream() override { return &m_log; }
    tovi::lumo::IStream* openInputFile(const char* name) override
    {
        auto found = files.find(name);
        if (found == files.end())
            return nullptr;
        return new tovi::lumo::MemoryIStream(found->second.data(), static_cast<int>(found->second.size()));
    }
    tovi::lumo::OStream* openOutputFile(const char* name) override { return new FileOStream(&files, name); }
    int getFileSize(const char* name) override
    {
        auto found = files.find(name);
        return found != files.end() ? static_cast<int>(found->second.size()) : -1;
    }

private:
    class DropStream : public tovi::lumo::OStream {
    public:
        int writeBytes(const void*, int count) override { return count; }
    };
    class FileOStream : public tovi::lumo::GrowingOStream {
    public:
        FileOStream(LumoFiles* files, std::string name) : m_files(files), m_name(std::move(name)) {}
        ~FileOStream() override { (*m_files)[m_name] = std::string(bytes().begin(), bytes().end()); }

    private:
        LumoFiles* m_files;
        std::string m_name;
    };
    DropStream m_log;
};

// A file of any root object in the current form, written by the
// framework's own writer, or in the older form.
inline std::string lumoFileOf(tovi::lumo::System* system, tovi::lumo::Object* root, bool older)
{
    using namespace tovi::lumo;
    GrowingOStream file;
    if (older) {
        file.staticString(system, root->getClassDescriptor()->getFullName(), "Class name");
        root->write(system, &file);
    } else {
        ClassOStream writer(system);
        writer.staticString(system, root->getClassDescriptor()->getFullName(), "Class name");
        root->write(system, &writer);
        writer.finish(&file);
    }
    return std::string(file.bytes().begin(), file.bytes().end());
}

// Our saves: a path node with two screens (the files a load of "Sample"
// reads), and roots of every kind of field: data with operands, lists and
// texts, an effect, an event pattern and an action, in both forms.
inline LumoFiles lumoSampleFiles()
{
    using namespace tovi::lumo;
    using tovi::lumo::Object;
    MemoryLumoSystem system({});
    system.init();
    auto named = [&](Object* object, const char* name, const char* folder) {
        object->setName(name);
        system.registerObject(object, folder);
        return object;
    };
    auto made = [&](const ClassDescriptor* cls) {
        Object* object = nullptr;
        createObject(&system, &object, cls);
        return object;
    };
    auto* second = static_cast<NameNode*>(named(new NameNode(), "SampleB", nullptr));
    auto* first = static_cast<NameNode*>(named(new NameNode(), "SampleA", nullptr));
    auto* path = static_cast<PathNode*>(named(new PathNode(), "Sample", nullptr));
    path->setLink(0, first);
    Node* middle = static_cast<Node*>(made(Node::classDescriptor()));
    first->setLink(0, middle);
    middle->setLink(0, second);
    named(new Tree(), "SampleTree", nullptr);
    system.saveAll();
    LumoFiles files = system.files;

    auto* volume = new FloatData("Volume", 0.5f);
    system.registerObject(volume, "Options");
    auto* sum = static_cast<AddData*>(made(AddData::classDescriptor()));
    sum->data1 = volume;
    auto* count = static_cast<IntData*>(made(IntData::classDescriptor()));
    count->value = -3;
    sum->data2 = count;
    auto* list = static_cast<DataListData*>(named(new DataListData(), "List", "Options"));
    list->list.append(&system, sum);
    auto* text = static_cast<StringData*>(made(StringData::classDescriptor()));
    text->setString(&system, "text");
    list->list.append(&system, text);
    const wchar16 wide[] = {0x101, 'w', 0};
    auto* wideText = static_cast<WstringData*>(made(WstringData::classDescriptor()));
    wideText->setWstring(&system, wide);
    list->list.append(&system, wideText);
    auto* both = static_cast<AndData*>(made(AndData::classDescriptor()));
    both->data1 = volume;
    both->data2 = static_cast<Data*>(made(FocusLockedData::classDescriptor()));
    list->list.append(&system, both);

    Object* move = made(SinMoveEffect::classDescriptor());
    static_cast<MoveEffect*>(move)->moveLength = volume;
    static_cast<MoveEffect*>(move)->moveDirection = static_cast<Data*>(made(PointerXData::classDescriptor()));
    Object* button = made(ExtendedButtonEvent::classDescriptor());
    static_cast<ExtendedButtonEvent*>(button)->inputIndex = 2;
    Object* lock = made(LockPointerAction::classDescriptor());
    static_cast<LockPointerAction*>(lock)->inputIndexData = list;
    Style style("Sample", system.getFont("Menu.font"));
    for (auto [name, root] : {std::pair{"Data", static_cast<Object*>(list)}, {"Effect", move}, {"Event", button},
                              {"Action", lock}, {"Style", &style}}) {
        files[name] = lumoFileOf(&system, root, false);
        files[std::string(name) + "Old"] = lumoFileOf(&system, root, true);
    }
    release(&system, &move);
    release(&system, &button);
    release(&system, &lock);
    system.shutdown();
    return files;
}

// The cache file a load of Sample records from these files.
inline std::string lumoSampleCache(const LumoFiles& files)
{
    MemoryLumoSystem system(files);
    system.init();
    system.load("Sample", "Sample.cache");
    std::string cache = system.files["Sample.cache"];
    system.shutdown();
    return cache;
}

} // namespace halvo::fuzz
