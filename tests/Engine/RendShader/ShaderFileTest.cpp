/*
 * Exercises the shader text format from single tokens up to files on disk. A parser splits text
 * into tokens, sends each block's values to a builder found by name, and hands the finished shader
 * to a target; the doubles here turn those calls into one line of text, which the tests compare.
 * The later tests put a real ShaderManager and ShaderHandler on top, with files in a temporary
 * folder and change reports sent by hand. Those tests share the global shaderManager, which the
 * fixture replaces and puts back.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendShader/ShaderHandler.h"
#include "Engine/RendShader/ShaderManager.h"
#include "Engine/RendShader/ShaderParser.h"
#include "support/DiskFiles.h"
#include "support/RecordingFileChanges.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace {

// Carries the builder's recorded text as its description, so a test can tell which block, and
// which version of it, a loaded shader came from. The passes do nothing.
class NamedShader : public RefCounted<IShader> {
public:
    explicit NamedShader(std::string what) : description(std::move(what)) {}
    int getNumPasses() override { return 1; }
    void beginPass(int) override {}
    void endPass(int) override {}
    bool isTransparent() override { return false; }
    std::string description;
};

// Writes each call as a line; a block's shader describes its calls. It
// throws from setFloat on the key "explode".
class RecordingBuilder : public RefCounted<ISubShaderBuilder> {
public:
    explicit RecordingBuilder(std::string name) : m_name(std::move(name)) {}
    std::string getName() override { return m_name; }
    bool beginSubShader(const std::string& name, const std::string& variant) override
    {
        // Assigning rather than appending drops whatever an earlier block left behind, including
        // one cut short by an exception.
        m_block = name + " " + variant;
        // Variant Bad is how a test makes the builder refuse a block.
        return variant != "Bad";
    }
    IShader* endSubShader() override
    {
        // A block whose name starts with Empty yields no shader, the case of a builder that gives
        // up at the end.
        if (m_block.find("Empty") == 0)
            return nullptr;
        // A block named Env reads the manager's "envmap" parameter, as a mesh builder does.
        if (m_block.find("Env ") == 0 && shaderManager != nullptr) {
            // Looked up while the block is built, so a parameter must be set before the file is
            // loaded. The space in the test above keeps Env2 from matching.
            const int handle = shaderManager->getHandle("envmap");
            m_block += shaderManager->getTextureParam(handle) != nullptr ? " envmap=texture" : " envmap=none";
            m_block += " scale=" + std::to_string(shaderManager->getFloatParam(handle));
        }
        return new NamedShader(m_block);
    }
    void setString(const std::string& key, const std::string& value) override { m_block += " " + key + "=s:" + value; }
    void setFloat(const std::string& key, float value) override
    {
        if (key == "explode")
            throw std::runtime_error("boom");
        m_block += " " + key + "=f:" + std::to_string(value);
    }
    void setInteger(const std::string& key, int value) override { m_block += " " + key + "=i:" + std::to_string(value); }
    void setBool(const std::string& key, bool value) override { m_block += " " + key + (value ? "=true" : "=false"); }
    void setVector(const std::string& key, const Vec4& v) override
    {
        m_block += " " + key + "=v:" + std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) +
                   "," + std::to_string(v.w);
    }

private:
    std::string m_name;
    std::string m_block;
};

// Takes the handler's place in the parser tests: it offers one builder, Test, and keeps a
// description per full name instead of the shader.
class RecordingTarget : public IShaderParserTarget {
public:
    RecordingTarget() : builder(new RecordingBuilder("Test")) {}
    virtual ~RecordingTarget() = default;
    ISubShaderBuilder* getBuilder(const std::string& name) override
    {
        return equalsNoCase(name, "Test") ? builder.get() : nullptr;
    }
    void addShader(const std::string& fullName, IShader* shader) override
    {
        // The shader is needed only for the length of this call. The cast below holds because each
        // non-null shader from RecordingBuilder is a NamedShader.
        RefPtr<IShader> held(shader);
        stored[fullName] = static_cast<NamedShader*>(shader)->description;
    }
    RefPtr<RecordingBuilder> builder;
    std::map<std::string, std::string> stored;
};

// Joins text and line, as in "cd@2", so one comparison covers both.
std::vector<std::string> texts(const std::vector<ShaderToken>& tokens)
{
    std::vector<std::string> out;
    for (const ShaderToken& token : tokens)
        out.push_back(token.text + "@" + std::to_string(token.line));
    return out;
}

} // namespace

TEST(ShaderTokens, SeparatorsQuotesAndComments)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {"alone", {}}, // a pending token at the very end is dropped
        {"\"two words\" x\n", {"two words@1", "x@1"}},
        {"\"a\"\"b\" \"\" c ", {"ab@1", "c@1"}},
        {"\"a;b\"\n", {"a@1", ";@1", "b@1"}},
        {"a{b}c|d;", {"a@1", "{@1", "b@1", "}@1", "c@1", "|@1", "d@1", ";@1"}},
        {"\"open quote\nnext line\n", {"open quote@1", "next@2", "line@2"}},
        {"ab//comment\ncd ", {"abcd@2"}}, // a comment and its line end join the text around them
        {"ab //comment\r\ncd ", {"ab@1", "cd@2"}},
        {"ab/* x\n y */cd ", {"abcd@2"}}, // a comment joins the text around it
        {"a /*/ b ", {"a@1", "b@1"}},     // the opening asterisk also closes
        {"\"x // y\"\nz\n", {"x z@2"}}, // the comment takes the line end: still quoted
        {"a\tb\rc\r\nd ", {"a@1", "b@1", "c@1", "d@2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(ShaderParser::tokenize(c.text)), c.tokens) << c.text;
}

TEST(ShaderTokens, LineEndingsCountTheSameAndBadTextEndsCleanly)
{
    // The fault is on the fourth line, after a comment that takes its own line end, so line ends
    // inside comments must be counted too. The copy with carriage returns must give the same
    // number and the same context, without its leading space or a stray return.
    const std::string lf = "// head\nsubshader A Test/x {\n k 1 ;\n oops }\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, crlf}) {
        RecordingTarget target;
        ShaderParser parser(target);
        try {
            parser.parseText("s.rs", text);
            ADD_FAILURE() << "no error";
        } catch (const ParserException& error) {
            EXPECT_EQ(error.getLine(), 4);
            EXPECT_EQ(error.getContext(), "oops }");
            EXPECT_EQ(error.getMessage(), "Unexpected token \"}\" found when expected \";\"");
        }
    }

    bool open = false;
    // An unclosed comment swallows the rest of the text without throwing; the flag is how the
    // caller learns of it.
    EXPECT_EQ(texts(ShaderParser::tokenize("a /* never closed\n b", &open)), std::vector<std::string>{"a@1"});
    EXPECT_TRUE(open);
    // A token of exactly c_shaderTokenLimit characters passes and one more throws. The trailing
    // space ends the token, since one still pending at the end would be dropped.
    EXPECT_THROW(ShaderParser::tokenize(std::string(c_shaderTokenLimit + 1, 'x') + " "), ParserException);
    EXPECT_EQ(ShaderParser::tokenize(std::string(c_shaderTokenLimit, 'x') + " ").size(), 1u);
}

TEST(ShaderParse, ValuesReachTheBuilderByKind)
{
    RecordingTarget target;
    ShaderParser parser(target);
    // The stored name is the path with forward slashes and without .rs, plus the block name. 2Dmap
    // is read as far as its digits go and arrives as 2.0. Three components get w = 1, and a later
    // component that is no number becomes 0, so "1 x y" gives 1, 0, 0, 1. The Empty block stores
    // nothing, and "leftover" is a pending token that is dropped, so it raises no error.
    parser.parseText("Shaders\\Cars.rs", "SUBSHADER Body Test/Shiny {\n"
                                         "  a TRUE; b false; c 2Dmap; d 1 2 3; e 1 2 3 4; f word; g \"two words\";\n"
                                         "  h 1 x y; i inf;\n"
                                         "}\n"
                                         "subshader Empty Test/x { }\n"
                                         "leftover");
    EXPECT_EQ(target.stored, (std::map<std::string, std::string>{
                                 {"Shaders/Cars/Body",
                                  "Body Shiny a=true b=false c=f:2.000000 d=v:1.000000,2.000000,3.000000,1.000000 "
                                  "e=v:1.000000,2.000000,3.000000,4.000000 f=s:word g=s:two words "
                                  "h=v:1.000000,0.000000,0.000000,1.000000 i=f:inf"}}));
}

// A block is stored as soon as it ends, so a fault in the third leaves A and B in place. Whatever
// follows a key is taken as its value: in "k ; }" the semicolon passes as the value and the error
// falls on the brace, and in "k { j" it falls on the j.
TEST(ShaderParse, ErrorsThrowAfterTheBlocksBeforeThemAreStored)
{
    struct Case {
        const char* name;
        const char* text;
        const char* message;
        int line;
    } cases[] = {
        {"third block", "subshader A Test/x { k 1; }\nsubshader B Test/x { k 2; }\nsubshader C Test/x { k 3 }\n",
         "Unexpected token \"}\" found when expected \";\"", 3},
        {"keyword", "subshader A Test/x { }\nsubshader B Test/x { }\nblock C Test/x { }\n",
         "Unexpected token \"block\"", 3},
        {"builder", "subshader A Test/x { }\nsubshader B Test/x { }\nsubshader C Other/x { }\n",
         "No subshader builder called \"Other\" found", 3},
        {"variant", "subshader A Test/x { }\nsubshader B Test/x { }\nsubshader C Test/Bad { }\n", "Urk", 3},
        {"nested", "subshader A Test/x { }\nsubshader B Test/x { }\nsubshader C Test/x { k { j 1; } ; }\n",
         "Unexpected token \"j\" found when expected \";\"", 3},
        {"key without value", "subshader A Test/x { }\nsubshader B Test/x { }\nsubshader C Test/x { k ; }\n",
         "Unexpected token \"}\" found when expected \";\"", 3},
        // A builder that throws: its block is never stored.
        {"builder throws", "subshader A Test/x { }\nsubshader B Test/x { }\nsubshader C Test/x { explode 1; }\n",
         "Subshader builder \"Test\" failed: boom", 3},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        ShaderParser parser(target);
        try {
            parser.parseText("f.rs", c.text);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ParserException& error) {
            EXPECT_EQ(error.getMessage(), c.message) << c.name;
            EXPECT_EQ(error.getLine(), c.line) << c.name;
        }
        EXPECT_EQ(target.stored.size(), 2u) << c.name;
        // Together with the size of 2, this shows that nothing of the third block got through.
        EXPECT_EQ(target.stored.count("f/A") + target.stored.count("f/B"), 2u) << c.name;
    }

    // A field without a slash is reported and used whole; a null shader is a Warning.
    RecordingTarget target;
    ShaderParser parser(target);
    MessageCapture capture;
    // "Test" without a slash serves as both builder name and variant, hence the stored "A Test".
    // The stray closing brace at the end does not throw.
    parser.parseText("f.rs", "subshader A Test { }\nsubshader Empty Test/x { }\n}");
    EXPECT_EQ(capture.messages().at(0).expression, "pos != -1");
    EXPECT_TRUE(capture.contains(DTWarning, "Error buildering subshader \"Empty\" using builder \"Test\" and shader \"x\""));
    EXPECT_EQ(target.stored, (std::map<std::string, std::string>{{"f/A", "A Test"}}));
}

namespace {

// Shader files on disk served by a handler of a real shader manager with
// the recording builder, while changes are reported by hand.
class ShaderHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved first, because the recording builder reads the global while blocks are built and
        // later tests must get the old value back.
        m_previousManager = shaderManager;
        m_manager = new ShaderManager();
        shaderManager = m_manager;
        auto* builder = new RecordingBuilder("Test");
        m_manager->addBuilder(builder);
        // The manager holds a reference of its own, so the one from new is given up here. The
        // handler's is kept, since the tests call it directly and TearDown releases it.
        builder->release();
        m_handler = new ShaderHandler();
        m_manager->addHandler(m_handler);
    }
    void TearDown() override
    {
        // The handler and the manager go while the change recorder is still installed, so the
        // handler can end its registrations there.
        m_handler->release();
        m_manager->release();
        shaderManager = m_previousManager;
        m_changes->uninstall();
    }
    std::string describe(const std::string& name)
    {
        IShader* shader = m_manager->load(name);
        // A failed load yields the manager's default shader, which is no NamedShader, so the cast
        // gives null and the text reads "default".
        auto* named = dynamic_cast<NamedShader*>(shader);
        std::string text = named != nullptr ? named->description : "default";
        shader->release();
        return text;
    }

    // Declaration order counts: m_workingFolder takes its path from m_dir, and as members are
    // destroyed in reverse, the directory object outlives it.
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    RefPtr<halvo::test::RecordingFileChanges> m_changes{new halvo::test::RecordingFileChanges()};
    IShaderManager* m_previousManager = nullptr;
    ShaderManager* m_manager = nullptr;
    ShaderHandler* m_handler = nullptr;
};

} // namespace

TEST_F(ShaderHandlerTest, LoadsFilesOnceAndReloadsThemWhenTheyChange)
{
    m_dir.writeFile("Shaders/Cars.rs", "subshader Body Test/a { k 1; }\n");
    // Case and slash direction do not matter to the lookup, yet the file is watched under the
    // spelling of this request.
    EXPECT_EQ(describe("shaders\\cars/BODY"), "Body a k=f:1.000000");
    EXPECT_EQ(m_changes->files(), std::vector<std::string>{"shaders/cars.rs"});
    EXPECT_EQ(describe("Shaders/Cars/Missing"), "default"); // the file is not parsed again
    // False because the file is already loaded and no reload was asked for.
    EXPECT_FALSE(m_handler->loadFile("Shaders/Cars", false));

    m_dir.writeFile("Shaders/Cars.rs", "subshader Body Test/b { k 2; }\n");
    MessageCapture capture;
    // The handler reloads the file within this call, so its message and the new shader can be
    // checked right after.
    m_changes->report("shaders/cars.rs");
    EXPECT_EQ(capture.texts(DTDebug).at(0), "Shader file changed: \"shaders/cars.rs\"");
    // The manager keeps what it handed out; the handler holds the new shader.
    IShader* fresh = m_handler->load("Shaders/Cars/Body");
    EXPECT_EQ(static_cast<NamedShader*>(fresh)->description, "Body b k=f:2.000000");
    fresh->release();

    capture.clear();
    EXPECT_FALSE(m_handler->loadFile("Shaders/Other", true));
    EXPECT_EQ(capture.texts(DTDebug),
              std::vector<std::string>{"Can't reload shader file \"Shaders/Other\" since it isn't loaded"});
}

TEST_F(ShaderHandlerTest, FilesThatFailAreNotWatchedAndAreTriedAgain)
{
    MessageCapture capture;
    m_dir.writeFile("Shaders/Empty.rs", "");
    m_dir.writeFile("Shaders/Broken.rs", "subshader A Test/x { k 1; }\nsubshader B Test/x {\n k 1 }\n");
    // One byte over the limit and nothing but spaces, so the size is the only ground for refusing
    // it. The zero-byte file above counts as a read error, not as a file without blocks.
    m_dir.writeFile("Shaders/Huge.rs", std::string(c_shaderFileLimit + 1, ' '));
    EXPECT_EQ(describe("Shaders/Empty/A"), "default");
    EXPECT_TRUE(capture.contains(DTWarning, "Read error on Shader file Shaders/Empty.rs"));
    EXPECT_EQ(describe("Shaders/Huge/A"), "default");
    EXPECT_TRUE(capture.contains(DTWarning, "Shader file Shaders/Huge.rs is larger than 4194304 bytes"));
    EXPECT_EQ(describe("Shaders/Missing/A"), "default");
    EXPECT_EQ(describe("Shaders/Broken/B"), "default");
    EXPECT_TRUE(capture.contains(DTWarning, "Error parsing shader file \"Shaders/Broken\" on line 3 (\"k 1 }\"). "
                                            "Message: Unexpected token \"}\" found when expected \";\""));
    EXPECT_TRUE(m_changes->files().empty());
    // The first block stayed stored; the file is parsed again on the next miss.
    EXPECT_EQ(describe("Shaders/Broken/A"), "A x k=f:1.000000");
    m_dir.writeFile("Shaders/Broken.rs", "subshader B Test/y { }\n");
    // The manager does not remember a failed name, so B reaches the handler again. Now the whole
    // file parses, and only then is it watched.
    EXPECT_EQ(describe("Shaders/Broken/B"), "B y");
    EXPECT_EQ(m_changes->files(), std::vector<std::string>{"Shaders/Broken.rs"});
}

TEST_F(ShaderHandlerTest, RegistrationsEndWithTheHandler)
{
    m_dir.writeFile("Shaders/A.rs", "subshader X Test/x { }\n");
    m_dir.writeFile("Shaders/B.rs", "subshader X Test/x { }\n");
    EXPECT_EQ(describe("Shaders/A/X"), "X x");
    EXPECT_EQ(describe("Shaders/B/X"), "X x");
    EXPECT_EQ(m_changes->files().size(), 2u);
    m_handler->clear();
    EXPECT_TRUE(m_changes->files().empty());
    EXPECT_EQ(m_handler->getShaderCount(), 0u);
    // Y is a name the manager has not loaded. X would come from the manager's table and leave the
    // cleared handler unasked. The miss reads B.rs again, which registers that one file once more.
    EXPECT_EQ(describe("Shaders/B/Y"), "default");
    EXPECT_EQ(m_changes->files().size(), 1u);
    // Both references must go, the manager's and the fixture's, before the handler ends and drops
    // its registration. The new handler gives TearDown something to release.
    m_manager->removeHandler(m_handler);
    m_handler->release();
    m_handler = new ShaderHandler();
    EXPECT_TRUE(m_changes->files().empty());
}

TEST_F(ShaderHandlerTest, BuildersReadTheManagersParametersWhileAFileIsBuilt)
{
    m_dir.writeFile("Shaders/Env.rs", "subshader Env Test/a { }\nsubshader Env2 Test/a { }\n");
    auto* texture = new halvo::test::FakeTexture2D(4, 4, TF_ARGB_8888, 32);
    // Parameter names ignore case, so these two spellings and the builder's "envmap" share one
    // record, which holds a texture and a float side by side.
    m_manager->setTextureParam(m_manager->getHandle("EnvMap"), texture);
    m_manager->setFloatParam(m_manager->getHandle("ENVMAP"), 0.5f);
    // The record's own reference keeps the texture alive for the load below.
    texture->release();
    EXPECT_EQ(describe("Shaders/Env/Env"), "Env a envmap=texture scale=0.500000");
}
