/*
 * Reads a shader file and drives the builders that make its shaders. parse fetches the text,
 * TokenSplitter cuts it into tokens with line numbers, and parseText walks them block by block,
 * handing each parameter to the block's builder and each finished shader to the target. m_position
 * moves only forward through m_tokens and stops at the last one. Syntax errors leave as a
 * ParserException, while an unreadable file gives false.
 */
#include "Engine/RendShader/ShaderParser.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IShader.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_shaderParserSource = "Engine\\RendShader\\ShaderParser";

bool isSingleCharacterToken(char c) { return c == ';' || c == '{' || c == '}' || c == '|'; }

// The leading decimal number of a token, as "%f" reads it; false when the
// token does not begin with one.
bool leadingNumber(const std::string& text, float& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtof stops at the first character that doesn't fit, so "0.5f" reads as 0.5 and the rest is
    // ignored.
    value = std::strtof(begin, &end);
    return end != begin;
}

float numberOrZero(const std::string& text)
{
    float value = 0.0f;
    return leadingNumber(text, value) ? value : 0.0f;
}

// Makes one pass over the text; run moves the tokens out, so an object serves for one text. The
// text is only viewed and must outlive the run, while the tokens hold their own copies.
class TokenSplitter {
public:
    explicit TokenSplitter(std::string_view text) : m_text(text) {}

    std::vector<ShaderToken> run(bool& unterminatedComment)
    {
        while (m_at < m_text.size())
            step();
        // A pending token with no separator after it is dropped.
        unterminatedComment = m_openComment;
        return std::move(m_tokens);
    }

private:
    // Handles one comment or one character. Quote marks are not stored; they only keep blanks
    // inside a token, so "glass diffuse" in quotes becomes one token of 13 characters.
    void step()
    {
        const char c = m_text[m_at];
        if (c == '/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '/') {
            skipLineComment();
            return;
        }
        if (c == '/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '*') {
            skipBlockComment();
            return;
        }
        ++m_at;
        if (c == '"') {
            m_quoted = !m_quoted;
        } else if ((c == ' ' || c == '\t') && !m_quoted) {
            endToken();
        } else if (c == '\r' || c == '\n') {
            // The token ends before the line is counted, so it carries the number of the line it
            // stands on. An open quote ends with the line.
            endToken();
            m_quoted = false;
            if (c == '\n')
                ++m_line;
        } else if (isSingleCharacterToken(c)) {
            endToken();
            m_pending.assign(1, c);
            endToken();
        } else {
            // A token of exactly the limit passes; one more character throws. The context stays
            // empty because the line's tokens are not complete yet.
            if (m_pending.size() >= c_shaderTokenLimit)
                throw ParserException("Token longer than " + std::to_string(c_shaderTokenLimit) + " characters",
                                      m_line, std::string());
            m_pending.push_back(c);
        }
    }

    // Runs to the first line end, which goes with it; only a line feed
    // counts a line, so CR LF files count as LF files do.
    void skipLineComment()
    {
        m_at += 2;
        while (m_at < m_text.size() && m_text[m_at] != '\r' && m_text[m_at] != '\n')
            ++m_at;
        if (m_at < m_text.size()) {
            if (m_text[m_at] == '\n')
                ++m_line;
            ++m_at;
        }
    }

    // The opening asterisk may close the comment too: "/*/" is complete.
    void skipBlockComment()
    {
        m_at += 1;
        while (m_at + 1 < m_text.size() && !(m_text[m_at] == '*' && m_text[m_at + 1] == '/')) {
            if (m_text[m_at] == '\n')
                ++m_line;
            ++m_at;
        }
        if (m_at + 1 >= m_text.size()) {
            m_openComment = true;
            // The loop stops before it looks at the last character, so a line feed there is
            // counted here.
            if (m_at < m_text.size() && m_text[m_at] == '\n')
                ++m_line;
            m_at = m_text.size();
            return;
        }
        m_at += 2;
    }

    void endToken()
    {
        // Runs of blanks leave nothing pending and so give no empty tokens.
        if (m_pending.empty())
            return;
        m_tokens.push_back({std::move(m_pending), m_line});
        m_pending.clear();
    }

    std::string_view m_text;
    size_t m_at = 0;
    int m_line = 1;
    bool m_quoted = false;
    bool m_openComment = false;
    std::string m_pending;
    std::vector<ShaderToken> m_tokens;
};

} // namespace

std::vector<ShaderToken> ShaderParser::tokenize(std::string_view text, bool* unterminatedComment)
{
    bool open = false;
    std::vector<ShaderToken> tokens = TokenSplitter(text).run(open);
    if (unterminatedComment != nullptr)
        *unterminatedComment = open;
    return tokens;
}

bool ShaderParser::parse(const std::string& fileName)
{
    if (io::fileManager == nullptr)
        return false;
    INonlinearStream* stream = io::fileManager->open(fileName, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return false;
    const uint32_t size = stream->getSize();
    if (size == 0) {
        stream->release();
        DebugMessage(DTWarning, c_shaderParserSource, __LINE__) << "Read error on Shader file " << fileName;
        return false;
    }
    if (size > c_shaderFileLimit) {
        stream->release();
        DebugMessage(DTWarning, c_shaderParserSource, __LINE__)
            << "Shader file " << fileName << " is larger than " << c_shaderFileLimit << " bytes";
        return false;
    }
    // Without nothrow a failed allocation would throw past the shader handler, which catches
    // ParserException alone.
    std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
    if (!text) {
        stream->release();
        DebugMessage(DTWarning, c_shaderParserSource, __LINE__) << "Could not allocate memory for shader " << fileName;
        return false;
    }
    const uint32_t got = stream->read(text.get(), size);
    // Released before the parse, which may throw and would then leave the stream held.
    stream->release();
    if (got != size)
        return false;
    parseText(fileName, std::string_view(text.get(), size));
    return true;
}

void ShaderParser::parseText(const std::string& fileName, std::string_view text)
{
    bool openComment = false;
    m_tokens = tokenize(text, &openComment);
    m_position = 0;
    if (openComment)
        DebugMessage(DTWarning, c_shaderParserSource, __LINE__) << "Unterminated comment in shader file " << fileName;
    std::string prefix = replaceSeparatorsCopy(fileName, '/');
    // The last dot is taken as the start of the extension: "Shaders/Vehicles.rs" gives the prefix
    // "Shaders/Vehicles".
    const size_t dot = prefix.rfind('.');
    if (dot != std::string::npos)
        prefix.erase(dot);
    // The parser comes to rest on the last token, normally the closing brace of the final block,
    // and that ends the loop. The test for no tokens is needed because current reads one.
    while (!m_tokens.empty() && !atLast()) {
        if (!equalsNoCase(current(), "subshader"))
            fail("Unexpected token \"" + current() + "\"");
        parseBlock(prefix);
    }
}

const std::string& ShaderParser::current() const { return m_tokens[m_position].text; }

// At the last token a take stays there, so a truncated file never reads on.
std::string ShaderParser::take()
{
    std::string text = current();
    if (!atLast())
        ++m_position;
    return text;
}

void ShaderParser::expect(const std::string& text)
{
    if (current() != text)
        fail("Unexpected token \"" + current() + "\" found when expected \"" + text + "\"");
    if (!atLast())
        ++m_position;
}

// Reports the token the parser stands at; take has already moved on from the one it returned. The
// context gathers the tokens that share that line number.
void ShaderParser::fail(const std::string& message) const
{
    const int line = m_tokens.empty() ? 1 : m_tokens[m_position].line;
    std::string context;
    for (const ShaderToken& token : m_tokens) {
        if (token.line != line)
            continue;
        if (!context.empty())
            context += ' ';
        context += token.text;
    }
    throw ParserException(message, line, context);
}

void ShaderParser::parseBlock(const std::string& prefix)
{
    take(); // the keyword
    const std::string name = take();
    const std::string builderField = replaceSeparatorsCopy(take(), '/');
    expect("{");
    const std::string fullName = replaceSeparatorsCopy(prefix + "/" + name, '/');
    // Only the first slash divides: "StandardMesh/Alpha" gives the builder "StandardMesh" and the
    // variant "Alpha", and "A/B/C" gives the variant "B/C". Without a slash both keep the whole
    // field.
    const size_t slash = builderField.find('/');
    std::string builderName = builderField;
    std::string variant = builderField;
    if (slash == std::string::npos) {
        DebugMessage(DTAssert, c_shaderParserSource, __LINE__, "pos != -1");
    } else {
        builderName = builderField.substr(0, slash);
        variant = builderField.substr(slash + 1);
    }
    ISubShaderBuilder* builder = m_target.getBuilder(builderName);
    if (builder == nullptr)
        fail("No subshader builder called \"" + builderName + "\" found");
    m_builderName = builderName;
    // A builder that throws ends the parse like a syntax error; its block
    // never reaches the table, so no half-built shader is stored.
    IShader* shader = nullptr;
    // ParserException does not derive from std::exception, so a fail inside this block passes the
    // catch below with its own message and line.
    try {
        if (!builder->beginSubShader(name, variant))
            fail("Urk");
        while (current() != "}") {
            // In a file cut off inside a block take no longer moves, and the loop would not end.
            // Leaving it lets expect report the missing brace.
            if (atLast())
                break;
            parseParameter(*builder);
        }
        expect("}");
        shader = builder->endSubShader();
    } catch (const std::exception& error) {
        fail("Subshader builder \"" + builderName + "\" failed: " + error.what());
    }
    // A null shader costs only this block: the parse goes on with the next one, whereas a fail
    // gives up the rest of the file.
    if (shader == nullptr) {
        DebugMessage(DTWarning, c_shaderParserSource, __LINE__)
            << "Error buildering subshader \"" << name << "\" using builder \"" << builderName << "\" and shader \""
            << variant << "\"";
        return;
    }
    m_target.addShader(fullName, shader);
}

// The value chooses the setter: true or false in any letter case, then anything that begins with a
// number, else a string. A number followed directly by the semicolon is a float; otherwise it is
// the first component of a vector.
void ShaderParser::parseParameter(ISubShaderBuilder& builder)
{
    const std::string key = take();
    const std::string value = take();
    float number = 0.0f;
    if (equalsNoCase(value, "true") || equalsNoCase(value, "false")) {
        builder.setBool(key, equalsNoCase(value, "true"));
    } else if (leadingNumber(value, number)) {
        if (current() == ";") {
            builder.setFloat(key, number);
        } else {
            Vec4 vector;
            vector.x = number;
            vector.y = numberOrZero(take());
            vector.z = numberOrZero(take());
            // A missing fourth component becomes 1: "tint 1 0.5 0;" gives (1, 0.5, 0, 1).
            vector.w = current() != ";" ? numberOrZero(take()) : 1.0f;
            builder.setVector(key, vector);
        }
    } else {
        builder.setString(key, value);
    }
    expect(";");
}

} // namespace tovi::kov2::rend
