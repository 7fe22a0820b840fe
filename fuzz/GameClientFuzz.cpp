// The game client fed arbitrary game event blocks (GameClientInput.h), with
// a windowed client's sink of its notices standing in: every notice is
// taken and measured as a HUD would show it.
#include <cstdint>
#include <string>

#include "GameClientInput.h"
#include "FuzzTarget.h"

using tovi::tw::IClientViewSink;

namespace {

class CountingSink final : public IClientViewSink {
public:
    void chatLine(const std::string& text, int32_t, bool, bool) override { take(text); }
    void serverMessage(const std::string& text) override { take(text); }
    void gameMessage(const std::string& key) override { take(key); }
    void killLine(int32_t, const std::string& weapon, int32_t, int32_t, bool) override { take(weapon); }
    void playerJoinedTeam(int32_t, int32_t) override { ++m_notices; }
    void hitDirection(int32_t, float) override { ++m_notices; }
    void vote(int32_t, int32_t, bool) override { ++m_notices; }
    void flagMessage(int32_t, int32_t) override { ++m_notices; }

private:
    void take(const std::string& text)
    {
        ++m_notices;
        m_characters += text.size();
    }
    size_t m_notices = 0;
    size_t m_characters = 0;
};

} // namespace

HALVO_FUZZ_TARGET(game_client)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CountingSink sink;
    halvo::fuzz::runGameClientInput(data, size, &sink);
    return 0;
}
