// The character tables of the terminal's code set, built once through iconv so that the
// renderer and the key decoder never convert at run time, with a readable substitute for
// each screen character the code set lacks.
#include "terminal/encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>

#include "console/cp866.h"

namespace glx {
namespace {

bool is_utf8(std::string_view codeset) {
  std::string s;
  for (char c : codeset)
    if (c != '-' && c != '_') s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s == "UTF8";
}

// One character through an open iconv descriptor; empty when it has no counterpart.
std::string convert(iconv_t cd, char in) {
  char out[16];
  char* in_p = &in;
  size_t in_left = 1;
  char* out_p = out;
  size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1)) return {};
  if (iconv(cd, nullptr, nullptr, &out_p, &out_left) == static_cast<size_t>(-1)) return {};
  return std::string(out, out_p);
}

// One character for a screen character the terminal's code set lacks: every cell stays one
// column wide, so a substitute is a single ASCII character.
std::string substitute(uint8_t cp866) {
  const char32_t u = cp866_to_unicode(cp866);
  if (u == U'─' || u == U'━') return "-";
  if (u == U'═') return "=";
  if (u == U'│' || u == U'║' || u == U'┃') return "|";
  if (u >= 0x2500 && u <= 0x257F) return "+";  // corners, tees and crosses
  if (u >= 0x2580 && u <= 0x259F) return "#";  // blocks and shades
  // Cyrillic by the letter that reads closest to it in Latin
  static constexpr char kLatin[] = "ABVGDEZZIJKLMNOPRSTUFHCCSS'Y'EUA";
  if (u >= U'А' && u <= U'Я') return std::string(1, kLatin[u - U'А']);
  if (u >= U'а' && u <= U'я') {
    const char c = kLatin[u - U'а'];
    return std::string(1, c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  if (u == U'Ё') return "E";
  if (u == U'ё') return "e";
  return "?";
}

}  // namespace

TerminalEncoding::TerminalEncoding(std::string_view codeset) : utf8_(is_utf8(codeset)) {
  in_.fill(-1);
  for (int c = 0; c < 256; ++c) {
    // CP866 0-31 and 127 are glyphs on a PC but controls on a terminal; no screen text
    // holds them, and none must reach the terminal raw.
    if (c < 32 || c == 127) out_[c].assign(1, '?');
    else if (c < 128 || utf8_) out_[c] = cp866_to_utf8(std::string(1, static_cast<char>(c)));
  }
  if (utf8_) return;
  const std::string name(codeset);
  iconv_t to_term = iconv_open(name.c_str(), "CP866");
  iconv_t from_term = iconv_open("CP866", name.c_str());
  for (int c = 128; c < 256; ++c) {
    std::string bytes;
    if (to_term != reinterpret_cast<iconv_t>(-1)) bytes = convert(to_term, static_cast<char>(c));
    out_[c] = bytes.empty() ? substitute(static_cast<uint8_t>(c)) : bytes;
    if (from_term != reinterpret_cast<iconv_t>(-1)) {
      const std::string back = convert(from_term, static_cast<char>(c));
      if (back.size() == 1) in_[c] = static_cast<uint8_t>(back[0]);
    }
  }
  if (to_term != reinterpret_cast<iconv_t>(-1)) iconv_close(to_term);
  if (from_term != reinterpret_cast<iconv_t>(-1)) iconv_close(from_term);
}

std::string TerminalEncoding::locale_codeset() {
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  // Plain ASCII is what the C locale reports when no locale was set at all (a bare ssh or
  // tmux session, a service): it says nothing of the terminal, and ASCII cannot show one
  // Russian letter, so take the usual terminal of today instead.
  if (codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII") return "UTF-8";
  return codeset;
}

std::string TerminalEncoding::encode(std::string_view cp866) const {
  std::string bytes;
  for (char c : cp866) bytes += encode(static_cast<uint8_t>(c));
  return bytes;
}

KeyDecoder::EightBit TerminalEncoding::eight_bit() const {
  if (utf8_) return {};
  return [table = in_](uint8_t b) { return table[b]; };
}

}  // namespace glx
