/*
 * Writes a viewer action's name to the stream for GoogleTest's failure messages; each case
 * returns, so only a value outside the listed ones reaches the numeric form.
 */
#include "support/boxprint.h"

void PrintTo(ViewerAction a, std::ostream* os) {
  switch (a) {
    case ViewerAction::None: *os << "None"; return;
    case ViewerAction::Changed: *os << "Changed"; return;
    case ViewerAction::Redraw: *os << "Redraw"; return;
    case ViewerAction::Resize: *os << "Resize"; return;
    case ViewerAction::Reselect: *os << "Reselect"; return;
    case ViewerAction::End: *os << "End"; return;
    case ViewerAction::Escape: *os << "Escape"; return;
  }
  *os << "ViewerAction(" << static_cast<int>(a) << ")";
}
