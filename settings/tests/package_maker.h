// Theme packages made at test time with minizip's writer, on the host:
// items with any name, mode bits and data, and headers patched afterwards
// to claim another size, as a forged package would.
#pragma once

#include <minizip/zip.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace packagemaker {

struct Item {
    std::string name;  // stored as it stands (bytes)
    std::string data;
    uint32_t unixMode = 0100644;  // the mode bits of the external attributes
};

inline void WriteFile(const std::string& path, const std::vector<Item>& items)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const Item& item : items) {
        zip_fileinfo info{};
        info.external_fa = static_cast<uLong>(item.unixMode) << 16;
        // Made on a Unix host (3), so the mode bits count.
        zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                3 << 8, 0, 0);
        zipWriteInFileInZip(zip, item.data.data(), static_cast<unsigned>(item.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The uncompressed size of every entry named so, in its local and its
// central header, set to the claim.
inline void PatchClaim(std::vector<uint8_t>& bytes, const std::string& name, uint32_t claim)
{
    auto put = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
        const bool local = std::memcmp(&bytes[at], "PK\x03\x04", 4) == 0;
        const bool central = std::memcmp(&bytes[at], "PK\x01\x02", 4) == 0;
        if (!local && !central) continue;
        const size_t nameAt = at + (local ? 30 : 46);
        const size_t length = bytes[at + (local ? 26 : 28)] | (bytes[at + (local ? 27 : 29)] << 8);
        if (length != name.size() || nameAt + length > bytes.size()) continue;
        if (std::memcmp(&bytes[nameAt], name.data(), length) != 0) continue;
        put(at + (local ? 22 : 24), claim);
    }
}

inline std::vector<uint8_t> Make(const std::string& folder, const std::vector<Item>& items)
{
    const std::string path = folder + "/made.zip";
    WriteFile(path, items);
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

// The 43 files a theme must hold, each a few bytes.
inline std::vector<Item> RequiredItems()
{
    static const char* const names[] = {
        "topbar.png",   "system.png",    "arrows.png",     "vcbutton.png",   "vcbar.png",     "buttonB.png",
        "buttonR.png",  "buttonL.png",   "buttons.png",    "zqearrows.png",  "ecasterik.png", "stbg.png",
        "starrow.png",  "sttopbar.png",  "stonoff.png",    "stlrL.png",      "stlrs.png",     "stbutton.png",
        "stsystem.png", "stbox.png",     "stfirstbox.png", "stlastbox.png",  "sback.png",     "exit.png",
        "ppressed.png", "ptbox.png",     "ptbutton.png",   "pwbox.png",      "pwkey.png",     "pwasterik.png",
        "pwback.png",   "buttonG.png",   "buttonLG.png",   "tbaron.png",     "tbaroff.png",   "srroll.png",
        "srcover.png",  "subbutton.png", "stbuttonL.png",  "iconfolder.png", "zoominout.png", "sarrows.png",
        "smenu.png"};
    std::vector<Item> items;
    for (const char* name : names) items.push_back({std::string("gfx/") + name, std::string("pkg:") + name});
    return items;
}

}  // namespace packagemaker
