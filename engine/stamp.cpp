// The knowledge tables' stamp: FNV-1a (64 bits) over every field of the sections, the
// banners and the frame's table, each number and text framed by its length and kind, so
// that no two different tables read as the same bytes.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/digits.h"
#include "engine/knowledge.h"

namespace glx {
namespace {

class Digest {
 public:
  void bytes(std::string_view s) {
    for (unsigned char c : s) {
      h_ ^= c;
      h_ *= 0x100000001b3ULL;
    }
  }
  void text(std::string_view s) {
    number(static_cast<long long>(s.size()));
    bytes(s);
  }
  void number(long long n) {
    bytes(std::to_string(n) + ";");
  }
  void colours(const Colours& c) {
    number(static_cast<int>(c.fg));
    number(static_cast<int>(c.bg));
  }
  // in thousandths, so no locale's decimal point or float printing enters the stamp
  void tone(const ToneSpec& t) {
    number(std::llround(t.hz * 1000));
    number(std::llround(t.ticks * 1000));
  }
  void lines(const std::vector<FrameLine>& lines) {
    number(static_cast<long long>(lines.size()));
    for (const FrameLine& l : lines) {
      number(l.row);
      number(l.col);
      text(l.text.cp866);
    }
  }
  void ids(const std::vector<NodeId>& ids) {
    number(static_cast<long long>(ids.size()));
    for (const NodeId& id : ids) text(id);
  }
  std::string hex() const { return padded_digits(h_, 16, 16); }

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::string tables_stamp(const std::vector<const Section*>& sections,
                         const std::vector<BannerTitle>& banners, const FrameTable& f) {
  Digest d;
  d.number(static_cast<long long>(sections.size()));
  for (const Section* s : sections) {
    d.text(s->prefix);
    d.number(static_cast<long long>(s->nodes.size()));
    for (const Node& node : s->nodes) {
      d.text(node.id);
      d.number(static_cast<long long>(node.script.size()));
      for (const Op& op : node.script) {
        d.number(static_cast<int>(op.kind));
        d.number(op.row);
        d.number(op.col);
        d.text(op.text.cp866);
        d.number(op.count);
      }
      d.number(static_cast<int>(node.ending.kind));
      d.ids(node.ending.targets);
      d.text(node.ending.fallback);
    }
  }
  d.number(static_cast<long long>(banners.size()));
  for (const BannerTitle& b : banners) {
    d.text(b.prefix);
    d.text(b.title.cp866);
    d.number(b.column);
  }
  d.colours(f.title_colours);
  d.lines(f.title_lines);
  d.colours(f.menu_clear);
  d.colours(f.menu_colours);
  d.number(static_cast<long long>(f.chime.size()));
  for (const ToneSpec& t : f.chime) d.tone(t);
  d.lines(f.menu_lines);
  d.number(f.question_row);
  d.number(f.question_col);
  d.text(f.question.cp866);
  d.ids(f.menu_targets);
  d.text(f.menu_fallback);
  d.tone(f.finish_beep);
  d.number(f.finish_clear_row);
  d.number(f.finish_clear_count);
  d.number(f.footer_row);
  d.text(f.footer.cp866);
  return d.hex();
}

}  // namespace glx
