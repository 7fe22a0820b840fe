// A renderer whose blocks hold their bytes (plain memory blocks) and which
// records what is bound and drawn, for the tests of generated geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/MemBlocks.h"

namespace halvo::test {

// Block creation hands out real memory-backed blocks, while binds and draws only append a string
// to one shared list, so a test can compare their exact order; nothing here empties that list or
// resets the cluster count.
class BlockRecordingRenderer final : public TestRenderer {
public:
    void beginBlockCluster(const std::string&, int32_t, int32_t, const std::string&) override { ++clusters; }
    int endBlockCluster() override { return 0; }
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        // The renderer keeps no pointer to the block, so its lifetime is up to the caller.
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    rend::IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t count) override
    {
        auto* block = new rend::MemIndexBlock();
        // The index format is passed as a number: 1 for 32-bit indexes, 0 otherwise.
        block->init(flags, is32Bit ? 1 : 0, count);
        return block;
    }
    void setVertexBlock(rend::VertexBlock* block, int32_t) override
    {
        // Unbinding with null is recorded as "none", unlike the index version, which records
        // "indexes" even for null.
        calls.push_back(block != nullptr ? "vertices" : "none");
    }
    void setIndexBlock(rend::IndexBlock*, int32_t) override { calls.push_back("indexes"); }
    void drawPrimitive(int32_t type, int32_t, int32_t) override { calls.push_back("draw " + std::to_string(type)); }
    void drawIndexedPrimitive(int32_t type, int32_t, int32_t) override
    {
        // Only the primitive type is kept, so type 4 gives "draw indexed 4" whatever the other two
        // arguments are.
        calls.push_back("draw indexed " + std::to_string(type));
    }

    int clusters = 0;
    std::vector<std::string> calls;
};

} // namespace halvo::test
