// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4), for byte blocks stored
// in text files (the preferences file's "data" attributes).
//
//     std::string text = stlutils::EncodeBase64(bytes.data(), bytes.size());
//     std::vector<uint8_t> decoded;
//     bool complete = stlutils::DecodeBase64(text, decoded);
//
// The decoder keeps what it decoded before a character outside the alphabet, so that a damaged
// entry loses only its tail. Thread-safe; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Norvane::stlutils {

std::string EncodeBase64(const uint8_t* bytes, size_t length);

// Decodes `text` into `bytes` (replacing their contents). Decoding stops at the first "=" (the
// padding) or at the first character outside the alphabet; every whole byte that the characters
// before it carry is kept. False when it stopped at an invalid character.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes);

} // namespace Norvane::stlutils
