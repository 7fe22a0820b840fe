/*
 * The interpreter of a sound script's keyword lines and the text helpers
 * the parser shares with it. execute maps the keyword to its command, parses
 * the argument text in the keyword's form and calls the patch; an unknown
 * keyword does nothing, a known one without a patch is reported:
 *
 *     SoundScriptCommand::execute(" 0.5", patch, "volume");
 */
#pragma once

#include <string>

namespace tovi::tw::sound {

class ISoundPatchTemplate;

// Splits off the first word: leading bytes outside 33..125 are skipped, the
// word runs over bytes 33..125, the rest begins with the byte that ended it.
void splitWord(const std::string& text, std::string& word, std::string& rest);
// As splitWord, with digits, '-' and '.' as the word's bytes.
void splitNumber(const std::string& text, std::string& number, std::string& rest);
// Without leading and trailing blanks (byte 32 only).
void trimSpaces(const std::string& text, std::string& out);
// Replaces each occurrence of token, left to right; a replacement that holds
// the token is not expanded again.
void replaceAll(std::string& text, const std::string& token, const std::string& replacement);

class SoundScriptCommand {
public:
    // Runs one keyword line; argument is the rest of the line after the keyword.
    static void execute(const std::string& argument, ISoundPatchTemplate* patch, const std::string& keyword);
    // The command number of a keyword, -1 when it is none.
    static int getCommand(const std::string& keyword);
    static void buildKeywordTable();
};

} // namespace tovi::tw::sound
