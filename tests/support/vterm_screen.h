// libvterm as the tests' terminal: bytes in, cells, cursor and its visibility out, with
// auto-wrap off as the program runs it. Shared by the renderer's tests and the fuzzers;
// the pseudo-terminal harness keeps its own, which also follows the alternate screen.
#pragma once

#include <vterm.h>

#include <string>

namespace glx::test {

class VtermScreen {
 public:
  VtermScreen(int rows, int cols) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm has no getter for the cursor's visibility: it is told through this callback
    callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<VtermScreen*>(user)->visible_ = val->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    feed("\x1b[?7l");
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void resize(int rows, int cols) {
    vterm_set_size(vt_, rows, cols);
    rows_ = rows;
    cols_ = cols;
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Rows and columns from 1. A cell never written holds character 0, not a space.
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    return c;
  }
  // From 0, as libvterm counts.
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool visible() const { return visible_; }

  // A colour given as a palette index; libvterm flags the default colours apart.
  static bool has_index(const VTermColor& colour, int index) {
    return VTERM_COLOR_IS_INDEXED(&colour) && !VTERM_COLOR_IS_DEFAULT_FG(&colour) &&
           !VTERM_COLOR_IS_DEFAULT_BG(&colour) && colour.indexed.idx == index;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool visible_ = true;
  int rows_;
  int cols_;
};

}  // namespace glx::test
