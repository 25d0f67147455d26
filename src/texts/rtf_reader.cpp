#include "texts/rtf_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "texts/cp1251.h"

namespace lumiglow {
namespace {

// Past this depth an opening brace is only counted in overflow_depth_, so that its closing brace
// is absorbed without popping a real state.
constexpr int kMaxGroupDepth = 256;  // deeper groups share the innermost state
// After the cut, the remaining letters are not read as a new word; the main loop takes them as
// plain text.
constexpr int kMaxWordLength = 32;   // longer letter runs are cut into words
// Digits past the tenth are consumed but ignored, so the value stays below 10^10 and fits a long
// long until it is clamped to int range. For example, \fs123456789012 reads as 1234567890.
constexpr int kMaxParameterDigits = 10;

enum class Destination { kText, kFontTable, kColourTable, kSkip };

// Copied on '{' and dropped on '}', so formatting set inside a group ends with that group.
struct GroupState {
  RtfFormat format;
  Destination destination = Destination::kText;
  int code_page = 0;             // 0: the document's code page
  int fallback_count = 1;        // \uc
  // Lets the group's first control word open a destination even when the group already inherits a
  // non-text destination.
  bool destination_open = true;  // the next control word may still name a destination
};

// Destinations whose content is not text for the reader.
bool IsSkippedDestination(std::string_view word) {
  // Every entry is padded with spaces on both sides, so only whole words match. For example,
  // "author" finds " author ", but "auth" finds nothing.
  static constexpr std::string_view kSkipped =
      " stylesheet info pict object header headerl headerr headerf footer footerl footerr"
      " footerf footnote fldinst listtable listoverridetable revtbl rsidtbl generator filetbl"
      " xmlnstbl themedata colorschememapping latentstyles datastore pgdsctbl bkmkstart bkmkend"
      " author operator title subject keywords comment doccomm company annotation atnid"
      " atnauthor txe ";
  const std::string needle = " " + std::string(word) + " ";
  return kSkipped.find(needle) != std::string_view::npos;
}

// Windows-1252 bytes 0x80..0x9F; the rest of the page is Latin-1.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The Windows code page of a font's \fcharset; 0 keeps the document's.
int CodePageOfCharset(int charset) {
  // Any charset not listed, including 0 and 1, gives 0. Character then falls back to the
  // document's code page.
  switch (charset) {
    case 204:
      return 1251;
    case 238:
      return 1250;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 186:
      return 1257;
    case 0:
    case 1:
    default:
      return 0;
  }
}

// Run moves document_ out, so each Reader parses exactly one input. Font code pages, colours,
// alignment, the fallback count and a pending high surrogate live here rather than in groups.
class Reader {
 public:
  // The base state is never popped (see CloseGroup), so State() always has an element.
  explicit Reader(std::string_view bytes) : in_(bytes) { stack_.emplace_back(); }

  RtfDocument Run() {
    // Only '{', '}' and '\\' are structural. Bare CR and LF vanish, and every other byte is text
    // of the current destination.
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{':
          OpenGroup();
          break;
        case '}':
          CloseGroup();
          break;
        case '\\':
          ControlSequence();
          break;
        case '\r':
        case '\n':
          break;
        default:
          Character(static_cast<unsigned char>(c));
          break;
      }
    }
    // Flushes trailing text that has no closing \par. A final \par does not add an empty
    // paragraph, because this implicit end needs runs.
    EndParagraph(false);
    return std::move(document_);
  }

 private:
  GroupState& State() { return stack_.back(); }

  void OpenGroup() {
    fallback_left_ = 0;
    if (static_cast<int>(stack_.size()) >= kMaxGroupDepth) {
      ++overflow_depth_;
      return;
    }
    // The copy keeps the parent's destination: a group nested in a font table or a skipped group
    // stays one.
    GroupState inner = State();
    inner.destination_open = true;
    stack_.push_back(inner);
  }

  void CloseGroup() {
    fallback_left_ = 0;
    if (overflow_depth_ > 0) {
      --overflow_depth_;
      return;
    }
    if (stack_.size() > 1) stack_.pop_back();  // a stray '}' at the top is ignored
  }

  void ControlSequence() {
    // A backslash as the very last byte is dropped.
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (IsLetter(c)) {
      ControlWord();
      return;
    }
    ++pos_;
    switch (c) {
      case '\'':
        HexCharacter();
        break;
      case '*':
        // \* marks the group skipped whatever word follows, so an optional destination the reader
        // doesn't know disappears with its text.
        State().destination = Destination::kSkip;
        break;
      case '\\':
      case '{':
      case '}':
        Character(static_cast<unsigned char>(c));
        break;
      case '~':
        Emit(0x00A0);
        break;
      case '_':
        Emit(0x2011);
        break;
      case '\r':
      case '\n':
        // A backslash before a line break acts as \par. It goes through Word, so inside the tables
        // it is ignored.
        Word("par", false, 0);
        break;
      default:
        ConsumeFallback();
        break;  // \- \: \| and unknown symbols show nothing
    }
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void ControlWord() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < kMaxWordLength) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool negative = false, has_parameter = false;
    long long parameter = 0;
    // A '-' is a sign only when a digit follows it. Otherwise it is left in the input as text.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    for (int digits = 0; pos_ < in_.size() && IsDigit(in_[pos_]); ++digits, ++pos_) {
      if (digits < kMaxParameterDigits) parameter = parameter * 10 + (in_[pos_] - '0');
      has_parameter = true;
    }
    // One space after a control word is its delimiter and is consumed. Any further spaces are
    // text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    parameter = std::clamp(negative ? -parameter : parameter, -2147483647LL, 2147483647LL);
    Word(word, has_parameter, static_cast<int>(parameter));
  }

  void Word(std::string_view word, bool has_parameter, int parameter) {
    GroupState& s = State();
    // Read and then cleared, so only the first control word after '{' counts as opening the group.
    const bool first_in_group = s.destination_open;
    s.destination_open = false;

    // Binary data is skipped whatever the destination.
    if (word == "bin") {
      // \bin skips its byte count even in skipped groups, since raw bytes may contain braces. The
      // skip is capped at the input's end, so \bin999 near the end simply stops there.
      const std::size_t length = has_parameter && parameter > 0 ? parameter : 0;
      pos_ += std::min(length, in_.size() - pos_);
      return;
    }
    if (word == "uc") {
      s.fallback_count = std::clamp(parameter, 0, 16);
      return;
    }
    if (s.destination == Destination::kSkip) return;

    // In text, these words switch the destination wherever they appear. Elsewhere they only count
    // as the group's first word.
    if (first_in_group || s.destination == Destination::kText) {
      if (word == "fonttbl") {
        s.destination = Destination::kFontTable;
        return;
      }
      if (word == "colortbl") {
        s.destination = Destination::kColourTable;
        // A new colour table replaces earlier entries, and a half-read entry is discarded.
        colours_.clear();
        PendingColourReset();
        return;
      }
      if (IsSkippedDestination(word)) {
        s.destination = Destination::kSkip;
        return;
      }
    }

    if (s.destination == Destination::kFontTable) {
      // \f inside the table picks the font that the following \fcharset or \cpg applies to. The
      // last setting for a font wins.
      if (word == "f")
        font_ = parameter;
      else if (word == "fcharset")
        font_code_pages_[font_] = CodePageOfCharset(parameter);
      else if (word == "cpg")
        font_code_pages_[font_] = parameter;
      return;
    }
    if (s.destination == Destination::kColourTable) {
      // Components are clamped, so \red300 is stored as 255.
      const int value = std::clamp(parameter, 0, 255);
      if (word == "red")
        red_ = value, colour_set_ = true;
      else if (word == "green")
        green_ = value, colour_set_ = true;
      else if (word == "blue")
        blue_ = value, colour_set_ = true;
      return;
    }
    TextWord(word, has_parameter, parameter);
  }

  void TextWord(std::string_view word, bool has_parameter, int parameter) {
    GroupState& s = State();
    RtfFormat& f = s.format;
    // A toggle without a parameter, or with a nonzero one, turns on. For example, \b0 turns bold
    // off.
    const bool on = !has_parameter || parameter != 0;
    if (word == "u") {
      Unicode(parameter);
      return;
    }
    if (word == "par" || word == "sect" || word == "page") {
      ConsumeFallback();
      EndParagraph(true);
    } else if (word == "line") {
      EmitConsumingFallback('\n');
    } else if (word == "tab") {
      EmitConsumingFallback('\t');
    } else if (word == "emdash") {
      EmitConsumingFallback(0x2014);
    } else if (word == "endash") {
      EmitConsumingFallback(0x2013);
    } else if (word == "bullet") {
      EmitConsumingFallback(0x2022);
    } else if (word == "lquote") {
      EmitConsumingFallback(0x2018);
    } else if (word == "rquote") {
      EmitConsumingFallback(0x2019);
    } else if (word == "ldblquote") {
      EmitConsumingFallback(0x201C);
    } else if (word == "rdblquote") {
      EmitConsumingFallback(0x201D);
    } else {
      ConsumeFallback();
      if (word == "ansicpg")
        document_code_page_ = parameter;
      else if (word == "b")
        f.bold = on;
      else if (word == "i")
        f.italic = on;
      else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw")
        f.underline = on;
      else if (word == "ulnone")
        f.underline = false;
      else if (word == "fs")
        f.half_points = std::clamp(has_parameter ? parameter : 24, 2, 400);
      else if (word == "cf")
        f.colour = ColourAt(parameter);
      else if (word == "plain")
        f = RtfFormat(), s.code_page = 0;
      else if (word == "f")
        s.code_page = FontCodePage(parameter);
      else if (word == "pard")
        align_ = RtfAlign::kLeft;
      else if (word == "ql")
        align_ = RtfAlign::kLeft;
      else if (word == "qc")
        align_ = RtfAlign::kCentre;
      else if (word == "qr")
        align_ = RtfAlign::kRight;
      else if (word == "qj")
        align_ = RtfAlign::kJustify;
    }
  }

  int ColourAt(int index) const {
    if (index < 0 || index >= static_cast<int>(colours_.size())) return -1;
    return colours_[index];
  }

  int FontCodePage(int font) const {
    const auto found = font_code_pages_.find(font);
    return found == font_code_pages_.end() ? 0 : found->second;
  }

  void PendingColourReset() {
    red_ = green_ = blue_ = 0;
    colour_set_ = false;
  }

  // The position advances only over valid digits. In "\'4z", the 4 is consumed and z is then read
  // as text.
  void HexCharacter() {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
      if (pos_ >= in_.size()) return;
      const char h = in_[pos_];
      int digit;
      if (IsDigit(h))
        digit = h - '0';
      else if (h >= 'a' && h <= 'f')
        digit = h - 'a' + 10;
      else if (h >= 'A' && h <= 'F')
        digit = h - 'A' + 10;
      else
        return;  // a broken escape shows nothing
      ++pos_;
      value = value * 16 + digit;
    }
    // Routing through Character applies destination, fallback and code page. So \'3b in the colour
    // table ends an entry like ';'.
    Character(static_cast<unsigned char>(value));
  }

  void Character(unsigned char byte) {
    GroupState& s = State();
    if (s.destination == Destination::kSkip) return;
    if (s.destination == Destination::kColourTable) {
      if (byte == ';') {
        // A ';' closes one colour entry. For example, \red255\green128\blue0; stores 0xFF8000, and
        // a bare ';' stores -1.
        colours_.push_back(colour_set_ ? (red_ << 16) | (green_ << 8) | blue_ : -1);
        PendingColourReset();
      }
      return;
    }
    if (s.destination == Destination::kFontTable) return;  // font names are not needed
    s.destination_open = false;
    if (fallback_left_ > 0) {
      --fallback_left_;
      return;
    }
    // Of the control bytes, only the tab survives. CR and LF never reach here from the main loop.
    if (byte < 0x20) {
      if (byte == '\t') Emit('\t');
      return;  // other control bytes show nothing
    }
    // A font's code page chosen in the group wins over the document's.
    Emit(Decode(byte, s.code_page != 0 ? s.code_page : document_code_page_));
  }

  static uint32_t Decode(unsigned char byte, int code_page) {
    // ASCII bytes are the same in every code page handled.
    if (byte < 0x80) return byte;
    // A 1251 byte is converted through the shared converter and read back from its UTF-8.
    if (code_page == 1251) {
      const std::string utf8 = Utf8FromCp1251(std::string(1, static_cast<char>(byte)));
      return Utf8Decode(utf8);
    }
    // Code pages without a table here read as Windows-1252.
    if (byte < 0xA0) return kCp1252High[byte - 0x80];
    // Bytes 0xA0..0xFF equal their code points.
    return byte;
  }

  // Only the first character is read, covering one- to three-byte forms. Empty input or a
  // four-byte lead gives U+FFFD.
  static uint32_t Utf8Decode(const std::string& utf8) {
    if (utf8.empty()) return 0xFFFD;
    const auto b0 = static_cast<unsigned char>(utf8[0]);
    if (b0 < 0x80) return b0;
    if (utf8.size() >= 2 && (b0 & 0xE0) == 0xC0)
      return ((b0 & 0x1F) << 6) | (static_cast<unsigned char>(utf8[1]) & 0x3F);
    if (utf8.size() >= 3 && (b0 & 0xF0) == 0xE0)
      return ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[1]) & 0x3F) << 6) |
             (static_cast<unsigned char>(utf8[2]) & 0x3F);
    return 0xFFFD;
  }

  void Unicode(int parameter) {
    ConsumeFallback();
    uint32_t code = static_cast<uint32_t>(parameter < 0 ? parameter + 65536 : parameter) & 0xFFFF;
    // Emit(0) first turns any earlier unpaired high half into U+FFFD.
    if (code >= 0xD800 && code <= 0xDBFF) {
      Emit(0);  // settles a lone high half before this one
      high_surrogate_ = code;
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      const uint32_t high = high_surrogate_;
      high_surrogate_ = 0;
      // For example, 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low half
      // with no pending high half gives U+FFFD.
      Emit(high != 0 ? 0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00) : 0xFFFD);
    } else if (code != 0) {
      Emit(code);
    }
    fallback_left_ = State().fallback_count;
  }

  // A control word inside a \u fallback counts as one of its characters.
  void ConsumeFallback() {
    if (fallback_left_ > 0) --fallback_left_;
  }

  void EmitConsumingFallback(uint32_t code) {
    if (fallback_left_ > 0) {
      --fallback_left_;
      return;
    }
    Emit(code);
  }

  // Code 0 only settles a pending high half.
  void Emit(uint32_t code) {
    if (State().destination != Destination::kText) return;
    if (high_surrogate_ != 0) {  // a high half not followed by its low half
      high_surrogate_ = 0;
      AppendText(0xFFFD);
    }
    if (code != 0) AppendText(code);
  }

  void AppendText(uint32_t code) {
    auto& runs = paragraph_.runs;
    const RtfFormat& f = State().format;
    // Adjacent text with equal format shares one run, even across group boundaries.
    if (runs.empty() || !(runs.back().format == f)) runs.push_back(RtfRun{{}, f});
    AppendUtf8(runs.back().text, code);
  }

  void EndParagraph(bool explicit_end) {
    // An implicit end adds a paragraph only if it has text.
    if (!explicit_end && paragraph_.runs.empty()) return;
    if (State().destination != Destination::kText && explicit_end) return;
    // The paragraph takes the alignment current at its end. align_ is not reset, so it carries on
    // until \pard or another \q word.
    paragraph_.align = align_;
    document_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = RtfParagraph();
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<GroupState> stack_;
  int overflow_depth_ = 0;
  // Bytes read as Windows-1252 until \ansicpg changes the page.
  int document_code_page_ = 1252;
  int fallback_left_ = 0;
  // 0 means no high half is waiting for its low half.
  uint32_t high_surrogate_ = 0;
  int font_ = 0;
  // Font number to code page. Fonts missing from the map, or mapped to 0, use the document's page.
  std::map<int, int> font_code_pages_;
  // Entries in table order: 0xRRGGBB, or -1 for a bare ';'.
  std::vector<int> colours_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colour_set_ = false;
  RtfAlign align_ = RtfAlign::kLeft;
  RtfParagraph paragraph_;
  RtfDocument document_;
};

// Works byte by byte. UTF-8 sequences pass through unchanged because every escaped character is
// ASCII. A tab becomes two em spaces.
void AppendEscaped(std::string& html, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\n':
        html += "<br>";
        break;
      case '\t':
        html += "&#8195;&#8195;";
        break;
      default:
        html += c;
        break;
    }
  }
}

std::string HexColour(int rgb) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  // Six hex digits from bits 23..0, so 0xFF8000 gives "#ff8000".
  for (int shift = 20; shift >= 0; shift -= 4) out += kDigits[(rgb >> shift) & 0xF];
  return out;
}

const char* AlignName(RtfAlign align) {
  switch (align) {
    case RtfAlign::kCentre:
      return "center";
    case RtfAlign::kRight:
      return "right";
    case RtfAlign::kJustify:
      return "justify";
    case RtfAlign::kLeft:
    default:
      return "left";
  }
}

}  // namespace

// A fresh Reader per call, so no state carries over between documents.
RtfDocument ParseRtf(std::string_view bytes) {
  return Reader(bytes).Run();
}

std::string RtfToHtml(const RtfDocument& document) {
  std::string html;
  for (const RtfParagraph& p : document.paragraphs) {
    // Zero margins keep vertical spacing to the blank paragraphs the RTF itself has.
    html += "<p style=\"margin-top:0; margin-bottom:0; text-align:";
    html += AlignName(p.align);
    html += "\">";
    // A blank paragraph gets a non-breaking space so it is not empty and still takes a line.
    if (p.runs.empty()) html += "&#160;";
    for (const RtfRun& run : p.runs) {
      const RtfFormat& f = run.format;
      // Half points become points: 25 gives "12.5pt", and 24 gives "12pt".
      html += "<span style=\"font-size:" + std::to_string(f.half_points / 2) +
              (f.half_points % 2 ? ".5" : "") + "pt";
      if (f.bold) html += "; font-weight:bold";
      if (f.italic) html += "; font-style:italic";
      if (f.underline) html += "; text-decoration:underline";
      // -1 writes no color, leaving the viewer's own.
      if (f.colour >= 0) html += "; color:" + HexColour(f.colour);
      html += "\">";
      AppendEscaped(html, run.text);
      html += "</span>";
    }
    html += "</p>";
  }
  return html;
}

}  // namespace lumiglow
