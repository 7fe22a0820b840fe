/*
 * The shader file reader. A ".rs" file holds subshader blocks; each names a
 * subshader, the sub-shader builder that makes it with the variant to build,
 * and parameters handed to that builder:
 *
 *     subshader Glass StandardMesh/Alpha {      // Shaders/Vehicles.rs
 *         transparent true;                     // setBool
 *         envmapScale 0.5;                      // setFloat
 *         tint 1 0.5 0 1;                       // setVector
 *         texture "glass diffuse";              // setString
 *     }
 *
 * A block's shader is stored under the file's name without extension, a
 * slash and the block name ("Shaders/Vehicles/Glass"). The parser is the
 * only code that throws: a ParserException, which the shader handler
 * catches; blocks finished before the error stay stored.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::kov2::rend {

class IShader;
class ISubShaderBuilder;

class Exception {
public:
    virtual ~Exception() = default;
    virtual std::string getClassName() const = 0;
    virtual std::string getMessage() const = 0;
};

class ParserException : public Exception {
public:
    ParserException(std::string message, int line, std::string context)
        : m_message(std::move(message)), m_line(line), m_context(std::move(context))
    {
    }
    std::string getClassName() const override { return "ParserException"; }
    std::string getMessage() const override { return m_message; }
    // The line of the token at which the error was found.
    int getLine() const { return m_line; }
    // The tokens of that line joined by single spaces.
    std::string getContext() const { return m_context; }

private:
    std::string m_message;
    int m_line;
    std::string m_context;
};

struct ShaderToken {
    std::string text;
    int line = 1; // the line the token ended on, from 1
};

// Longest token and largest file the reader takes.
constexpr size_t c_shaderTokenLimit = 4095;
constexpr size_t c_shaderFileLimit = 4u << 20;

// Where a parse takes its builders and leaves its shaders.
class IShaderParserTarget {
public:
    // No reference added; null when there is none of that name.
    virtual ISubShaderBuilder* getBuilder(const std::string& name) = 0;
    // Takes over the reference it is given.
    virtual void addShader(const std::string& fullName, IShader* shader) = 0;

protected:
    ~IShaderParserTarget() = default;
};

class ShaderParser {
public:
    explicit ShaderParser(IShaderParserTarget& target) : m_target(target) {}

    // Reads the file through the file manager; false when it can't be read.
    // Throws ParserException.
    bool parse(const std::string& fileName);
    // The same over text already read.
    void parseText(const std::string& fileName, std::string_view text);

    // Splits text into tokens. Throws ParserException for a token that is too long.
    static std::vector<ShaderToken> tokenize(std::string_view text, bool* unterminatedComment = nullptr);

private:
    const std::string& current() const;
    bool atLast() const { return m_position + 1 >= m_tokens.size(); }
    std::string take();
    void expect(const std::string& text);
    [[noreturn]] void fail(const std::string& message) const;
    void parseBlock(const std::string& prefix);
    void parseParameter(ISubShaderBuilder& builder);

    IShaderParserTarget& m_target;
    std::vector<ShaderToken> m_tokens;
    size_t m_position = 0;
    std::string m_builderName;
};

} // namespace tovi::kov2::rend
