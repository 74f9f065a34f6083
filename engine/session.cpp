// The session's composition: the console first, so the engine over it is made after it
// and gone before it.
#include "engine/session.h"

namespace glx {

Session::Session(const Knowledge& knowledge, Parts parts)
    : console_(parts.tones, parts.break_request), engine_(console_, knowledge) {
  engine_.set_front_end(parts.front_end);
  if (parts.log) engine_.set_record_log(*parts.log);
}

Session::Session(const Knowledge& knowledge) : Session(knowledge, Parts{}) {}

}  // namespace glx
