// The input of the remote console fuzz target, shared with the seed writer:
//
//   u8 setup: bit 0 set: the harness scrambles the two login fields with the
//             server's challenge, as a client would (else the bytes go out
//             as they are); bits 1-7: bytes sent per server update (0: all)
//   then everything the client sends: user and password fields (u32 length
//   and bytes), then requests (u32 count, then per string u32 size and bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvo::fuzz {

// The server side of the fuzz target.
inline const char* const c_remoteConsoleUser = "admin";
inline const char* const c_remoteConsolePassword = "fuzz-pw";

class RemoteConsoleStream {
public:
    explicit RemoteConsoleStream(bool scrambleLogin, uint8_t bytesPerUpdate = 0)
    {
        m_bytes += char((scrambleLogin ? 1 : 0) | (bytesPerUpdate << 1));
    }

    RemoteConsoleStream& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes += char((v >> (8 * i)) & 0xff);
        return *this;
    }
    // A login field: the text and the zero byte clients add.
    RemoteConsoleStream& field(const std::string& text)
    {
        u32(uint32_t(text.size() + 1));
        m_bytes += text;
        m_bytes += '\0';
        return *this;
    }
    RemoteConsoleStream& login(const std::string& user = c_remoteConsoleUser,
                               const std::string& password = c_remoteConsolePassword)
    {
        return field(user).field(password);
    }
    // A request: "<handler> <flag>" and the arguments, each with its zero byte.
    RemoteConsoleStream& request(const std::string& header, const std::vector<std::string>& arguments)
    {
        u32(uint32_t(arguments.size() + 1));
        string(header);
        for (const std::string& argument : arguments)
            string(argument);
        return *this;
    }
    RemoteConsoleStream& string(const std::string& text)
    {
        u32(uint32_t(text.size() + 1));
        m_bytes += text;
        m_bytes += '\0';
        return *this;
    }
    RemoteConsoleStream& raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace halvo::fuzz
