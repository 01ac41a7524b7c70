// One readable line per frame, for the emulator's log: what travelled, in
// which direction, and what it means.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestra::emu {

// "0F read EqUser, 99 chunks, current settings" and the like.
std::string DescribeCommand(std::span<const uint8_t> payload);
std::string DescribeReply(std::span<const uint8_t> payload);

// "<tag> <link> [n] hex... | meaning", the hex cut after 16 bytes.
std::string FormatFrameLine(std::string_view tag, std::string_view link, std::span<const uint8_t> bytes,
                            std::string_view meaning);

// What a window write changed in a block, one named value a line, from the
// block before and after it: "CH1 band 18 gain 100", "overlay mask 0x0004".
// Values are as the block holds them (raw); bytes without a name are given
// by offset.
std::vector<std::string> DescribeEqUserChanges(std::span<const uint8_t> before, std::span<const uint8_t> after);
std::vector<std::string> DescribeEqUser2Changes(std::span<const uint8_t> before, std::span<const uint8_t> after);
// The group block: "sub setup mask 0x0030", "delay group 1 mask 0x000A".
std::vector<std::string> DescribeEqUser3Changes(std::span<const uint8_t> before, std::span<const uint8_t> after);

}  // namespace kestra::emu
