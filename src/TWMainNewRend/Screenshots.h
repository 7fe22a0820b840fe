/*
 * Screenshots: the back buffer saved as "ScreenShots/ScreenShot<n>.tga" at
 * the end of the frame a request (the screenshot key, renderer.screenShot)
 * asked for.
 *
 *     render.screenshots().m_request = true;   // the next world frame saves
 */
#pragma once

#include <cstdint>

namespace tovi::tw {

class Screenshots {
public:
    // Set to save the next world frame.
    bool m_request = false;
    // The number the next screenshot file gets.
    int32_t m_number = 0;
    // From the running number on, the first n without "ScreenShots/ScreenShot<n>.tga".
    void findFirstFree();
    // Saves the back buffer as the next screenshot file; false when it could not.
    bool take();
    // At the end of a world frame: the requested shot, and the request cleared.
    void takeRequested()
    {
        if (m_request)
            take();
        m_request = false;
    }
};

} // namespace tovi::tw
