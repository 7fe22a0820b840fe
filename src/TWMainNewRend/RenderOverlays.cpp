// The screen texts and graphs of a rendering program: the render
// statistics, the console's last lines, the frame-rate graph and the load
// progress frames. A program that does not render draws none of these.
#include <cstdarg>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/Memory.h"
#include "Engine/Core/MemoryTracking.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/ParticleSystem.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendMisc/OverlayTexture.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplFx/MeshParticle.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/PhysicsNode.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/IoNetworkProtocolNew/SWConnection.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/ShadowManager.h"
#include "WorldObjTemplTW/TWSoldier.h"
#include "Platform/PlatformSystem.h"
#include "TWMainNewRend/RenderSetup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_renderOverlaysSource = "TWMainNewRend\\RenderSetup";
// The number of newest lines drawConsole shows; older ones are left out.
constexpr size_t c_consoleLines = 20;
constexpr uint32_t c_fpsGraphColour = 0xffff0000u;
// The number of samples the frame-rate graph is created with; drawFrameRateGraph adds one per
// call.
constexpr short c_fpsGraphSamples = 200;
// No template has this class: a hierarchy search that stops nowhere.
constexpr uint32_t c_noStopClass = 0xffffffffu;

// Formats like printf into a buffer of 160 bytes, so a longer text is cut to 159 characters rather
// than overrunning it. The arguments are not converted to fit the pattern: each must match its
// specifier, which is why callers cast to int, unsigned or double.
std::string printed(const char* pattern, ...)
{
    char buffer[160];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

// Shifting by 10 divides by 1024 and drops the rest: 1,048,576 bytes give 1024, and 1023 bytes
// give 0.
uint32_t kilobytes(uint64_t bytes) { return uint32_t(bytes >> 10); }

// A counter read for the statistics and started again.
uint32_t takeCount(uint32_t& counter)
{
    const uint32_t value = counter;
    counter = 0;
    return value;
}

// The engine of the object or the first one below it.
world::EnginePhysicsNode* firstEngineNode(world::IObject* object)
{
    // The object itself is tested first, since the search covers what lies below it. Null comes
    // back when there is no engine or its physics node does not answer IEngineDrive.
    world::IObject* engine = world::hasTemplateClass(object, world::c_templateClassEngine)
                                 ? object
                                 : world::findChildByTemplateType(object, world::c_templateClassEngine, c_noStopClass);
    // Only an engine's physics node answers IEngineDrive.
    auto* drive = engine != nullptr ? queryInterfaceAs<world::IEngineDrive>(world::physicsNodeOf(engine)) : nullptr;
    return drive != nullptr ? static_cast<world::EnginePhysicsNode*>(drive) : nullptr;
}

// Adds two separate counts: the particle systems' particles and the mesh particles, which are
// world objects.
int liveParticles() { return int(geom::ParticleSystem::getLiveParticleCount()) + int(world::Particle::liveCount()); }

} // namespace

// Both have external linkage, so another source can set them through an extern declaration;
// drawGameStatistics prints them.
int32_t qxvTest1 = 0;
int32_t qxvTest2 = 0;

// Prints the renderer's, process's, collision and object counts at fixed places, then calls the
// allocation, player and game parts. Printing has side effects: the collision counters start again
// from zero, and the helpers move on their own windows and last positions. A second call in one
// frame would therefore show different numbers.
void RenderSetup::drawRenderStatistics(float frameTime)
{
    if (!m_fonts.canDraw(OverlayFonts::OTStatistics))
        return;
    // A null result leaves out the renderer's block only; the memory, collision and game figures
    // below are still printed.
    auto* stats = m_headless ? nullptr : queryInterfaceAs<rend::IRendererStatistics>(rend::renderer);
    if (stats != nullptr) {
        const int32_t draws = stats->getDrawCalls();
        const int32_t triangles = stats->getPrimitives();
        drawText(260, 20, printed("Num Static VB's: %d", stats->getStaticVertexBuffers()));
        drawText(260, 30, printed("Static VB size: %d", stats->getStaticVertexBufferBytes()));
        drawText(260, 40, printed("Num Static VertexBuff: %d", stats->getStaticVertexBlocks()));
        drawText(260, 50, printed("Num Dynamic VB's: %d", stats->getDynamicVertexBuffers()));
        drawText(260, 60, printed("Dynamic VB size: %d", stats->getDynamicVertexBufferBytes()));
        drawText(260, 70, printed("Num Dynamic VertexBuff : %d", stats->getDynamicVertexBlocks()));
        drawText(260, 80, printed("Num Static IndexBuff : %d", stats->getStaticIndexBuffers()));
        drawText(260, 90, printed("Num Dynamic IndexBuff : %d", stats->getDynamicIndexBuffers()));
        drawText(260, 100, printed("Num drawCalls: %d", draws));
        // The 1 added on both sides avoids a division by zero before anything is drawn. With 5000
        // triangles in 100 calls the whole-number result is 5001 / 101 = 49.
        drawText(260, 110, printed("Num tris/drawCalls: %d", (triangles + 1) / (draws + 1)));
        drawText(400, 4, printed("Tris: %d", triangles));
        // With 5000 triangles in 0.02 s this is 5001 / 0.02 = 250050, printed as 250k. A frame
        // time of zero prints 0k instead of dividing.
        const double perSecond = frameTime > 0.0f ? double(triangles + 1) / double(frameTime) : 0.0;
        drawText(500, 4, printed("Tris/s: %dk", int(perSecond) / 1000));
        drawText(500, 20, printed("Textures loaded: %d", stats->getTexturesLoaded()));
        drawText(500, 30, printed("Total Size of textures loaded: %dk", (stats->getTextureBytes() + 1) / 1024));
        drawText(500, 40, printed("Available texture memory: %dk", (stats->getAvailableTextureMemory() + 1) / 1024));
        drawText(500, 50, printed("Num of texture switches: %d", stats->getTextureSwitches()));
        drawText(500, 60, printed("Size of textures loaded: %dk", stats->getTexturesLoadedBytes() / 1024));
    }
    platform::ProcessMemoryCounters memory;
    if (platform::queryProcessMemory(memory)) {
        drawText(500, 70, printed("Memory Usage:%6uK Peak:%6uK", kilobytes(memory.workingSetSize),
                                  kilobytes(memory.peakWorkingSetSize)));
        drawText(500, 80, printed("faults #:%d usage:%6uK peak:%6uK", int(memory.pageFaultCount),
                                  kilobytes(memory.pagefileUsage), kilobytes(memory.peakPagefileUsage)));
    }
    const MemoryStatistics pools = getMemoryStatistics();
    drawText(500, 100, printed("memPools:%d usage:%uKB new:%d mem:%uKB", int(pools.poolObjectCount),
                               pools.poolBytes / 1024, int(pools.heapAllocCount), pools.heapAllocBytes / 1024));
    world::CollisionStatistics& collisions = world::collisionStatistics;
    // takeCount clears each collision counter as it is read, so the number covers the time since
    // the statistics were last drawn, not the whole game.
    drawText(100, 4, printed("CollFaces: %d", int(takeCount(collisions.verticesTested))));
    drawText(100, 40, printed("CheckObjects: %d", int(takeCount(collisions.candidatesExamined))));
    drawText(100, 60, printed("CheckVecs: %d", int(takeCount(collisions.pointsTested))));
    // The third value is multiplied by 1000 to show seconds as milliseconds.
    drawText(100, 80, printed("Interpolation Uf:%.1f Of:%.1f phy:%.1f", double(m_interpolation.getEarlyAmount()),
                              double(m_interpolation.getAccumulatedLateness()),
                              double(m_interpolation.getLateUpdateTime()) * 1000.0));
    const int particles = liveParticles();
    drawText(260, 4, printed("Particles: %d", particles));
    drawAllocationStatistics();
    if (world::objectManager != nullptr) {
        drawText(8, 136, printed("NumObjects: %d", int(world::objectManager->getCollidableObjects().size())));
        drawText(8, 148, printed("NumNoCollObjects: %d", int(world::objectManager->getNonCollidableObjects().size())));
    }
    if (loadStat != nullptr) {
        drawText(8, 160, printed("NumFileOpens: %d", int(loadStat->getFileOpens())));
        drawText(8, 172, printed("NumFileExists: %d", int(loadStat->getFileExists())));
        drawText(8, 184, printed("NumBytesRead: %d", int(loadStat->getBytesRead())));
    }
    drawText(260, 4, printed("Particles: %d", particles));
    drawPlayerStatistics(frameTime);
    drawGameStatistics();
}

// A server counts down to its limit, a client shows the running time. With a limit of 600, a
// server at 90.5 prints "Time: -509.50"; at 610 it prints "Time:  610.00 / 600.00". A limit of 0
// leaves nothing remaining, so the time is printed beside it from the start.
std::string RenderSetup::gameTimeText(bool server, double time, double limit)
{
    if (!server)
        return printed("Time:  %.2f", time);
    const double remaining = limit - time;
    return remaining > 0.0 ? printed("Time: -%.2f", remaining) : printed("Time:  %.2f / %.2f", time, limit);
}

void RenderSetup::drawGameStatistics()
{
    auto* game = dynamic_cast<Game*>(m_frameInputs.game);
    if (game == nullptr)
        return;
    // Whether the game answers IGameServer decides which form of the time is shown.
    const bool server = game->queryInterface(world::IGameServer::c_iid) != nullptr;
    drawText(4, 350, gameTimeText(server, game->getGameTime(), double(game->getTimeLimit())));
    const int players = world::playerManager != nullptr ? int(world::playerManager->getPlayerCount()) : 0;
    drawText(4, 360, printed("NrOfPlayers: %i/%i", players, int(game->getMaxNrOfPlayers())));
    drawText(4, 370, printed("QXVtest1: %d QXVtest2: %d", int(qxvTest1), int(qxvTest2)));
}

void RenderSetup::drawAllocationStatistics()
{
    const SystemMemoryStats& tracked = getSystemMemoryStats();
    // Starts from the blocks and calls counted outside the tracked kinds; the loop then adds each
    // kind.
    uint32_t alive = tracked.m_countedHeapBlocks, calls = tracked.m_countedHeapCalls;
    for (int kind = 0; kind < c_trackedKindCount; ++kind) {
        alive += tracked.m_liveBlocks[kind];
        calls += tracked.m_calls[kind];
    }
    // The subtraction is unsigned, so it stays right when the running count wraps: from 0xfffffffe
    // to 3 gives 5. The difference covers the time since the last drawing, which is a single frame
    // only while the statistics stay on.
    const int perFrame = int(calls - m_counters.allocCallsBefore);
    m_counters.allocCallsBefore = calls;
    m_counters.allocMax = std::max(m_counters.allocMax, perFrame);
    m_counters.allocMin = std::min(m_counters.allocMin, perFrame);
    drawText(8, 100, printed("Allocs: %d", int(alive)));
    drawText(8, 112, printed("Allocs calls: %d", int(calls)));
    drawText(8, 124, printed("Calls/frame: %d Max: %d Min: %d", perFrame, m_counters.allocMax, m_counters.allocMin));
    // The window forgets its extremes every 101 drawings.
    if (--m_counters.allocCountdown < 0) {
        // These start values lie outside what is normally counted, so the next drawing replaces
        // both with its own count.
        m_counters.allocMax = -1;
        m_counters.allocMin = 999999;
        m_counters.allocCountdown = 100;
    }
}

void RenderSetup::drawPlayerStatistics(float frameTime)
{
    world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    if (local == nullptr)
        return;
    if (world::IObject* object = local->getVehicle()) {
        const Vec3 position = object->getAbsolutePosition();
        // Distance moved since the last drawing, over the frame time. The factor 3.6 turns metres
        // per second into kilometres per hour: 0.5 in 0.02 s is 25 per second, shown as 90.
        // speedProbe must still hold the former position here.
        if (frameTime > 0.0f)
            drawText(500, 350, printed("Speed: %f", double((position - m_counters.speedProbe).length() / frameTime * 3.6f)));
        if (world::EnginePhysicsNode* engine = firstEngineNode(object)) {
            drawText(500, 360, printed("RPM: %f", double(engine->m_rpm)));
            drawText(500, 370, printed("Gear: %d", int(engine->m_gear)));
        }
        // The accelerations and speeds are left out while the rest counter is 0.
        if (world::IPhysicsNode* node = world::physicsNodeOf(object); node != nullptr && node->getRestCounter() != 0) {
            drawText(500, 380, printed("posAcceleration: %f", double(node->getPositionalAcceleration().length())));
            drawText(500, 390, printed("rotAcceleration: %f", double(node->getRotationalAcceleration().length())));
            drawText(500, 400, printed("posSpeed: %f", double(node->getVelocity().length())));
            drawText(500, 410, printed("rotSpeed: %f", double(node->getRotationalVelocity().length())));
        }
        // Looked up at speedProbe, which still holds the position of the last drawing and not the
        // one printed below.
        if (geom::terrainBase != nullptr)
            drawText(500, 420, printed("Material: %u", unsigned(geom::terrainBase->getMaterial(m_counters.speedProbe.x, m_counters.speedProbe.z))));
        drawText(500, 430, printed("boundingRadius: %f", double(object->getBoundingRadius())));
        drawText(500, 440, printed("position: %f %f %f", double(position.x), double(position.y), double(position.z)));
        drawText(500, 450, printed("disabledFlag: %d", int(object->getFlags() & 1u)));
        // A ghost is active once the server's first state reached it.
        if (world::Networkable* ghost = world::networkableOf(object))
            drawText(500, 460, printed("ghostActive: %d", int(!ghost->isAwaitingFirstRead())));
        if (m_shadowManager) {
            drawText(500, 470, printed("Shadow gen: %u", unsigned(m_shadowManager->getShadowsGenerated())));
            // Unlike the line above, this goes through a take call, so reading it here may not be
            // repeated for another display without regard to the first.
            drawText(500, 480, printed("Shadow app: %u", unsigned(m_shadowManager->takeShadowsApplied())));
        }
        // Stored last, since the speed and the material above both need the former position.
        m_counters.speedProbe = position;
    }
    // Averages over the drawings since the sums last started again.
    world::PhysicsNodeStatistics& physics = world::physicsNodeStatistics;
    // With no node updated the sums are divided by 1 instead of 0. The four figures are shares of
    // the updated root nodes: 30 sleeping out of 120 prints 0.250000.
    const double updated = physics.rootNodesUpdated != 0.0f ? double(physics.rootNodesUpdated) : 1.0;
    drawText(500, 330, printed("Sleeping:%f  pA:%f  pS:%f  rS:%f", double(physics.rootNodesSleeping) / updated,
                               double(physics.wakeUpsByAcceleration) / updated, double(physics.wakeUpsBySpeed) / updated,
                               double(physics.wakeUpsByRotation) / updated));
    // The sums are cleared after the 201st drawing, once its figures are on screen. Drawings
    // without a local player return earlier and do not count.
    if (++m_counters.physicsFrames > 200) {
        physics = world::PhysicsNodeStatistics();
        m_counters.physicsFrames = 0;
    }
}

void RenderSetup::drawNetworkStatistics()
{
    // The graphs hold what the client fed them; they draw whatever the game,
    // but not on a character screen.
    if (m_frameInputs.showNetGraph && !m_headless)
        io::NetworkStats::draw();
    world::IGame* game = m_frameInputs.game;
    GameStatistics* side = statisticsOf(game);
    if (side == nullptr)
        return;
    // A host lists its connections and stops here; the rest is the client's view of its single
    // link to the server.
    if (side->isHost()) {
        if (m_frameInputs.showStats && m_fonts.canDraw(OverlayFonts::OTNetwork))
            drawServerConnections(*side);
        return;
    }
    io::ConnectionStats stats;
    // The client asks for connection 0. When nothing is known about it, stats is left unused and
    // no text is drawn.
    const bool known = side->connectionStats(0, stats);
    if (known && m_frameInputs.showStats && m_fonts.canDraw(OverlayFonts::OTNetwork)) {
        // Bytes become kB by a factor of 0.001, so a kB is 1000 bytes here, not the 1024 of the
        // memory figures.
        drawText(4, 390, printed("Time: %.2f Sent: %.1f kB/s Rcvd: %.1f kB/s", game->getGameTime(),
                                 double(stats.bytesSentPerSecond) * 0.001, double(stats.bytesReceivedPerSecond) * 0.001));
        drawText(4, 400, printed("Sent: %.1f p/s Rcvd: %.1f p/s Ping %4d ms", double(stats.packetsSentPerSecond),
                                 double(stats.packetsReceivedPerSecond), int(stats.averageLatency)));
        world::IObject* contact = contactObject();
        if (world::IObjectTemplate* kind = contact != nullptr ? contact->getTemplate() : nullptr)
            drawText(4, 410, "ContactObject: " + kind->getName());
        if (io::networkManager != nullptr && io::networkManager->m_specialPredictActive)
            drawText(4, 420, "** SpecialPredictActive **");
    }
}

// Yields the ground object of the local soldier. Every missing link in the chain, be it no local
// player, a dead one, or a controlled object that is no soldier, ends in null, which the caller
// shows as no text.
world::IObject* RenderSetup::contactObject()
{
    world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    TWPlayer* own = local != nullptr ? TWPlayer::from(local) : nullptr;
    world::IObject* object = own != nullptr && own->isAlive() ? local->getVehicle() : nullptr;
    auto* soldier = world::hasTemplateClass(object, world::c_templateClassSoldier) ? dynamic_cast<world::TWSoldier*>(object)
                                                                                 : nullptr;
    return soldier != nullptr ? soldier->getGroundObject() : nullptr;
}

void RenderSetup::drawServerConnections(GameStatistics& server)
{
    if (!server.hasTransport() || world::playerManager == nullptr)
        return;
    // Rows are 12 pixels apart from y 200, so a column of 17 ends at y 392. The 18th connection
    // starts again at y 200, one column further right, at x 404.
    constexpr int c_linesPerColumn = 17;
    int x = 204, line = 0, drawn = 0;
    bool anyPlayer = false;
    float sentPackets = 0.0f, sentBytes = 0.0f, receivedPackets = 0.0f, receivedBytes = 0.0f;
    for (world::IPlayer* player : world::playerManager->getPlayers()) {
        anyPlayer = true;
        TWPlayer* own = TWPlayer::from(player);
        // A player who is skipped, here or for want of stats below, takes no row and does not
        // count towards the averages.
        if (own == nullptr || !own->isConnected())
            continue;
        io::ConnectionStats stats;
        if (!server.connectionStats(player->getId(), stats))
            continue;
        drawText(x, 200 + 12 * line,
                 printed("%d %03dms S:%.1f p/s %.1f kB/s %.1f R:%.1f p/s %.1f kB/s %.1f", int(player->getId()),
                         int(stats.averageLatency), double(stats.packetsSentPerSecond),
                         double(stats.bytesSentPerSecond) * 0.001, double(stats.packetsNotifiedLostPerSecond),
                         double(stats.packetsReceivedPerSecond), double(stats.bytesReceivedPerSecond) * 0.001,
                         double(stats.packetsLostPerSecond)));
        sentPackets += stats.packetsSentPerSecond;
        sentBytes += stats.bytesSentPerSecond * 0.001f;
        receivedPackets += stats.packetsReceivedPerSecond;
        receivedBytes += stats.bytesReceivedPerSecond * 0.001f;
        ++drawn;
        if (++line == c_linesPerColumn) {
            x += 200;
            line = 0;
        }
    }
    // The count and the totals below the last line, drawn once rather than
    // after every player, where each would land on the one before.
    if (anyPlayer) {
        // Printed whenever the player list is not empty, even if none of the players is connected.
        // It stands at x 4, left of the columns, so it stays clear of their rows even when line
        // has just gone back to 0.
        const size_t networkables = io::networkManager != nullptr ? io::networkManager->getDescriptors().size() : 0;
        drawText(4, 200 + 12 * line, printed("NumANetw. %d", int(networkables)));
    }
    // Without a listed connection there is nothing to average, and the divisions below would run
    // on zero.
    if (drawn == 0)
        return;
    // Each sum is divided by the number of connections listed, so the figures are means per
    // connection: 10, 20 and 30 packets per second print as 20.0.
    const float n = float(drawn);
    drawText(4, 200 + 12 * (line + 1),
             printed("Server Totals Send:(%2.1f p/s|%2.1f kB/s) Recv:(%2.1f p/s|%2.1f kB/s)", double(sentPackets / n),
                     double(sentBytes / n), double(receivedPackets / n), double(receivedBytes / n)));
}

void RenderSetup::drawFrameRateGraph(float frameTime)
{
    if (m_headless || m_frameInputs.dedicatedServer || !m_drawFpsGraph || rend::renderer == nullptr)
        return;
    // The graph is made on the first call that gets this far. Its size and scale are taken from
    // the display mode and frame rate limit of that moment and are not adjusted later.
    if (!m_fpsGraph) {
        const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
        m_fpsGraph = std::make_unique<rend::SimpleLineGraphD3D>(c_fpsGraphSamples);
        // A refused size is only reported; the graph is kept and used all the same.
        if (!m_fpsGraph->setDimension({0, 100, mode->width, mode->height - 100}))
            DebugMessage(DTAssert, c_renderOverlaysSource, __LINE__, "false") << "Unable to set dimension!";
        m_fpsGraph->setColors(c_fpsGraphColour, c_fpsGraphColour, c_fpsGraphColour);
        const float limit = m_frameInputs.frameRateLimit != nullptr ? *m_frameInputs.frameRateLimit : 100.0f;
        // The limit sits at half height: a limit of 60 gives a scale from 0 to 120, and without
        // one the 100 set above gives 0 to 200.
        m_fpsGraph->setMinMax(0.0f, 2.0f * limit);
    }
    // A frame of 0.02 s adds the sample 50. A frame time of zero adds 0 instead of dividing by it.
    m_fpsGraph->addValue(frameTime > 0.0f ? 1.0f / frameTime : 0.0f);
    m_fpsGraph->draw();
}

void RenderSetup::drawConsole()
{
    // A missing font is reported once, not every frame.
    if (m_headless || !m_fonts.canDraw(OverlayFonts::OTConsole))
        return;
    fx::IFont* font = m_fonts.text();
    if (io::mainConsole == nullptr || rend::renderer == nullptr) {
        DebugMessage(DTError, c_renderOverlaysSource, __LINE__) << "io::mainConsole " << io::mainConsole;
        return;
    }
    // Held in a local deque, so the count, the band and the indexes below agree even if a line is
    // printed to the console meanwhile.
    const std::deque<std::string> lines = io::mainConsole->copyOutputLines();
    const size_t first = lines.size() > c_consoleLines ? lines.size() - c_consoleLines : 0;
    const int step = font->getHeight() + 1;
    // The band reaches just below the last line.
    m_consoleBand.draw(step * int(lines.size() - first) + 4);
    for (size_t i = first; i < lines.size(); ++i)
        drawText(2, step * int(i - first) + 2, lines[i]);
}

void RenderSetup::drawEditorStatus()
{
    if (m_headless || rend::renderer == nullptr || !m_fonts.canDraw(OverlayFonts::OTEditorStatus))
        return;
    const int h = rend::renderer->getDisplayMode()->height;
    // One place for each entry of editorStatus, by index, measured from the bottom edge. At a
    // height of 768 the first text stands at (0, 748), the second at (680, 728) and the third
    // below it at (680, 748).
    const int positions[3][2] = {{0, h - 20}, {680, h - 40}, {680, h - 20}};
    for (int i = 0; i < 3; ++i) {
        const FrameInputs::EditorText& text = m_frameInputs.editorStatus[i];
        // An entry that is not present leaves its place empty; the others do not move up.
        if (text.present)
            drawText(positions[i][0], positions[i][1], text.text);
    }
}

} // namespace tovi::tw
