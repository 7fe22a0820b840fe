/*
 * The typed characters of the window, for the console and the chat line: a
 * ring of 256 with its own rules (a count that restarts at 256; pop gives 0
 * when empty). The window's message listener writes them; the console
 * reads them once a frame:
 *
 *     writeTypedChar('a');
 *     char c = readTypedChar();   // 'a', then 0
 */
#pragma once

namespace tovi::tw {

void writeTypedChar(char character);
char readTypedChar();
void discardTypedChars();
// Whether a key went down since the last call.
bool takeKeyPressed();

} // namespace tovi::tw
