/*
 * The AI's singleton rule: each AI manager and interface keeps its one
 * instance in a static pointer. A second construction is reported as an
 * assertion and then takes the pointer over; destruction clears the pointer
 * when it still names the object.
 *
 *     AITemplateManager::AITemplateManager()
 *     {
 *         AI::becomeInstance(s_instance, this, "AI\\AITemplateManager", "m_instance == 0",
 *                            "Singleton can't be initialied more than one time");
 *     }
 *     AITemplateManager::~AITemplateManager() { AI::leaveInstance(s_instance, this); }
 */
#pragma once

namespace tovi::tw::AI {

void reportSecondInstance(const char* source, const char* expression, const char* text);

template <class T, class Self>
void becomeInstance(T*& instance, Self* self, const char* source, const char* expression, const char* text)
{
    if (instance != nullptr)
        reportSecondInstance(source, expression, text);
    instance = self;
}

template <class T, class Self>
void leaveInstance(T*& instance, Self* self)
{
    if (instance == self)
        instance = nullptr;
}

} // namespace tovi::tw::AI
