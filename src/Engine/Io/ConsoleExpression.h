/*
 * Conditions and small arithmetic for console scripts. A condition is one to
 * three texts: a left operand, an operator and a right operand; "=" and "!="
 * compare texts, the orderings compare the texts read as floats, "and"/"or"
 * combine their truths (the text read as an integer is not 0), and "!"/"not"
 * with one operand negates it. The arithmetic family adds and subtracts ints,
 * floats and vectors, and multiplies and divides ints and floats. Operands
 * arrive with variables already substituted.
 */
#pragma once

#include <string>

#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

// The condition's value; error receives a message (empty on success).
bool evaluateCondition(const std::string& left, const std::string& op, const std::string& right, std::string& error);

// Whether the text, read as a decimal integer from its start, is not 0.
bool consoleTruth(const std::string& text);

// An unknown operator gives 0; division by 0 gives 0.
int mathExpr(int left, const std::string& op, int right);
float mathExpr(float left, const std::string& op, float right);
// Vectors only add and subtract; any other operator gives the zero vector.
Vec2 mathExpr(const Vec2& left, const std::string& op, const Vec2& right);
Vec3 mathExpr(const Vec3& left, const std::string& op, const Vec3& right);
Vec4 mathExpr(const Vec4& left, const std::string& op, const Vec4& right);

} // namespace tovi::kov2
