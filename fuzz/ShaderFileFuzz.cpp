// Shader files from arbitrary bytes, through the parser with a builder that
// records what reaches it. Parsing must never read outside the text: it ends,
// or throws its own error at a line the text has, and stores only blocks it
// finished, under the file's prefix.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IShader.h"
#include "Engine/RendShader/ShaderParser.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

using halvo::fuzz::require;

// Warnings and the assertion of a builder field without a slash are expected here.
void quietShaderMessages(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
                         const std::string&)
{
}

class CountingShader : public RefCounted<IShader> {
public:
    int getNumPasses() override { return 1; }
    void beginPass(int) override {}
    void endPass(int) override {}
    bool isTransparent() override { return false; }
};

// Accepts every variant but "x"; keeps the keys' total length so nothing
// it is given goes unread.
class RecordingFuzzBuilder : public RefCounted<ISubShaderBuilder> {
public:
    std::string getName() override { return "B"; }
    bool beginSubShader(const std::string& name, const std::string& variant) override
    {
        require(!name.empty(), "empty subshader name");
        open = true;
        return variant != "x";
    }
    IShader* endSubShader() override
    {
        require(open, "block ended twice");
        open = false;
        return bytes % 2 == 0 ? new CountingShader() : nullptr;
    }
    void setString(const std::string& key, const std::string& value) override { note(key, value.size()); }
    void setFloat(const std::string& key, float) override { note(key, 4); }
    void setInteger(const std::string&, int) override { require(false, "files never set integers"); }
    void setBool(const std::string& key, bool) override { note(key, 1); }
    void setVector(const std::string& key, const Vec4&) override { note(key, 16); }

    void note(const std::string& key, size_t size)
    {
        require(open, "value outside a block");
        require(!key.empty() && key.size() <= c_shaderTokenLimit, "bad key");
        bytes += key.size() + size;
    }
    bool open = false;
    size_t bytes = 0;
};

class FuzzTarget : public IShaderParserTarget {
public:
    virtual ~FuzzTarget() = default;
    ISubShaderBuilder* getBuilder(const std::string& name) override
    {
        return name == "B" || name == "b" ? &builder : nullptr;
    }
    void addShader(const std::string& fullName, IShader* shader) override
    {
        require(fullName.rfind("fuzz/", 0) == 0, "stored outside the file's prefix");
        require(shader != nullptr, "null shader stored");
        shader->release();
    }
    RecordingFuzzBuilder builder;
};

} // namespace

HALVO_FUZZ_TARGET(shader_file)(const uint8_t* data, size_t size)
{
    for (int type : {DTDebug, DTInfo, DTWarning, DTAssert, DTError, DTLog})
        setDebugHandler(type, &quietShaderMessages);
    if (size > c_shaderFileLimit)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t lines = 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    FuzzTarget target;
    target.builder.addRef(); // held by the target, never freed through a count
    ShaderParser parser(target);
    try {
        parser.parseText("fuzz.rs", text);
    } catch (const ParserException& error) {
        require(error.getLine() >= 1 && size_t(error.getLine()) <= lines, "error line outside the text");
        require(!error.getMessage().empty(), "empty message");
    }
    return 0;
}
