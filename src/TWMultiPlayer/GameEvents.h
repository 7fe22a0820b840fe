/*
 * The payloads of the registered game event types: objects, players and
 * vehicles; level, server information and connection set-up; game state,
 * chat, votes, scores and remote commands. Each type writes its fields after
 * the 7-bit type id in the order declared here (uN: N-bit unsigned, flag:
 * one bit, f32: a float's 32 bits as they are, counted text: an 8-bit length
 * and that many bytes). A sender fills an event through its constructor and
 * hands it to GameEventManager::sendEvent; texts too long for their field
 * are cut by the constructor, with a log line:
 *
 *     GEMap map(true, "Demo", GPM_CQ, "Halvo");
 *     manager->sendEvent(&map);
 *
 * A reader never stores more than a field holds: a counted text longer than
 * its field fails the read.
 */
#pragma once

#include "TWMultiPlayer/GameEventSizes.h"
#include "TWMultiPlayer/GameEventsLevel.h"
#include "TWMultiPlayer/GameEventsObject.h"
#include "TWMultiPlayer/GameEventsState.h"
