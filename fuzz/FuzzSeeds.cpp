// Writes the seed corpus of the fuzz targets with our own writers: flat
// archives raw, LZO-compressed, aligned and with a free list; ZIP archives
// with stored, deflated, commented and directory entries; packets of every
// bit stream field kind with the reads that take them apart; lexicon files;
// remote console sessions; console texts, scripts and keys; command lines;
// registry files; networkable states of a moving crate; network manager
// registrations of a server and a client; spawn point manager states;
// score manager states;
// content checksum files; terrain height maps with detail files and material
// maps; profile and video settings files; game player states; transport
// datagrams of a connected peer and a stranger, and of a client's server;
// game packets of both sides; game event blocks of every type and of chat
// fragments against their totals; download blocks; a client's game packets
// to a game server, chat fragments among them; AI scripts; listing queries
// and requests, our reporter's replies and encoded master lists; chat
// server conversations and web replies;
// pathfinding cell maps' block images and byte pictures; cube maps with
// their faces, device textures and their locks, film textures' steps; menu
// files of every kind of field in both forms, and a menu cache file; object
// editor lines.
//
//   fuzz_seeds <directory>   -> <directory>/flat/*.rfa, <directory>/zip/*.zip,
//                               <directory>/bitstream/*, <directory>/lexicon/*,
//                               <directory>/remote_console/*, <directory>/console/*,
//                               <directory>/simple_parser/*, <directory>/registry/*,
//                               <directory>/networkable/*, <directory>/network_manager/*,
//                               <directory>/spawn_state/*, <directory>/score_state/*,
//                               <directory>/content_crc/*,
//                               <directory>/terrain/*, <directory>/video_profile/*,
//                               <directory>/player_state/*, <directory>/transport_server/*,
//                               <directory>/transport_client/*, <directory>/client_connection/*,
//                               <directory>/game_event_manager/*, <directory>/download_manager/*,
//                               <directory>/game_server/*, <directory>/ghost_manager/*,
//                               <directory>/ai_script/*, <directory>/query_reporter/*,
//                               <directory>/second_reporter/*, <directory>/server_list/*,
//                               <directory>/server_row/*,
//                               <directory>/master_list/*, <directory>/game_requests/*,
//                               <directory>/chat_lines/*, <directory>/http_reply/*,
//                               <directory>/cell_map/*, <directory>/strategic_map/*,
//                               <directory>/film/*, <directory>/wave/*,
//                               <directory>/ai_cover_records/*, <directory>/rcm/*,
//                               <directory>/control_script/*, <directory>/buddy_list/*,
//                               <directory>/control_script/*, <directory>/campaign_files/*,
//                               <directory>/texture_upload/*, <directory>/film_texture/*,
//                               <directory>/lumo_file/*, <directory>/lumo_cache/*,
//                               <directory>/object_editor/*
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BitStreamInput.h"
#include "CellMapInput.h"
#include "StrategicMapInput.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoFile/FlatArchive.h"
#include "FuzzSupport.h"
#include "TerrainInput.h"
#include "RoamTerrainInput.h"
#include "Platform/PlatformRegistry.h"
#include "NetworkManagerInput.h"
#include "NetworkableStateInput.h"
#include "RemoteConsoleInput.h"
#include "ScoreStateInput.h"
#include "SpawnStateInput.h"
#include "TWPlayerStateInput.h"
#include "TransportInput.h"
#include "ClientConnectionInput.h"
#include "GameRequestsInput.h"
#include "GhostPartsInput.h"
#include "StreamPartsInput.h"
#include "ListingInput.h"
#include "LumoInput.h"
#include "RcmInput.h"
#include "Matchmaking/ListingCipher.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/QueryReporter.h"
#include "Matchmaking/ServerList.h"
#include "Matchmaking/ServerRows.h"
#include "tests/support/TestNetwork.h"
#include "Engine/Io/Input.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/PlayerActionManager.h"
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "tests/Engine/IoFile/ZipBuilder.h"
#include "tests/Engine/Tool/LexiconFile.h"
#include "tests/support/TestFilm.h"
#include "tests/support/WaveFile.h"

using namespace tovi::kov2;

namespace {

// The filler is the same on every run, so seeds built from it don't change between runs. A size of
// 0 skips the loop and gives an empty string.
std::string text(size_t size)
{
    static const char* const words[] = {"ridge ", "convoy ", "depot ", "flare ", "relay "};
    std::string out;
    // The index runs 0, 2, 4, 2, 4, 1 for the first six words, which spells "ridge depot relay
    // depot relay convoy ". The i / 3 term stretches the cycle: without it the words would repeat
    // after five, with it they repeat after fifteen. The text thus stays repetitive enough for a
    // compressor to find matches without being one short loop.
    for (unsigned i = 0; out.size() < size; ++i)
        out += words[(i * 7 + i / 3) % 5];
    // The loop adds whole words and may overshoot, so the tail is cut here, in the middle of a
    // word if need be: text(15) is "ridge depot rel". Callers rely on the exact length, for
    // instance for names just at or past a limit.
    out.resize(size);
    return out;
}

// Every seed goes through here. The stream makes no folders, so the directory in path must exist
// before the call, and an older file of that name is replaced. The result isn't checked.
void save(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the bytes as they are. Many seeds hold zero bytes, lone line feeds or
    // carriage returns on purpose, and a text-mode translation would change what the target reads.
    // The temporary stream closes, and so flushes, at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds one archive on a memory disk with the engine's own writer and returns its bytes. The name
// inside the disk is the one the flat archive target opens, "mods/Halvo/Fuzz.rfa". Compression and
// alignment are set before the first file is written so that they hold for all three entries.
std::string flatArchive(uint32_t compression, uint32_t alignment, bool withDelete)
{
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    RefPtr<FlatArchiveHandler> handler(new FlatArchiveHandler());
    // The last argument is true here, while the fuzz target passes false for an archive it only
    // reads; the disk has no such file yet, so this call has to start a new one.
    IArchive* archive = handler->openArchive("mods/Halvo/Fuzz.rfa", disk.get(), true);
    IFlatArchive* flat = queryInterfaceAs<IFlatArchive>(archive);
    flat->setCompression(compression);
    flat->setAlignment(alignment);
    // A compressed archive gets 40000 bytes of repeating words, a raw one only 300, which keeps
    // the raw seeds small. The other entries are six bytes and none at all, so that an empty file
    // is also in the table.
    std::string big = text(compression != 0 ? 40000 : 300);
    archive->writeFile("Fuzz/a.con", "echo a", 6, true);
    archive->writeFile("Fuzz/sub/big.txt", big.data(), static_cast<uint32_t>(big.size()), true);
    archive->writeFile("Fuzz/empty", "", 0, true);
    // Deleting the first entry, after later ones have been written behind it, leaves a gap in
    // front of them; that is what puts something in the free list.
    if (withDelete)
        archive->deleteFile("Fuzz/a.con");
    // The archive is let go before the bytes are fetched, so that whatever it still writes on
    // closing is in the returned copy. Fetching first could return an archive without its last
    // changes.
    archive->release();
    return disk->get("mods/Halvo/Fuzz.rfa");
}

using halvo::fuzz::BitRead;
using halvo::fuzz::InputWriter;

// A bit stream input: the packet, then the reads. cut drops packet bytes
// from the end so that the reads run out.
std::string bitStreamInput(const BitStream& packet, const InputWriter& reads, uint8_t setup, uint32_t cut = 0)
{
    // The sizes are unsigned, so the cut is limited to the packet's own size: a cut of 9 from a
    // packet of 5 bytes gives 0 instead of wrapping round to a huge length.
    uint32_t size = packet.getSizeInBytes() - std::min(cut, packet.getSizeInBytes());
    InputWriter in;
    // The layout is a 16-bit packet size, the setup byte, the packet's bytes, and then the reads
    // up to the end of the input. The size field limits a packet to 65535 bytes. After a cut the
    // size written is the shortened one, so the reads still start at the right place.
    in.u16(uint16_t(size)).u8(setup).bytes(packet.getData(), size);
    return in.str() + reads.str();
}

// Every field kind once, written by the stream and read back the same way.
void fieldKinds(BitStream& s, InputWriter& reads)
{
    // Each write is followed by a read of the same kind with the same width, range or origin. The
    // two lists must stay in step: a field added to one alone, or with another bit count, shifts
    // everything read after it. The values fit their fields, as 0xABC (2748) fits in 12 bits,
    // where the largest is 4095.
    const Vec3 origin(100.0f, -50.0f, 8.0f);
    s.writeRange(5, 0, 63);
    reads.read(BitRead::Range).u32(0).u32(63);
    s.writeUInt(0xABC, 12);
    reads.read(BitRead::UInt).u8(12);
    s.writeBool(true);
    reads.read(BitRead::Bool);
    s.writeSignedInt(-7, 8);
    reads.read(BitRead::SignedInt).u8(8);
    s.writeUnitFloat(0.25f, 10);
    reads.read(BitRead::UnitFloat).u8(10);
    s.writeSignedUnitFloat(-0.5f, 9);
    reads.read(BitRead::SignedUnitFloat).u8(9);
    s.writeScaledFloat(12.5f, 14, 100.0f);
    reads.read(BitRead::ScaledFloat).u8(14).f32(100.0f);
    s.writeScaledUnsignedFloat(3.0f, 8, 10.0f);
    reads.read(BitRead::ScaledUnsignedFloat).u8(8).f32(10.0f);
    s.writeVec3(Vec3(1.0f, -2.0f, 0.5f));
    reads.read(BitRead::Vec3);
    // Both this normal and the quaternion below have length one, 0.36 + 0.64 = 1, as such fields
    // expect. The quaternion's last part is negative, so its sign has to survive the packing too.
    s.writeNormalVector(Vec3(0.0f, 0.6f, 0.8f), 11);
    reads.read(BitRead::Normal).u8(11);
    s.writeQuaternion(Quat(0.0f, 0.6f, 0.0f, -0.8f), 12);
    reads.read(BitRead::Quaternion).u8(12);
    // Four distances along x, from 20 to 900000 units, with y and z at the origin's values. They
    // are far enough apart to reach different cases of a writer that spends its bits by distance;
    // the first point is x = 120 for the origin's 100.
    for (float offset : {20.0f, 3000.0f, 40000.0f, 900000.0f}) {
        s.writeVec3Near(Vec3(origin.x + offset, origin.y, origin.z), origin, 0.5f);
        reads.read(BitRead::Vec3Near).f32(origin.x).f32(origin.y).f32(origin.z).f32(0.5f);
    }
    s.writeVec3NearFine(Vec3(110.0f, -40.0f, 8.0f), origin, 1.0f);
    reads.read(BitRead::Vec3NearFine).f32(origin.x).f32(origin.y).f32(origin.z).f32(1.0f);
    // A relative vector is written twice, here before a reference has been set on this stream and
    // again after setVec3Reference, so that both states are read.
    s.writeVec3Relative(Vec3(7.0f, 8.0f, 9.0f), 1.0f);
    reads.read(BitRead::Vec3Relative).f32(1.0f);
    // The reference isn't part of the packet: the writer sets it by a call, and the reads carry a
    // step that sets the same one. Without that step the second relative vector would be read
    // against another point than it was written for.
    s.setVec3Reference(origin);
    reads.read(BitRead::SetReference).f32(origin.x).f32(origin.y).f32(origin.z);
    s.writeVec3Relative(Vec3(101.0f, -49.0f, 9.0f), 0.25f);
    reads.read(BitRead::Vec3Relative).f32(0.25f);
}

// AI mesh files as AI.compileAIMeshes writes them: none, one and two
// triangles, and one whose count promises more than it holds.
void writeAICoverRecordsSeeds(const std::string& dir)
{
    // A file is a 16-bit count, low byte first, then nine floats for each triangle, three corners
    // of three coordinates. The count and the number of triangles are separate arguments so that
    // they can disagree. One triangle takes 2 + 36 = 38 bytes.
    auto file = [](uint16_t count, int triangles) {
        std::string bytes;
        bytes += char(count & 0xFF);
        bytes += char(count >> 8);
        for (int i = 0; i < triangles * 9; ++i) {
            // The values run -4, -3, -2 and on, so the first triangle goes from -4 to 4 and has
            // negative, zero and positive coordinates. They are copied in the byte order of the
            // machine that builds the seeds.
            const float value = float(i) - 4.0f;
            char raw[4];
            std::memcpy(raw, &value, 4);
            bytes.append(raw, 4);
        }
        return bytes;
    };
    save(dir + "/empty.aim", file(0, 0));
    save(dir + "/one.aim", file(1, 1));
    save(dir + "/two.aim", file(2, 2));
    // The count says three triangles, 108 bytes of floats, but only 72 follow. A reader that
    // trusts the count would run 36 bytes past the end.
    save(dir + "/short.aim", file(3, 2));
}

void writeBitStreamSeeds(const std::string& dir)
{
    // The same packet and reads are used for three inputs, which differ only in the setup byte and
    // in the cut. A difference in what the target does therefore comes from these and not from the
    // fields.
    BitStream fields(256);
    InputWriter reads;
    fieldKinds(fields, reads);
    save(dir + "/fields.bin", bitStreamInput(fields, reads, 0x00));
    save(dir + "/fields_caller_buffer.bin", bitStreamInput(fields, reads, 0x31));
    // Nine bytes go from the end of the packet while the list of reads stays whole, so the last
    // reads find too little or nothing left.
    save(dir + "/fields_cut.bin", bitStreamInput(fields, reads, 0x00, 9));

    // Raw bits, skips, seeks and saved positions over a plain packet.
    BitStream raw(64);
    // Twelve words of 32 bits make 48 bytes, which fit the 64 asked for. Each word differs from
    // the others, 0x55 first and then 0x01020359, so a read from a wrong position gives a visibly
    // wrong value.
    for (uint32_t i = 0; i < 12; ++i)
        raw.writeUInt(i * 0x01020304u + 0x55, 32);
    InputWriter moves;
    // The reads start off the byte boundaries on purpose: 3 bits, then 77, then a skip of 29, then
    // a full 32-bit number. The position saved first is restored after that, so the same bits are
    // read again in another split.
    moves.read(BitRead::SavePosition).read(BitRead::Bits).u8(3).read(BitRead::Bits).u8(77);
    moves.read(BitRead::Skip).u16(29).read(BitRead::UInt).u8(32).read(BitRead::RestorePosition).u8(5);
    moves.read(BitRead::Bits).u8(255).read(BitRead::Seek).u8(2).read(BitRead::Bool).read(BitRead::Seek).u8(0);
    // Ranges at their limits: the full 32-bit span, where the count of values doesn't fit in 32
    // bits itself, a range of the single value 10, and one whose lower end 9 lies above its upper
    // end 3. The last step asks for a skip of 2000, more than the 384 bits the packet has.
    moves.read(BitRead::Range).u32(0).u32(0xffffffffu).read(BitRead::Range).u32(10).u32(10);
    moves.read(BitRead::Range).u32(9).u32(3).read(BitRead::Skip).u16(2000);
    save(dir + "/moves.bin", bitStreamInput(raw, moves, 0x20));
}

void writeLexiconSeeds(const std::string& dir)
{
    // The table is a list of rows. The first row is the header, "Key" and then the language names,
    // and every later row is a key followed by its text for each language. A row must therefore
    // have one column more than there are languages.
    halvo::test::LexiconTable all;
    all.push_back({u"Key"});
    for (int i = 0; i < c_languageCount; ++i)
        all[0].push_back(widenString(languageName(i)));
    std::vector<std::u16string> ok = {u"MENU_OK"};
    std::vector<std::u16string> quit = {u"Menu_Quit"};
    // Both rows are filled in the order of the header, so column i + 1 belongs to language i. The
    // first six languages get Latin letters and the rest two characters outside Latin-1; the quit
    // texts name their language, so a mixed-up column shows in the text itself.
    for (int i = 0; i < c_languageCount; ++i) {
        ok.push_back(i < 6 ? u"OK" : u"\u4e86\u89e3");
        quit.push_back(u"quit-" + widenString(languageName(i)));
    }
    all.push_back(ok);
    all.push_back(quit);
    save(dir + "/all_languages.lex", halvo::test::lexiconFile(all));

    // Shapes a careful writer wouldn't make: an empty name for the key column, half of a surrogate
    // pair alone, a whole pair, a key with a letter outside Latin-1, an empty text and one of 300
    // characters. One key is the lower-case form of a key in the other file.
    halvo::test::LexiconTable odd = {{u"", u"ENGLISH", u"Japanese"},
                                     {u"A", u"a\xd800z", u"\xd83d\xde00"},
                                     {u"K\u0141Y", u"", u"\u00e9\u00e9"},
                                     {u"menu_ok", std::u16string(300, u'\u00e9'), u"x"}};
    save(dir + "/odd_texts.lex", halvo::test::lexiconFile(odd));
    save(dir + "/header_only.lex", halvo::test::lexiconFile({{u"Key", u"English"}}));
}

void writeRemoteConsoleSeeds(const std::string& dir)
{
    using halvo::fuzz::RemoteConsoleStream;
    // The stream is taken and returned by reference so that the calls chain onto a login. The same
    // requests can then be sent through streams of different settings. A bare zero stands between
    // the first two requests and the rest, where a reader expects the start of a request.
    auto requests = [](RemoteConsoleStream& s) -> RemoteConsoleStream& {
        s.request("echo 0", {"a", "push", "b"}).request("echo 1", {"x"}).u32(0);
        // The console requests set a variable and read it, define an alias and use it with quoted
        // words, and send "quit". The last ones are a name the console doesn't list here and a
        // name with leading blanks, a tab and leading zeros before its number.
        s.request("ConsoleMessage 0", {"echo hello", "var v_x = 1", "v_x", "quit"});
        s.request("ConsoleMessage 1", {"alias e echo", "e \"two words\""});
        s.request("ConsoleRun 0", {"h"}).request("ConsoleRun 0", {"\r"}).request("ConsoleInfo 0", {});
        return s.request("unknown 0", {"z"}).request("  echo\t0001 ", {});
    };
    RemoteConsoleStream whole(true);
    save(dir + "/requests.bin", requests(whole.login()).str());
    // The same conversation as in requests.bin but built with a piece setting of 3, so that
    // requests reach the reader broken up and it must keep what it has between parts.
    RemoteConsoleStream pieces(true, 3);
    save(dir + "/requests_in_pieces.bin", requests(pieces.login()).str());
    save(dir + "/wrong_password.bin", RemoteConsoleStream(true).login("admin", "nope").str());
    save(dir + "/unscrambled.bin", RemoteConsoleStream(false).login().request("echo 0", {"a"}).str());
    // Twelve strings in one request and, in the seed after it, strings of 299 and 400 characters:
    // the count and the length are tried in separate files, so each refusal is reached without the
    // other coming first.
    RemoteConsoleStream many(true);
    many.login().request("echo 0", std::vector<std::string>(12, "n"));
    save(dir + "/too_many_strings.bin", many.str());
    RemoteConsoleStream longString(true);
    longString.login().request("echo 1", {std::string(299, 'l')}).request("echo 0", {std::string(400, 'l')});
    save(dir + "/too_long_string.bin", longString.str());
    // A request that stops in the middle: it announces 3, gives the name, then announces 50 bytes
    // and delivers the four of "half". The reader has to wait for the rest or give up, not read
    // what isn't there.
    RemoteConsoleStream cut(true, 1);
    cut.login().u32(3).string("echo 0").u32(50).raw("half");
    save(dir + "/cut_request.bin", cut.str());
}

// Console inputs: a flag byte (see ConsoleFuzz.cpp), then the text.
void writeConsoleSeeds(const std::string& dir)
{
    // The first byte selects how the target treats the text, and everything behind it is the text
    // itself. An input of this kind can't be edited as plain text without keeping that byte.
    auto input = [](uint8_t flags, const std::string& text) { return std::string(1, char(flags)) + text; };
    // One session that touches each group of commands. Later lines use what earlier ones made,
    // such as v_x, the alias and v_r, so their order matters. Among them are a remainder by zero,
    // times of 1e30, paths that climb out with ".." or start at the root, and a script that
    // includes itself by its name; lines still follow after quit and exit.
    const std::string typed = "echo hello \"quoted words\"\n"
                              "var v_x = 3\nconst c_y = four\nv_x\nc_y\nv_x = 5\n"
                              "alias greet \"echo hi\"\ngreet there\nlistalias\nunalias greet\n"
                              "Fuzz.join v_x \"b c\" -> v_r\necho v_r\nFuzz.value 7\nFuzz.value\nFuzz.readOnly\n"
                              "Fuzz.sink 9\nFuzz.half 3.5\nFuzz.length 1/2/2\nPublic.ping\n"
                              "Fuzz.overTime 0/1|50/0.5|100/0 0.255\nFuzz.overTime \"20/0.5 |80/1\" 1e30\n"
                              "Fuzz.colour 0/1/1/1/1|100/1/0/0/0\nFuzz.draw CRD_NORMAL/5/1e30/1\nFuzz.draw crd_none/1/x\n"
                              "Utils.mathExprI 3 + 4\nUtils.expr v_x > 2\nUtils.modI 7 0\n"
                              "Console.listVariables\nConsole.listConstants c_\nConsole.maxLineSize 20\n"
                              "Console.getArgumentTypes Fuzz.join\nConsole.getActiveMethods Fuzz\n"
                              "fileManager.fileExists Scripts/blocks.con\nfileManager.copyFile Scripts/blocks.con copy.con\n"
                              "fileManager.deleteFile Scripts/empty.con\nfileManager.moveFile a.con ../b.con\n"
                              "fileManager.deleteFile /abs.con\nfileManager.addPathOverload Scripts Other\n"
                              "ControlMap.create map\nControlMap.addKeysToAxisMapping 3 IDFKeyboard IDKey_W IDKey_S\n"
                              "ControlMap.addKeyToTriggerMapping 8 IDFKeyboard IDKey_LeftCtrl 10000\n"
                              "InputDevices.setInvertAxis IDFMouse 1 1\n"
                              "run Scripts/blocks 1\ninclude Scripts/vars\nConsole.run Scripts/run_other a b\n"
                              "include Scripts/self\nrun Settings/settings\nquit\nexit\necho still here\n";
    // The same session is saved under two flag bytes, 0x0c here and 0x30 below, so that the two
    // modes can be compared on equal input.
    save(dir + "/typed.txt", input(0x0c, typed));
    save(dir + "/typed_quiet.txt", input(0x30, typed));
    // The profile's files: its redirection scripts (the first without a final line feed) and option lines.
    save(dir + "/profile.txt", input(0x0c, "rem ** Test_Two **\ngame.setProfile \"Test_Two\""));
    // The options have values their targets can't hold as given: a colour of 300, -4 and 12.9,
    // where a colour byte takes whole numbers from 0 to 255. The player name has a blank and needs
    // its quotes.
    save(dir + "/profile_files.txt",
         input(0x0c, "rem ** Custom **\nrun Profiles/Custom/Controls/Common.con\nrun Profiles/Custom/Sound.con\n"
                     "rem *** Generated ***\n\ngame.setPlayerName \"Carol Ann\"\ngame.setCrossHairColor 300 -4 12.9\n"
                     "game.setGameDisplayMode 1024 768 32 85\ngame.setMasterVolume 80\ngame.setInfMouseSensitivity 0.5\n"));

    // A script with every block form nested or in sequence. The loop adds 1 to v_i and tests it
    // against 5, so it is written to end after five rounds; one that didn't end would only cost
    // the target its time limit. The quit stands inside a block marked for no execution, and a
    // line follows the return.
    const std::string script = "if v_arg1 == 1\n  echo first\n  if v_noArg > 1\n    echo nested\n  endIf\n"
                               "elseIf v_arg1 == 2\n  echo second\nelse\n  echo other\nendIf\n"
                               "var v_i = 0\nwhile v_i < 5\n  Utils.mathExprI v_i + 1 -> v_i\n  echo v_i\nendWhile\n"
                               "beginNoExecution\nquit\nendNoExecution\nbeginRem\nanything\nendRem\n"
                               "run Scripts/blocks v_i\nv_result = done\nreturn\necho never\n";
    save(dir + "/script.con", input(0x01, script));
    // The same kind of input with another flag byte and paths of three forms: beside the script,
    // from the root and up one folder.
    save(dir + "/script_relative.con", input(0x41, "run blocks 3\nrun /Settings/settings\ninclude ../Scripts/vars\n"));
    // Single key codes and not lines: a carriage return ends each entry, two tabs follow the
    // half-typed name "Fuzz.jo", and control codes, a backspace, a delete and two-byte keys come
    // with nothing typed before them, so that editing an empty line is tried as well.
    save(dir + "/keys.txt", input(0x02, "echo typed\rFuzz.jo\t\t\rv_missing\r\x10\x10\r\x02\x06\x08\x7f"
                                        "\xe0H\xe0P\r"));
    // The same command is given twice, with an attempt to raise the access level between them. If
    // that attempt worked, the second call would behave differently from the first.
    save(dir + "/end_user.txt", input(0x80, "Fuzz.join a\nPublic.ping\nConsole.access 2\nFuzz.join a\n"));
    // A level's menu script, as the level manager runs it.
    save(dir + "/init.con", input(0x01, "rem The level's texts\ngame.setLocalized 1\n"
                                        "game.setAlliedHints \"hold the ridge\"\nGame.setAxisCampaign LEVEL_AXIS\n"
                                        "game.setLoadPicture ../../Levels/Demo/Menu/Load.tga\ngame.setMapId\n"
                                        "game.setMapId Halvo extra\ngame.setObjectiveAxisDefeat v_arg2\n"
                                        "game.crossHairRadius 2.5\ngame.crossHairRadius\ngame.crossHairSize x\n"));
}

// Quick reloads (see AssemblerReloadFuzz.cpp): the template defined again as
// it was, with the spared children's names taken again; scripts that define
// it not at all, run themselves or each other, or fail part way; names that
// cannot name a folder.
void writeAssemblerReloadSeeds(const std::string& dir)
{
    // As for the console seeds, one flag byte goes in front of the script text.
    auto input = [](uint8_t flags, const std::string& text) { return std::string(1, char(flags)) + text; };
    // The children are created before the template that takes them, because a template is added by
    // its name and has to exist by then. The last line adds Fuzzer to itself, a loop that anything
    // walking the tree must survive.
    const std::string again = "ObjectTemplate.create SimpleObject FuzzSeat\nObjectTemplate.create Bundle FuzzArm\n"
                              "ObjectTemplate.create Bundle FuzzMast\nObjectTemplate.create Bundle Fuzzer\n"
                              "ObjectTemplate.hasMobilePhysics 1\nObjectTemplate.addTemplate FuzzSeat\n"
                              "ObjectTemplate.addTemplate FuzzArm\nObjectTemplate.addTemplate FuzzMast\n"
                              "ObjectTemplate.setPosition 0/1/0\nObjectTemplate.addTemplate Fuzzer\n";
    save(dir + "/again.txt", input(0x00, again));
    // Lines of "#" and a number split the text into parts here, with a remark in the first two and
    // the full definition in the last.
    save(dir + "/again_physics_twice.txt", input(0x03, "#0\nrem geometries\n#4\nrem weapons\n#5\n" + again));
    // Fuzzer itself is never defined in this one. A part of it is added to another template and a
    // second part is deleted, so a reload finds its children moved or gone and nothing to put in
    // the old template's place.
    save(dir + "/lost.txt", input(0x02, "ObjectTemplate.create Bundle Other\nObjectTemplate.addTemplate FuzzMast\n"
                                        "ObjectTemplate.delete FuzzSeat\n"));
    // Three parts that run or include files of the same folder, so that running them can come back
    // to where it started.
    save(dir + "/self.txt", input(0x01, "run Objects/Vehicles/Land/Fuzzer/Objects.con\n#3\n"
                                        "run Objects/Vehicles/Land/Fuzzer/Physics.con\n#4\n"
                                        "include Objects/Vehicles/Land/Fuzzer/Weapons.con\n"));
    // It fails at several points: a create without a name, Fuzzer made as another kind than in the
    // whole definition, Fuzzer added to itself, an object made and deleted at once, and a
    // condition with no right side as the last line.
    save(dir + "/broken.txt", input(0x00, "ObjectTemplate.create Bundle\nObjectTemplate.create LodObject Fuzzer\n"
                                          "ObjectTemplate.addTemplate Fuzzer\nObjectTemplate.addTemplate FuzzMast\n"
                                          "Object.create Fuzzer\nObject.delete\nif v_x ==\n"));
    for (const char* name : {"../Fuzzer", "Fuz", "F", "Fuzzer Two", "a/b", "\"Fuzzer\""})
        save(dir + "/name_" + std::to_string(std::string(name).size()) + ".txt",
             input(0x00, std::string("#name ") + name + "\n" + again));
    // A name of 300 letters and no script after it: only the name's length is tried here.
    save(dir + "/name_long.txt", input(0x00, "#name " + std::string(300, 'F') + "\n"));
}

// Object editor lines (see ObjectEditorFuzz.cpp): a pick of the middle box
// and every mode's keys, drags and clicks; the editor keys; bad arguments;
// "Editor" lines over the layers and the saves, loads and deletes.
void writeObjectEditorSeeds(const std::string& dir)
{
    // The pointer is placed first, then the left button goes down and, with the argument 0, up
    // again. Most of the edits below work on a picked object, so this stands in front of them.
    const std::string pick = "addMousePos 0 0\naddMouseLeft\naddMouseLeft 0\n";
    // Keys, mouse moves and the right button are interleaved, so that the mode changes while a
    // drag is going on. The right button that goes down here is let go only near the end, after
    // three moves.
    save(dir + "/move.txt", pick + "addKeyUp 50\naddKeyUp 1015\nsetToolSensitivity 2.5\naddKeyUp 1018\naddKeyUp 120\n"
                                   "addMouseRight\naddMousePos 0.2 0\naddKeyUp 99\naddMousePos -0.3 0.1\naddKeyUp 118\n"
                                   "addMousePos 0.1 0.1\naddMouseRight 0\naddMouseLeft 1 Shift\n#t\n");
    save(dir + "/rotate_scale.txt", pick + "addMouseLeft 1 Ctrl\naddMousePos 0.2 0\naddMouseLeft 1 Ctrl\naddKeyUp 51\n"
                                           "addKeyUp 99\naddMouseRight\naddMousePos -0.25 0\naddKeyUp 1013\naddKeyUp 52\n"
                                           "addKeyUp 120\naddMousePos 0.5 0\naddKeyUp 103\naddKeyUp 1014\naddKeyUp 1014\n");
    // This one starts without a pick, since it makes its own objects. The random scale has a
    // lowest value of 2 and a highest of 3 on each axis, a proper range; the reversed or
    // incomplete ones are left to bad.txt.
    save(dir + "/create_delete.txt", "enableRandScale 1\nsetRandMinScale 2/2/2\nsetRandMaxScale 3/3/3\nenableRandTilt 1\n"
                                     "setRandMaxTilt 30\nenableRandRotation 1\nenableRandColor 1\naddKeyUp 82\naddKeyUp 53\n"
                                     "addMousePos 0.1 -0.4\naddMouseLeft\naddMouseLeft 1 Shift\naddKeyUp 1001\naddKeyUp 54\n"
                                     "addMousePos 0 0\naddMouseLeft\n#t\naddKeyUp 55\naddMousePos 0.2 0\naddMouseLeft\n#t\n");
    save(dir + "/link_keys.txt", "addKeyUp 57\naddMousePos -0.2 0\naddMouseLeft\naddMousePos 0.2 0\naddMouseLeft\n#t\n"
                                 "addKeyUp 49\naddMousePos -0.2 0\naddMouseLeft\naddKeyUp 56\naddKeyUp 48\naddKeyUp 46\n#t\n#h\n");
    // Layers are made, hidden, renamed and removed, and then used again by names and numbers that
    // may be gone: Rocks becomes Stones, Trees is removed, and the number 128 was never given out.
    // Renaming to "main", removing "main", an empty name and three arguments for two are tried
    // too.
    save(dir + "/editor_layers.txt", "#e createNewLayer Trees\n#e createNewLayer Rocks\n#e hideLayer\n#e hideLayer main\n"
                                     "#e renameLayer Stones\n#e removeLayer Trees\n#e setActiveLayerId 1\n"
                                     "#e setActiveLayer Stones\n#e showLayer Stones\n#e listLayers\n#e getActiveLayer\n"
                                     "#e getActiveLayerId\n#e setActiveLayerId 128\n#e removeLayer main\n"
                                     "#e renameLayer x main\n#e deleteAllLayers\n#e setActiveLayer\n"
                                     "#e createNewLayer \"\"\n#e createNewLayer Z\n#e renameLayer a b c\n#e listLayers\n");
    // The saves come first and the loads after them, so a load finds the files that were just
    // written. The last save names a path that leaves the folder.
    const std::string files = "#e getActiveObject\n#e setActiveObjectTemplate FuzzBox\n#e listObjects\n"
                              "#e saveAllObjects\n#e saveAllTemplatesAndObjects\n#e saveSpawners 1 0 1\n"
                              "#e saveVehicles 1\n#e saveAllObjects temp/All.con\n#e loadAllObjects\n"
                              "#e saveAllUsedTemplates temp/Used.con\n#e saveTemplateTreeStructure FuzzBox t.txt\n"
                              "#e saveFolderToArchive temp 1 0\n#e saveAllObjects ../x.con\n";
    // The deletes are kept apart so that they can run last. After each kind of delete, clicks and
    // further commands follow, and these must cope with an active object or template that no
    // longer exists.
    const std::string deletes = "#e moveCameraToActiveObject\n#e moveActiveObjectToCamera\n#e deleteObject\n"
                                "addMouseLeft\n#t\n#e loadAllTemplatesAndObjects\n#h\n#e deleteAllObjects\n"
                                "addMousePos 0 0\naddMouseLeft\n#e deleteTemplate FuzzBox\n#t\n";
    // The order is pick, saves, deletes: with the deletes in front the files would be written from
    // an empty scene and the loads would have nothing to read.
    save(dir + "/editor_files.txt", pick + files + deletes);
    // Numbers that are none or don't fit: nan, 1e39, which is past the largest float of about
    // 3.4e38, and 99999999999, which is past 32 bits. There are also two numbers joined into one
    // argument, a vector with one part missing, a modifier that doesn't exist and a sensitivity of
    // 0.
    save(dir + "/bad.txt", "addMousePos nan 0\naddMousePos 1e39 -1e39\naddMousePos 0.5/0.5\naddMouseLeft 2 Bogus\n"
                           "addKeyUp 99999999999\naddKeyUp -1\naddKeyDown 50 Alt\nsetLimits 1\ninvertMouse 1\n"
                           "setRandMinScale 1/2\nenableRandScale 3\nsetMouseSensitivity 0\n#h\n");
}

// Command lines as a server manager, a restart or a player would give them.
void writeSimpleParserSeeds(const std::string& dir)
{
    save(dir + "/dedicated.txt", "+dedicated 1 +game redaz1 +config Server.con +gamePlayMode objm");
    // The first name holds what looks like an option inside its quotes, which must stay part of
    // the name. The last value opens a quote that is never closed, so the parser has to stop at
    // the end of the text.
    save(dir + "/quoted.txt", "+playerName 'x +dedicated 1 ' +joinServer 10.0.0.1:14567 +isInternet 1 "
                              "+password \"two words\" +reconnectPassword 'open");
    // The option restart stands both first with a value and last without one, so a repeated option
    // and a missing value are tried in the same line.
    save(dir + "/restart.txt", "+restart 1 +hostServer 1 +reconnectPassword r3 +reconnectSlots 4 "
                               "+overlayPath 'C:\\x y' +mergeTerrainShadows \"Ridgeway 0 1\" +restart");
    save(dir + "/tools.txt", "+makeArchive Objects +restoreFolder Objects.rfa +writeExeCrc f +getExeCRC 1");
    // The filler has blanks and isn't quoted, so these 300 and 256 characters arrive as a long row
    // of loose words without a plus sign, not as one long value.
    save(dir + "/long.txt", "+level " + text(300) + " +password " + text(256));
}

// Registry files as the game writes them, and damaged ones.
void writeRegistrySeeds(const std::string& dir)
{
    // The first file comes from the platform's own writer, so it follows the real format if that
    // changes; only the second is typed by hand.
    tovi::platform::RegistryValues values = {{"LANGUAGE", "German"}, {"REGSTR", "XX0407"}, {"PatchAvailable", "1"}};
    save(dir + "/written.cfg", tovi::platform::formatRegistryText(values));
    // Damage a hand edit could leave: a value of 60 characters, a line without an equals sign, one
    // with no name in front of it, and a name that comes twice, the second time with no value and
    // no line end.
    save(dir + "/edited.cfg", "LANGUAGE=" + text(60) + "\r\nREGSTR=XX04070000\r\nbroken line\n=x\nREGSTR=");
}

// Lines as a checksum run appends them, and the shapes the reader skips.
void writeContentCrcSeeds(const std::string& dir)
{
    // The second checksum, 4294967295, is the largest a 32-bit number can hold. The rejected
    // neighbour, one higher, is in the next file.
    save(dir + "/appended.con", "game.addContentCrc32 Halvo Demo GPM_CQ 305419896\n"
                                "game.addContentCrc32 Halvo Demo GPM_CTF 4294967295\n");
    // Only lines of exactly five pieces count for the reader: the command, three names and the
    // checksum. The lines here have four, six and five pieces, the command in capitals, tabs and
    // doubled blanks between pieces, -1, and 4294967296, which is one past 32 bits. The last line
    // has no line feed.
    save(dir + "/mixed.con", "GAME.ADDCONTENTCRC32 a b c 7\r\ngame.addContentCrc32 a b c\n"
                             "game.addContentCrc32 a b c 8 9\n  game.addContentCrc32\ta  b c -1\n"
                             "game.addContentCrc32 a b c 4294967296\nrem x\n\n" + text(40));
}

// Menu files our saves make, each as the file "Fuzz" (both forms), and the
// cache a load of the sample records.
void writeLumoSeeds(const std::string& root)
{
    // This function gets the corpus root and not one folder, because it fills two; it makes both
    // itself, so its caller doesn't have to.
    std::filesystem::create_directories(root + "/lumo_file");
    std::filesystem::create_directories(root + "/lumo_cache");
    // The files are kept for the cache below, which is recorded from loading these same files.
    // Making the cache from another set would give one that doesn't belong to the saved menus.
    halvo::fuzz::LumoFiles files = halvo::fuzz::lumoSampleFiles();
    for (const auto& [name, bytes] : files)
        save(root + "/lumo_file/" + name, bytes);
    save(root + "/lumo_cache/sample.cache", halvo::fuzz::lumoSampleCache(files));
}

// Map lists as the server writes them, and broken current-level lines.
void writeMapListSeeds(const std::string& dir)
{
    save(dir + "/written.con", "game.addLevel A GPM_CQ Halvo\ngame.addLevel B GPM_CQ Halvo\n"
                               "game.setCurrentLevel B GPM_CQ Halvo\n");
    // The current-level line is broken across lines after its command's first argument, has too
    // few arguments, follows a 300-letter word on the same line, and carries a control character
    // in a name. The reader has to find the command in lower and upper case without joining lines.
    save(dir + "/broken.con", "GAME.SETCURRENTLEVEL Demo\r\n\tGPM_CTF\nredaz1\ngame.setCurrentLevel x y\n" +
                                  std::string(300, 'w') + " game.setcurrentlevel a\001 b c\n" + text(20));
}

// The profile and video lines a profile folder holds, and broken shapes.
void writeVideoProfileSeeds(const std::string& dir)
{
    // The first line ends with carriage return and line feed and the second with a line feed
    // alone, so both endings are met within one file.
    save(dir + "/profile.con", "game.setProfile \"Default\"\r\ngame.setGameSpeed 1\n");
    save(dir + "/video.con", "game.setDisplayMode 1024 768 32\ngame.setGamma 1\n");
    // A width of 0, a line with two numbers instead of three, a number past 32 bits, and a line
    // with leading blanks, a tab and a fourth argument. In the last one the three numbers
    // themselves are good.
    save(dir + "/broken.con", "game.setDisplayMode 0 768 32\ngame.setDisplayMode 1 2\n"
                              "game.setDisplayMode 99999999999 1 1\n  game.setDisplayMode\t640 480 16 x\n" + text(30));
}

// Vertex formats in use with block shapes and draws, and data to fill them:
// format word, shape word, draw word, then bytes.
void writeVertexFormatSeeds(const std::string& dir)
{
    // Writes the low byte first whatever the machine's own order, so the seeds are the same
    // everywhere: 0x2541 becomes 41 25 00 00.
    auto word = [](uint32_t value) {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[size_t(i)] = char(value >> (8 * i));
        return out;
    };
    // shape: flags choice (bits 0-1, 2-3), 32-bit (4), base offset (5-7),
    // vertex count (8-17), index count (20-29); draw: type, first, count.
    struct Seed {
        // The shape packs several fields into one word. For static_list it is 12 << 8 | 6 << 20 |
        // 1 << 5: 12 vertices, 6 indices and a base offset of 1, with the flag choices at 0. The
        // vertex count has ten bits, so at most 1023 fits, and a larger one would spill into the
        // bits above it.
        const char* name;
        uint32_t format, shape, draw;
    } seeds[] = {
        {"static_list.bin", 0x41, (12u << 8) | (6u << 20) | (1u << 5), 0x0a000004},
        {"dynamic_strip.bin", 0x2541, 2u | (8u << 8) | (4u << 20) | (1u << 2) | (1u << 5), 0x0b000005},
        {"transformed.bin", 0x404, (3u << 8) | (3u << 20) | (1u << 5), 0x09000004},
        {"engine_bits.bin", 0x43, 1u | (4u << 8) | (6u << 20) | (1u << 5), 0x08000000},
        {"sysmem.bin", 0x804851, 3u | (5u << 8) | (3u << 20) | (1u << 5), 0x09000001},
    };
    // Each file is three words, 12 bytes, followed by 400 bytes of filler for the vertices. The
    // filler is the same for all formats; only the words decide how it is cut up.
    for (const Seed& seed : seeds)
        save(dir + "/" + seed.name, word(seed.format) + word(seed.shape) + word(seed.draw) + text(400));
}

// Saved desktop mode records (a 1024 x 768 x 32 one and a short one) and
// mode lists with requests.
void writeVideoModeSeeds(const std::string& dir)
{
    // The record starts as zeros, and only the places 104, 108, 112 and 120 are filled; the four
    // bytes at 116 stay zero.
    std::string record(156, '\0');
    // Overwrites four bytes in place, low byte first, and doesn't grow the string. The string must
    // already reach at + 4, which is why the callers size it beforehand.
    auto put32 = [](std::string& out, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = char(value >> (8 * i));
    };
    put32(record, 104, 32);
    put32(record, 108, 1024);
    put32(record, 112, 768);
    put32(record, 120, 60);
    save(dir + "/record.dat", record);
    // The cut at 100 bytes ends just before the first filled place at 104, so a reader that
    // doesn't check the length would read its values from beyond the record.
    save(dir + "/short.dat", record.substr(0, 100));
    // The list starts with its count, 3, and then has one entry of 16 bytes per mode, so it comes
    // to 4 + 3 * 16 = 52 bytes. The count is written by hand and must follow the number of modes
    // in the loop.
    std::string list(4, '\0');
    put32(list, 0, 3);
    for (uint32_t mode : {800u, 1024u, 1920u}) {
        std::string entry(16, '\0');
        put32(entry, 0, mode);
        // The height follows from the width at four to three: 800 gives 600, 1024 gives 768 and
        // 1920 gives 1440.
        put32(entry, 4, mode * 3 / 4);
        put32(entry, 8, 32);
        put32(entry, 12, 60);
        list += entry;
    }
    // The first entry is added once more behind the list, where the request goes. It asks for a
    // mode that is in the list, so the search can succeed; a mutated copy gives the misses.
    save(dir + "/list.dat", list + list.substr(4, 16));
}

} // namespace

namespace {

// Two rows of 4 texels: the first lit then shadowed (2, 2), the second lit.
std::string shadowBitRecords()
{
    // This one record serves two corpora: the shadow-bit files and the shadow-bit part of a
    // terrain input. Its header and its runs must agree with each other, because the damaged seeds
    // are made by changing it at fixed places.
    const uint8_t bytes[] = {4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0x20, 4, 0};
    // The length comes from sizeof because the record has zero bytes near its start; built as a C
    // string it would end at the first of them.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

// Height maps from our generator: a slope, 8-bit with its detail file, with
// a material map, and damaged ones.
void writeTerrainSeeds(const std::string& dir)
{
    // Heights are 16 bits, low byte first, row by row. A step along a row adds 64 and a step to
    // the next row 32, so a map of 64 ends at 64 * 63 + 32 * 63 = 6048 and doesn't overflow. The
    // file has 8192 bytes for a side of 64.
    auto map16 = [](int side) {
        std::string bytes(static_cast<size_t>(side) * side * 2, '\0');
        for (int i = 0; i < side * side; ++i) {
            uint16_t v = static_cast<uint16_t>(64 * (i % side) + 32 * (i / side));
            bytes[2 * i] = static_cast<char>(v & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(v >> 8);
        }
        return bytes;
    };
    // The 8-bit map keeps its coarse heights in one string and the detail in another, one byte
    // each for the same 64 x 64 points. The coarse values reach at most 126. The detail values
    // wrap at 256, so they jump from point to point while the coarse ones rise evenly.
    std::string high(64 * 64, '\0');
    std::string low(64 * 64, '\0');
    for (int i = 0; i < 64 * 64; ++i) {
        high[i] = static_cast<char>(i % 64 + i / 64);
        low[i] = static_cast<char>(i * 7);
    }
    // The material map is 16 x 16, smaller than the height map it goes with. Its values are the
    // column numbers, 0 to 15, so each column has a material of its own.
    std::string material(16 * 16, '\0');
    for (int i = 0; i < 16 * 16; ++i)
        material[i] = static_cast<char>(i % 16);
    using halvo::fuzz::joinTerrainInput;
    save(dir + "/slope16.bin", joinTerrainInput(0, 1, "", "", map16(64)));
    // The coarse string goes in as the height map and the detail string as the detail file.
    // Swapped, both would still load, but the heights would jump instead of slope.
    save(dir + "/detail8.bin", joinTerrainInput(0, 2, low, "", high));
    save(dir + "/material.bin", joinTerrainInput(8, 3, "", material, map16(64)));
    save(dir + "/small.bin", joinTerrainInput(0, 0, "", "", map16(16)));
    // Only 5000 of the 8192 bytes are kept: 39 whole rows and four points of the next. The reader
    // meets the end inside a row.
    save(dir + "/short.bin", joinTerrainInput(0, 1, "", "", map16(64).substr(0, 5000)));
    save(dir + "/flatscale.bin", joinTerrainInput(0, 9, "", "", map16(64)));
    // A 16-bit map reads no detail file: its bytes serve as the shadow bits
    // of the one patch (two rows, lit then shadowed).
    save(dir + "/shadowbits.bin", joinTerrainInput(0, 1, shadowBitRecords(), "", map16(64)));
}

// Shadow-bit files: one record, a record without bits, two records, and
// damaged ones (runs past the row, rows past the file).
void writeShadowBitsSeeds(const std::string& dir)
{
    std::string one = shadowBitRecords();
    // The length is given because the text is nothing but zero bytes; without it the string would
    // be empty and the "none" file would have no record at all.
    std::string none("\0\0\0\0", 4);
    save(dir + "/one.lsb", one);
    save(dir + "/none.lsb", none);
    // The record without bits sits between two whole ones. A reader that takes a wrong length for
    // it loses its place and misreads the record behind it.
    save(dir + "/two.lsb", one + none + one);
    std::string pastRow = one;
    // The second byte from the end is the low half of the last run's length. It goes from 4 to 9
    // where a row has only 4 texels, and nothing else in the record changes.
    pastRow[pastRow.size() - 2] = 9;
    save(dir + "/pastrow.lsb", pastRow);
    // The first 12 of 22 bytes: the record breaks off inside its header, before any run.
    save(dir + "/pastfile.lsb", one.substr(0, 12));
}

// Lamp template names: every field, the prefix alone, capitals, a field
// that is no number, a huge radius and a field of view out of range.
// Control-map scripts of each table and general options files.
// Buddy lists as the profile keeps them, with a line of another command and odd quoting.
void writeBuddyListSeeds(const std::string& dir)
{
    save(dir + "/two.con", "game.addPlayerToBuddyListByName \"Ann\"\ngame.addPlayerToBuddyListByName \"Bob Two\"\n");
    // The shapes the reader must pick through: a foreign command on the first line, a name without
    // quotes, a command in other case with blanks on both sides and a name in quotes, and a quote
    // that is never closed, followed by empty lines.
    save(dir + "/mixed.con", "console.quit\r\ngame.addPlayerToBuddyListByName Cy\r\n  GAME.addPlayerToBuddyListByName "
                             "\"Dee\"  \ngame.addPlayerToBuddyListByName \"open\n\n");
}

// One script per kind of table, though the target gives each file to every table's reader, first
// as defaults and then as a normal pass. A line thus also meets the tables that don't know its
// control. Between them the files use each command form with keys, buttons and axes.
void writeControlScriptSeeds(const std::string& dir)
{
    // The fire control is mapped twice, once to a key and once to a mouse button, so a second slot
    // is filled. The last line is an option and no mapping, which the readers have to pass over.
    save(dir + "/infantry.con",
         "rem *** Controlmaps ***\n\nControlMap.create defaultPlayerInputControlMap\n"
         "ControlMap.addKeysToAxisMapping c_PIThrottle IDFKeyboard IDKey_W IDKey_S\n"
         "ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_LeftCtrl c_CMPushAndHold\n"
         "ControlMap.addButtonToTriggerMapping c_PIFire IDFMouse IDButton_1 c_CMPushAndHold 1\n"
         "ControlMap.addAxisToTriggerMapping c_PINextItem c_PIPrevItem IDFMouse IDAxis_2\n"
         "ControlMap.addKeyAndButtonToAxisMapping c_PIYaw IDFKeyboard IDKey_A IDFMouse IDButton_2\n"
         "game.setInfMouseSensitivity 0.500000\n");
    save(dir + "/land.con",
         "ControlMap.addAxisToAxisMapping c_PIThrottle IDFMouse IDAxis_2 1\n"
         "ControlMap.addAxisToAxisMapping c_PIYaw IDFGameController_0 IDAxis_1 1\n"
         "ControlMap.addButtonsToAxisMapping c_PIPitch IDFGameController_0 IDButton_3 IDButton_4 1\n"
         "ControlMap.addButtonAndKeyToAxisMapping c_PIYaw IDFMouse IDButton_3 IDFKeyboard IDKey_D\r\n");
    // The second line names a button mapping but gives it a key, and the third is a player control
    // among the common ones. What a table accepts of this has to come back unchanged when it is
    // written and read again.
    save(dir + "/common.con",
         "ControlMap.addKeyToTriggerMapping c_GIScreenShot IDFKeyboard IDKey_F12 c_CMNonRepetive\n"
         "ControlMap.addButtonToTriggerMapping c_GISayAll IDFKeyboard IDKey_T c_CMNonRepetive\n"
         "ControlMap.addKeyToTriggerMapping c_PIUse IDFKeyboard IDKey_E c_CMPushAndHold\n");
    save(dir + "/general_options.con", "rem *** Generated ***\n\ngame.setPlayerName \"Carol Ann\"\n");
    // After the equals sign stand a backslash, a quote and a carriage return: three of the
    // characters the target forbids in the player name it gets back. The reader has to drop them
    // or fall back to the default name, and must not return an empty one.
    save(dir + "/old_name.con", "PlayerName=\\\"\r");
}

// As the game server writes a campaign file and the menus a profile's single-player settings.
void writeCampaignFilesSeeds(const std::string& dir)
{
    // One level number per line with the level's name. The three lines differ in their ending, in
    // blanks after the name and in having no name at all.
    save(dir + "/map_list.con", "1 Demo\r\n2 Ridge  \n3\n");
    // The good lines come first. Near the end the current level is set again with two blanks where
    // its name should be, so the remaining words could slide one place to the left, and a command
    // that isn't part of a campaign file closes it.
    save(dir + "/campaign.con",
         "game.setCurrentLevel Ridge GPM_CQ halvo\ngame.setCampaignScores 12\ngame.setCampaignAiSkill 2\n"
         "game.setCampaignBotRatio 2\ngame.setCampaignNrOfLives 1\ngame.setCampaignDifficulty 1\n"
         "game.setCampaignPercentageOfBots 100\ngame.setCampaignPercentageOfCpu 50\ngame.setMissionNr 2\n"
         "playerStats.setFirstPlace 1\nplayerStats.setTotKills 4\nplayerStats.setTotBulletsFired Rifle 40\n"
         "game.setCurrentLevel  GPM_CQ halvo\ngame.quit\n");
    // Skirmish and campaign settings share one file, with the same endings under different
    // prefixes, such as AiSkill and Difficulty. A reader that compares only the end of a name
    // would put one in the other's place.
    save(dir + "/single_player.con",
         "rem *** SinglePlayerSettings ***\n\nGame.setSkirmishAiSkill 3\nGame.setSkirmishBotRatio 2\n"
         "Game.setSkirmishNrOfLives 4\nGame.setSkirmishTeam 2\nGame.setSavedSkirmishMap Demo\n"
         "Game.setSkirmishDifficulty 1\n\nGame.setCampaignAiSkill 2\nGame.setCampaignBotRatio 2\n"
         "Game.setCampaignNrOfLives 1\nGame.setCampaignDifficulty 1\n");
}

void writeLampNameSeeds(const std::string& dir)
{
    // The full form has the fields in order, joined by underscores, with a fraction for the
    // radius. The other names each break one thing, except the last, which breaks two: the angle
    // 400 is past a full circle and the intensity is nan.
    save(dir + "/full.txt", "lamp:3_radius:12.5_fov:90_intensity:2");
    save(dir + "/bare.txt", "LAMP:3");
    save(dir + "/word.txt", "lamp:1_radius:abc_fov:9_intensity:1");
    // 1e39 is a valid number as text but larger than any finite float, so it becomes infinite or
    // fails, depending on how it is read; neither may reach the lamp as a radius.
    save(dir + "/huge.txt", "lamp:1_radius:1e39_fov:10_intensity:1");
    save(dir + "/wide.txt", "Lamp:1_radius:5_fov:400_intensity:nan");
}

// ROAM terrain lines and height maps: a plain level, water and a small
// budget, a map too small for a patch, a short map and refused settings.
void writeRoamTerrainSeeds(const std::string& dir)
{
    // Rough ground instead of the even slope of the other terrain seeds, so that a mesh that
    // refines by error has work everywhere. The first heights of a row are 0, 50000, 39000 and
    // 28000. The remainder is at most 60, so the largest height is 60000 and fits in 16 bits.
    auto map16 = [](int side) {
        std::string bytes(static_cast<size_t>(side) * side * 2, '\0');
        for (int i = 0; i < side * side; ++i) {
            uint16_t v = static_cast<uint16_t>(((i % side) * 7919 + (i / side) * 104729) % 61 * 1000);
            bytes[2 * i] = static_cast<char>(v & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(v >> 8);
        }
        return bytes;
    };
    using halvo::fuzz::joinRoamTerrainInput;
    save(dir + "/plain.bin", joinRoamTerrainInput("GeometryTemplate.worldSize 512\n", map16(128)));
    // Water, a changed height scale and a budget of only 50 triangles over the same rough ground:
    // the budget is far below what 128 x 128 heights could use, so the limit decides the mesh.
    save(dir + "/water.bin", joinRoamTerrainInput("GeometryTemplate.waterLevel 40\nGeometryTemplate.yScale 0.6\n"
                                                  "GeometryTemplate.targetTriCount 50\n",
                                                  map16(128)));
    save(dir + "/small.bin", joinRoamTerrainInput("", map16(32)));
    // 3000 of the 32768 bytes a side of 128 needs. The input carries no side length as such, so
    // the reader has to notice that the bytes don't make up a map.
    save(dir + "/short.bin", joinRoamTerrainInput("", map16(128).substr(0, 3000)));
    // One bad value for each setting: a size of 0, a scale that is no number and a negative
    // budget. The map itself is good, so a failure can only come from the settings.
    save(dir + "/refused.bin", joinRoamTerrainInput("GeometryTemplate.worldSize 0\nGeometryTemplate.yScale nan\n"
                                                    "GeometryTemplate.targetTriCount -4\n",
                                                    map16(64)));
}

// Terrain editor lines over brushes: every tool and file on a full 8 x 8
// brush, hostile numbers, names and cursors on a brush of three bytes, and
// a brush too small to rebuild the terrain from, which is rebuilt from its
// own map then.
void writeTerrainEditorSeeds(const std::string& dir)
{
    // Square brushes with one weight all over, 16 bits each and low byte first. A side of 8 makes
    // 128 bytes, and the weight 65535 is the largest the field holds.
    auto brush = [](int side, uint16_t weight) {
        std::string bytes(static_cast<size_t>(side) * side * 2, '\0');
        for (size_t i = 0; i < bytes.size(); i += 2) {
            bytes[i] = static_cast<char>(weight & 0xFF);
            bytes[i + 1] = static_cast<char>(weight >> 8);
        }
        return bytes;
    };
    using halvo::fuzz::joinRoamTerrainInput;
    // The rest of a "#u" line: after its first number seven more are expected, and zeros stand for
    // nothing moved or pressed. The line "#u 1 0.5 -0.5 1 1 1 1 0" further down has the same eight
    // numbers with values in them.
    const std::string none = " 0 0 0 0 0 0 0\n";
    // The editor is enabled first, as the edit modes mean nothing before it. The modes 1, 2, 3 and
    // 0 are then each followed by updates, so every tool gets to work on the ground. The saves
    // come before the terrain is rebuilt, and one command is left for after the editor is
    // disabled.
    save(dir + "/tools.bin",
         joinRoamTerrainInput("enable\n#u 0" + none + "#k  \n#c 10 0 20\n#u 1" + none + "#u 2" + none +
                                  "setEditMode 1\n#u 3" + none + "setEditMode 2\n#u 2" + none + "#u 1" + none +
                                  "setEditMode 3\n#u 1" + none + "setEditMode 0\n#k 111\n#u 2" + none + "#k 1\n"
                                  "setSnapToGrid 1\n#u 1 0.5 -0.5 1 1 1 1 0\nsaveRoadMap\nsaveHeightMap e\n"
                                  "exportHeightMap p\noptimizeRoad2Markers\ngetNoBrushes\n#k bB\n"
                                  "initRoamTerrain e\n#k Uu\ndisable\nclearRoadMap\n",
                              brush(8, 65535)));
    // Three bytes are no whole number of 16-bit weights, so the brush has an odd byte left over.
    // The lines give numbers that are nan or infinite, an edit mode of 9, and paths that climb out
    // of the folder or start at the root.
    save(dir + "/hostile.bin",
         joinRoamTerrainInput("setBrushStrength nan\nsetBrushLevel inf\nsetCameraHeight -inf\nsetEditMode 9\n"
                              "enable\nloadNewBrush lvl/b\nloadNewBrush ../lvl/b\nsaveHeightMap ../x\n"
                              "exportHeightMap /abs\ninitRoamTerrain a/b\n#u 0" + none + "#k  \n"
                              "#c 1e30 nan -1e30\n#u 3 nan inf -inf nan 1 1 1\n#m nan 1e38 -5\n#u 3" + none,
                              std::string("\x01\x02\x03", 3)));
    // A brush of 32 x 32, 2048 bytes, is large enough for a rebuild, unlike the 8 x 8 one. The
    // cursor at 70 and -3 lies partly off the map, so the brush has to be clipped at an edge.
    save(dir + "/large.bin", joinRoamTerrainInput("enable\nloadNewBrush lvl/b\ninitRoamTerrain b\n#u 1" + none +
                                                      "#k  \n#c 70 0 -3\n#u 1" + none + "initRoamTerrain map\n#u 1" +
                                                      none,
                                                  brush(32, 40000)));
}

void writeTransportSeeds(const std::string& dir)
{
    using namespace tovi::kov2::io;
    using halvo::fuzz::TransportStream;
    // Short names for the sender flags. A datagram counts as the connected peer's or a stranger's
    // by this byte, and readFirst can be combined with either.
    constexpr uint8_t peer = halvo::fuzz::c_fromConnectedPeer, stranger = 0, readFirst = halvo::fuzz::c_readFirst;
    // Builds a data packet and seals it, so the receiver takes it as the connection's own. Serial
    // and acknowledgement are cut to 8 bits for the header. The packets further down that leave
    // the seal out are meant to be told apart from these.
    auto data = [](uint32_t serial, uint32_t ack, uint32_t mask, const std::string& text) {
        return halvo::fuzz::askSealed(makeDataPacket(PacketHeader{0, uint8_t(serial), uint8_t(ack), PTData, mask},
                                                     text.data(), uint16_t(text.size())));
    };
    using halvo::fuzz::askSealed;

    // The serials run 1, 2 and then 5, so the receiver sees two packets missing and has to mark
    // them as lost or still awaited.
    TransportStream traffic(0);
    traffic.datagram(data(1, 0, 0, "hello")).datagram(data(2, 0, 0, "world")).datagram(data(5, 0, 0, "gap"));
    traffic.datagram(askSealed(makePingRequest(0, 1234)), peer, 1)
        .datagram(askSealed(makePingResponse(0, 0, 99)), peer | readFirst, 13);
    // A ping and data under the peer's address without its check.
    traffic.datagram(makePingRequest(0, 1234)).datagram(makeDataPacket(PacketHeader{0, 3, 0, PTData, 0}, "no check", 8));
    // A stranger goes through the whole way in: it asks for information, asks to connect, confirms
    // the accept with the proof, and only then sends data. The confirmation sits in a step that
    // reads first, so that the server's accept has come out by then.
    traffic.datagram(makeInfoRequest(), stranger).datagram(makeConnectRequest(1600, "", ""), stranger);
    traffic.datagram(makeConnectAcceptAck(1, halvo::fuzz::c_givenProof), stranger | readFirst)
        .datagram(data(1, 0, 0, "second"), stranger);
    // The acknowledgements claim packets that may not have been sent yet. The disconnect without
    // the proof must leave the connection up, and this is only visible because the one with the
    // proof comes after it; in the other order nothing would be left to protect.
    traffic.datagram(data(9, 3, 0xff, "acks ahead")).datagram(makeDisconnect(0, 13, "forged"));
    traffic.datagram(makeDisconnect(0, 13, "bye", halvo::fuzz::c_givenProof));
    save(dir + "/traffic.bin", traffic.str());

    // Seven different guesses come from the same stranger before another try with "pw". The
    // repeated failures come first so that a limit on them, if one applies, is already reached
    // when that one arrives.
    TransportStream guesses(halvo::fuzz::c_transportPassword);
    for (int i = 0; i < 7; ++i)
        guesses.datagram(makeConnectRequest(1600, "guess" + std::to_string(i), ""), stranger, 1);
    guesses.datagram(makeConnectRequest(1600, "pw", ""), stranger, 63).datagram(makeConnectRequest(1601, "pw", ""));
    save(dir + "/passwords.bin", guesses.str());

    // Both kinds of kept slots are switched on. The seed then asks for one with the ordinary
    // password field, for one with the reconnect field, and for a place with neither; the two
    // password arguments of the request have fixed places and mustn't be swapped.
    TransportStream slots(halvo::fuzz::c_transportReserved | halvo::fuzz::c_transportReconnect);
    slots.datagram(makeConnectRequest(1600, "vip", ""), stranger)
        .datagram(makeConnectAcceptAck(1, halvo::fuzz::c_givenProof), stranger | readFirst);
    slots.datagram(makeConnectRequest(1600, "", "rc"), stranger, 4).datagram(makeConnectRequest(1600, "", ""), peer);
    for (int i = 0; i < 4; ++i)
        slots.datagram(makeInfoRequest(), stranger, 63);
    save(dir + "/slots_and_time_outs.bin", slots.str());

    TransportStream malformed(0);
    // A good sealed packet with one byte of its header overwritten afterwards, so the header says
    // something the rest doesn't bear out. The seal was made before the change.
    std::vector<uint8_t> lying = data(1, 0, 0, "abc");
    lying[7] = 0xff;
    malformed.datagram(lying).datagram(std::vector<uint8_t>{0, 0xf0}).datagram(std::vector<uint8_t>(12, 0));
    // The connect request loses its very last byte. Everything up to there is as it should be, so
    // only a check of the full length finds the difference.
    auto request = makeConnectRequest(1600, "", "");
    malformed.datagram(std::vector<uint8_t>(request.begin(), request.end() - 1), stranger);
    // A datagram of 1472 equal bytes, and a packet with no data whose acknowledgement bits are all
    // set. Both are as far from the ordinary case as the fields allow.
    malformed.datagram(std::vector<uint8_t>(1472, 0xff)).datagram(data(0, 63, 0xffffffff, ""));
    save(dir + "/malformed.bin", malformed.str());
}

// What a client's server sends it: the accept again, pings, answers, data
// with acknowledgements, disconnects, and short or strange packets.
void writeTransportClientSeeds(const std::string& dir)
{
    using namespace tovi::kov2::io;
    using halvo::fuzz::TransportStream;
    // The same flag as in the server's seeds, but here the connected side is the server, since
    // these inputs are played to a client.
    constexpr uint8_t server = halvo::fuzz::c_fromConnectedPeer, stranger = 0, readFirst = halvo::fuzz::c_readFirst;
    auto data = [](uint32_t serial, uint32_t ack, uint32_t mask, const std::string& text) {
        return halvo::fuzz::askSealed(makeDataPacket(PacketHeader{0, uint8_t(serial), uint8_t(ack), PTData, mask},
                                                     text.data(), uint16_t(text.size())));
    };
    using halvo::fuzz::askSealed;
    // Copies the front of a packet, whatever container it comes in. The size is limited to the
    // packet's own, so asking for more gives the whole packet and doesn't run past its end.
    auto cut = [](const auto& packet, size_t size) {
        return std::vector<uint8_t>(packet.begin(), packet.begin() + std::ptrdiff_t(std::min(size, packet.size())));
    };

    // The client sends something first, so the acknowledgements of serial 1 in the data below
    // refer to a packet that exists.
    TransportStream traffic(halvo::fuzz::c_clientSendsFirst);
    traffic.datagram(makeConnectAccept(0, 3, 1000)).datagram(data(1, 1, 1, "state")).datagram(data(2, 1, 1, "more"));
    traffic.datagram(askSealed(makePingRequest(0, 500)), server, 1)
        .datagram(askSealed(makePingResponse(0, 200, 5000)), server | readFirst, 1);
    traffic.datagram(makePingRequest(0, 500)).datagram(makeDataPacket(PacketHeader{0, 3, 1, PTData, 1}, "no check", 8));
    // A disconnect and a denial without the proof, placed in the middle of the traffic. The data
    // behind them only counts if the client has ignored both.
    traffic.datagram(makeDisconnect(0, 21, "forged")).datagram(makeConnectDenied(0, 22));
    // The serial jumps to 6. The disconnect that follows has the proof and ends the connection,
    // and the next step sends more from a stranger's address to an already closed client.
    traffic.datagram(data(6, 1, 1, "after a gap"))
        .datagram(makeDisconnect(0, 21, "kicked", halvo::fuzz::c_givenProof), server, 2);
    traffic.datagram(data(7, 0, 0, "stranger"), stranger).datagram(makePingRequest(0, 1), stranger);
    save(dir + "/traffic.bin", traffic.str());

    // Forty answers to pings, 250 apart, from a clock that is 100000 ahead and wavers by 0 to 4.
    // The eighth, with i = 7, carries 1750 and 101752. A client that works out the offset has to
    // settle near 100000 in spite of the wavering.
    TransportStream synchronise(0);
    for (uint32_t i = 0; i < 40; ++i)
        synchronise.datagram(askSealed(makePingResponse(0, 250 * i, 100000 + 250 * i + (i % 5))), server | readFirst, 1);
    save(dir + "/synchronise.bin", synchronise.str());

    TransportStream malformed(halvo::fuzz::c_clientSendsFirst);
    // Packets cut after 10, 8 and 12 bytes, each of another type, so that a type's own length
    // check is reached and not only a common one. The uncut packets behind them have
    // acknowledgements far ahead and bytes of no known meaning.
    malformed.datagram(cut(makeDisconnect(0, 13, "cut", halvo::fuzz::c_givenProof), 10)).datagram(cut(askSealed(makePingRequest(0, 7)), 8));
    malformed.datagram(cut(askSealed(makePingResponse(0, 7, 8)), 12)).datagram(std::vector<uint8_t>{0, 0x30});
    malformed.datagram(data(1, 40, 0xffffffff, "acks ahead")).datagram(std::vector<uint8_t>(1472, 0xee));
    malformed.datagram(makeConnectDenied(0, 22, halvo::fuzz::c_givenProof)).datagram(makeInfoReply("info"), server, 63);
    save(dir + "/malformed.bin", malformed.str());
}

// Game packets as our connections write them: a client's actions for a
// server, a server's events and downloads for a client, and parts the
// ghost stand-in refuses.
void writeClientConnectionSeeds(const std::string& dir)
{
    using namespace tovi::tw;
    using halvo::fuzz::GamePacketStream;
    // The player is held by a plain pointer and released at the end of the function, after its
    // action buffer and the client have been used for the last time.
    auto* player = new TWPlayer();
    ClientConnection client(CSClient);
    client.setPlayer(player);
    GamePacketStream server(0);
    // Five actions, one packet each: the yaw goes from -2 to 2 in steps of 1 and fire alternates
    // between 0 and 1. The input bit is set along with each value, since it marks the control as
    // given. Changing values make sure that the packets differ from one another.
    for (int i = 0; i < 5; ++i) {
        io::PlayerInput input;
        input.setInputBit(io::PIYaw, true);
        input.setInput(io::PIYaw, float(i) - 2.0f);
        input.setInputBit(io::PIFire, true);
        input.setInput(io::PIFire, float(i % 2));
        // The action is stored in the player's own buffer first, and the manager is given what
        // push returns, so the buffer and the packet hold the same action.
        client.getPlayerActionManager()->addAction(player->getActionBuffer()->push(PlayerAction::fromInput(input)));
        client.transmit();
        BitStream& out = client.getOutStream();
        server.packet(out.getData(), out.getSizeInBytes());
    }
    // Two packets of one and two bytes close the seed. They end before a connection's ordinary
    // parts could be read.
    server.packet(std::vector<uint8_t>{0x00}).packet(std::vector<uint8_t>{0x01, 0x00});
    save(dir + "/actions.bin", server.str());

    GamePacketStream toClient(halvo::fuzz::c_clientSide);
    // Hand-made packets for the client side, where the first byte is 0 or has a single bit set: 1,
    // 2, 4 or 8. Each bit is thus tried alone, with little or nothing behind it.
    toClient.packet(std::vector<uint8_t>{0x00}).packet(std::vector<uint8_t>{0x02, 0x11, 0x22});
    toClient.packet(std::vector<uint8_t>{0x04, 0xff}).packet(std::vector<uint8_t>{0x08}).packet(std::vector<uint8_t>{0x01});
    save(dir + "/client.bin", toClient.str());

    // The event types are registered before the first event is made or sent, here as in the other
    // functions that deal with events.
    halvo::fuzz::registerGameEvents();
    ClientConnection serverSide(CSServer);
    GamePacketStream streams(halvo::fuzz::c_clientSide);
    // One event of each type goes in. The event is destroyed at the end of its round, so sendEvent
    // must have taken over all it needs by the time it returns.
    for (const auto& make : halvo::test::everyGameEventType()) {
        std::unique_ptr<GameEvent> event(make());
        serverSide.getGameEventManager()->sendEvent(event.get());
    }
    // The 900 bytes and the long message are queued together with the events, so that they compete
    // for room in the same packets and the parts have to be spread over several of them.
    const std::string bytes(900, 'b');
    serverSide.getDownloadManager()->queueData(bytes.data(), uint32_t(bytes.size()));
    serverSide.getStringManager().queueMessage("welcome to the server", true, 0, true, true);
    // Each packet is taken from the connection's stream before the next transmit, and the status
    // is reported after each one. Without the report the connection would go on treating its
    // packets as unanswered.
    for (int i = 0; i < 6; ++i) {
        serverSide.transmit();
        BitStream& out = serverSide.getOutStream();
        streams.packet(out.getData(), out.getSizeInBytes());
        serverSide.handlePacketStatus(1);
    }
    save(dir + "/events_and_downloads.bin", streams.str());
    player->release();
}

// Game packets a client sends its server: every event type, then a join with
// the player's requests.
void writeGameServerSeeds(const std::string& dir)
{
    using namespace tovi::tw;
    using halvo::fuzz::GamePacketStream;
    halvo::fuzz::registerGameEvents();
    // Takes up to sixteen packets from a client, which is meant to be enough to empty its queues;
    // rounds that have nothing to send add no packet. The status is reported in the empty rounds
    // too. The caller chooses the stream, and so its setup.
    auto packetsOf = [](ClientConnection& client, GamePacketStream& packets) {
        for (int i = 0; i < 16; ++i) {
            client.transmit();
            BitStream& out = client.getOutStream();
            if (out.getSizeInBytes() > 0)
                packets.packet(out.getData(), out.getSizeInBytes());
            client.handlePacketStatus(1);
        }
    };
    // A client wouldn't send all of these. The types that belong to the server's side are in as
    // well, since a server has to refuse them when they arrive.
    ClientConnection every(CSClient);
    for (const auto& make : halvo::test::everyGameEventType()) {
        std::unique_ptr<GameEvent> event(make());
        every.getGameEventManager()->sendEvent(event.get());
    }
    GamePacketStream all(0);
    packetsOf(every, all);
    save(dir + "/every_event.bin", all.str());

    ClientConnection joining(CSClient);
    GameEventManager& events = *joining.getGameEventManager();
    GECreatePlayer request;
    request.setName("Bob");
    request.team = 1;
    // The length 5 is that of "hello" and is set by hand beside the text. The fragment in the
    // sequence below covers 0 to 5, the whole message in one piece; length, text and fragment have
    // to be changed together.
    ChatMessage chat;
    chat.toAll = 1;
    copyEventText(chat.text, sizeof chat.text, "hello", c_chatMessageChars);
    chat.length = 5;
    chat.senderId = 1;
    // The order follows a join: the kind of connection, the acknowledgement and the wish for a
    // player first, then the things that need a player, such as a name, a team, a spawn and chat.
    // Put in front, these would reach a server that has no player for them.
    const GameEvent* sequence[] = {new GEConnectionType(5), new GEAckEvent(0), &request,
                                   new GEDatabaseCompleteAck(), new GESetPlayerName("Other", 1),
                                   new GESetTeam(2, 1), new GESpawnRequest(1, 2), new GERadioMessage(3, false, 1),
                                   new GEChatFragment(chat, 0, 5, true), new GEPlayerStateCode(1)};
    for (const GameEvent* event : sequence) {
        // The events made with new are deleted as soon as they are sent. The request is the
        // exception because it lives on the stack, and deleting it would be an error.
        events.sendEvent(event);
        if (event != &request)
            delete event;
    }
    // Setup bit 0: the client joins, with no player yet, and asks for one.
    GamePacketStream join(1);
    packetsOf(joining, join);
    save(dir + "/join.bin", join.str());

    // Chat fragments against their totals, each case from a fresh connection.
    for (const auto& [name, fragments] : halvo::fuzz::chatTotalCases()) {
        // A fresh connection per case keeps the event numbering and any half-collected message of
        // one case out of the next, so each file stands by itself.
        ClientConnection chatting(CSClient);
        for (const GEChatFragment& fragment : fragments)
            chatting.getGameEventManager()->sendEvent(&fragment);
        GamePacketStream packets(0);
        packetsOf(chatting, packets);
        save(dir + "/chat_" + name + ".bin", packets.str());
    }
}

// Lines of AI set-up scripts, and words for the AI's text readers.
void writeAIScriptSeeds(const std::string& dir)
{
    // The counts of vehicle types, bots and behaviours come before the entries that are filed
    // under them, and a group is made before a vehicle is added to it. At the end the vehicle
    // count is raised to 3 and the bot count to 300, with entries already stored under the smaller
    // counts.
    save(dir + "/settings.con",
         "aiSettings.setNVehiclesTypes 2\naiSettings.setMaxNBots 12\naiSettings.setNBehaviours 6\n"
         "aiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\naiSettings.setVehicle 0 Infantry\n"
         "aiSettings.setVehicle 1 Car\naiSettings.getVehicle 1\naiSettings.createVehicleGroup Ground\n"
         "aiSettings.addVehicleToVehicleGroup 1 Ground\naiSettings.getVehicleGroup 1\n"
         "aiSettings.getVehicleGroupName 0\naiSettings.setViewDistance 300\naiSettings.setBotSkill 0.5\n"
         "aiSettings.createUCLinear fade -0.1 1\naiSettings.createUCXInverse slow 1 1 1 0\n"
         "aiSettings.createUCConstant flat 2\naiSettings.setNVehiclesTypes 3\naiSettings.setMaxNBots 300\n");
    // Plug-ins are created before the templates that take them up by name. Soldier is created
    // twice, the AI is killed twice, and queries and a new template follow after that, so rows
    // also run when what they refer to is gone. A correction time of 0 is a divisor to watch.
    save(dir + "/templates.con",
         "AITemplatePlugIn.create Mobile Legs\nAITemplatePlugIn.create ControlInfo3d Wings\n"
         "AITemplate.create Soldier\nAITemplate.addType ITSoldier\nAITemplate.addPlugIn Legs\n"
         "AITemplate.addPlugIn Wings\nAITemplate.types\nAITemplate.create Soldier\nAITemplate.degeneration 2\n"
         "weaponTemplate.create Rifle\nweaponTemplate.setStrength Air 30\nweaponTemplate.getStrength All\n"
         "weaponTemplate.weaponFire PIFire\nweaponTemplate.deviationCorrectionTime 0\n"
         "kitTemplate.create Medic Medic\nkitTemplate.setStrategicStrength 2 5\n"
         "kitTemplate.setBattleStrength HeavyArmour 4\nkitTemplate.getType\nAI.kill\nAI.kill\n"
         "aiSettings.getViewDistance\nAI.reset\nkitTemplate.create Scout 0\n");
    // These lines don't run commands but give a word or a number list to one reader each, chosen
    // by the letters behind the "#". Some words belong to the reader and others are misspelt, from
    // another table, or lack their prefix, as "Pickup" does beside "RMPickup".
    save(dir + "/words.txt", "#b -*-/***/-*-\n#b **/***\n#b *x/**\n#n 1/2/30 rest\n#p 100/100,400/400\n"
                             "#ec Infantery\n#ej HeavyNaval\n#ej BattleShip\n#ek Sniper\n#em AImAt\n"
                             "#en -1\n#eo Owned\n#ep PIMenuSelect1\n#ea ITTargetTemperature\n#ei Neutral\n"
                             "#eq RMPickup\n#eq RMNumberOfRadioMessages\n#eq Pickup\n");
    // The demo's strategic areas file (Levels/Demo/AI/StrategicAreas.con),
    // then a save's output with every row it writes, and the area and
    // landing-zone rows with names, sides and indexes that do not exist.
    // The whole AI set-up of a level up to its strategic AIs and some of
    // their frames, then the strategic AI and debug display rows with
    // sides, names and values that do not exist.
    save(dir + "/sai_set_up.con",
         "aiSettings.setMaxNBots 4\naiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\n"
         "aiSettings.setNVehiclesTypes 1\naiSettings.setVehicle 0 Infantry\naiSettings.createVehicleGroup Land\n"
         "aiSettings.addVehicleToVehicleGroup 0 Land\nAI.init\n"
         "aiStrategicArea.create Base1 60/60 100/100 10\naiStrategicArea.setSide 1\n"
         "aiStrategicArea.create Base2 360/360 400/400 10\naiStrategicArea.setSide 2\n"
         "aiStrategicArea.create Mid 216/216 256/256 10\nAIStrategicArea.addNeighbour Base1\n"
         "aiStrategy.createStrategy Attack\naiStrategy.aggression 0.8\naiStrategy.numberOfAttacks 1\n"
         "aiStrategy.createStrategy Hold\naiStrategy.numberOfDefences 2\naiStrategy.timeLimit 0\n"
         "aiStrategy.completeStrategies\naiStrategy.completeConditions\n"
         "AI.addSAIStrategy 1 Attack\nAI.createSAI\nAI.addSAIStrategy 1 Attack\nAI.addSAIStrategy 1 Hold\n"
         "AI.addSAIStrategy 2 Hold\nAI.addSAIStrategy 3 Hold\nAI.addSAIStrategy 2 Nope\nAI.saiEnable 1\n"
         "#t\n#t\n#t\n#t\n#t\n#t\nAI.getActiveStrategy 1\nAI.listSAIStrategies 2\nAI.getStrategyHeat 9 1\n"
         "AI.createSAI\n#t\n#t\nAI.saiMapXDimension 64\nAI.saiMapYDimension -1\nAI.renderSide 7\n"
         "AI.snoopBot -3\nAI.validateDataStructuresEnabled 1\nAI.showBotUrgencies 1\nAI.showBotSpawnCoord 1\n"
         "AI.showStrategies 0\nAI.showSAIStats 1\nAI.showBotStats 1\nAI.showBotSense 1\n"
         "AI.showStrategicAreas 0\nAI.showAll 1\nAI.showStrategic 0\nAI.showBot 1\n"
         "AI.getRendCameraPosition\nAI.getRendCameraRotation\nAI.attachCamera 1\nAI.attachCameraCycle\n"
         "AI.attachCamera 0\naiStrategy.clearAll\n#t\n#t\nAI.kill\nAI.createSAI\n#t\nAI.reset\n#t\n");
    // All three areas are created before the first one is made active again and given neighbours.
    // The neighbours are given by name, so Mid has to exist when Base1 refers to it; this is why
    // the file goes over the areas twice.
    save(dir + "/demo_areas.con",
         "aiSettings.setNVehiclesTypes 2\naiSettings.setVehicle 0 Infantry\naiSettings.setVehicle 1 Car\n"
         "rem *** Create vehicle groups ***\n\naiSettings.createVehicleGroup Land\n\n"
         "rem * add vehicles to the groups *\n\naiSettings.addVehicleToVehicleGroup 0 Land\n"
         "aiSettings.addVehicleToVehicleGroup 1 Land\n\n\nrem *** Create categories ***\n\n\n"
         "rem *** Create strategic areas ***\naiStrategicArea.create Base1 60/60 100/100 10\n\n"
         "aiStrategicArea.create Base2 360/360 400/400 10\n\naiStrategicArea.create Mid 216/216 256/256 10\n\n"
         "aiStrategicArea.setActive Base1\nAIStrategicArea.addNeighbour Mid\n"
         "AIStrategicArea.setOrderPosition Infantry 100/100\naiStrategicArea.setSide 1\n\n"
         "aiStrategicArea.setActive Base2\nAIStrategicArea.addNeighbour Mid\n"
         "AIStrategicArea.setOrderPosition Infantry 400/400\naiStrategicArea.setSide 2\n\n"
         "aiStrategicArea.setActive Mid\nAIStrategicArea.addNeighbour Base1\nAIStrategicArea.addNeighbour Base2\n"
         "aiStrategicArea.addObjectTypeFlag ControlPoint\nAIStrategicArea.setOrderPosition Infantry 240/256\n"
         "aiStrategicArea.setSide 0\n\n");
    // This one follows the order of a save: groups, categories, areas, landing zones and then the
    // details of each area. The category Front must stand before the areas that name it, and the
    // zone Shore before Bridge attaches it. One area has a capital and the other a small first
    // letter.
    save(dir + "/saved_areas.con",
         "aiSettings.setNVehiclesTypes 3\naiSettings.setVehicle 0 Infantry\naiSettings.setVehicle 1 Car\n"
         "aiSettings.setVehicle 2 Boat\nrem *** Create vehicle groups ***\n\naiSettings.createVehicleGroup Land\n"
         "aiSettings.createVehicleGroup Air\n\nrem * add vehicles to the groups *\n\n"
         "aiSettings.addVehicleToVehicleGroup 0 Land\naiSettings.addVehicleToVehicleGroup 1 Land\n"
         "aiSettings.addVehicleToVehicleGroup 2 Air\n\n\nrem *** Create categories ***\n\n"
         "aiStrategicArea.createNewCategory Front\n\nrem *** Create strategic areas ***\n"
         "aiStrategicArea.create Bridge 0/0 50/50 2.5 Front\n\naiStrategicArea.create airfield 100/100 120/120 1 Front\n\n"
         "AILandingZone.createLandingZone Shore 2/5 10/8 LZZMax\n\naiStrategicArea.setActive Bridge\n"
         "AIStrategicArea.addAllowedVehicleGroup Air\nAIStrategicArea.addExpelledUnit Car\n"
         "AIStrategicArea.addLandingZoneUnit Boat\nAIStrategicArea.attachLandingZone Shore\n"
         "AIStrategicArea.addNeighbour airfield\naiStrategicArea.addObjectTypeFlag Bridge\n"
         "aiStrategicArea.setSide 2\naiStrategicArea.vehicleSearchRadius 100\naiStrategicArea.setTakeable 1 0\n\n"
         "aiStrategicArea.setActive airfield\naiStrategicArea.setSide 0\n\n");
    // One row after another with something wrong in it: an area created twice, statuses for side 3
    // and side -1, category numbers that were never given, an area that is its own neighbour, and
    // a zone whose corners are the wrong way round. The kill near the end leaves the last rows
    // without any areas.
    save(dir + "/area_rows.con",
         "AIStrategicArea.create A 0/0 10/10 1\nAIStrategicArea.create A 0/0 1/1 1\nAIStrategicArea.setActive A\n"
         "AIStrategicArea.setStatus 3 Owned\nAIStrategicArea.setStatus 2 Hostile\nAIStrategicArea.getStatus -1\n"
         "AIStrategicArea.category 7\nAIStrategicArea.getCategoryName 9\nAIStrategicArea.getCategoryFromName X\n"
         "AIStrategicArea.createNewCategory X\nAIStrategicArea.createNewCategory X\nAIStrategicArea.category 1\n"
         "AIStrategicArea.addNeighbour A\nAIStrategicArea.getNeighbours\nAIStrategicArea.removeObjectTypeFlag East\n"
         "AIStrategicArea.addObjectTypeFlag Unknown\nAIStrategicArea.setObjectTypeFlags -1\n"
         "AIStrategicArea.getObjectTypeFlagMapping\nAIStrategicArea.setTakeable 0 0\nAIStrategicArea.isTakeable 5\n"
         "AIStrategicArea.addAllowedVehicleGroup Sea\nAIStrategicArea.addAllowedUnit Tank\n"
         "AIStrategicArea.attachLandingZone Nowhere\nAIStrategicArea.setOrderPosition Infantry 5/5\n"
         "AIStrategicArea.listOrderPositions\nAIStrategicArea.setAreaObjectiveRelation Flag 5 A\n"
         "AIStrategicArea.setAreaObjectiveRelation Flag 5 B\nAIStrategicArea.getNumberOfAssignedUnits 9\n"
         "AIStrategicArea.saveAll\nAILandingZone.createLandingZone Z 1/1 0/0 -1\nAILandingZone.activeZone Y\n"
         "AILandingZone.activeZone Z\nAILandingZone.beachDirection ZMin\nAILandingZone.minCorner 9/9\n"
         "AILandingZone.listZones\nAIStrategicArea.removeAllNeighbours\nAIStrategicArea.listLandingZones\n"
         "AI.kill\nAIStrategicArea.getActive\n#ei ControlPoint\n#ei Front\n#eo Hostile\n#en LZXMax\n");
    // The demo's AI templates (objects/demo/ai/*.con), then the plug-in rows
    // of every kind, their enumeration words and the radio.
    save(dir + "/demo_ai.con",
         "aiSettings.setNVehiclesTypes 2\naiSettings.setMaxNBots 12\naiSettings.setNSides 2\n"
         "AITemplatePlugIn.create Physical DemoSoldierPhysical\nAITemplatePlugIn.setStrType CSTInfantry\n"
         "AITemplatePlugIn.create Mobile DemoSoldierMobile\nAITemplatePlugIn.vehicleNumber 0\n"
         "AITemplatePlugIn.maxSpeed 5\nAITemplatePlugIn.setSoundSphereRadius 5 30\n"
         "AITemplatePlugIn.create Unit DemoSoldierUnit\nAITemplatePlugIn.equipmentType 0\n"
         "AITemplatePlugIn.create Armament DemoSoldierArmament\nAITemplatePlugIn.create ControlInfo DemoSoldierControl\n"
         "AITemplatePlugIn.driveThrottleControl PIThrottle\nAITemplatePlugIn.driveTurnControl PIMouseLookX\n"
         "AITemplatePlugIn.lookHorizontalControl PIMouseLookX\nAITemplatePlugIn.rollScale 0.1\n"
         "AITemplatePlugIn.rollSensitivity -1\nAITemplatePlugIn.throttleSensitivity 5\n"
         "AITemplatePlugIn.setCameraRelativeMinRotationDeg -180/-60/0\n"
         "AITemplatePlugIn.setCameraRelativeMaxRotationDeg 180/60/0\nAITemplate.create DemoSoldierAI\n"
         "AITemplate.addType ITSoldier\nAITemplate.addType ITUnit\nAITemplate.addType ITMobile\n"
         "AITemplate.addType ITGround\nAITemplate.addPlugIn DemoSoldierPhysical\nAITemplate.addPlugIn DemoSoldierMobile\n"
         "AITemplate.addPlugIn DemoSoldierUnit\nAITemplate.addPlugIn DemoSoldierArmament\n"
         "AITemplate.addPlugIn DemoSoldierControl\nweaponTemplate.create DemoRifleAI\nweaponTemplate.minRange 1\n"
         "weaponTemplate.maxRange 100\nweaponTemplate.weaponFire PIFire\nweaponTemplate.setStrength CSTInfantry 30\n"
         "AITemplatePlugIn.create Mobile DemoCarMobile\nAITemplatePlugIn.vehicleNumber 1\n"
         "AITemplate.create DemoCarAI\nAITemplate.addType ITGround\nAITemplate.addPlugIn DemoCarMobile\n"
         "AIRadio.subscribeToMessage RMPickup 10 0.5\nAIRadio.subscribeToMessage RMReinforcement\n");
    // After each create the rows act on the plug-in just made, so a row only fits if the right
    // kind is the current one. Among them are the word that only counts a table's entries used as
    // a value, indexes of 6 and -1, and angles of 400 and -400 degrees.
    save(dir + "/plug_in_rows.con",
         "AITemplatePlugIn.create Cover C\nAITemplatePlugIn.coverValue -1\nAITemplatePlugIn.transparency 0.5\n"
         "AITemplatePlugIn.create Physical P\nAITemplatePlugIn.setStrType CSTNumberOfTypes\nAITemplatePlugIn.getStrType\n"
         "AITemplatePlugIn.create Unit U\nAITemplatePlugIn.setBattleStrength 6 1\n"
         "AITemplatePlugIn.setStrategicStrength -1 2\nAITemplatePlugIn.selectKey PIMenuSelect9\n"
         "AITemplatePlugIn.setUseNoPathfindingToGetToObject 1\nAITemplatePlugIn.setHasExposedSoldier 1\n"
         "AITemplatePlugIn.setAlwaysTargetSoldier 1\nAITemplatePlugIn.create Armament A\n"
         "AITemplatePlugIn.setIsAntiAircraft 1\nAITemplatePlugIn.create ControlInfo3d F\n"
         "AITemplatePlugIn.throttleSensitivity 2\nAITemplatePlugIn.maxClimbAngle 30\n"
         "AITemplatePlugIn.driveRollControl PIRoll\nAITemplatePlugIn.aimRollControl PINone\n"
         "AITemplatePlugIn.driveControls\nAITemplatePlugIn.aimControls\nAITemplatePlugIn.lookControls\n"
         "AITemplatePlugIn.setCameraRelativeMaxRotationDeg 90/400/-400\nAITemplatePlugIn.isTurnable 1\n"
         "aiSettings.setMaxNBots 2\nAIRadio.subscribeToMessage RMNumberOfRadioMessages\n"
         "AIRadio.subscribeToMessage RMRoger 0\nAIRadio.subscribeToMessage RMRoger -4 2\nObject.aiSide 7\n");
    // The demo's strategies (Levels/Demo/AI/Strategies.con), then the other
    // strategy rows with unknown words, names and out-of-range values.
    save(dir + "/strategies.con",
         "aiStrategy.createStrategy Attack\naiStrategy.aggression 0.8\naiStrategy.numberOfAttacks 1\n"
         "aiStrategy.numberOfDefences 1\naiStrategy.addSpecificObjectModifier Mid 2\naiStrategy.createStrategy Hold\n"
         "aiStrategy.aggression 0.3\naiStrategy.numberOfDefences 2\n"
         "aiStrategy.createConstantCondition HasUnits Crisp EqualGreater Friendly UnitConstant 1\n"
         "aiStrategy.createAreaCondition MidOwned Mid Owned\naiStrategy.setConditionStrength Advisory\n"
         "aiStrategy.createPrerequisite Ready\naiStrategy.addCondition HasUnits\naiStrategy.createPrerequisite MidHeld\n"
         "aiStrategy.addCondition MidOwned 2\naiStrategy.setActiveStrategy Attack\naiStrategy.setPrerequisite Ready\n"
         "aiStrategy.setActiveStrategy Hold\naiStrategy.setPrerequisite MidHeld\naiStrategy.completeStrategies\n"
         "aiStrategy.completeConditions\n");
    // Most rows act on the strategy, condition or prerequisite made last, so their order decides
    // what they hit. S is named as its own predecessor, weights are 0 and 1e30, and tree indexes
    // are -5, 40 and 99. After the kill the completing rows run with nothing left to complete.
    save(dir + "/strategy_rows.con",
         "aiStrategy.createStrategy S\naiStrategy.timeLimit 30\naiStrategy.setPrerequisiteWeight 0\n"
         "aiStrategy.setTreeModifier TTNNothing 2\naiStrategy.getTreeModifier -5\n"
         "aiStrategy.setTreeModifierCombatStrength TTNTop All 2\naiStrategy.getTreeModifierCombatStrength 40 6\n"
         "aiStrategy.setStrategicObjectsModifier Unknown 2 Unknown\naiStrategy.getStrategicObjectsModifier 99\n"
         "aiStrategy.setStrategicObjectsModifier Flank 0.3 Owned\naiStrategy.clearAllStrategicObjectsModifiers\n"
         "aiStrategy.addRequiredPrecedingStrategy S\naiStrategy.addProhibitedPrecedingStrategy Nope\n"
         "aiStrategy.addSpecificObjectModifier Mid 1e30\naiStrategy.createHomogenousCondition H Fuzzy Nope Air\n"
         "aiStrategy.createHeterogeneousCondition X FuzzySqr >/ Both Infantery Nothing\naiStrategy.targetValue nan\n"
         "aiStrategy.setConditionStrength Whatever\naiStrategy.getConditionStrength\naiStrategy.setIsAbortCondition 1\n"
         "aiStrategy.createPrerequisite P\naiStrategy.addCondition H -1\naiStrategy.addCondition X\n"
         "aiStrategy.forceStrategy S 3\naiStrategy.forceStrategy S 1\naiStrategy.enableDebug 1\n"
         "aiStrategy.thresholdSpeed 4\naiStrategy.thresholdSpeed\naiStrategy.listStrategies\n"
         "aiStrategy.listPrerequisites\naiStrategy.listConditions\nAI.kill\naiStrategy.completeStrategies\n"
         "aiStrategy.completeConditions\naiStrategy.getActiveStrategyName\n");
    // The AI frame's share rows and the debug codes, with bad values.
    save(dir + "/frame_rows.con",
         "AI.aiSystemQuotient 1.5\nAI.aiSystemQuotient\nAI.setAISystemComponentsQuotient 0 0\n"
         "AI.setAISystemComponentsQuotient 3 1\nAI.getBotManagerQuotient\nAI.getSAIQuotient\n"
         "AI.botStatisticUpdateSpeed -2\nAI.botStatisticUpdateSpeed\naiCheats.code ZOKEL\n"
         "aiCheats.code Ulrik.Fenstamov\naiCheats.code\nAI.getBotCount\nAI.getNumberOfDeactivedBots\n"
         "AIBotManager.setSystemQuotient 0 0 0\nAIBotManager.setSensingQuotient 3 0\n"
         "AIBotManager.setLodLevelTicks 4294967295 0 1\nAIBotManager.getSystemSensingQuotient\n"
         "AI.killBotId -1\nAI.killBotId 300\nAI.killBotName Nobody\nAI.killAllBots\nAI.deactivateBot 300\n");
    // The waypoint rows before and after the behaviour count, for bots that
    // do not exist, with points off the world and odd counts.
    save(dir + "/waypoint_rows.con",
         "AI.botMoveTo 5 300/0/300 0\naiSettings.setNBehaviours 3\naiSettings.setWorldMapSize 512 512\nAI.init\n"
         "AI.botMoveTo 5 300/0/300 0\nAI.botMoveTo -1 600/0/-300 -5\nAI.botMoveTo 1e30 nan/0/0 0\n"
         "AI.botSetWaypoints_Patrol 0 8 3 10/0/10 20/0/20\nAI.botSetWaypoints_Patrol 0 8 -4 10/0/10 20/0/20 1/1/1\n"
         "AI.botSetWaypoints_Patrol3d 300 8 2 10/50/10 20/50/9999\nAI.botFlyTo 0 1 2 3e20 100/80/100\n"
         "AI.botFlyTo 0 1 2 3 -100/80/100\n#t\nAI.botMoveTo 2 1/1/1 0\n#t\n");
    // their counts; bots for players that do not exist, bad sides and indexes.
    save(dir + "/bot_rows.con",
         "aiSettings.setBehaviour 0 Idle\naiSettings.createBehaviourModifiers Default\naiSettings.setNBehaviours 3\n"
         "aiSettings.setBehaviour 0 Idle\naiSettings.setBehaviour 2 Fire\naiSettings.setBehaviour 3 Nope\n"
         "aiSettings.setBehaviour -1 Nope\naiSettings.getBehaviour 1\naiSettings.getBehaviour 99\n"
         "aiSettings.activeBehaviourModifiers\naiSettings.setBehaviourModifier Fire 2\n"
         "aiSettings.createBehaviourModifiers Default\naiSettings.createBehaviourModifiers Default\n"
         "aiSettings.activeBehaviourModifiers Nope\naiSettings.setBehaviourModifier Fire 2\n"
         "aiSettings.setBehaviourModifier Jump 1\naiSettings.getBehaviourModifier Fire\n"
         "aiSettings.listBehaviourModifiers\naiSettings.setStandardPersonality Default 1\n"
         "aiSettings.setStandardPersonality Default 7\naiSettings.setStandardPersonality Nope 2\n"
         "aiSettings.setBasicBotWeights Default\naiSettings.setBasicBotWeights Nope\naiSettings.showAISettings\n"
         "aiSettings.setVehicleBehaviour Infantry Fire BBFire BBPFire2d 7 5 fade Default\n"
         "aiSettings.setMaxNBots 4\naiSettings.setNVehiclesTypes 1\naiSettings.setVehicle 0 Infantry\n"
         "aiSettings.createUCLinear fade -0.1 1\n"
         "aiSettings.setVehicleBehaviour Infantry Fire BBFire BBPFire2d 7 -1 fade Default\n"
         "aiSettings.setVehicleBehaviour Infantry NULL BBFire BBPFire2d 7 5 fade Default\n"
         "aiSettings.setVehicleBehaviour Infantry Fire BBNope BBPNope 7 5 nope Default\n"
         "aiSettings.setVehicleBehaviour Tank Fire BBFire BBPFire2d 7 5 fade Nope\n"
         "aiSettings.setVehicleDefaultBehaviour Infantry Fire\naiSettings.setVehicleDefaultBehaviour Infantry Nope\n"
         "aiSettings.showAISettings\nAI.addBot Nobody 1 default Default NoEquipment\n"
         "AI.addBot Nobody 3 default Default Ghost\nAI.addUnspawnedBot Nobody -1 brave Nope\n"
         "AI.addUnspawnedBot Nobody 2 default Default\nAI.killBotId 2147483647\nAI.deactivateBot -1\n"
         "AIBotManager.enableBotScriptDebugger 1\nAI.kill\naiSettings.listBehaviourModifiers\nAI.reset\n"
         "aiSettings.getBehaviour 0\n");
    // The fire behaviours and their patterns, accepted and refused, with bots deciding.
    save(dir + "/fire_rows.con",
         "aiSettings.setNVehiclesTypes 1\naiSettings.setVehicle 0 Infantry\naiSettings.setMaxNBots 2\n"
         "aiSettings.setNBehaviours 4\naiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\n"
         "aiSettings.setBehaviour 0 Idle\naiSettings.setBehaviour 1 Fire\naiSettings.setBehaviour 2 FireUnarmed\n"
         "aiSettings.setBehaviour 3 Other\naiSettings.createBehaviourModifiers Default\n"
         "aiSettings.createUCConstant Steady 1\n"
         "aiSettings.setVehicleBehaviour Infantry Fire BBFireInfantery BBPFireInfantery 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Infantry Other BBFireInfantery BBPFire2d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Infantry Other BBFire BBPFireInfantery 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Infantry FireUnarmed BBFireUnarmed\n"
         "aiSettings.setVehicleBehaviour Infantry FireUnarmed BBFireUnarmed BBPFireInfantery 0 0 Steady Default\n"
         "AI.init 0\n#t\nAI.addBot Nobody 1 default Default NoEquipment\nAI.addUnspawnedBot Nobody 2 default Default\n"
         "#t\n#t\nAI.killAllBots\n#t\nAI.kill\nAI.reset\n");
    // The crews' fire behaviours with their patterns, refused pairings and the turret entries.
    save(dir + "/crew_fire_rows.con",
         "aiSettings.setNVehiclesTypes 3\naiSettings.setVehicle 0 Tank\naiSettings.setVehicle 1 Plane\n"
         "aiSettings.setVehicle 2 Artillery\naiSettings.setMaxNBots 2\naiSettings.setNBehaviours 3\n"
         "aiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\naiSettings.setBehaviour 0 Idle\n"
         "aiSettings.setBehaviour 1 Fire\naiSettings.setBehaviour 2 TakeCover\n"
         "aiSettings.createBehaviourModifiers Default\naiSettings.createUCConstant Steady 1\n"
         "aiSettings.setVehicleBehaviour Tank Fire BBFireLargeBore BBPFire2d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Tank Fire BBFireLargeBore BBPFire3d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Tank Fire BBFireGuided BBPFireGuided 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Tank Fire BBFireGuided BBPFire2dDriver 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Artillery Fire BBFireDriver BBPFire2dDriver 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Artillery Fire BBFireDriver BBPFire2d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Plane Fire BBFire3d BBPFire3d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Plane Fire BBFire3d BBPFireGuided 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Plane TakeCover BBTakeCover3d BBPTakeCover3d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Plane TakeCover BBTakeCover3d BBPTakeCover 0 0 Steady Default\n"
         "aiSettings.addInterpreterEntry Tank KeyTurretAimAt\naiSettings.addInterpreterEntry Tank MouseTurretLookAt\n"
         "aiSettings.addInterpreterEntry Artillery MouseTurretAimAt BLLFull\n"
         "AI.init 0\n#t\nAI.addBot Nobody 1 default Default NoEquipment\nAI.addUnspawnedBot Nobody 2 default Default\n"
         "#t\n#t\nAI.killAllBots\n#t\nAI.kill\nAI.reset\n");
    // The same rows with the AI main object and its bot manager, and frames.
    save(dir + "/bot_rows_running.con",
         "aiSettings.setNVehiclesTypes 1\naiSettings.setMaxNBots 2\naiSettings.setNBehaviours 2\n"
         "aiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\naiSettings.setBehaviour 0 Idle\n"
         "aiSettings.createBehaviourModifiers Default\nAI.init 0\n#t\nAI.addBot Nobody 1 default Default NoEquipment\n"
         "AI.addUnspawnedBot Nobody 2 default Default\nAI.addBot Nobody 3 default Default Ghost\n"
         "AI.getBotCount\nAI.getNumberOfActiveBots\nAI.killBotId 0\nAI.killBotId -7\nAI.killBotName Nobody\n"
         "AI.killAllBots\nAI.deactivateBot 0\nAI.deactivateBot 99999\nAIBotManager.setLodLevelTicks 0 0 0\n"
         "AIBotManager.setDecisionMakingInterleave 4294967295 4294967295\nAIBotManager.enableBotScriptDebugger 1\n"
         "AI.aiSystemQuotient 1\nAI.setAISystemComponentsQuotient 4294967295 4294967295\n#t\n#t\nAI.init 0\n"
         "AI.kill\nAI.reset\n#t\n");
    // Moral admins, the idle and bail-out behaviours with their plans, and
    // the bots' update and order rows, good and bad, while bots decide.
    save(dir + "/bot_orders.con",
         "aiSettings.setNVehiclesTypes 2\naiSettings.setMaxNBots 2\naiSettings.setNBehaviours 3\n"
         "aiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\naiSettings.setVehicle 0 Infantry\n"
         "aiSettings.setVehicle 1 Car\naiSettings.setBehaviour 0 Idle\naiSettings.setBehaviour 1 BailOut\n"
         "aiSettings.setBehaviour 2 Change\n"
         "aiSettings.createBehaviourModifiers Default\naiSettings.setBehaviourModifier Idle 0.3\n"
         "aiSettings.createUCConstant Steady 1\n"
         "aiSettings.setVehicleBehaviour Infantry Idle BBIdle BBPIdleInfantery 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Idle BBIdle BBPIdle2d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car BailOut BBBailOut BBPBailOut 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car BailOut BBBailOut BBPIdle3d 1 0 Nope Nope\n"
         "aiSettings.setVehicleBehaviour Infantry Change BBChange BBPChange 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Change BBChange BBPChange 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Change BBChange BBPBailOut 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Change BBChangeTeleport BBPChangeTeleport 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Change BBChangeLandingCraft BBPChangeLandingCraft 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Change BBChangeLandingCraft BBPChange 0 0 Steady Default\n"
         "aiSettings.setVehicleDefaultBehaviour Infantry Idle\naiSettings.setStandardMoralAdmin default 1\n"
         "aiSettings.setStandardMoralAdmin default 2\naiSettings.setStandardMoralAdmin default 9\n"
         "aiSettings.setStandardMoralAdmin brave 1\naiSettings.setBasicBotWeights Default\n"
         "aiSettings.showAISettings\nAI.updateBot 0\nAI.init 0\n#t\nAI.addUnspawnedBot Nobody 1 default Default\n"
         "AI.updateBot 0\nAI.updateBot -1\nAI.updateBot 99\nAI.botGiveOrder 0 Idle Default\n"
         "AI.botGiveOrder 0 Dance Default\nAI.botGiveOrder 0 BailOut Nope\nAI.botGiveOrder 99 Idle Default\n"
         "AIBotManager.enableBotScriptDebugger 1\n#t\nAIBotManager.enableBotScriptDebugger 0\n#t\n");
    // Boats and aircraft: their idle and move-to patterns, and bots added
    // with a personality of their own, one too short for the behaviours.
    save(dir + "/vehicle_patterns.con",
         "aiSettings.setNVehiclesTypes 3\naiSettings.setMaxNBots 2\naiSettings.setNBehaviours 2\n"
         "aiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\naiSettings.setVehicle 0 Infantry\n"
         "aiSettings.setVehicle 1 Boat\naiSettings.setVehicle 2 Aircraft\naiSettings.setBehaviour 0 Idle\n"
         "aiSettings.setBehaviour 1 MoveTo\naiSettings.createBehaviourModifiers Brave\n"
         "aiSettings.setBehaviourModifier MoveTo 3\naiSettings.createUCConstant Steady 1\n"
         "aiSettings.setVehicleBehaviour Boat MoveTo BBMoveTo BBPGotoWaypointBoat 0 0 Steady Brave\n"
         "aiSettings.setVehicleBehaviour Aircraft MoveTo BBMoveTo BBPGotoWaypoint3d 0 0 Steady Brave\n"
         "aiSettings.setVehicleBehaviour Aircraft Idle BBIdle BBPIdle3d 0 0 Steady Brave\n"
         "aiSettings.setVehicleBehaviour Boat Idle BBIdle BBPIdle3d 0 0 Nope Nope\nAI.init 0\n#t\n"
         "AI.addUnspawnedBot Nobody 1 default Brave\naiSettings.setNBehaviours 5\n"
         "AI.addUnspawnedBot Nobody 2 default Brave\nAI.updateBot 0\n#t\nAI.botFlyTo 0 40 120 50 100/80/100\n#t\n");
    // Taking cover and roaming with their patterns, good and bad, and orders
    // for them while bots decide.
    save(dir + "/cover_roam.con",
         "aiSettings.setNVehiclesTypes 2\naiSettings.setMaxNBots 2\naiSettings.setNBehaviours 3\n"
         "aiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\naiSettings.setVehicle 0 Infantry\n"
         "aiSettings.setVehicle 1 Car\naiSettings.setBehaviour 0 Idle\naiSettings.setBehaviour 1 TakeCover\n"
         "aiSettings.setBehaviour 2 Roam\naiSettings.createBehaviourModifiers Default\n"
         "aiSettings.setBehaviourModifier TakeCover 1\naiSettings.setBehaviourModifier Roam 0\n"
         "aiSettings.createUCConstant Steady 1\n"
         "aiSettings.setVehicleBehaviour Infantry Idle BBIdle BBPIdleInfantery 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Infantry TakeCover BBTakeCoverInfantry BBPTakeCoverInfantry 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Infantry Roam BBRoam BBPRoam2d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car TakeCover BBTakeCover BBPTakeCover 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Roam BBRoam BBPRoam3d 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car TakeCover BBTakeCoverInfantry BBPTakeCover 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Roam BBRoam BBPFire2d 0 0 Steady Default\n"
         "aiSettings.setVehicleDefaultBehaviour Infantry Idle\naiSettings.setBasicBotWeights Default\n"
         "aiSettings.showAISettings\nAI.init 0\n#t\nAI.addUnspawnedBot Nobody 1 default Default\n"
         "AI.updateBot 0\nAI.botGiveOrder 0 TakeCover Default\nAI.botGiveOrder 0 Roam Default\n#t\n#t\n");
    // The scout and medic behaviours with their patterns, a wrong pattern
    // for each, and bots that decide with them.
    save(dir + "/scout_medic.con",
         "aiSettings.setNVehiclesTypes 2\naiSettings.setMaxNBots 2\naiSettings.setNBehaviours 3\n"
         "aiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\naiSettings.setVehicle 0 Infantry\n"
         "aiSettings.setVehicle 1 Car\naiSettings.setBehaviour 0 Idle\naiSettings.setBehaviour 1 Scout\n"
         "aiSettings.setBehaviour 2 MedicAssist\naiSettings.createBehaviourModifiers Default\n"
         "aiSettings.setBehaviourModifier Scout 0.5\naiSettings.createUCConstant Steady 1\n"
         "aiSettings.setVehicleBehaviour Infantry Idle BBIdle BBPIdleInfantery 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Infantry Scout BBScout BBPScoutInfantery 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Scout BBScout BBPScout 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car Scout BBScout BBPMedicAssist 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Infantry MedicAssist BBMedicAssist BBPMedicAssist 0 0 Steady Default\n"
         "aiSettings.setVehicleBehaviour Car MedicAssist BBMedicAssist BBPScout 0 Nope Nope\n"
         "aiSettings.setVehicleDefaultBehaviour Infantry Idle\nAI.init 0\n#t\n"
         "AI.addUnspawnedBot Nobody 1 default Default\nAI.updateBot 0\n#t\nAI.botGiveOrder 0 Scout Default\n"
         "AI.botGiveOrder 0 MedicAssist Default\nAI.updateBot 0\n#t\n");
    // The plan interpreter rows with known, unknown and out-of-table words.
    save(dir + "/interpreter_rows.con",
         "aiSettings.setNVehiclesTypes 2\naiSettings.setVehicle 0 Infantry\naiSettings.setVehicle 1 Car\n"
         "aiSettings.activateDefaultInterpreter Infantry BAPSTSerial BLLFull\n"
         "aiSettings.activateDefaultInterpreter Car Parallel BLLMedium\n"
         "aiSettings.activateDefaultInterpreter Car BAPSTNumberOfTypes BLLFull\n"
         "aiSettings.activateDefaultInterpreter Boat Wait BLLNone\n"
         "aiSettings.addInterpreterEntry Infantry InfanteryMoveTo\naiSettings.addInterpreterEntry Car CarMoveTo BLLLight\n"
         "aiSettings.addInterpreterEntry Car CarMoveTo BLLFull\naiSettings.addInterpreterEntry Car NoSuchEntry BLLFull\n"
         "aiSettings.addInterpreterEntry Infantry InfoWrapper 7\n"
         "aiSettings.addInterpreterEntry Infantry Trigger\naiSettings.addInterpreterEntry Infantry TriggerContinously BLLMedium\n"
         "aiSettings.addInterpreterEntry Infantry Sense BLLFull\n"
         "aiSettings.removeInterpreterEntry Car CarMoveTo BLLMedium\n"
         "aiSettings.removeInterpreterEntry Infantry Sense BLLNone\n#el BLLLight\n#el None\n#em PhysicsEnable\n");
    // The boat's and the aircraft's entries, and the direction entries left out.
    save(dir + "/craft_entries.con",
         "aiSettings.setNVehiclesTypes 3\naiSettings.setVehicle 0 Infantry\naiSettings.setVehicle 1 Boat\n"
         "aiSettings.setVehicle 2 Plane\naiSettings.addInterpreterEntry Boat BoatMoveTo\n"
         "aiSettings.addInterpreterEntry Boat BoatMoveToObject BLLFull\naiSettings.addInterpreterEntry Boat BoatResetControls\n"
         "aiSettings.addInterpreterEntry Boat BoatMoveToDirection\naiSettings.addInterpreterEntry Plane PlaneMoveTo\n"
         "aiSettings.addInterpreterEntry Plane PlaneMoveToObject\naiSettings.addInterpreterEntry Plane PlaneMoveToDirection\n"
         "aiSettings.addInterpreterEntry Plane PlaneResetControls\naiSettings.addInterpreterEntry Plane PlaneRoll BLLMedium\n"
         "aiSettings.addInterpreterEntry Plane TankMoveToDirection\naiSettings.removeInterpreterEntry Plane PlaneRoll\n"
         "aiSettings.removeInterpreterEntry Boat BoatMoveTo BLLFull\nAI.init 0\n#t\n"
         "AI.addUnspawnedBot Nobody 1 default Default\nAI.updateBot 0\n#t\n");
    // The soldier's entries, a direction entry that is not there, and the
    // bot and strategy queries and placements with and without bots.
    save(dir + "/bot_queries.con",
         "aiSettings.setNVehiclesTypes 1\naiSettings.setVehicle 0 Infantry\naiSettings.setMaxNBots 2\n"
         "aiSettings.setNBehaviours 2\naiSettings.setNSides 2\naiSettings.setWorldMapSize 512 512\n"
         "aiSettings.setBehaviour 0 Idle\naiSettings.addInterpreterEntry Infantry InfanteryMoveTo\n"
         "aiSettings.addInterpreterEntry Infantry InfanteryMoveToObject\n"
         "aiSettings.addInterpreterEntry Infantry InfanteryResetControls\n"
         "aiSettings.addInterpreterEntry Infantry SoldierPose\naiSettings.addInterpreterEntry Infantry InfoWrapper\n"
         "aiSettings.addInterpreterEntry Infantry InfanteryMoveToDirection\nAI.getAllBots\nAI.getBotPosition 0\n"
         "AI.getBotKit 3\nAI.getBotBehaviourList -1\nAI.init 0\n#t\nAI.addUnspawnedBot Nobody 2 default Default\n"
         "AI.getAllBots\nAI.getBotPosition 0\nAI.getBotPosition 4294967295\nAI.getBotGoalPosition 0\n"
         "AI.getBotSide 9\nAI.getBotVitals 0\nAI.getBotVitals 7\nAI.getBotVehicle 0\nAI.getBotKit 0\n"
         "AI.getBotBehaviourList 0\nAI.getBehaviourInfo 4294967295 0\nAI.getBehaviourInfo 1 0\n"
         "AI.getActiveBehaviour 0\nAI.getStrategyHeat 5 1\nAI.getStrategyHeat 4294967295 -3\n"
         "AI.listSAIStrategies 3\nAI.getActiveStrategy 0\nAI.getActiveStrategy 2\n"
         "AI.addPlacement Sniper 10/0/20 0/0/1 Scout 1 x\nAI.addPlacement Nope 1/2/3 0/0/0 a 9 b\n"
         "AI.addPlacement Short 1/2\nAI.spawnBot 1\nAI.spawnBot 7\n#t\nAI.kill\nAI.getAllBots\nAI.reset\n"
         "AI.getBotVehicle 0\n");
}

// Queries as our server list writes them, and the other keys a querier sends.
void writeQueryReporterSeeds(const std::string& dir)
{
    using halvo::fuzz::TransportStream;
    using tovi::matchmaking::ServerList;
    // Queries come from two addresses, as a reporter has to answer each sender and not just the
    // last one.
    constexpr uint8_t querier = halvo::fuzz::c_fromConnectedPeer, stranger = 0;
    TransportStream queries(0);
    // The query texts are taken from our own server list, so the seeds keep to what it really
    // sends. The types 0 to 5 are all asked for, one datagram each.
    for (int type = 0; type <= 5; ++type)
        queries.datagram(std::string(ServerList::queryText(type)), querier, 1);
    queries.datagram(std::string("\\echo\\ping\\status\\"), stranger);
    // Two queries in one datagram, a plain one with no value and one that carries a challenge. The
    // datagram below has keys that belong in an answer and not in a query, which the reporter
    // should find nothing to say to.
    queries.datagram(std::string("\\basic\\\\secure\\Xq7Zp2"), querier, 4);
    queries.datagram(std::string("\\hostname\\x\\final\\\\queryid\\3.1"), stranger);
    save(dir + "/queries.bin", queries.str());
    // With the long tables switched on an answer may not fit in one datagram, so the reporter has
    // to split it. The trailing underscore keeps the name clear of the keyword.
    TransportStream long_(halvo::fuzz::c_listingLongTables);
    long_.datagram(std::string("\\status\\"), querier).datagram(std::string("\\info\\\\rules\\"), querier, 2);
    save(dir + "/long_tables.bin", long_.str());
    // 260 short queries in turn from two senders, 130 each, enough to meet whatever bound there is
    // on answers within one poll or from one address.
    TransportStream burst(0);
    for (int i = 0; i < 260; ++i)
        burst.datagram(std::string("\\basic\\"), i % 2 ? querier : stranger);
    save(dir + "/burst.bin", burst.str());
}

// Requests of the second service: pings, status and verification.
void writeSecondReporterSeeds(const std::string& dir)
{
    using halvo::fuzz::TransportStream;
    constexpr uint8_t local = halvo::fuzz::c_fromConnectedPeer, stranger = 0;
    TransportStream requests(0);
    // The ping carries 18 digits here and 19 in the last datagram, one more, so the two lie on
    // either side of a length. The same verification text is sent from both addresses, and only
    // one of them is local.
    requests.datagram(std::string("p") + std::string(18, '7'), local).datagram(std::string("s"), local, 1);
    requests.datagram(std::string("v12345678"), local).datagram(std::string("v12345678"), stranger);
    requests.datagram(std::string("p") + std::string(19, '7'), stranger, 60);
    save(dir + "/requests.bin", requests.str());
    TransportStream status(halvo::fuzz::c_listingLongTables);
    status.datagram(std::string("s"), local).datagram(std::string("s"), stranger, 4);
    save(dir + "/long_status.bin", status.str());
}

// Two kept servers of the internet browser, the second with a name past its field.
std::vector<tovi::matchmaking::ServerRow> seedServerRows()
{
    using namespace tovi::matchmaking;
    // The fields that come from an answer are texts, numbers included, while the query port is a
    // number. These rows feed both the list files and the answers, so a changed value shows up in
    // both corpora.
    ServerRow server;
    server.hostName = "Seed server";
    server.address = "127.0.0.1";
    server.port = "14567";
    server.queryPort = 23000;
    server.playerCount = "3";
    server.maxPlayers = "16";
    server.gameId = "Halvo";
    // A copy of the first with two differences: a name of 140 characters, which is longer than its
    // field in the file, and the mark for more than one mod. Address and ports are equal, so a
    // list that files servers by address sees the same one twice.
    ServerRow other = server;
    other.hostName = std::string(140, 'n');
    other.multiMod = "1";
    return {server, other};
}

// The list files as the internet browser writes them: none, one and two servers.
void writeServerListFileSeeds(const std::string& dir)
{
    using namespace tovi::matchmaking;
    const std::vector<ServerRow> rows = seedServerRows();
    const ServerRow& server = rows[0];
    const ServerRow& other = rows[1];
    // Files with no row, one row and two rows. The empty one still goes through the writer, so it
    // has whatever the format puts in front of the rows.
    const std::vector<std::vector<ServerRow>> files = {{}, {server}, {server, other}};
    for (size_t i = 0; i < files.size(); ++i) {
        // The bytes come from the browser's own writer, which has to fit the long name into its
        // field; the seed therefore holds what a reader would really find.
        const std::vector<uint8_t> bytes = writeServerListFile(files[i]);
        save(dir + "/list_" + std::to_string(i) + ".dat", std::string(bytes.begin(), bytes.end()));
    }
}

// Server answers as the browser's rows are made of: a kept server's values
// (what a list delivery hands the service), with players and rules behind,
// for both services and the setups of the browser (ServerRowFuzz.cpp).
void writeServerRowSeeds(const std::string& dir)
{
    using namespace tovi::matchmaking;
    using halvo::fuzz::TransportStream;
    // Three players with numbered keys. The last one reads "\playername_2\P2\kills_2\4", as the
    // kills are twice the number. The count in front is written by hand and must match the loop.
    std::string players = "\\numplayers\\3";
    for (int n = 0; n < 3; ++n)
        players += "\\playername_" + std::to_string(n) + "\\P" + std::to_string(n) + "\\kills_" +
                   std::to_string(n) + "\\" + std::to_string(n * 2);
    const std::string rules = "\\active_mods\\Halvo Extra\\time_limit\\unlimited\\password\\1\\final\\";
    const std::vector<ServerRow> rows = seedServerRows();
    // Setups: LAN, internet with the panel and selection, favourites with a
    // sort, an awaited server through the filters.
    const uint8_t setups[] = {0x44, 0x45, 0x86, 0x39};
    // One file per setup, named by the setup in decimal, so 0x44 is answers_68.bin and 0x39 is
    // answers_57.bin.
    for (uint8_t setup : setups) {
        TransportStream answers(setup);
        // The lowest bit of the setup decides which sender the answers come from: the even setups
        // 0x44 and 0x86 take 1, the odd ones 0x45 and 0x39 take 0. An answer from the other one
        // wouldn't be expected.
        const uint8_t lan = (setup & 1) != 0 ? 0 : 1;
        for (size_t i = 0; i < rows.size(); ++i) {
            const uint8_t server = uint8_t(i);
            // The last byte packs the server's index in the low two bits and a number above them.
            // With 3 << 2 the two servers give 12 and 13, with 15 << 2 they give 60 and 61. Two
            // bits leave room for four servers at most.
            answers.datagram(serverKeyText(rows[i]) + players + rules, lan, uint8_t(server | (3 << 2)));
            // The second answer of the same server has no players, so a row that was filled by the
            // first one has to be updated and not made again.
            answers.datagram(serverKeyText(rows[i]) + rules, lan, uint8_t(server | (15 << 2)));
        }
        save(dir + "/answers_" + std::to_string(setup) + ".bin", answers.str());
    }
}

// Our reporter's replies to our queries, as a queried server sends them.
void writeServerListSeeds(const std::string& dir)
{
    using namespace tovi::matchmaking;
    using halvo::fuzz::TransportStream;
    // The network stands in for the system's sockets and must exist before the reporter opens its
    // port. It is declared first so that it also outlives everything that uses it here.
    halvo::test::TestNetwork net;
    // The counter is static because the table function is passed as a plain function pointer, and
    // a lambda that captures something can't become one.
    static int s_calls;
    // All four tables of the reporter use this function. The 1st, 3rd and 5th calls fill a page of
    // 60 keys, 1310 characters, and the calls between them give an empty one, so long and empty
    // tables alternate within one answer.
    auto table = [](char* buffer, int size, void*) {
        std::string page;
        if (s_calls++ % 2 == 0)
            for (int i = 0; i < 60; ++i)
                page += "\\key" + std::to_string(i) + "\\" + text(15);
        // Writes no more than the reporter's buffer holds, with its closing zero; a page that is
        // too long loses its tail and may end in the middle of a key.
        std::snprintf(buffer, size_t(size), "%s", page.c_str());
    };
    const tovi::platform::SocketAddress reporter{0x7f000001, 22000};
    // If the reporter can't start there are no replies to record, so the function ends without
    // writing and without closing a reporter that was never opened.
    if (qr_init("127.0.0.1", reporter.port, "tidehalvo", "key", table, table, table, table, nullptr) != QROk)
        return;
    halvo::test::TestPeer querier(0x7f000001, 40000);
    for (int type : {LTBasic, LTInfoRules, LTStatus}) {
        // Sending, polling and receiving must stay in this order: the reporter only reads the
        // query and answers it inside the poll.
        querier.send(reporter, std::string(ServerList::queryText(type)));
        qr_poll_queries();
        // The setup byte is the type that was asked for, so the target's list waits for the same
        // kind of answer that is recorded here.
        TransportStream replies{uint8_t(type)};
        for (const auto& datagram : querier.receiveAll())
            replies.datagram(datagram, halvo::fuzz::c_fromConnectedPeer);
        // A complete answer from another address follows the real ones. It would rename the server
        // if the list didn't look at the sender.
        replies.datagram(std::string("\\hostname\\Forged\\final\\"), 0);
        save(dir + "/replies_" + std::to_string(type) + ".bin", replies.str());
    }
    qr_close();
    // An answer that is good in itself but comes only after a step of 13. The reporter has been
    // closed by now, as this one is typed by hand.
    TransportStream late(5);
    late.datagram(std::string("\\hostname\\Late\\final\\"), halvo::fuzz::c_fromConnectedPeer, 13);
    save(dir + "/late.bin", late.str());
}

// Master lists: records, and the text lists with their fields.
void writeMasterListSeeds(const std::string& dir)
{
    using halvo::fuzz::TransportStream;
    auto record = [](std::string& list, uint32_t ip, uint16_t port) {
        for (int shift = 24; shift >= 0; shift -= 8)
            list += char(ip >> shift);
        list += char(port >> 8);
        list += char(port);
    };
    std::string records;
    for (uint16_t port = 23000; port < 23010; ++port)
        record(records, 0x7f000001, port);
    TransportStream cmp(5);
    // Ten records make 60 bytes. The cut at 16 leaves two whole records and four bytes of the
    // third, so its address arrives in one part and its port in the next. The reader has to keep
    // the rest over.
    cmp.datagram(records.substr(0, 16)).datagram(records.substr(16), 1).datagram(std::string("\\final\\"));
    save(dir + "/records.bin", cmp.str());

    TransportStream info2(7);
    // The list of field names ends with the first datagram, and the separator behind its last name
    // only comes with the second. The name can't be taken as complete before that. Three fields
    // are declared, so each server takes three values.
    info2.datagram(std::string("\\fieldcount\\3\\ip\\hostname\\numplayers"))
        .datagram(std::string("\\127.0.0.1:23000\\Alpha\\4\\127.0.0.1:23001\\Beta\\0\\final\\"));
    save(dir + "/info2.bin", info2.str());
    // The field list has only two names, and the second value packs further keys into one. The
    // literal below is written in pieces because a hexadecimal escape takes every hex digit that
    // follows: joined to "Demo" or "ctf" it would swallow their first letters.
    TransportStream groups(6);
    // In the field "other" the byte 1 stands for the backslash.
    groups.datagram(std::string("\\fieldcount\\2\\ip\\other\\127.0.0.1:23000\\"
                                "\x01" "mapname" "\x01" "Demo" "\x01" "gametype" "\x01" "ctf\\final\\"));
    save(dir + "/groups.bin", groups.str());

    // The same records as the wire carries them, for the raw mode.
    const std::vector<uint8_t> plain(records.begin(), records.end());
    const std::vector<uint8_t> wire =
        tovi::matchmaking::encodeMasterList({9, 8, 7, 6}, tovi::matchmaking::listingSecretKey(), plain);
    // The setup is the one of the plain records with the bit 8 added. The data is cut after 7
    // bytes, so the decoder has to begin with less than it needs and go on when the rest comes.
    TransportStream raw(8 | 5);
    raw.datagram(std::vector<uint8_t>(wire.begin(), wire.begin() + 7)).datagram(
        std::vector<uint8_t>(wire.begin() + 7, wire.end()));
    save(dir + "/raw.bin", raw.str());
}

// Chat server conversations: a welcome, replies to every pending request
// ("@@@" stands for the last key request's cookie), lines split and too
// long, a client disconnected from a callback, a server that hangs up.
void writeChatLinesSeeds(const std::string& dir)
{
    using halvo::fuzz::TransportStream;
    // Each entry becomes a line of its own with the carriage return and line feed the protocol
    // asks for. The split and overlong seeds below are built without this helper because they need
    // other endings.
    auto lines = [](std::initializer_list<const char*> list) {
        std::string text;
        for (const char* line : list)
            text += std::string(line) + "\r\n";
        return text;
    };
    // The parts tell one story and depend on their order. Ann joins and gets the names and topic
    // of #halvo, then others talk, come and go there, then the answers to lists and keys arrive.
    // Ann is renamed to Anna in the fourth part, and the last part kicks Anna under that name and
    // sends one more message to the channel she has left.
    TransportStream talk(2);
    talk.datagram(lines({":Ann!ann@h JOIN #halvo", ":srv 353 Ann = #halvo :Ann @Bob +Cy", ":srv 366 Ann #halvo :End",
                         ":srv 324 Ann #halvo +tnl 20", ":srv 332 Ann #halvo :Welcome"}),
                  1)
        .datagram(lines({":Bob!b@h PRIVMSG #halvo :hi", ":Bob!b@h PRIVMSG #halvo :\x01" "ACTION waves\x01",
                         ":Bob!b@h NOTICE Ann :psst", ":Bob!b@h UTM #halvo :u", ":Bob!b@h ATM Ann :a",
                         ":Bob!b@h INVITE Ann #secret", ":Bob!b@h TOPIC #halvo :new", ":Bob!b@h MODE #halvo +o-v+k Cy Cy k",
                         ":Dee!d@h JOIN #halvo", ":Dee!d@h NICK Dora", ":Dora!d@h PART #halvo :bye",
                         ":Bob!b@h KICK #halvo Cy :out", ":Eve!e@h JOIN #halvo", ":Eve!e@h QUIT :gone", ":srv KILL Bob :x"}),
                  1)
        .datagram(lines({":srv 322 Ann #halvo 3 :Fun", ":srv 323 Ann :End", ":srv 311 Ann Bob bob b.example * :Bob",
                         ":srv 319 Ann Bob :@#halvo +#x", ":srv 318 Ann Bob :End",
                         ":srv 352 Ann #halvo bob b.example srv Bob H@ :0 Bob", ":srv 315 Ann Bob :End",
                         ":srv 315 Ann #halvo :End", ":srv 367 Ann #halvo *!*@x", ":srv 368 Ann #halvo :End",
                         ":srv 353 Ann = #big :a b c", ":srv 366 Ann #big :End", ":srv 366 Ann * :End"}),
                  1)
        .datagram(lines({":srv 700 Ann Bob @@@ :\\3\\4", ":srv 701 Ann #halvo @@@ :End",
                         ":srv 702 Ann #halvo Bob @@@ :\\red\\\\b_x\\1", ":srv 703 Ann #halvo @@@ :End",
                         ":srv 704 Ann #halvo @@@ :\\map\\Ridge", ":srv 702 Ann #halvo Bob BCAST :\\b_flag\\up",
                         ":srv 704 Ann #halvo BCAST :\\b_round\\2", ":Ann!ann@h NICK :Anna", ":srv 433 Anna Bob :in use",
                         "PING :srv", ":srv 403 Ann #other :No such channel"}),
                  1)
        .datagram(lines({":Bob!b@h KICK #halvo Anna :bye", ":Bob!b@h PRIVMSG #halvo :late"}), 1, 31);
    save(dir + "/conversation.bin", talk.str());

    // One message in three parts. The first cut is inside the command's name and the second
    // between the carriage return and the line feed. The spare line feed at the end makes an empty
    // line, which has to be skipped.
    TransportStream split(2);
    split.datagram(std::string(":Bob!b@h PRIV"), 1).datagram(std::string("MSG Ann :one\r"), 1).datagram(std::string("\n\n"), 1);
    save(dir + "/split.bin", split.str());
    // The name is refused twice before the server welcomes the client as "Ann_". The client
    // therefore has to take its own name from the welcome and not from what it asked for. An error
    // that closes the link comes right behind.
    TransportStream registration(1);
    registration.datagram(lines({":srv 433 * Ann :in use", ":srv 432 * 1 :bad", ":srv 302 :=+@1.2.3.4"}), 1)
        .datagram(lines({":srv 001 Ann_ :Welcome", "ERROR :Closing link"}), 1);
    save(dir + "/registration.bin", registration.str());
    // About 5000 characters with no line end anywhere. The reader can't wait for the end of the
    // line for ever and has to give up or cut at some length.
    TransportStream overlong(0);
    overlong.datagram(std::string(":Bob!b@h PRIVMSG Ann :") + text(5000), 1);
    save(dir + "/overlong.bin", overlong.str());
    // The setup is 4 | 2 | 3 << 4, which is 0x36. The three numbered messages behind the join make
    // sure that lines are still waiting in the same part when the callback disconnects; none of
    // them may touch the closed connection.
    TransportStream inCallback(4 | 2 | (3 << 4));
    inCallback.datagram(lines({":Ann!ann@h JOIN #halvo", ":srv 366 Ann #halvo :End", ":Bob!b@h PRIVMSG #halvo :1",
                               ":Bob!b@h PRIVMSG #halvo :2", ":Bob!b@h PRIVMSG #halvo :3"}),
                        1);
    save(dir + "/disconnect_in_callback.bin", inCallback.str());
    // The sender byte is 3 here instead of the 1 of the other seeds, and that is what makes the
    // server hang up. The lines before it still have to be delivered.
    TransportStream hangUp(2);
    hangUp.datagram(lines({":Bob!b@h PRIVMSG Ann :bye", "ERROR :Closing link"}), 3);
    save(dir + "/hang_up.bin", hangUp.str());
}

// Web replies: sized, chunked, interim, redirected, ended by the connection,
// a mirror list, garbage.
void writeHttpReplySeeds(const std::string& dir)
{
    using halvo::fuzz::TransportStream;
    const std::string body = "\\newver\\1\\lockout\\0\\newvername\\Halvo 2.0\\fpfileid\\7\\dlurl\\http://127.0.0.1/p";
    TransportStream sized(0);
    // The length is worked out from the body, so the body can be changed without the header going
    // wrong.
    sized.datagram("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    save(dir + "/sized.bin", sized.str());
    TransportStream chunked(4);
    // An interim reply stands in front of the real one and must not be taken for it. The chunk's
    // size 9 is exactly the length of "\newver\1", and has an extension behind it; an empty chunk
    // and a trailer line end the body.
    chunked.datagram(std::string("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                 "9;x\r\n\\newver\\1\r\n0\r\nTrailer: y\r\n\r\n"));
    save(dir + "/chunked.bin", chunked.str());
    TransportStream redirected(0);
    // Two redirects in a row: the first gives only a path, to be asked of the same host, and the
    // second a whole address with a port of its own. The last reply has no length, so only the end
    // of the connection closes its body.
    redirected.datagram(std::string("HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n"))
        .datagram(std::string("HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:8080/last\r\n\r\n"))
        .datagram(std::string("HTTP/1.0 200 OK\r\n\r\n\\newver\\0"), 1);
    save(dir + "/redirected.bin", redirected.str());
    std::string mirrors = "Halvo 2.0\r\nThe patch\r\n";
    // Each good line is a name, a tab and an address, and after each comes a line without a tab. A
    // reader that counts lines instead of good entries would end up with six mirrors instead of
    // three.
    for (int i = 0; i < 3; ++i)
        mirrors += "mirror " + std::to_string(i) + "\thttp://127.0.0.1/" + std::to_string(i) + "\r\nno tab\r\n";
    TransportStream list(1 | 4);
    list.datagram("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(mirrors.size()) + "\r\n\r\n" + mirrors);
    save(dir + "/mirrors.bin", list.str());
    // An error status with a body that is complete and well formed. The reply must count as failed
    // in spite of that.
    TransportStream usage(2);
    usage.datagram(std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno"));
    save(dir + "/usage.bin", usage.str());
    TransportStream garbage(0);
    garbage.datagram(std::string("\x16\x03\x01\x02\x00 not http"), 1);
    save(dir + "/garbage.bin", garbage.str());
}

// Cell maps of each cell width at levels 0 to 3, fresh and drawn on, in both
// files as the engine writes them.
void writeCellMapSeeds(const std::string& dir)
{
    // Eleven settings with two seeds and two files each make 44 files. The settings are all even,
    // because the lowest bit is put in when the picture form is saved. An odd one added here would
    // mark both files as pictures.
    for (uint8_t settings : {0x00, 0x02, 0x04, 0x06, 0x08, 0x10, 0x18, 0x20, 0x28, 0x4a, 0x48}) {
        for (uint32_t seed : {0u, 5u}) {
            // The shape is worked out from the settings byte by the same function for both files,
            // and that byte is also saved as the first one of the input, so the target can rebuild
            // the shape the map was written with.
            const auto written = halvo::fuzz::writeCellMapFiles(halvo::fuzz::cellMapShape(settings), seed);
            // The name has both numbers in decimal: the settings 0x4a with the seed 5 give
            // 74_5.raw and 74_5_8bit.raw.
            const std::string name = dir + "/" + std::to_string(settings) + "_" + std::to_string(seed);
            save(name + ".raw", std::string(1, char(settings)) + written.at("raw"));
            save(name + "_8bit.raw", std::string(1, char(settings | 1)) + written.at("picture"));
        }
    }
}

// The engine's own strategic map file, whole and cut short.
void writeStrategicMapSeeds(const std::string& dir)
{
    halvo::fuzz::StrategicLevel level;
    // Only the raw form is kept of what the writer returns. The first 8 bytes alone make the
    // second seed, a file that ends before its cells.
    const std::string raw = halvo::fuzz::writeStrategicMapFiles(level).at("raw");
    save(dir + "/generated.raw", raw);
    save(dir + "/header.raw", raw.substr(0, 8));
}

// A 4-frame film, one of two frame rates and picture sizes that are not
// whole macroblocks, and a short one with sound.
void writeFilmSeeds(const std::string& dir)
{
    // One shape is changed step by step and used for all three films, so a later film keeps what
    // was set before: the one with sound is still 20 x 12 at 30000/1001 frames a second.
    halvo::test::TestFilmShape shape;
    // The colour depends on frame, column and row, so a picture from the wrong frame or a shifted
    // row can be seen. Frame 2, x 3, y 4 gives 0x834c40. The mask keeps 24 bits, as the products
    // can run past them.
    shape.colour = [](uint32_t frame, uint32_t x, uint32_t y) { return (frame * 0x402010u + x * 0x10400u + y * 8u) & 0xffffffu; };
    std::vector<uint8_t> square = halvo::test::writeTestFilm(shape);
    save(dir + "/square.ogv", std::string(square.begin(), square.end()));
    shape.width = 20;
    shape.height = 12;
    shape.fpsNumerator = 30000;
    shape.fpsDenominator = 1001;
    std::vector<uint8_t> odd = halvo::test::writeTestFilm(shape);
    save(dir + "/odd.ogv", std::string(odd.begin(), odd.end()));
    // With a short stereo tone track.
    shape.frames = 3;
    // A frequency is what turns the sound on; the two silent films leave it alone. Three frames at
    // about 30 a second need only a tenth of a second of sound, so the seed stays small.
    shape.toneHz = 330.0;
    shape.audioRate = 8000;
    shape.audioChannels = 2;
    std::vector<uint8_t> sound = halvo::test::writeTestFilm(shape);
    save(dir + "/sound.ogv", std::string(sound.begin(), sound.end()));
}

// Cube maps with their faces on the memory disk: six small faces of every
// flat kind (some named without extension), one naming itself, a pair
// naming each other and a face that is a cube of its own.
std::string targa4x4()
{
    // The 18-byte header of an uncompressed true-colour Targa, field by field: no name, no
    // palette, type 2, origin 0/0, 4 x 4 at 32 bits. The last byte 0x28 gives 8 alpha bits and
    // rows from the top. With 64 bytes of pixels the file has 82 bytes.
    InputWriter out;
    out.u8(0).u8(0).u8(2).u32(0).u8(0).u16(0).u16(0).u16(4).u16(4).u8(32).u8(0x28);
    // Every texel is opaque and has its own colour. At i = 15 the colour is 0xe1964b, so no
    // channel overflows into the next.
    for (uint32_t i = 0; i < 16; ++i)
        out.u32(0xff000000u | i * 0x0f0a05u);
    return out.str();
}

std::string dds4x4()
{
    InputWriter out;
    // The magic and the 124-byte header of an uncompressed DDS. Each u32 has a fixed place, and
    // the two loops of zeros fill the reserved words and the capability words behind the pixel
    // format, so a field added or left out would shift all that follows. The whole file has 128 +
    // 64 = 192 bytes.
    out.bytes("DDS ", 4).u32(124).u32(0x1007 | 0x20000).u32(4).u32(4).u32(0).u32(0).u32(1);
    for (int i = 0; i < 11; ++i)
        out.u32(0);
    // The pixel format: its own size 32, the flags for colour with alpha, no four-character code,
    // 32 bits, and the masks for red, green, blue and alpha in this order.
    out.u32(32).u32(0x41).u32(0).u32(32).u32(0xff0000).u32(0xff00).u32(0xff).u32(0xff000000u);
    for (int i = 0; i < 5; ++i)
        out.u32(0);
    for (uint32_t i = 0; i < 16; ++i)
        out.u32(0x80000000u | i * 0x010203u);
    return out.str();
}

std::string bmp4x4()
{
    InputWriter out;
    // The 14-byte file header and the 40-byte info header put the pixels at 54, and 48 bytes of
    // pixels make up the full size. Four texels of three bytes are 12, already a multiple of four,
    // so the rows need no padding. Another width might.
    out.bytes("BM", 2).u32(54 + 48).u16(0).u16(0).u32(54);
    out.u32(40).u32(4).u32(4).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    for (uint32_t i = 0; i < 48; ++i)
        out.u8(uint8_t(i * 5));
    return out.str();
}

std::string rtxCube4()
{
    InputWriter out;
    // Four header words, then six faces of 16 texels each, numbered through from 0 to 95, so that
    // each texel tells its face and place. The file has 16 + 384 = 400 bytes.
    out.u32(500007).u32(2).u32(4).u32(1);
    for (uint32_t i = 0; i < 6 * 16; ++i)
        out.u32(i);
    return out.str();
}

std::string cubeMap(const std::vector<std::string>& faces)
{
    // One line per face, numbered from 0, such as "face0 = texture/a.tga". Fewer than six names
    // would give a map with faces left out; the callers here pass six.
    std::string out = "[CubeMap]\n";
    for (size_t i = 0; i < faces.size(); ++i)
        out += "face" + std::to_string(i) + " = " + faces[i] + "\n";
    return out;
}

void writeCubeMapSeeds(const std::string& dir)
{
    using halvo::fuzz::joinRcmInput;
    const std::string self = halvo::fuzz::c_rcmName;
    // The first face of this file leads back to the map under test, named without its extension,
    // while that map in pair.bin names this file. The other faces are good, so the loop is met at
    // the first one.
    const std::string pairFile = cubeMap({"texture/fuzz", "texture/a.tga", "texture/a.tga", "texture/a.tga",
                                          "texture/a.tga", "texture/a.tga"});
    // The order counts: the faces refer to these files as texture/a to texture/e with the ending
    // that fits each, so a is the Targa, b the DDS, c the bitmap, d the cube file and e the other
    // half of the pair.
    const std::vector<std::string> files = {targa4x4(), dds4x4(), bmp4x4(), rtxCube4(), pairFile};
    save(dir + "/faces.bin", joinRcmInput(cubeMap({"texture/a.tga", "texture/b", "texture/c.bmp", "texture/a",
                                                   "texture/b.dds", "texture/c"}),
                                          files));
    save(dir + "/self.bin", joinRcmInput(cubeMap({self, self, self, self, self, self}), files));
    // Three good faces are loaded before the map names itself, so the refusal has to release what
    // has already been made. In self.bin it comes before anything is loaded.
    save(dir + "/self_later.bin", joinRcmInput(cubeMap({"texture/a.tga", "texture/b", "texture/c.bmp", self,
                                                        "texture/a", "texture/a"}),
                                               files));
    save(dir + "/pair.bin", joinRcmInput(cubeMap({"texture/e.rcm", "texture/a.tga", "texture/a.tga", "texture/a.tga",
                                                  "texture/a.tga", "texture/a.tga"}),
                                         files));
    // A file that holds six faces stands where one flat face belongs, once with its ending and
    // once without it.
    save(dir + "/cube_face.bin", joinRcmInput(cubeMap({"texture/a.tga", "texture/d.rtx", "texture/d", "texture/a",
                                                       "texture/a", "texture/a"}),
                                              files));
}

// Device textures of each kind, locked in their own and other formats,
// nested, read back and remade, and a 2D texture from cache file bytes.
void writeTextureUploadSeeds(const std::string& dir)
{
    // The low two bits are the kind of texture, 0 to 3. The values 4 and 8 are options that are
    // added to a kind, so a further kind can't simply take the next number.
    enum : uint8_t { Flat = 0, Cube = 1, Volume = 2, Depth = 3, Prefer16 = 4, Compressed = 8 };
    // The head of every input, 11 bytes: kind, format, width, height, depth, levels, flags and the
    // set of formats the device offers. The steps follow directly after it.
    auto texture = [](uint8_t kind, uint8_t format, uint16_t width, uint16_t height, uint8_t depth, uint8_t levels,
                      uint8_t flags, uint16_t offered) {
        InputWriter out;
        out.u8(kind).u8(format).u16(width).u16(height).u8(depth).u8(levels).u8(flags).u16(offered);
        return out;
    };
    // op 0 lock: format, level + 1 | mode << 4 | nested << 6, fill.
    auto lock = [](InputWriter& out, uint8_t face, uint8_t format, uint8_t level, uint8_t mode, bool nested) {
        out.u8(uint8_t(face << 3)).u8(format).u8(uint8_t((level + 1) | mode << 4 | (nested ? 0x40 : 0))).u8(0x31);
    };
    // Two sets of offered formats, one bit each. The second is the first without the bits 9, 10
    // and 11, so a texture that asks for one of the compressed formats has to be made in another
    // one.
    const uint16_t all = 0x3fff, noDxt = 0x31ff;
    const uint8_t argb = 2, rgb = 1, rgb565 = 6, dxt1 = 12, dxt5 = 16, d24s8 = 17, l8 = 9;

    // The locks go through the texture's own format, one without alpha, and a 16-bit one, on
    // levels 0 to 3 and in the three modes. The second lock is nested in a step of its own, so two
    // levels are held at the same time.
    InputWriter flat = texture(Flat | Compressed, argb, 64, 64, 0, 0, 0, all);
    lock(flat, 0, argb, 0, 0, false);
    lock(flat, 0, rgb, 1, 0, true);
    lock(flat, 0, argb, 0, 1, false);
    lock(flat, 0, rgb565, 2, 1, false);
    lock(flat, 0, argb, 3, 2, false);
    flat.u8(4).u8(8).u8(4).u8(0).u8(argb).u8(0); // remade 32 x 16
    lock(flat, 0, argb, 0, 0, false);
    // After the remake the texture is locked and unlocked once; this second unlock has no lock to
    // go with it and must be refused without harm.
    flat.u8(2 | 1 << 3).u8(3);                   // unlock level 0 again, lose dynamic textures
    save(dir + "/flat.bin", flat.str());

    // Level 0 is locked in blocks and level 1 as plain colours, so the texture has to convert
    // between the two. With three levels a 16 x 16 texture goes down to 4 x 4, a single block.
    InputWriter compressed = texture(Flat | Compressed, dxt1, 16, 16, 0, 3, 0, all);
    lock(compressed, 0, dxt1, 0, 0, false);
    lock(compressed, 0, argb, 1, 0, false);
    lock(compressed, 0, dxt1, 2, 1, false);
    save(dir + "/dxt1.bin", compressed.str());
    // The texture is wanted as DXT5 on a device that doesn't offer it. The first lock still asks
    // for DXT5, so what is given out has to be converted to the format that was really used.
    InputWriter fallback = texture(Flat | Compressed, dxt5, 8, 8, 0, 1, 0, noDxt);
    lock(fallback, 0, dxt5, 0, 0, false);
    lock(fallback, 0, argb, 0, 1, false);
    save(dir + "/dxt5_fallback.bin", fallback.str());

    // The even faces are locked at level 0 in the texture's format and the odd ones at level 1 in
    // another. Only face 3 is nested. Face 2 is then read back after faces 3 to 5 have been
    // written, which shows whether a write went to the wrong face.
    InputWriter cube = texture(Cube, argb, 16, 0, 0, 2, 0, all);
    for (uint8_t face = 0; face < 6; ++face)
        lock(cube, face, face % 2 ? rgb : argb, face % 2, 0, face == 3);
    lock(cube, 2, argb, 0, 1, false);
    save(dir + "/cube.bin", cube.str());

    // A volume of 8 x 8 x 4 with two levels. The last lock asks for a 32-bit format where the
    // texture has one byte per texel, a pairing the texture has to convert or refuse.
    InputWriter volume = texture(Volume, l8, 8, 8, 4, 2, 0, all);
    lock(volume, 0, l8, 0, 0, false);
    lock(volume, 0, l8, 1, 0, true);
    lock(volume, 0, l8, 0, 1, false);
    lock(volume, 0, argb, 0, 0, false);
    save(dir + "/volume.bin", volume.str());

    InputWriter depth = texture(Depth, d24s8, 32, 32, 0, 1, 8, all);
    lock(depth, 0, d24s8, 0, 0, false);
    lock(depth, 0, d24s8, 0, 1, false);
    save(dir + "/depth.bin", depth.str());

    // A target that is not a power of two on a 16-bit device.
    InputWriter target = texture(Flat | Prefer16, argb, 100, 60, 0, 1, 8, all);
    lock(target, 0, argb, 0, 1, false);
    lock(target, 0, argb, 0, 0, false);
    save(dir + "/target16.bin", target.str());

    // The texture starts as 4 x 4 and is then made anew from the bytes of a cache file of 8 x 8,
    // so its size and levels change under it.
    InputWriter cached = texture(Flat, argb, 4, 4, 0, 1, 0, all);
    InputWriter file;
    // The file has six header words and then 64 + 16 texels, the levels 8 x 8 and 4 x 4, together
    // 24 + 320 = 344 bytes. The size goes in front as 16 bits, because the file is embedded
    // between the steps of the input.
    file.u32(500005).u32(8).u32(8).u32(2).u32(argb).u32(0);
    for (uint32_t i = 0; i < 64 + 16; ++i)
        file.u32(i * 0x01020304u);
    cached.u8(5).u16(uint16_t(file.str().size())).bytes(file.str().data(), file.str().size());
    save(dir + "/cached.bin", cached.str());
}

// Film textures: steps of the clock, a pause, fifteen stalls and volumes
// over the films of the film decoder's seeds.
void writeFilmTextureSeeds(const std::string& dir)
{
    // Steps in the film texture target's own form: the operation in the low two bits and its value
    // above them. 10 << 2 moves the clock by 10 * 4 = 40, 15 << 2 | 2 stalls fifteen times, as 15
    // % 20 is 15, and 25 << 2 | 3 sets the volume to 25 / 50 = 0.5.
    const uint8_t advance40 = 10 << 2, pause = 1, stall15 = 15 << 2 | 2, halfVolume = 25 << 2 | 3;
    // Flags, the number of steps, the steps and the film, as the target takes them apart. It
    // reduces the number modulo 41, so a list of more than 40 steps would have its tail read as
    // the start of the film.
    auto input = [](uint8_t flags, const std::vector<uint8_t>& steps, const std::vector<uint8_t>& film) {
        std::string out(1, char(flags));
        out += char(steps.size());
        out.append(steps.begin(), steps.end());
        out.append(film.begin(), film.end());
        return out;
    };
    halvo::test::TestFilmShape shape;
    shape.colour = [](uint32_t frame, uint32_t x, uint32_t y) { return (frame * 0x402010u + x * 0x10400u + y * 8u) & 0xffffffu; };
    // The steps for this film go on after the pause, so the target asks for frames both while the
    // film runs and while it stands still. The flags are 0: opened under its own name, not
    // described first, rows without padding.
    const std::vector<uint8_t> square = halvo::test::writeTestFilm(shape);
    save(dir + "/square.bin", input(0, {advance40, advance40, halfVolume, advance40, pause, advance40, advance40,
                                        advance40, advance40}, square));
    shape.width = 20;
    shape.height = 12;
    shape.frames = 6;
    // For this film the flags are 1 | 2 | 3 << 2, which is 15, and the target takes the padding as
    // 15 >> 2 & 7 = 3. A row of 20 pixels at four bytes then has 83 bytes, so a copy that takes
    // the pitch for the width would go wrong.
    const std::vector<uint8_t> odd = halvo::test::writeTestFilm(shape);
    // Asked for as ".bik", described first, rows padded by 3 bytes.
    save(dir + "/odd_bik.bin", input(1 | 2 | 3 << 2, {advance40, advance40, advance40, advance40, stall15, advance40,
                                                      advance40, advance40}, odd));
    shape.frames = 3;
    shape.toneHz = 330.0;
    shape.audioRate = 8000;
    // The volume is set before the first frame is due, so the sound starts at half volume. The
    // channel count stays at the shape's default, unlike the stereo film among the decoder's own
    // seeds.
    const std::vector<uint8_t> sound = halvo::test::writeTestFilm(shape);
    save(dir + "/sound.bin", input(2, {halfVolume, advance40, advance40, pause, advance40, advance40}, sound));
}

// WAVE files: 16-bit mono and stereo, 8-bit, a list chunk, a claimed data
// size past the end and a non-PCM format.
// Sound scripts naming the fuzz target's samples: loops, one-shots, release
// fades, Release triggers, random play, groups and silence.
void writePatchPlayerSeeds(const std::string& dir)
{
    // The looped sample has an envelope driven by the time since release, and the second one
    // starts only on release. The release is thus what moves both parts, and a script that is
    // never released plays the loop alone.
    save(dir + "/loops.ssc", "newPatch\nload a.wav\nloop\nvolume 0.7\nstop FinishSample\n"
                             "beginEffect\ncontrolSource TimeRelease\ncontrolDestination Volume\nenvelope Ramp\n"
                             "param 0\nparam 0.2\nparam 1\nparam -1\nendEffect\n"
                             "load b.wav\ntrigger Release\nrelativePosition 1 0 2\n");
    // Two patches in one script. The first picks at random among samples, one of them silence, and
    // the second is driven from outside. Its envelope has two parameters of 1e38, still finite but
    // close enough to the float limit of about 3.4e38 that a product of them is infinite.
    save(dir + "/random.ssc", "newPatch\nload a.wav\nstereo\nrandomPlay 1\nload b.wav\nrandomPlay 1\n"
                              "load sound/silence.wav\naddGroup Volume Menu\nrandomStartPitch 0.1 0.2\n"
                              "newPatch\nload b.wav\nloop\ndopplerOff\npan -2000\nstereo\n"
                              "beginEffect\ncontrolSource Extern 0\ncontrolDestination Pitch\nenvelope Linear\n"
                              "param 1e38\nparam 1e38\nendEffect\n");
}

void writeWaveSeeds(const std::string& directory)
{
    using tovi::test::makeWave;
    // All files share 64 bytes of sample data, a whole number of sample frames in each of the
    // formats below: 32 for 16-bit mono, 16 for 16-bit stereo and 64 for 8-bit mono. Only the
    // headers differ.
    const std::vector<uint8_t> data(64, 9);
    // Each entry names the one or two settings that depart from the plain file and leaves the rest
    // at their defaults; the first departs in nothing. The long claim says 100000 bytes where 64
    // follow, so the reader has to go by the file's end.
    const std::pair<const char*, tovi::test::WaveSpec> specs[] = {
        {"mono16", {}},
        {"stereo16", {.channels = 2}},
        {"mono8", {.bits = 8}},
        {"list", {.listChunk = true}},
        {"long_claim", {.claimedDataSize = 100000}},
        {"float", {.formatTag = 3, .bits = 32}},
        {"format18", {.formatSize = 18}},
    };
    for (const auto& [name, spec] : specs) {
        const std::vector<uint8_t> bytes = makeWave(data, spec);
        save(directory + "/" + name + ".wav", std::string(bytes.begin(), bytes.end()));
    }
}

int main(int argc, char** argv)
{
    // Exactly one argument is taken, the corpus folder. Anything else ends with status 2 before a
    // file or folder is made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <directory>\n");
        return 2;
    }
    // The stream classes are registered before the first archive is built, as the flat archive
    // target also does before it opens one.
    halvo::fuzz::registerStreamClasses();
    std::string root = argv[1];
    // create_directories makes the missing parents too, so the first call also makes the root, and
    // a folder that is already there is no error. The tool can therefore run again over an
    // existing corpus; files under the same names are replaced and others stay.
    std::filesystem::create_directories(root + "/flat");
    std::filesystem::create_directories(root + "/zip");
    std::filesystem::create_directories(root + "/bitstream");
    std::filesystem::create_directories(root + "/lexicon");
    std::filesystem::create_directories(root + "/remote_console");
    std::filesystem::create_directories(root + "/console");
    std::filesystem::create_directories(root + "/simple_parser");
    std::filesystem::create_directories(root + "/registry");
    std::filesystem::create_directories(root + "/control_script");
    std::filesystem::create_directories(root + "/buddy_list");
    std::filesystem::create_directories(root + "/campaign_files");
    std::filesystem::create_directories(root + "/networkable");
    std::filesystem::create_directories(root + "/terrain");
    std::filesystem::create_directories(root + "/roam_terrain");
    std::filesystem::create_directories(root + "/terrain_editor");
    std::filesystem::create_directories(root + "/network_manager");
    std::filesystem::create_directories(root + "/spawn_state");
    std::filesystem::create_directories(root + "/score_state");
    std::filesystem::create_directories(root + "/content_crc");
    std::filesystem::create_directories(root + "/video_profile");
    std::filesystem::create_directories(root + "/video_mode");
    std::filesystem::create_directories(root + "/vertex_format");
    std::filesystem::create_directories(root + "/player_state");
    std::filesystem::create_directories(root + "/transport_server");
    std::filesystem::create_directories(root + "/transport_client");
    std::filesystem::create_directories(root + "/client_connection");
    std::filesystem::create_directories(root + "/ai_script");
    std::filesystem::create_directories(root + "/game_event_manager");
    std::filesystem::create_directories(root + "/download_manager");
    std::filesystem::create_directories(root + "/ghost_manager");
    std::filesystem::create_directories(root + "/game_server");
    std::filesystem::create_directories(root + "/game_requests");
    // The folder names are the names of the fuzz targets where a target reads them, so a new
    // function needs its folder here and the same spelling in its call further down.
    for (const char* listing : {"query_reporter", "second_reporter", "server_list", "master_list", "chat_lines",
                                "http_reply", "server_list_file", "server_row"})
        std::filesystem::create_directories(root + "/" + listing);
    std::filesystem::create_directories(root + "/cell_map");
    std::filesystem::create_directories(root + "/strategic_map");
    std::filesystem::create_directories(root + "/film");
    std::filesystem::create_directories(root + "/wave");
    std::filesystem::create_directories(root + "/ai_cover_records");
    std::filesystem::create_directories(root + "/patch_player");
    for (const char* textures : {"rcm", "texture_upload", "film_texture"})
        std::filesystem::create_directories(root + "/" + textures);
    std::filesystem::create_directories(root + "/object_editor");
    std::filesystem::create_directories(root + "/assembler_reload");

    // Four archives for the pairs of raw or compressed with and without a deleted file. Only the
    // raw one with a deletion is aligned as well, to 100, which isn't a power of two, so a reader
    // that rounds with bit masks would go wrong.
    save(root + "/flat/raw.rfa", flatArchive(0, 0, false));
    save(root + "/flat/lzo.rfa", flatArchive(1, 0, false));
    save(root + "/flat/aligned_deleted.rfa", flatArchive(0, 100, true));
    save(root + "/flat/lzo_deleted.rfa", flatArchive(1, 0, true));

    halvo::test::ZipBuilder zip;
    // The entries cover deflated and stored data, the ZIP methods 8 and 0, a folder entry, which
    // ends in a slash and has no data, and one with an extra field and a comment. The archive's
    // own comment makes the end record longer, so it doesn't sit at a fixed distance from the end.
    zip.add("textures/a.dds", text(3000));
    zip.add("textures/", "", {0, "", ""});
    zip.add("Readme.txt", "stored text", {0, "xx", "a comment"});
    zip.add("sub/dir/b.bin", text(200), {8, "", ""});
    save(root + "/zip/mixed.zip", zip.finish("archive comment"));
    // The smallest useful archive: one stored byte and no archive comment, so the end record is
    // the very last thing in the file.
    halvo::test::ZipBuilder one;
    one.add("only.txt", "x", {0, "", ""});
    save(root + "/zip/stored.zip", one.finish());

    // Each of these calls fills the folder it is given and uses nothing the others leave behind,
    // so their order doesn't matter and one can be taken out without changing the others' files.
    writeBitStreamSeeds(root + "/bitstream");
    writeLexiconSeeds(root + "/lexicon");
    writeRemoteConsoleSeeds(root + "/remote_console");
    writeConsoleSeeds(root + "/console");
    writeObjectEditorSeeds(root + "/object_editor");
    writeAssemblerReloadSeeds(root + "/assembler_reload");
    writeSimpleParserSeeds(root + "/simple_parser");
    writeRegistrySeeds(root + "/registry");
    writeTerrainSeeds(root + "/terrain");
    writeRoamTerrainSeeds(root + "/roam_terrain");
    writeTerrainEditorSeeds(root + "/terrain_editor");
    writeShadowBitsSeeds(root + "/shadow_bits");
    writeLampNameSeeds(root + "/lamp_name");
    writeControlScriptSeeds(root + "/control_script");
    writeBuddyListSeeds(root + "/buddy_list");
    writeCampaignFilesSeeds(root + "/campaign_files");
    writeContentCrcSeeds(root + "/content_crc");
    writeVideoProfileSeeds(root + "/video_profile");
    writeVideoModeSeeds(root + "/video_mode");
    writeVertexFormatSeeds(root + "/vertex_format");
    writeMapListSeeds(root + "/map_list");
    writeTransportSeeds(root + "/transport_server");
    writeTransportClientSeeds(root + "/transport_client");
    writeClientConnectionSeeds(root + "/client_connection");
    writeGameServerSeeds(root + "/game_server");
    // These inputs are built in the header the target shares and come back as pairs of a name and
    // the bytes. The format is then kept in one place, and only the saving is done here; the loops
    // at the end work in the same way.
    for (const auto& [name, input] : halvo::fuzz::gameRequestsSeeds())
        save(root + "/game_requests/" + name + ".bin", input);
    writeAIScriptSeeds(root + "/ai_script");
    writeQueryReporterSeeds(root + "/query_reporter");
    writeSecondReporterSeeds(root + "/second_reporter");
    writeServerListSeeds(root + "/server_list");
    writeServerListFileSeeds(root + "/server_list_file");
    writeServerRowSeeds(root + "/server_row");
    writeMasterListSeeds(root + "/master_list");
    writeChatLinesSeeds(root + "/chat_lines");
    writeHttpReplySeeds(root + "/http_reply");
    writeCellMapSeeds(root + "/cell_map");
    writeFilmSeeds(root + "/film");
    writeCubeMapSeeds(root + "/rcm");
    writeTextureUploadSeeds(root + "/texture_upload");
    writeFilmTextureSeeds(root + "/film_texture");
    writeWaveSeeds(root + "/wave");
    writeAICoverRecordsSeeds(root + "/ai_cover_records");
    writePatchPlayerSeeds(root + "/patch_player");
    writeStrategicMapSeeds(root + "/strategic_map");
    // This one takes the root, since it writes to two folders and makes them itself.
    writeLumoSeeds(root);
    for (const auto& [name, input] : halvo::fuzz::networkableSeeds())
        save(root + "/networkable/" + name + ".bin", input);
    for (const auto& [name, input] : halvo::fuzz::networkManagerSeeds())
        save(root + "/network_manager/" + name + ".bin", input);
    for (const auto& [name, input] : halvo::fuzz::spawnStateSeeds())
        save(root + "/spawn_state/" + name + ".bin", input);
    for (const auto& [name, input] : halvo::fuzz::scoreStateSeeds())
        save(root + "/score_state/" + name + ".bin", input);
    for (const auto& [name, input] : halvo::fuzz::playerStateSeeds())
        save(root + "/player_state/" + name + ".bin", input);
    for (const auto& [name, input] : halvo::fuzz::gameEventSeeds())
        save(root + "/game_event_manager/" + name + ".bin", input);
    for (const auto& [name, input] : halvo::fuzz::downloadSeeds())
        save(root + "/download_manager/" + name + ".bin", input);
    for (const auto& [name, input] : halvo::fuzz::ghostSeeds())
        save(root + "/ghost_manager/" + name + ".bin", input);
    // The status is 0 once all the calls have run. It says nothing about single files, because the
    // writes aren't checked.
    return 0;
}
