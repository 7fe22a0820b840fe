/*
 * ClientView: what the player of a game client sees. It keeps the records of
 * the HUD and menu stand-ins (ClientViews) and the message lines, the
 * camera a vehicle leaves behind when the player gets out, the scope, the
 * camera keys of the external views, the impact effects of contacts and
 * the prediction markers. A part of GameClient; it reaches the others
 * through the ClientHost it is given:
 *
 *     ClientView view(host);
 *     view.setExitCamera(2.0f, transform);   // on leaving a vehicle
 *     view.applyExitCamera(networkId);       // the server's GESetTempCamera
 */
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IGame.h"
#include "TWMultiPlayer/ClientPart.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWUtils/InfoBuffer.h"

namespace tovi::kov2::rend {
class IRenderView;
}
namespace tovi::kov2::world {
class IObject;
class IPlayer;
} // namespace tovi::kov2::world

namespace tovi::tw {

class ClientHost;

class ClientView final : public ClientPart<kov2::world::IContactDamage> {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    explicit ClientView(ClientHost& host) : ClientPart(host), m_host(host) {}
    ClientView(const ClientView&) = delete;
    ClientView& operator=(const ClientView&) = delete;

    ClientViews& views() { return m_views; }
    InfoBuffer& messages() { return m_messages; }

    // Stores for how long (0 or less: none) and from where the camera keeps
    // looking after the player left a vehicle.
    void setExitCamera(float time, const kov2::Mat4& transform)
    {
        m_exitCameraTime = time;
        m_exitCameraTransform = transform;
    }
    float getExitCameraTime() const { return m_exitCameraTime; }
    const kov2::Mat4& getExitCameraTransform() const { return m_exitCameraTransform; }
    // The player got out of the vehicle: the camera it leaves behind (its
    // template's delay and distance), and the end of a scope it offered.
    void keepExitCamera(IObject* vehicle);
    void leaveScope(IObject* vehicle);
    // The camera left behind is shown on the object with the id; then none.
    void applyExitCamera(uint16_t networkId);
    void dropExitCamera() { m_exitCameraTime = -1.0f; }

    // The active player looks through the object with the id; an unknown id ends a scope in use.
    void scope(int32_t objectId);
    int32_t getScopeId() const { return m_scopeId; }

    void setExternalViews(bool on) { m_externalViews = on; }
    void setAllowNoseCam(bool on) { m_allowNoseCam = on; }
    // The camera keys of the local player's game inputs (external views only).
    void applyCameraKeys(IPlayer* player, const kov2::io::PlayerInput& input);

    // The material effect of a contact at the object (or the other one): started at its position plus the offset.
    // IContactDamage: a contact's material effect (the server deals the damage).
    void handleProjectileDamage(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal,
                                const Vec3* offset, int32_t materialA, int32_t materialB) override
    {
        impactEffect(object, other, velocity, normal, offset, materialA, materialB);
    }
    void handleCollisionDamage(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal,
                               const Vec3* offset, int32_t materialA, int32_t materialB) override
    {
        impactEffect(object, other, velocity, normal, offset, materialA, materialB);
    }
    void explosion(const Vec3&, float, int32_t, float, int32_t, kov2::world::IArmor*, int32_t, int32_t, float,
                   IObject*, float, bool, bool) override
    {
    }
    void impactEffect(IObject* object, IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* offset,
                      int32_t materialA, int32_t materialB);
    // The networked roots in front of the camera within 600 m, with the colour of their prediction mode.
    std::vector<PredictionMarker> drawPredictionMarkers(kov2::rend::IRenderView& view, const kov2::Mat4& camera,
                                                        float cosineLimit);

    // The chat lines still queued go to the console and the chat area.
    void showChatQueue(std::deque<std::string>& queue);
    // The HUD's flash: set by the server, run down while the round plays.
    void flashHud() { m_hudTimer = 1.0f; }
    void runHudTimer(float dt);

private:
    ClientHost& m_host;
    ClientViews m_views;
    InfoBuffer m_messages{5};
    float m_hudTimer = 0.0f;
    float m_exitCameraTime = -1.0f;
    kov2::Mat4 m_exitCameraTransform = kov2::Mat4::identity();
    int32_t m_scopeId = -1;
    int32_t m_scopeSavedMode = 0;
    float m_scopeSavedFov = 0.0f;
    bool m_externalViews = false;
    bool m_allowNoseCam = false;
};

} // namespace tovi::tw
