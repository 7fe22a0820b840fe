/*
 * Shows a single menu file on its own, inside a private menu system filled with sample data.
 * Opening builds and loads that system locally and keeps it only if the load gives something to
 * show. From then on input, typed characters, updates and drawing go to the kept system, and all
 * but the collecting of input do nothing while none is open. Closing shuts it down, which opening
 * another file and destruction also do.
 */
#include "TWMainNewRend/MenuPreview.h"

#include <cstring>

#include "Engine/GameMenu/Kov2System.h"
#include "Engine/GameMenu/MenuStreams.h"
#include "Engine/Rend/IRenderer.h"
#include "TWMainNewRend/Installation.h"
#include "TWMainNewRend/Setup.h"
#include "TWMenu/MenuApplication.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/TwHud.h"
#include "TwLumo/TwLocale.h"

namespace tovi::tw {

namespace {
namespace menuPreviewLocal {

const char c_errorPrefix[] = "Lumo: Error: ";
const int c_sampleRows = 30;
const int c_sampleSeats = 4;

// What the game's menu code would register: the locale with the base and
// the mod's lexicons, and sample data for list boxes and seat icons, since
// a menu file holds no rows ("Preview/Rows": 30 rows of two columns;
// "Preview/Seats": seats 0-3 in the states 1-4).
void registerPreviewData(lumo::System* system)
{
    // Without an application object the lexicons come from "mods/Halvo/" in English.
    std::string modPath = theSetup != nullptr ? theSetup->mods().m_currentModPath : std::string("mods/Halvo/");
    lumo::registerGameLocale(system, modPath, theSetup != nullptr ? theSetup->installation().getLanguage() : "English");
    auto* rows = new lumo::TwListBoxData("Rows");
    rows->addColumn(200);
    for (int row = 0; row < c_sampleRows; ++row) {
        // Every second row is dimmed in one colour channel, so neighbouring rows can be told
        // apart.
        float shade = row % 2 == 0 ? 1.0f : 0.7f;
        rows->addString(0, "Row " + std::to_string(row + 1), 1, 1, shade, 1);
        // The remainder keeps the left number between 0 and 16 in a scattered order: row 5 gives
        // 35 % 17, shown as "1/16".
        rows->addString(1, std::to_string((row * 7) % 17) + "/16", shade, 1, 1, 1);
    }
    system->registerObject(rows, "Preview");
    auto* seats = new lumo::TwOccupiedVehicleData("Seats");
    for (int seat = 0; seat < c_sampleSeats; ++seat)
        seats->setSeatState(seat, seat + 1);
    system->registerObject(seats, "Preview");
}

} // namespace menuPreviewLocal
} // namespace

using namespace menuPreviewLocal;

// A menu system whose log stream is its own watch, so an error raised during a load can be read
// back afterwards.
class MenuPreview::PreviewSystem : public kov2::menu::Kov2System {
public:
    // The framework's log lines go to the engine log as ever; the first
    // error line of a load is kept for the console's answer.
    class ErrorWatch : public lumo::OStream {
    public:
        int writeBytes(const void* buffer, int count) override
        {
            const char* text = static_cast<const char*>(buffer);
            // Later errors are ignored once one is held; a line counts only when the prefix stands
            // at the very start of the written buffer.
            if (firstError.empty() && text != nullptr && count > 0 &&
                std::strncmp(text, c_errorPrefix, std::strlen(c_errorPrefix)) == 0) {
                // Bounded by count as well as by a terminator, since the buffer need not end in a
                // zero.
                std::string line(text, strnlen(text, size_t(count)));
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                    line.pop_back();
                firstError = line;
            }
            // Passed on whether or not it was an error, so the engine log misses nothing.
            return m_engineLog.writeBytes(buffer, count);
        }
        int getPosition() override { return 0; }
        bool setPosition(int) override { return false; }

        std::string firstError;

    private:
        kov2::menu::MenuLogStream m_engineLog;
    };

    PreviewSystem() : Kov2System(800, 600) {}
    lumo::OStream* getLogStream() override { return &watch; }

    ErrorWatch watch;
};

MenuPreview::MenuPreview() = default;

MenuPreview::~MenuPreview() { close(); }

std::string MenuPreview::open(const std::string& file)
{
    // The old preview goes first, so a file that fails to load leaves no preview open.
    close();
    auto system = std::make_unique<PreviewSystem>();
    system->init();
    registerPreviewData(system.get());
    // A load that succeeds but yields no start node counts as a failure too. The sample data is
    // registered before this point, so it is there while the file loads.
    bool loaded = system->load(file.c_str(), nullptr) && *system->getStartNode() != nullptr;
    if (!loaded) {
        // Copied before the shutdown; the local system is then destroyed on return and m_system
        // stays empty.
        std::string error = system->watch.firstError;
        system->shutdown();
        return !error.empty() ? error : "preview: " + file + " shows nothing";
    }
    // Must precede the resize, because setScreenSize ignores calls while m_system is empty.
    m_system = std::move(system);
    if (const kov2::rend::DisplayMode* mode = kov2::rend::renderer != nullptr ? kov2::rend::renderer->getDisplayMode() : nullptr)
        setScreenSize(float(mode->width), float(mode->height));
    return "preview " + file;
}

void MenuPreview::close()
{
    if (!m_system)
        return;
    // The shutdown needs the object alive, so it comes before the reset.
    m_system->shutdown();
    m_system.reset();
}

void MenuPreview::setScreenSize(float width, float height)
{
    if (m_system)
        m_system->setSize(width, height);
}

void MenuPreview::setGameInput(const kov2::io::GameInput& input) { m_ticks.add(input); }

void MenuPreview::typeCharacter(int character)
{
    if (!m_system)
        return;
    // An editing key is the button player 0's keys press.
    if (const int button = tw::typedKeyButton(static_cast<char>(character)); button != 0) {
        // Press and release are sent together, so a typed key never stays held down.
        m_system->buttonPress(button, 1, 1);
        m_system->buttonRelease(button, 1);
        return;
    }
    m_system->unicodePress(character, 0, 1);
    m_system->unicodeRelease(character, 0);
}

void MenuPreview::update(float dt)
{
    if (!m_system)
        return;
    // Input is handed over before the update so that this frame's update already works with it.
    m_system->setGameInput(m_ticks.take(), 0);
    m_system->update(dt);
}

void MenuPreview::draw()
{
    if (m_system)
        m_system->draw();
}

} // namespace tovi::tw
