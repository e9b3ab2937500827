// SPDX-License-Identifier: MIT
#include "version_info.h"

#include <stdexcept>

#include "little_endian_reader.h"

namespace kestrawing::resource_reader {

namespace {

// Every level of a version resource is the same block: length, value length, type (1 text,
// 0 binary), a UTF-16 key, the value and child blocks, each part 32-bit aligned.
struct Block {
    std::string key;
    uint16_t type;
    size_t value_offset;
    size_t value_size;  // in bytes
    size_t children_offset;
    size_t end;
};

// Adds the block layout and UTF-16 text to the bounds-checked reads. It refers to the resource's
// bytes without copying them, so they must outlive the reader.
class BlockReader : public LittleEndianReader {
public:
    explicit BlockReader(const std::vector<uint8_t>& bytes) : LittleEndianReader(bytes, "version resource truncated") {}

    // UTF-16 up to the terminator or `end`, as UTF-8; returns the offset after the terminator.
    std::string text(size_t offset, size_t end, size_t* after = nullptr) const {
        std::string out;
        for (; offset + 2 <= end; offset += 2) {
            uint32_t unit = u16(offset);
            if (unit == 0) {
                offset += 2;
                break;
            }
            // A surrogate pair takes two units for one character: D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600. The extra step here, plus the loop's own, moves past both
            // units.
            if (unit >= 0xD800 && unit < 0xDC00 && offset + 4 <= end) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (u16(offset + 2) - 0xDC00);
                offset += 2;
            }
            append_utf8(out, unit);
        }
        if (after) {
            *after = offset;
        }
        return out;
    }

    // Decodes the block at offset, which must end within limit, the end of the enclosing block.
    // Offsets in the result count from the start of the resource, not of the block.
    Block block(size_t offset, size_t limit) const {
        const size_t length = u16(offset);
        const uint16_t value_length = u16(offset + 2);
        Block block;
        block.type = u16(offset + 4);
        block.end = offset + length;
        // The minimum of 6 covers the three header words and also ensures that children() moves
        // forward with each block.
        if (length < 6 || block.end > limit) {
            throw std::runtime_error("version resource block out of bounds");
        }
        size_t after_key = 0;
        block.key = text(offset + 6, block.end, &after_key);
        block.value_offset = align(after_key);
        // Text values give their length in 16-bit units, binary ones in bytes: a text length of 5
        // means 10 bytes.
        block.value_size = block.type == 1 ? value_length * 2u : value_length;
        // A value that claims more than its block holds is cut at the block's end, not rejected;
        // one that would start beyond the end becomes empty.
        if (block.value_offset + block.value_size > block.end) {
            block.value_size = block.value_offset < block.end ? block.end - block.value_offset : 0;
        }
        block.children_offset = align(block.value_offset + block.value_size);
        return block;
    }

    // Lists the direct children only; callers descend by passing a child back in. A parent without
    // room for another header gives an empty list.
    std::vector<Block> children(const Block& parent) const {
        std::vector<Block> blocks;
        for (size_t at = parent.children_offset; at + 6 <= parent.end;) {
            blocks.push_back(block(at, parent.end));
            at = align(blocks.back().end);
        }
        return blocks;
    }

private:
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    static size_t align(size_t offset) { return (offset + 3) & ~size_t{3}; }

    // The lead byte shows the sequence length and each later byte carries six bits: 0xE9 becomes
    // C3 A9, and 0x20AC becomes E2 82 AC.
    static void append_utf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
};

}  // namespace

VersionInfo decode_version_info(const std::vector<uint8_t>& resource) {
    const BlockReader reader(resource);
    const Block root = reader.block(0, resource.size());
    // The fixed part must be 52 bytes long, so the version fields read below, up to byte 24 of it,
    // lie inside the value.
    if (root.key != "VS_VERSION_INFO" || root.value_size < 52 || reader.u32(root.value_offset) != 0xFEEF04BD) {
        throw std::runtime_error("not a version resource");
    }
    VersionInfo info;
    const size_t fixed = root.value_offset;
    // Each version is two 32-bit words with the more significant half in the upper 16 bits, which
    // little-endian order stores second. Words 0x00010000 and 0x00000001 give 1, 0, 0, 1.
    auto version = [&](size_t most, size_t least) {
        return std::array<uint16_t, 4>{reader.u16(most + 2), reader.u16(most), reader.u16(least + 2),
                                       reader.u16(least)};
    };
    info.file_version = version(fixed + 8, fixed + 12);
    info.product_version = version(fixed + 16, fixed + 20);

    for (const Block& section : reader.children(root)) {
        if (section.key == "StringFileInfo") {
            for (const Block& table : reader.children(section)) {
                // Tables sharing a name are merged into one map, and a later entry with the same
                // key replaces the earlier text.
                auto& strings = info.string_tables[table.key];
                for (const Block& entry : reader.children(table)) {
                    strings[entry.key] = reader.text(entry.value_offset, entry.value_offset + entry.value_size);
                }
            }
        } else if (section.key == "VarFileInfo") {
            for (const Block& variable : reader.children(section)) {
                if (variable.key != "Translation") {
                    continue;
                }
                // The value is an array of four-byte pairs, language first; a remainder shorter
                // than four bytes is ignored.
                for (size_t at = variable.value_offset; at + 4 <= variable.value_offset + variable.value_size;
                     at += 4) {
                    info.translations.push_back({reader.u16(at), reader.u16(at + 2)});
                }
            }
        }
    }
    return info;
}

}  // namespace kestrawing::resource_reader
