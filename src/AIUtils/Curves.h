/*
 * The AI's three lookup curves on [0, 1], each a table of 101 floats (entry
 * i for x = i / 100) that turn fractions (health, danger, a score) into
 * weights:
 *
 *     curveLookup       a step curve rising fast, then levelling off to 1
 *     curvePow6         x to the sixth power, interpolated; above 1, 1 + x / 100
 *     curveSmoothStep   a logistic S from 0 to 1, interpolated
 *
 *     float weight = AI::curveSmoothStep(health / maxHealth);
 *
 * The tables are built once at start-up and again by the AI main object's
 * construction; their values never change. Main thread only.
 */
#pragma once

namespace tovi::tw::AI {

constexpr int c_curveEntries = 101;

float curveLookup(float x);
float curvePow6(float x);
float curveSmoothStep(float x);

// Each makes its table anew in place of the old one.
void buildCurveLookup();
void buildCurvePow6();
void buildCurveSmoothStep();

} // namespace tovi::tw::AI
