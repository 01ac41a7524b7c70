// One readable line per frame, for the emulator's log: what travelled, in
// which direction, and what it means.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestra::emu {

// "0F read EqUser, 99 chunks, current settings" and the like.
std::string DescribeCommand(std::span<const uint8_t> payload);
std::string DescribeReply(std::span<const uint8_t> payload);

// "<tag> <link> [n] hex... | meaning", the hex cut after 16 bytes.
std::string FormatFrameLine(std::string_view tag, std::string_view link, std::span<const uint8_t> bytes,
                            std::string_view meaning);

}  // namespace kestra::emu
