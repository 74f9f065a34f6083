// The engine's own screens over a consultation: the help (F1) and the record (F3), opened
// and fed keys; the break key acts in them as at any text written.
#include <string>
#include <utility>

#include "console/cp866.h"
#include "engine/engine.h"

namespace glx {

// The break key acts at the next text written; the engine's own screens count as written
// text, so it is checked here too, by writing nothing at all.
void Engine::check_break() { console_.write_text({}); }

void Engine::open_overlay(Overlay::Kind kind) {
  guarded([this] { check_break(); });
  if (ended()) return;
  const HelpTable& h = knowledge_.help();
  Overlay::Words words{h.help_title.cp866, h.paging_hint.cp866, h.page_word.cp866,
                       h.of_word.cp866, knowledge_.frame().menu_colours};
  if (kind == Overlay::Kind::kRecord) {
    words.title = (reopened() ? h.reopened_title : h.record_title).cp866;
    const RecordLog::Lines view = log_->view_lines(&record_, h.no_record.cp866);
    overlay_.emplace(kind, view.lines, std::move(words),
                     static_cast<int>(view.newest / Overlay::kBodyRows));
    return;
  }
  const RecordWords& w = knowledge_.record_words();
  const Provenance& made = knowledge_.provenance();
  const OverlayPages pages = help_pages(
      h, front_end_, made.program.empty() ? "" : w.version.cp866 + ": " + to_cp866(version_line(made, w)));
  overlay_.emplace(kind, pages.lines, std::move(words), pages.first_page);
}

// Escape or the overlay's own key closes it; the other overlay's key opens that one.
void Engine::feed_overlay(Key key) {
  guarded([this] { check_break(); });
  if (ended()) {
    overlay_.reset();
    return;
  }
  const Overlay::Kind kind = overlay_->kind();
  const Key own = scan_key(kind == Overlay::Kind::kHelp ? kScanF1 : kScanF3);
  if (key == kEscapeKey || key == own) {
    overlay_.reset();
  } else if (key == scan_key(kScanF1) || key == scan_key(kScanF3)) {
    overlay_.reset();
    open_overlay(kind == Overlay::Kind::kHelp ? Overlay::Kind::kRecord : Overlay::Kind::kHelp);
  } else {
    overlay_->feed(key);
  }
}

}  // namespace glx
