// Builds small ZIP archives in memory for tests and fuzz seeds: local
// headers, data (stored or raw deflate), central directory and end record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace halvo::test {

// Each add() extends two buffers in step, one with local headers and data, the other with the
// central directory, and finish() joins them. Sizes and counts are written without range checks,
// so it suits small archives.
class ZipBuilder {
public:
    struct Options {
        // Just 8 compresses the content; another value goes into the headers as given, with the
        // bytes unchanged.
        uint16_t method = 8;
        std::string extra;   // central and local extra field
        std::string comment; // file comment in the central directory
    };

    void add(const std::string& name, const std::string& content, const Options& options)
    {
        std::string data = options.method == 8 ? deflateRaw(content) : content;
        // Taken before the local header is appended, because the central record must point at the
        // header's first byte: 0 for the first entry.
        uint32_t localOffset = static_cast<uint32_t>(m_data.size());
        put32(m_data, 0x04034b50);
        put16(m_data, 20);
        put16(m_data, 0);
        put16(m_data, options.method);
        put32(m_data, 0); // time and date
        // The CRC covers the uncompressed content, also for deflated entries.
        put32(m_data, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                                  static_cast<uInt>(content.size()))));
        // Compressed size comes first, then the original one; they are equal for stored entries.
        put32(m_data, static_cast<uint32_t>(data.size()));
        put32(m_data, static_cast<uint32_t>(content.size()));
        put16(m_data, static_cast<uint16_t>(name.size()));
        put16(m_data, static_cast<uint16_t>(options.extra.size()));
        m_data += name + options.extra + data;

        put32(m_central, 0x02014b50);
        put16(m_central, 20);
        put16(m_central, 20);
        put16(m_central, 0);
        put16(m_central, options.method);
        put32(m_central, 0);
        put32(m_central, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                                     static_cast<uInt>(content.size()))));
        put32(m_central, static_cast<uint32_t>(data.size()));
        put32(m_central, static_cast<uint32_t>(content.size()));
        put16(m_central, static_cast<uint16_t>(name.size()));
        put16(m_central, static_cast<uint16_t>(options.extra.size()));
        put16(m_central, static_cast<uint16_t>(options.comment.size()));
        // Disk number and file attributes stay zero.
        put16(m_central, 0);
        put16(m_central, 0);
        put32(m_central, 0);
        put32(m_central, localOffset);
        m_central += name + options.extra + options.comment;
        ++m_count;
    }

    void add(const std::string& name, const std::string& content) { add(name, content, Options{}); }

    // Changes no member, so it can be called repeatedly or between calls to add().
    std::string finish(const std::string& archiveComment = std::string()) const
    {
        std::string out = m_data + m_central;
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, m_count);
        put16(out, m_count);
        put32(out, static_cast<uint32_t>(m_central.size()));
        // The central directory starts right after the local data, so its offset is that buffer's
        // size.
        put32(out, static_cast<uint32_t>(m_data.size()));
        put16(out, static_cast<uint16_t>(archiveComment.size()));
        return out + archiveComment;
    }

    static std::string deflateRaw(const std::string& content)
    {
        z_stream stream{};
        // Negative window bits make zlib write bare deflate data without its own header and
        // checksum, as ZIP entries require.
        deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // This upper bound leaves room for all output, so one deflate() call with Z_FINISH
        // completes the stream. The string is then cut to the bytes written.
        std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        stream.avail_in = static_cast<uInt>(content.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }

private:
    static void put16(std::string& s, uint16_t v)
    {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>(v >> 8);
    }
    // The low half goes first, so 0x04034b50 becomes the bytes 50 4b 03 04 on any host.
    static void put32(std::string& s, uint32_t v)
    {
        put16(s, static_cast<uint16_t>(v & 0xffff));
        put16(s, static_cast<uint16_t>(v >> 16));
    }

    std::string m_data;
    std::string m_central;
    uint16_t m_count = 0;
};

} // namespace halvo::test
