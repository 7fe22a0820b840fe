// The input of the network manager fuzz target, shared with the seed writer:
// one operation after another, each an operation byte (taken modulo the
// count) and its parameters (u16 little-endian). Objects, networkables and
// players are fixed hierarchies of the target, picked by index modulo their
// number; networkables 0 to 2 belong to no object. Bytes missing at the end
// read as 0.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BitStreamInput.h"

namespace halvo::fuzz {

enum class NetOp : uint8_t {
    AddObject,      // object (u8), requested id (u16; 0 automatic)
    AddNetworkable, // networkable (u8), requested id (u16)
    AddPlayer,      // player (u8)
    Remove,         // id (u16)
    RemoveLive,     // position (u8) among the registered ids
    Reset,          //
    Regress,        //
    Lookup,         // id (u16)
    AddDescriptor,  // networkable (u8), id (u16): a one-group descriptor
    Server,         // mode (u8): 0 none, 1 recording server, 2 pure client, 3 and up a server that
                    // registers, removes or resets from its notifications (the mode picks which)
    Count
};

// Indexes of the target's fixed objects that the seeds name.
enum NetObjectIndex : uint8_t {
    NOTank = 0,      // a tank: two wheels, a turret with a barrel
    NOTurret = 3,    // that tank's turret
    NOEmplacement = 15, // a root above two control objects
};

class NetOpWriter {
public:
    NetOpWriter& op(NetOp o)
    {
        m_in.u8(uint8_t(o));
        return *this;
    }
    NetOpWriter& addObject(uint8_t object, uint16_t requested = 0)
    {
        op(NetOp::AddObject).m_in.u8(object).u16(requested);
        return *this;
    }
    NetOpWriter& addNetworkable(uint8_t networkable, uint16_t requested = 0)
    {
        op(NetOp::AddNetworkable).m_in.u8(networkable).u16(requested);
        return *this;
    }
    NetOpWriter& addPlayer(uint8_t player)
    {
        op(NetOp::AddPlayer).m_in.u8(player);
        return *this;
    }
    NetOpWriter& remove(uint16_t id)
    {
        op(NetOp::Remove).m_in.u16(id);
        return *this;
    }
    NetOpWriter& removeLive(uint8_t position)
    {
        op(NetOp::RemoveLive).m_in.u8(position);
        return *this;
    }
    NetOpWriter& lookup(uint16_t id)
    {
        op(NetOp::Lookup).m_in.u16(id);
        return *this;
    }
    NetOpWriter& addDescriptor(uint8_t networkable, uint16_t id)
    {
        op(NetOp::AddDescriptor).m_in.u8(networkable).u16(id);
        return *this;
    }
    NetOpWriter& server(uint8_t mode)
    {
        op(NetOp::Server).m_in.u8(mode);
        return *this;
    }
    const std::string& str() const { return m_in.str(); }

private:
    InputWriter m_in;
};

// Seeds: the registrations, removals and id moves a server and a client make.
inline std::vector<std::pair<std::string, std::string>> networkManagerSeeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    NetOpWriter server;
    server.server(1).addObject(NOTank).addObject(NOEmplacement).addPlayer(1).addNetworkable(0).lookup(513).lookup(514)
        .remove(514).remove(513).remove(513).op(NetOp::Regress).op(NetOp::Reset).addObject(NOTank);
    seeds.emplace_back("server", server.str());
    NetOpWriter client;
    client.server(2).addNetworkable(0, 899).remove(899).addObject(NOTank, 700).addObject(NOTank + 5, 700)
        .addObject(NOTurret, 701).removeLive(0).op(NetOp::Regress).addObject(NOTank);
    seeds.emplace_back("client", client.str());
    NetOpWriter wrap;
    wrap.addPlayer(1).addNetworkable(0, 65534).addNetworkable(1).addNetworkable(2).addNetworkable(0)
        .addNetworkable(1).addNetworkable(2).addDescriptor(0, 3).addDescriptor(0, 0);
    seeds.emplace_back("wrap", wrap.str());
    NetOpWriter meddling;
    meddling.server(3).addObject(NOTank).server(4).addObject(NOEmplacement).server(5).addObject(NOTank + 5)
        .removeLive(1).server(6).addPlayer(2).removeLive(0);
    seeds.emplace_back("meddling_server", meddling.str());
    // Ids a peer names that were never given out, or were given and taken back.
    NetOpWriter unknown;
    unknown.server(1).lookup(0).lookup(1).lookup(40000).lookup(65535).remove(0).remove(700).remove(65535)
        .addObject(NOTank, 700).remove(700).lookup(700).remove(700).addDescriptor(0, 700).lookup(700).remove(700)
        .op(NetOp::Reset).lookup(513).remove(513).server(2).lookup(700).remove(700);
    seeds.emplace_back("unknown_ids", unknown.str());
    return seeds;
}

} // namespace halvo::fuzz
