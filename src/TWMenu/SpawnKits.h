/*
 * The spawn screen's kit choice at a supply point: SelectedKit steps over
 * the five kits (0 scout .. 4 engineer), wrapping, and skips the kit the
 * player already carries (GameKit). Only while the change is offered.
 *
 *     SpawnKits kits;  kits.m_showChangeKit = true;  kits.m_selectedKit = 4;  kits.m_gameKit = 0;
 *     kits.nextKit();  // 1
 *
 * Main thread only.
 */
#pragma once

namespace tovi::tw {

class SpawnKits {
public:
    static constexpr int c_kitCount = 5;

    // True when the choice moved (the caller plays menu sound 1).
    bool nextKit() { return step(1); }
    bool previousKit() { return step(-1); }

    bool m_showChangeKit = false;
    int m_selectedKit = 1;
    int m_gameKit = 1;

private:
    bool step(int by)
    {
        if (!m_showChangeKit)
            return false;
        auto wrap = [](int k) { return (k % c_kitCount + c_kitCount) % c_kitCount; };
        m_selectedKit = wrap(m_selectedKit + by);
        if (m_selectedKit == m_gameKit)
            m_selectedKit = wrap(m_selectedKit + by);
        return true;
    }
};

} // namespace tovi::tw
