/*
 * Turns the raw bytes of a name into UTF-8, and for people into a form with control characters
 * spelled out. The encoding is decided for a whole name: is_utf8 walks it one sequence at a time
 * with utf8_length_at, and append_utf8 either copies it or converts every byte from ISO 8859-2.
 * to_visible escapes after that conversion, so it has one encoding to examine. Nothing here keeps
 * state between calls.
 */
#include "report/NameText.h"

#include <algorithm>
#include <cstdint>

namespace depkeep {

namespace {

// ISO 8859-2 bytes A0..FF as code points; 80..9F are the C1 controls.
constexpr std::uint16_t kLatin2High[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,  // A0
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,  // A8
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,  // B0
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Bytes below A0 are their own code points, and the table starts at A0: B1 is entry 17, U+0105.
std::uint32_t latin2_code_point(unsigned char byte) {
  return byte < 0xA0 ? byte : kLatin2High[byte - 0xA0];
}

// Continuation bytes have the form 10xxxxxx, 80 to BF.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// `at` must be below text.size(), as the lead byte is read before any length check. The lead gives
// the length and the top bits, and each continuation byte adds six more: C3 A9 gives 3, then 3 <<
// 6 | 0x29 = 0xE9.
std::size_t utf8_length_at(std::string_view text, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const std::size_t left = text.size() - at;
  const unsigned char lead = *p;
  if (lead < 0x80) return 1;
  std::size_t length;
  // `least` is the smallest code that needs this many bytes. C0 80 decodes to 0, below 0x80, and
  // is refused as overlong.
  std::uint32_t code, least;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    // A continuation byte, or F8 to FF, cannot start a sequence.
    return 0;
  }
  // This must come before the loop, which would otherwise read past the end of a cut-off sequence.
  if (left < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(p[i])) return 0;
    code = code << 6 | (p[i] & 0x3Fu);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // ASCII runs are the common case.
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8_length_at(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// One invalid byte changes how the whole name is read: C3 A9 alone is copied as one character, but
// C3 A9 FF becomes three, U+0102, U+0160 and U+02D9.
void append_utf8(std::string_view name, std::string& out) {
  if (is_utf8(name)) {
    out.append(name);
    return;
  }
  for (const char c : name) {
    const std::uint32_t code = latin2_code_point(static_cast<unsigned char>(c));
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      // Five high bits, then six low ones: U+0105 becomes C4 85.
      out.push_back(static_cast<char>(0xC0 | code >> 6));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | code >> 12));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
}

std::string to_utf8(std::string_view name) {
  std::string out;
  append_utf8(name, out);
  return out;
}

std::string to_visible(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (shows_as_is(name)) return std::string(name);  // the common case
  // After conversion a control from U+0080 to U+009F has one form, C2 and its code. A lone byte 85
  // becomes C2 85 here and is shown as \x85.
  const std::string utf8 = to_utf8(name);
  std::string out;
  out.reserve(utf8.size());
  auto escape = [&out](unsigned char code) {
    out += "\\x";
    out.push_back(kHex[code >> 4]);
    out.push_back(kHex[code & 0xF]);
  };
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // At the last byte `next` is 0, which cannot match the range tested below.
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      // In valid UTF-8, C2 occurs only as a lead byte, so this cannot match inside another
      // character. Both bytes are consumed, and the escape shows the code, not the bytes.
      escape(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
      escape(next);
      ++i;
    } else if (byte == '\\') {
      out += "\\\\";
    } else {
      // Longer characters pass through here one byte at a time, unchanged.
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

// Bytes from 80 up fail whether char is signed (negative, below 0x20) or unsigned (above 0x7F). An
// empty name passes.
bool shows_as_is(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
}

}  // namespace depkeep
