/*
 * The AI's view of the game world where the AI acts on it: the damage one
 * bot deals another reaches the game through here. The game installs its
 * environment; while none is installed, such damage is dropped.
 *
 *     if (IAIEnvironment* environment = AI::environment())
 *         environment->giveDamage(target, source, amount);
 */
#pragma once

namespace tovi::tw {

class Bot;
class Information;

class IAIEnvironment {
public:
    virtual ~IAIEnvironment() = default;
    // Damage a bot dealt to the vehicle behind target (this frame's sum).
    virtual void giveDamage(Information* target, Bot* source, float amount) = 0;
};

namespace AI {
IAIEnvironment* environment();
void setEnvironment(IAIEnvironment* environment);
} // namespace AI

} // namespace tovi::tw
