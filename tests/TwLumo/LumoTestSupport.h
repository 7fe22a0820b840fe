// Helpers of the menu framework's tests: a recording System over a fresh
// folder, byte builders for hand-made menu files, and node and data classes
// that record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TwLumo/Data.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Function.h"
#include "TwLumo/Node.h"
#include "TwLumo/Streams.h"
#include "support/RecordingLumoSystem.h"

namespace lumotest {

using namespace tovi::lumo;

// Little-endian bytes of the stream encodings, for expected files.
struct Bytes {
    std::string data;
    Bytes& u8(unsigned v)
    {
        data += static_cast<char>(v & 0xff);
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
    Bytes& str(const std::string& s)
    {
        u8(static_cast<unsigned>(s.size()));
        data += s;
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        data += s;
        return *this;
    }
};

// A fresh folder of the tests' own, removed with its files. (The shared
// TempDir would bring the engine's message routing into a program that
// links the framework alone.)
class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        m_path = mkdtemp(name.data()) != nullptr ? name.data() : pattern;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::string& path() const { return m_path; }
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::path file = std::filesystem::path(m_path) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(std::filesystem::path(m_path) / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

// A System over a temporary folder, initialised and shut down with the test.
class SystemFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = ClassDescriptor::totalInstanceCount();
        ASSERT_TRUE(system.init());
    }
    void TearDown() override
    {
        system.shutdown();
        // Everything the test made through the framework is gone again.
        EXPECT_EQ(ClassDescriptor::totalInstanceCount(), baseline);
    }
    void writeFile(const std::string& name, const std::string& bytes) { folder.writeFile(name, bytes); }
    std::string readFile(const std::string& name) { return folder.readFile(name); }

    Folder folder;
    halvo::test::RecordingLumoSystem system{folder.path()};
    int baseline = 0;
};

// The bytes an OStream of the framework writes for a call on it.
template <class Write>
std::string written(Write write)
{
    GrowingOStream out;
    write(out);
    return std::string(out.bytes().begin(), out.bytes().end());
}

// Records the events that reach it, by name; answers true for the types in
// `consumes`.
class ProbeNode : public NameNode {
public:
    explicit ProbeNode(const char* name, std::vector<std::string>* journal) : m_journal(journal) { setName(name); }
    bool handleEvent(System* s, Rect* r, NodeState* st, const EventRecord* e) override
    {
        m_journal->push_back(std::string(getName()) + ":" + eventTypeName(e->type));
        Node::handleEvent(s, r, st, e);
        for (int type : consumes)
            if (type == e->type)
                return true;
        return false;
    }
    void link(Node* next) { m_next = next; }

    std::vector<int> consumes;

private:
    std::vector<std::string>* m_journal;
};

// A new object of class T made and counted as the framework makes them, so
// that releasing it balances the count.
template <class T>
T* made(System* system)
{
    Object* object = nullptr;
    createObject(system, &object, T::classDescriptor());
    return static_cast<T*>(object);
}

// Records the events it is run with; answers `consumes`.
class RecordingAction : public Action {
public:
    explicit RecordingAction(bool consumes_ = false) : consumes(consumes_) {}
    bool execute(System*, Rect*, NodeState*, const EventRecord* event) override
    {
        events.push_back(event != nullptr ? *event : EventRecord());
        if (journal != nullptr)
            journal->push_back(label);
        return consumes;
    }
    int runs() const { return static_cast<int>(events.size()); }

    bool consumes;
    std::vector<EventRecord> events;
    // Where runs are written, by label, when set.
    std::vector<std::string>* journal = nullptr;
    std::string label;
};

// Counts its reads; reads as `value`.
class CountingData : public Data {
public:
    explicit CountingData(float v) : value(v) {}
    float getFloat(System*) override
    {
        ++reads;
        return value;
    }
    float value;
    int reads = 0;
};

} // namespace lumotest
